#pragma once
// Random passwords for accounts that first signed in with Google, so that the next start can
// sign in by email and password. Thread-safe.

#include <QString>

namespace quorrel::backend {

/// `length` characters of the URL-safe Base64 alphabet from the system's secure random source.
/// Throws std::runtime_error when that source fails.
[[nodiscard]] QString RandomPassword(int length);

} // namespace quorrel::backend
