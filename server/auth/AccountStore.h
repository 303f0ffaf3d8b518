#pragma once
// The service's SQLite file: accounts, refresh token hashes and one-time code hashes.
//
// Thread-safety: thread-safe; calls are serialised on one connection. Other processes (quorrelctl)
// may open the same file at the same time.

#include "server/auth/Account.h"
#include "server/auth/Sqlite.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quorrel::server::auth {

class AccountStore {
public:
    // Opens or creates the file and brings its schema up to date. Throws std::runtime_error.
    explicit AccountStore(const std::filesystem::path& file);

    [[nodiscard]] std::optional<Account> findByUid(const std::string& uid);
    [[nodiscard]] std::optional<Account> findByEmail(const std::string& email);
    [[nodiscard]] std::optional<Account> findByGoogleSubject(const std::string& subject);
    [[nodiscard]] std::vector<Account> all();

    // False when the e-mail address or Google subject already belongs to an account.
    [[nodiscard]] bool insert(const Account& account);
    // Rewrites every field of the account with this uid.
    void update(const Account& account);

    void addRefreshGrant(const std::string& tokenHash, const RefreshGrant& grant);
    [[nodiscard]] std::optional<RefreshGrant> findRefreshGrant(const std::string& tokenHash);
    void removeRefreshGrants(const std::string& uid);

    void addOobCode(const std::string& codeHash, const OobCode& code);
    // Removes the code and returns it, so that it works once.
    [[nodiscard]] std::optional<OobCode> takeOobCode(const std::string& codeHash);
    void removeExpiredOobCodes(std::int64_t nowMs);

private:
    void migrate();

    std::mutex _mutex;
    SqliteDatabase _db;
};

} // namespace quorrel::server::auth
