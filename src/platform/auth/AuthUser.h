#pragma once
// The signed-in account as the sign-in service reports it.

#include <QString>

namespace quorrel::platform::auth {

struct AuthUser {
    QString uid;
    QString displayName; // empty until one is set
    QString email;
    bool emailVerified = false;
    QString providerId; // how this session signed in: "password" or "google.com"

    friend bool operator==(const AuthUser&, const AuthUser&) = default;
};

} // namespace quorrel::platform::auth
