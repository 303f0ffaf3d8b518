/*
 * Both directions take a copy of one process-wide key under its mutex, then work on buffers and a
 * cipher context of their own, so that calls share nothing but the key. Encrypt lays the IV and
 * the ciphertext in one buffer and encodes it; Decrypt takes that apart and checks the Base64, the
 * length, the padding and the UTF-8 in turn before it returns text. A key text must pass
 * IsValidKey before it is stored, whether it comes from SetKey, the environment or the build.
 */
#include "cipher/EncryptionUtil.h"

#include "common/Base64.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

using quorrel::cipher::CipherError;

namespace {

// The key text is used byte for byte with no derivation, so this is also the length IsValidKey
// demands of it.
constexpr std::size_t KeyLength = 32;
constexpr std::size_t IvLength = 16;
constexpr std::size_t BlockLength = 16;

using Key = std::array<unsigned char, KeyLength>;

// The mutex guards KEY_BYTES; an empty optional means that no key has been set or looked up yet.
struct KeyState {
    std::mutex mutex;
    std::optional<Key> KEY_BYTES;
};

KeyState& keyState()
{
    static KeyState state;
    return state;
}

Key toKeyBytes(std::string_view keyText)
{
    // Checked before the copy, which relies on exactly 32 characters: more would overrun the
    // array, fewer would leave bytes of it unset.
    if (!EncryptionUtil::IsValidKey(keyText))
        throw CipherError("the cipher key must be 32 ASCII letters or digits");
    Key key;
    std::copy(keyText.begin(), keyText.end(), key.begin());
    return key;
}

// The key is computed once before first use: a key set by the app wins, then the environment,
// then the build's default.
Key currentKey()
{
    auto& state = keyState();
    std::lock_guard lock(state.mutex);
    // The environment is read only while no key is stored. A variable that is set but invalid
    // throws instead of falling back to the default, and the optional then stays empty, so the
    // next call looks again.
    if (!state.KEY_BYTES) {
        const char* fromEnvironment = std::getenv("QUORREL_CIPHER_KEY");
        state.KEY_BYTES = toKeyBytes(fromEnvironment ? std::string_view(fromEnvironment)
                                                     : std::string_view(QUORREL_CIPHER_KEY_DEFAULT));
    }
    return *state.KEY_BYTES;
}

struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

Context newContext()
{
    Context context(EVP_CIPHER_CTX_new());
    if (!context)
        throw CipherError("could not make a cipher context");
    return context;
}

// OpenSSL's UTF-8 check is not exposed; a strict decoder rejects overlongs and surrogates.
bool isValidUtf8(const std::vector<unsigned char>& bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        unsigned char lead = bytes[i];
        // The high bits of the lead byte give the sequence length; 0 marks a byte that cannot
        // start one, such as the continuation byte 0x80.
        std::size_t length = lead < 0x80 ? 1
            : (lead >> 5) == 0x6         ? 2
            : (lead >> 4) == 0xE         ? 3
            : (lead >> 3) == 0x1E        ? 4
                                         : 0;
        if (length == 0 || i + length > bytes.size())
            return false;
        // The mask keeps the payload bits of the lead: for C3 A9 it is 0x1F, giving 3, and the
        // loop makes (3 << 6) | 0x29 = 0xE9.
        std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        // Smallest code point for each length, indexed by length; C0 80 decodes to 0, below 0x80,
        // and is refused as overlong.
        static constexpr std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < minimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

} // namespace

std::string EncryptionUtil::Encrypt(std::string_view plainText)
{
    if (plainText.empty())
        throw std::invalid_argument("plainText");
    Key key = currentKey();
    // Padding adds 1 to 16 bytes, so one spare block is enough: 5 bytes of text reserve 37 and
    // fill 32, while 16 bytes of text fill all 48.
    std::vector<unsigned char> out(IvLength + plainText.size() + BlockLength);
    if (RAND_bytes(out.data(), IvLength) != 1)
        throw CipherError("the random source failed");

    Context context = newContext();
    int written = 0;
    int finalWritten = 0;
    // The IV is read from the front of the buffer and the ciphertext goes behind it, so neither
    // overwrites the other. Final writes the padded last block after what Update produced.
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(), out.data()) != 1
        || EVP_EncryptUpdate(context.get(), out.data() + IvLength, &written,
                             reinterpret_cast<const unsigned char*>(plainText.data()),
                             static_cast<int>(plainText.size()))
            != 1
        || EVP_EncryptFinal_ex(context.get(), out.data() + IvLength + written, &finalWritten) != 1)
        throw CipherError("enciphering failed");
    return quorrel::base64::Encode(out.data(), IvLength + static_cast<std::size_t>(written + finalWritten));
}

std::string EncryptionUtil::Decrypt(std::string_view cipherText)
{
    if (cipherText.empty())
        throw std::invalid_argument("cipherText");
    auto bytes = quorrel::base64::Decode(cipherText);
    if (!bytes)
        throw CipherError("the enciphered text is not valid Base64");
    // Padding is present even for whole blocks, so the shortest input is 32 bytes. This also
    // ensures that the 16 IV bytes exist before they are read.
    if (bytes->size() < IvLength + BlockLength || (bytes->size() - IvLength) % BlockLength != 0)
        throw CipherError("the enciphered text is too short or not whole blocks");
    Key key = currentKey();

    Context context = newContext();
    std::vector<unsigned char> plain(bytes->size() - IvLength + BlockLength);
    int written = 0;
    int finalWritten = 0;
    // Final verifies and strips the padding, so the text length is known only after it succeeds.
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(), bytes->data()) != 1
        || EVP_DecryptUpdate(context.get(), plain.data(), &written, bytes->data() + IvLength,
                             static_cast<int>(bytes->size() - IvLength))
            != 1
        || EVP_DecryptFinal_ex(context.get(), plain.data() + written, &finalWritten) != 1)
        throw CipherError("the enciphered text does not decipher with this key");
    plain.resize(static_cast<std::size_t>(written + finalWritten));
    // Padding can come out valid by chance under a different key; this check then turns away bytes
    // that are not text.
    if (!isValidUtf8(plain))
        throw CipherError("the deciphered text is not UTF-8");
    return std::string(plain.begin(), plain.end());
}

void EncryptionUtil::SetKey(std::string_view keyText)
{
    // Validated before the lock is taken, so a refused key leaves the current one in place.
    Key key = toKeyBytes(keyText);
    auto& state = keyState();
    std::lock_guard lock(state.mutex);
    state.KEY_BYTES = key;
}

bool EncryptionUtil::IsValidKey(std::string_view keyText)
{
    return keyText.size() == KeyLength && std::all_of(keyText.begin(), keyText.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
           });
}

std::string EncryptionUtil::BuildDefaultKey() { return QUORREL_CIPHER_KEY_DEFAULT; }
