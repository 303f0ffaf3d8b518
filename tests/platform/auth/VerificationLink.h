#pragma once
// What a user does with the verification mail: find the link in the newest mail of the server's
// mail folder and open it.

#include <QString>

#include <filesystem>

namespace quorrel::test {

// The verification link in the newest mail to `email`; empty when there is none.
[[nodiscard]] QString newestVerificationLink(const std::filesystem::path& mailFolder, const QString& email);

// Opens `link` as a browser would and returns the HTTP status (0 when nothing answered).
[[nodiscard]] int openLink(const QString& link);

} // namespace quorrel::test
