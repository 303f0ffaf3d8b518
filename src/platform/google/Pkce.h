#pragma once
// Proof Key for Code Exchange (RFC 7636): a fresh verifier per sign-in and its S256 challenge.

#include <QByteArray>

namespace quorrel::platform::google {

struct PkcePair {
    QByteArray verifier;  // 43 characters of the unreserved URL alphabet
    QByteArray challenge; // BASE64URL(SHA-256(verifier)), no padding
};

[[nodiscard]] PkcePair makePkcePair();
[[nodiscard]] QByteArray pkceChallengeFor(const QByteArray& verifier);

} // namespace quorrel::platform::google
