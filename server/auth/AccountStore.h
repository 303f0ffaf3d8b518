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
    // Rewrites the profile, credentials and login time of the account with this uid; never its
    // disabled flag or its tokens' valid-since time, which only the calls below change (a sign-in
    // that read the account before an operator disabled it must not enable it again).
    void update(const Account& account);
    void setDisabled(const std::string& uid, bool disabled);
    // Ends every session of the account: its refresh grants go, and ID tokens issued before
    // `validSinceS` are refused from now on. Recorded as a revocation (below), in one transaction.
    void revokeSessions(const std::string& uid, std::int64_t validSinceS);

    // Revocations with a serial above `afterSerial`, oldest first (at most `limit`); other
    // processes' (quorrelctl's) included.
    [[nodiscard]] std::vector<AccountRevocation> revocationsAfter(std::int64_t afterSerial, int limit);
    [[nodiscard]] std::int64_t latestRevocationSerial();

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
