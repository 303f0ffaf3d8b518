/*
 * Makes the verifier and challenge for one sign-in: makePkcePair draws the random part and derives
 * the challenge through pkceChallengeFor, with one unpadded, URL-safe encoding for both.
 */
#include "platform/google/Pkce.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <array>

namespace quorrel::platform::google {

namespace {

constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

} // namespace

QByteArray pkceChallengeFor(const QByteArray& verifier)
{
    // Hashes the encoded verifier text, not the 32 raw bytes behind it.
    return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256).toBase64(kBase64Url);
}

PkcePair makePkcePair()
{
    // 32 random bytes give the 43-character verifier the RFC recommends.
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray verifier =
        QByteArray(reinterpret_cast<const char*>(words.data()), sizeof(words)).toBase64(kBase64Url);
    return PkcePair{verifier, pkceChallengeFor(verifier)};
}

} // namespace quorrel::platform::google
