#pragma once
// Where the sign-in service keeps accounts, refresh token hashes, one-time code hashes and the
// revocations that end open sessions: one server's SQLite file (SqliteAccountStore.h), or the
// PostgreSQL a cluster's nodes share (PgAccountStore.h), so every node signs in, verifies and
// revokes the same accounts.
//
// Thread-safety: implementations are thread-safe. Failures throw std::runtime_error.

#include "server/auth/Account.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorrel::server::auth {

class AccountStore {
public:
    virtual ~AccountStore() = default;

    [[nodiscard]] virtual std::optional<Account> findByUid(const std::string& uid) = 0;
    [[nodiscard]] virtual std::optional<Account> findByEmail(const std::string& email) = 0;
    [[nodiscard]] virtual std::optional<Account> findByGoogleSubject(const std::string& subject) = 0;
    [[nodiscard]] virtual std::vector<Account> all() = 0;

    // False when the e-mail address or Google subject already belongs to an account.
    [[nodiscard]] virtual bool insert(const Account& account) = 0;
    // Rewrites the profile, credentials and login time of the account with this uid; never its
    // disabled flag or its tokens' valid-since time, which only the calls below change (a sign-in
    // that read the account before an operator disabled it must not enable it again).
    virtual void update(const Account& account) = 0;
    virtual void setDisabled(const std::string& uid, bool disabled) = 0;
    // Deletes the account with its refresh grants and one-time codes; its e-mail address and
    // Google subject are free again. False when there was no such account.
    [[nodiscard]] virtual bool remove(const std::string& uid) = 0;
    // Ends every session of the account: its refresh grants go, and ID tokens issued before
    // `validSinceS` are refused from now on. Recorded as a revocation (below), in one transaction.
    virtual void revokeSessions(const std::string& uid, std::int64_t validSinceS) = 0;

    // Revocations with a serial above `afterSerial`, oldest first (at most `limit`); other
    // processes' (quorrelctl's) included.
    [[nodiscard]] virtual std::vector<AccountRevocation> revocationsAfter(std::int64_t afterSerial, int limit) = 0;
    [[nodiscard]] virtual std::int64_t latestRevocationSerial() = 0;

    virtual void addRefreshGrant(const std::string& tokenHash, const RefreshGrant& grant) = 0;
    [[nodiscard]] virtual std::optional<RefreshGrant> findRefreshGrant(const std::string& tokenHash) = 0;
    virtual void removeRefreshGrants(const std::string& uid) = 0;

    virtual void addOobCode(const std::string& codeHash, const OobCode& code) = 0;
    // The code with this hash and purpose, left in place (a reset page shows it before it is used).
    [[nodiscard]] virtual std::optional<OobCode> findOobCode(const std::string& codeHash,
                                                             const std::string& purpose) = 0;
    // Removes the code and returns it, so that it works once; a code of another purpose stays.
    [[nodiscard]] virtual std::optional<OobCode> takeOobCode(const std::string& codeHash,
                                                             const std::string& purpose) = 0;
    // Every code of the account with this purpose (the other reset links once one was used).
    virtual void removeOobCodes(const std::string& uid, const std::string& purpose) = 0;
    virtual void removeExpiredOobCodes(std::int64_t nowMs) = 0;
};

} // namespace quorrel::server::auth
