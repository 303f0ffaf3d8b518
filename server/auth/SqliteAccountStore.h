#pragma once
// The service's SQLite file: accounts, refresh token hashes and one-time code hashes.
//
// Thread-safety: thread-safe; calls are serialised on one connection. Other processes (quorrelctl)
// may open the same file at the same time.

#include "server/auth/AccountStore.h"
#include "server/auth/Sqlite.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quorrel::server::auth {

class SqliteAccountStore final : public AccountStore {
public:
    // Opens or creates the file and brings its schema up to date. Throws std::runtime_error.
    explicit SqliteAccountStore(const std::filesystem::path& file);

    [[nodiscard]] std::optional<Account> findByUid(const std::string& uid) override;
    [[nodiscard]] std::optional<Account> findByEmail(const std::string& email) override;
    [[nodiscard]] std::optional<Account> findByGoogleSubject(const std::string& subject) override;
    [[nodiscard]] std::vector<Account> all() override;

    [[nodiscard]] bool insert(const Account& account) override;
    void update(const Account& account) override;
    void setDisabled(const std::string& uid, bool disabled) override;
    [[nodiscard]] bool remove(const std::string& uid) override;
    void revokeSessions(const std::string& uid, std::int64_t validSinceS) override;

    [[nodiscard]] std::vector<AccountRevocation> revocationsAfter(std::int64_t afterSerial, int limit) override;
    [[nodiscard]] std::int64_t latestRevocationSerial() override;

    void addRefreshGrant(const std::string& tokenHash, const RefreshGrant& grant) override;
    [[nodiscard]] std::optional<RefreshGrant> findRefreshGrant(const std::string& tokenHash) override;
    void removeRefreshGrants(const std::string& uid) override;

    void addOobCode(const std::string& codeHash, const OobCode& code) override;
    [[nodiscard]] std::optional<OobCode> findOobCode(const std::string& codeHash, const std::string& purpose) override;
    [[nodiscard]] std::optional<OobCode> takeOobCode(const std::string& codeHash, const std::string& purpose) override;
    void removeOobCodes(const std::string& uid, const std::string& purpose) override;
    void removeExpiredOobCodes(std::int64_t nowMs) override;

private:
    void migrate();

    std::mutex _mutex;
    SqliteDatabase _db;
};

} // namespace quorrel::server::auth
