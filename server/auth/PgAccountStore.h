#pragma once
// The accounts of a cluster, in the PostgreSQL that holds its tree: every node signs in, verifies
// and revokes the same accounts, and each node's identity watch reads the revocations all nodes
// (and quorrelctl) record, so ending an account's sessions reaches its sockets on every node.
// The ID token signing key lives here too (made by the first node), so a token one node issues
// verifies on all of them: restrict who may read these tables as you would the key file.
//
// Tables: auth_accounts, auth_refresh_grants, auth_oob_codes, auth_signing_key. Revocation
// serials are handed out under a transaction lock, so they become visible in serial order and a
// watcher reading "after N" misses none.
//
// Thread-safety: thread-safe; calls are serialised on one connection, reconnecting (through the
// same connection string, so after a failover to the promoted standby) when it was lost.

#include "server/auth/AccountStore.h"
#include "server/pg/PgConnection.h"

#include <functional>
#include <memory>
#include <mutex>

namespace quorrel::server::auth {

class PgAccountStore final : public AccountStore {
public:
    // Connects and creates the tables when missing. Throws std::runtime_error naming `key`.
    PgAccountStore(std::string conninfo, const std::string& key);

    // The shared signing key (PEM): the stored one, or `generate()`'s when there is none yet.
    [[nodiscard]] std::string signingKeyPem(const std::function<std::string()>& generate);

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
    // Runs one statement, reconnecting once when the connection was lost (never inside a
    // transaction); throws on failure.
    pg::PgResult exec(const std::string& sql, const std::vector<std::string>& params = {}, bool inTransaction = false);
    std::optional<Account> findBy(const char* column, const std::string& value);

    const std::string _conninfo;
    std::mutex _mutex;
    std::unique_ptr<pg::PgConnection> _connection;
};

} // namespace quorrel::server::auth
