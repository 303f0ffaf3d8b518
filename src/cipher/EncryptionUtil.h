#pragma once
// The message-content cipher: AES-256-CBC with PKCS#7 padding, a fresh 16-byte random IV per call,
// and the stored form Base64(IV || ciphertext) in the standard alphabet without line breaks.
// Every installation with the same key text reads what any other wrote.
//
// The key is class-wide. SetKey installs it (the app passes the key from its configuration). When
// nothing was set before the first use, the environment variable QUORREL_CIPHER_KEY is taken, else
// the build-time default (CMake cache variable QUORREL_CIPHER_KEY). The key is never logged.
//
// Thread-safety: Encrypt and Decrypt may be called from any thread; call SetKey before sharing.

#include <stdexcept>
#include <string>
#include <string_view>

namespace quorrel::cipher {

// A key that is not usable, a text that is not Base64, or a text that was not enciphered with this key.
class CipherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace quorrel::cipher

class EncryptionUtil {
public:
    // Throws std::invalid_argument naming "plainText" when empty; CipherError when no valid key is set.
    [[nodiscard]] static std::string Encrypt(std::string_view plainText);
    // Throws std::invalid_argument naming "cipherText" when empty; CipherError for bad Base64, a short
    // input, a wrong key or bad padding, or a result that is not UTF-8. Never returns partial text.
    [[nodiscard]] static std::string Decrypt(std::string_view cipherText);

    // Installs the key text. Throws CipherError unless it is 32 ASCII letters or digits.
    static void SetKey(std::string_view keyText);
    // Whether `keyText` is 32 ASCII letters or digits.
    [[nodiscard]] static bool IsValidKey(std::string_view keyText);
    // The key text the build supplies (for the configuration's default).
    [[nodiscard]] static std::string BuildDefaultKey();
};
