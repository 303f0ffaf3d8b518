#pragma once
// One chat message: a typed text, a voice message or a notice posted by the backend.
// The content is held enciphered (EncryptionUtil) and only deciphered on demand.
// Plain record: not synchronised.

#include <cstdint>
#include <string>
#include <vector>

struct Message {
    std::string id;       // push key; empty until sent
    std::string content;  // enciphered
    std::string senderid; // a user id or "SYSTEM"
    std::string senderDisplayName;
    std::string dateTime; // "dd/MM/yyyy HH:mm:ss", sender's local time
    std::string idChat;
    std::string type; // "text" or "audio"
    std::vector<std::string> remainingReaders;
    float audioPitch = 0.0f;
    std::int32_t audioFilter = 0;

    Message() = default;
    // Enciphers `content`. Throws std::invalid_argument when it is empty, and
    // quorrel::cipher::CipherError when no valid key is configured.
    Message(const std::string& content, std::string senderid, std::string senderDisplayName, std::string dateTime,
            std::string idChat, std::string type);

    // The deciphered content. Throws quorrel::cipher::CipherError when it does not decipher.
    [[nodiscard]] std::string GetContent() const;
    // Appends the id unless it is already there.
    void AddReader(const std::string& idUser);
    [[nodiscard]] bool isReader(const std::string& idUser) const;

    bool operator==(const Message&) const = default;
};
