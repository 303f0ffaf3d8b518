/*
 * Creates, stores and converts RSA keys through OpenSSL's EVP interface: private keys to and from
 * PEM text, public halves to and from JWK. A PkeyPtr owns its key, while functions taking a raw
 * EVP_PKEY* only borrow it. Private keys that cannot be used raise std::runtime_error, whereas
 * publicKeyFromJwk() answers unsuitable input with null. publicJwk() and keyId() both build on the
 * raw modulus bytes from bignumBytes().
 */
#include "server/auth/RsaKey.h"

#include "server/auth/Base64Url.h"
#include "server/auth/Jws.h"

#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace quorrel::server::auth {

// Defined here because the header only forward-declares the OpenSSL type and so spares its users
// the OpenSSL headers.
void PkeyDeleter::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }

namespace {

struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using BioPtr = std::unique_ptr<BIO, BioDeleter>;

std::string bioText(BIO* bio)
{
    char* data = nullptr;
    // `data` points into the BIO's own buffer, so the text is copied out before the caller frees
    // the BIO.
    long length = BIO_get_mem_data(bio, &data);
    return {data, static_cast<size_t>(length)};
}

// Gives the number as big-endian bytes without leading zeros, the form a JWK encodes. The exponent
// 65537 needs 17 bits and so becomes the three bytes 01 00 01. OpenSSL allocates `value` because
// it starts as null, and it must be freed here.
std::string bignumBytes(EVP_PKEY* key, const char* name)
{
    BIGNUM* value = nullptr;
    if (!EVP_PKEY_get_bn_param(key, name, &value))
        throw std::runtime_error("not an RSA key");
    std::string bytes(static_cast<size_t>(BN_num_bytes(value)), '\0');
    BN_bn2bin(value, reinterpret_cast<unsigned char*>(bytes.data()));
    BN_free(value);
    return bytes;
}

// Writes the file so that it is never readable by others, not even for a moment.
void writePrivateFile(const std::filesystem::path& path, const std::string& text)
{
    // O_EXCL makes creation fail if the file has appeared since the caller checked, so a key
    // written by another process is not overwritten.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot create the signing key file " + path.string());
    // A short write counts as failure, and fsync must succeed before the key is reported as
    // stored.
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok)
        throw std::runtime_error("cannot write the signing key file " + path.string());
}

} // namespace

PkeyPtr generateRsaKey()
{
    PkeyPtr key(EVP_RSA_gen(2048));
    if (!key)
        throw std::runtime_error("cannot generate an RSA key");
    return key;
}

std::string privateKeyPem(EVP_PKEY* key)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    // No cipher is given, so the PEM text is unencrypted and whoever stores it must restrict
    // access to it.
    PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    return bioText(bio.get());
}

PkeyPtr loadOrCreatePrivateKey(const std::filesystem::path& path)
{
    if (!std::filesystem::exists(path)) {
        PkeyPtr key = generateRsaKey();
        writePrivateFile(path, privateKeyPem(key.get()));
        return key;
    }
    // A file that cannot be opened gives empty text, which privateKeyFromPem() rejects; an
    // existing but unreadable key is thus reported instead of replaced by a new one.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return privateKeyFromPem(text.str(), "the signing key file " + path.string());
}

PkeyPtr privateKeyFromPem(const std::string& pem, const std::string& what)
{
    // The BIO reads straight from `pem` without copying, so the string has to outlive it.
    BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    PkeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    // PEM can hold other kinds of private key, such as elliptic curve ones, which parse without
    // error; the type check turns them away.
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA)
        throw std::runtime_error(what + " holds no RSA private key");
    return key;
}

PkeyPtr publicKeyFromJwk(const nlohmann::json& jwk)
{
    // The find() comes first because operator[] on a const json object requires the key to exist.
    if (!jwk.is_object() || jwk.find("kty") == jwk.end() || jwk["kty"] != "RSA")
        return nullptr;
    // Both fields are base64url of big-endian bytes; the common exponent "AQAB" decodes to 01 00
    // 01, which is 65537.
    auto n = base64UrlDecode(stringField(jwk, "n"));
    auto e = base64UrlDecode(stringField(jwk, "e"));
    if (!n || !e || n->empty() || e->empty())
        return nullptr;
    BIGNUM* nValue = BN_bin2bn(reinterpret_cast<const unsigned char*>(n->data()), static_cast<int>(n->size()), nullptr);
    BIGNUM* eValue = BN_bin2bn(reinterpret_cast<const unsigned char*>(e->data()), static_cast<int>(e->size()), nullptr);
    OSSL_PARAM_BLD* builder = OSSL_PARAM_BLD_new();
    // The builder only refers to the two numbers until OSSL_PARAM_BLD_to_param() copies them, so
    // they must not be freed before that call.
    OSSL_PARAM_BLD_push_BN(builder, OSSL_PKEY_PARAM_RSA_N, nValue);
    OSSL_PARAM_BLD_push_BN(builder, OSSL_PKEY_PARAM_RSA_E, eValue);
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(builder);
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY* key = nullptr;
    // If a step fails, `key` stays null and the function returns null, just as for a malformed
    // JWK. There is no early return past this point, so the releases below run on every outcome.
    if (context && EVP_PKEY_fromdata_init(context) > 0)
        EVP_PKEY_fromdata(context, &key, EVP_PKEY_PUBLIC_KEY, params);
    EVP_PKEY_CTX_free(context);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(builder);
    BN_free(nValue);
    BN_free(eValue);
    return PkeyPtr(key);
}

// Exports the modulus and the public exponent only, so the result can be published. A key that is
// not RSA makes bignumBytes() throw.
nlohmann::json publicJwk(EVP_PKEY* key, std::string_view kid)
{
    return {{"kty", "RSA"},
            {"alg", "RS256"},
            {"use", "sig"},
            {"kid", std::string(kid)},
            {"n", base64UrlEncode(bignumBytes(key, OSSL_PKEY_PARAM_RSA_N))},
            {"e", base64UrlEncode(bignumBytes(key, OSSL_PKEY_PARAM_RSA_E))}};
}

// Hashes only the modulus, so every process holding the same key derives the same id, also after a
// restart. The first 12 of the 32 digest bytes encode to exactly 16 base64url characters. Changing
// the hash or the length would give existing keys a new "kid".
std::string keyId(EVP_PKEY* key)
{
    std::string modulus = bignumBytes(key, OSSL_PKEY_PARAM_RSA_N);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(modulus.data(), modulus.size(), digest, &length, EVP_sha256(), nullptr);
    return base64UrlEncode(std::string_view(reinterpret_cast<char*>(digest), 12));
}

} // namespace quorrel::server::auth
