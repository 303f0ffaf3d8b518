// The message cipher: its stored form, round trips, fresh IVs and its failures.
#include "cipher/EncryptionUtil.h"
#include "common/Base64.h"
#include "common/Log.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

using quorrel::cipher::CipherError;

namespace {

// These are 32 ASCII characters, so their bytes serve directly as the 256-bit AES key in
// decipherByHand.
constexpr const char* TestKey = "Abcdefghijklmnopqrstuvwxyz012345";

class EncryptionUtilTest : public testing::Test {
protected:
    void SetUp() override { EncryptionUtil::SetKey(TestKey); }
    // The key is static state shared by the whole process, and a case may replace it, so the
    // default is put back for whatever test runs next.
    void TearDown() override { EncryptionUtil::SetKey(EncryptionUtil::BuildDefaultKey()); }
};

// Deciphers independently of EncryptionUtil, straight from the documented form.
std::string decipherByHand(const std::string& stored, const std::string& key)
{
    // The decoded bytes are the 16-byte IV followed by the ciphertext. value() throws if the text
    // is not Base64.
    auto bytes = quorrel::base64::Decode(stored).value();
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    // EVP_DecryptUpdate may write up to one block more than its input. The input is 16 bytes
    // shorter than this buffer, so the output fits.
    std::vector<unsigned char> plain(bytes.size());
    int n = 0, m = 0;
    EVP_DecryptInit_ex(context, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                       bytes.data());
    EVP_DecryptUpdate(context, plain.data(), &n, bytes.data() + 16, int(bytes.size() - 16));
    // The final step checks and strips the padding. It writes its m bytes after the n already
    // produced, so the plain text is n + m bytes long.
    bool ok = EVP_DecryptFinal_ex(context, plain.data() + n, &m) == 1;
    EVP_CIPHER_CTX_free(context);
    return ok ? std::string(plain.begin(), plain.begin() + n + m) : "<bad>";
}

} // namespace

TEST_F(EncryptionUtilTest, RoundTripsNonAsciiText)
{
    for (const std::string& text :
         std::vector<std::string>{"¡Sorteo completado!", "a", "ñandú 🎁 regalo", std::string(1000, 'x')})
        EXPECT_EQ(EncryptionUtil::Decrypt(EncryptionUtil::Encrypt(text)), text);
}

TEST_F(EncryptionUtilTest, StoredFormIsBase64OfIvAndCbcCiphertext)
{
    std::string stored = EncryptionUtil::Encrypt("hola!");
    // "hola!" pads to one 16-byte block, so 32 bytes are encoded in 44 characters.
    EXPECT_EQ(stored.size(), 44u); // 16-byte IV + one block
    // A text that exactly fills a block gets a whole extra block of padding: 16 + 32 = 48 bytes,
    // or 64 characters.
    EXPECT_EQ(EncryptionUtil::Encrypt(std::string(16, 'a')).size(), 64u);
    EXPECT_EQ(stored.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(decipherByHand(stored, TestKey), "hola!");
}

TEST_F(EncryptionUtilTest, EveryEncipheringHasItsOwnIv)
{
    std::string first = EncryptionUtil::Encrypt("mismo texto");
    std::string second = EncryptionUtil::Encrypt("mismo texto");
    EXPECT_NE(first, second);
    // 22 characters carry 132 bits: the 128 bits of the IV and the first 4 of the ciphertext.
    EXPECT_NE(first.substr(0, 22), second.substr(0, 22));
}

TEST_F(EncryptionUtilTest, EmptyInputsAreArgumentErrors)
{
    try {
        (void)EncryptionUtil::Encrypt("");
        FAIL();
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "plainText");
    }
    try {
        (void)EncryptionUtil::Decrypt("");
        FAIL();
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "cipherText");
    }
}

TEST_F(EncryptionUtilTest, UndecipherableTextsFail)
{
    std::string stored = EncryptionUtil::Encrypt("texto secreto");
    EXPECT_THROW((void)EncryptionUtil::Decrypt("no es base64!"), CipherError);
    // Sixteen bytes are an IV with no ciphertext block after it.
    EXPECT_THROW((void)EncryptionUtil::Decrypt(quorrel::base64::Encode(std::string(16, 'x'))), CipherError);
    // The 13-byte text is stored in 44 characters. The first 40 are still valid Base64 but decode
    // to 30 bytes, which leaves 14 after the IV, less than a block.
    EXPECT_THROW((void)EncryptionUtil::Decrypt(stored.substr(0, 40)), CipherError);

    EncryptionUtil::SetKey("ZZZdefghijklmnopqrstuvwxyz012345");
    EXPECT_THROW((void)EncryptionUtil::Decrypt(stored), CipherError);
}

TEST_F(EncryptionUtilTest, ChangedCharacterNeverYieldsTheOriginal)
{
    // Each change flips the highest of the character's six bits, which always carries data (the
    // lowest bits of the last character before the padding do not).
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string stored = EncryptionUtil::Encrypt("texto secreto");
    for (std::size_t i = 0; i < stored.size() && stored[i] != '='; ++i) {
        std::string changed = stored;
        // Adding 32 modulo 64 flips the top bit of the six, so 'A' (0) becomes 'g' (32).
        changed[i] = alphabet[(alphabet.find(changed[i]) + 32) % 64];
        // Either outcome is accepted. A change in the first 13 IV bytes alters the same byte of
        // the text without any error, while one in the last three breaks the padding and throws.
        try {
            EXPECT_NE(EncryptionUtil::Decrypt(changed), "texto secreto") << i;
        } catch (const CipherError&) {
        }
    }
}

TEST_F(EncryptionUtilTest, KeyMustBe32LettersOrDigits)
{
    // The fourth key has 33 characters. The last has the right length in UTF-8, 32 bytes, but its
    // first letter takes two of them and is not ASCII, so counting bytes alone would let it
    // through.
    for (const char* bad : {"", "short", "Abcdefghijklmnopqrstuvwxyz01234!", "Abcdefghijklmnopqrstuvwxyz0123456",
                            "Ábcdefghijklmnopqrstuvwxyz01234"})
        EXPECT_THROW(EncryptionUtil::SetKey(bad), CipherError) << bad;
    EXPECT_TRUE(EncryptionUtil::IsValidKey(EncryptionUtil::BuildDefaultKey()));
}

TEST_F(EncryptionUtilTest, NeverLogsKeyOrPlainText)
{
    // A Capture receives every level whatever the minimum, so debug lines are checked as well.
    quorrel::log::Capture log;
    std::string stored = EncryptionUtil::Encrypt("texto secreto");
    (void)EncryptionUtil::Decrypt(stored);
    EXPECT_THROW(EncryptionUtil::SetKey("bad key"), CipherError);
    EXPECT_FALSE(log.contains(TestKey));
    EXPECT_FALSE(log.contains("texto secreto"));
}
