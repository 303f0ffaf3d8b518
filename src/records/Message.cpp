/*
 * Builds a message with its content enciphered from the start, deciphers it on request, and keeps
 * the reader list free of duplicates when ids are added through AddReader.
 */
#include "records/Message.h"

#include "cipher/EncryptionUtil.h"

#include <algorithm>

// Inside Encrypt(content) the name means the plain-text parameter, not the member. id is left
// empty.
Message::Message(const std::string& content, std::string senderid, std::string senderDisplayName, std::string dateTime,
                 std::string idChat, std::string type)
    : content(EncryptionUtil::Encrypt(content)), senderid(std::move(senderid)),
      senderDisplayName(std::move(senderDisplayName)), dateTime(std::move(dateTime)), idChat(std::move(idChat)),
      type(std::move(type))
{
}

std::string Message::GetContent() const { return EncryptionUtil::Decrypt(content); }

void Message::AddReader(const std::string& idUser)
{
    if (!isReader(idUser))
        remainingReaders.push_back(idUser);
}

bool Message::isReader(const std::string& idUser) const
{
    return std::find(remainingReaders.begin(), remainingReaders.end(), idUser) != remainingReaders.end();
}
