#pragma once
// A failed sign-in service call: the service's error code and the Spanish sentence the app shows
// as the error's message.

#include <QString>

#include <utility>
#include <variant>

namespace quorrel::platform::auth {

struct AuthError {
    // The service's code ("EMAIL_EXISTS", "INVALID_LOGIN_CREDENTIALS", ...), or "NETWORK_ERROR"
    // when the service could not be reached or gave no readable answer.
    QString code;
    // Clear Spanish sentence for the user, one per code.
    QString message;

    // The error for a service code (the part of the service's message before " : ").
    [[nodiscard]] static AuthError fromCode(const QString& code);
    [[nodiscard]] static AuthError networkFailure();
};

// Spanish sentence for a service code; a generic sentence for codes the app does not know.
[[nodiscard]] QString spanishMessageFor(const QString& code);

// A call's outcome: a value, or an AuthError.
template <typename T>
class AuthResult {
public:
    AuthResult(T value) : _state(std::move(value)) {}         // NOLINT: implicit on purpose
    AuthResult(AuthError error) : _state(std::move(error)) {} // NOLINT

    [[nodiscard]] bool ok() const { return std::holds_alternative<T>(_state); }
    [[nodiscard]] const T& value() const { return std::get<T>(_state); }
    [[nodiscard]] const AuthError& error() const { return std::get<AuthError>(_state); }

private:
    std::variant<T, AuthError> _state;
};

// For calls that yield nothing but success.
struct Done {};
using AuthStatus = AuthResult<Done>;

} // namespace quorrel::platform::auth
