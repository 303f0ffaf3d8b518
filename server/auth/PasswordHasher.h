#pragma once
// Argon2id password hashes (libsodium, interactive limits) in libsodium's self-describing string
// form. At most `maxConcurrent` hashes run at once, since each needs 64 MiB.
//
// Thread-safety: thread-safe.

#include <cstddef>
#include <mutex>
#include <semaphore>
#include <string>
#include <string_view>

namespace quorrel::server::auth {

class PasswordHasher {
public:
    explicit PasswordHasher(std::size_t maxConcurrent);

    // Throws std::runtime_error when memory for the hash cannot be had.
    [[nodiscard]] std::string hash(std::string_view password);
    [[nodiscard]] bool verify(std::string_view storedHash, std::string_view password);
    // A hash to check against when the account has none, so that time does not tell which
    // addresses have accounts.
    [[nodiscard]] const std::string& decoyHash();

private:
    std::counting_semaphore<64> _slots;
    std::once_flag _decoyMade;
    std::string _decoy;
};

} // namespace quorrel::server::auth
