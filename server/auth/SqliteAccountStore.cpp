/*
 * Keeps accounts, refresh grants and one-time codes in three SQLite tables, and upgrades the
 * schema in the constructor before other calls can use it. Methods hold the mutex from before
 * their first statement until their last row is read, because they share one connection. Small
 * helpers convert between Account and a table row, with absent values stored as NULL. Ended
 * sessions are published through a rising serial on the account rows: revokeSessions assigns it,
 * and revocationsAfter lists the accounts above a serial the caller has already seen.
 */
#include "server/auth/SqliteAccountStore.h"

#include <sqlite3.h>

namespace quorrel::server::auth {

namespace {

// The order is a contract: readAccount reads by position, and insert binds its values in the same
// order to 11 placeholders. A new column must be added in all three places. revocation_serial is
// left out on purpose, as Account does not carry it.
constexpr const char* kColumns =
    "uid, email, password_hash, display_name, email_verified, disabled, google_subject, created_at_ms, "
    "last_login_at_ms, password_updated_at_ms, tokens_valid_since_s";

// The statement must be standing on a row, so callers step it first. Password hash and Google
// subject are read as optional to keep NULL apart from a text value.
Account readAccount(const SqliteStatement& row)
{
    Account account;
    account.uid = row.text(0);
    account.email = row.text(1);
    account.passwordHash = row.optionalText(2);
    account.displayName = row.text(3);
    account.emailVerified = row.integer(4) != 0;
    account.disabled = row.integer(5) != 0;
    account.googleSubject = row.optionalText(6);
    account.createdAtMs = row.integer(7);
    account.lastLoginAtMs = row.integer(8);
    account.passwordUpdatedAtMs = row.integer(9);
    account.tokensValidSinceS = row.integer(10);
    return account;
}

// A missing value becomes NULL, and a UNIQUE column accepts many NULLs, so accounts without a
// Google subject do not conflict with each other.
SqlValue optional(const std::optional<std::string>& value) { return value ? SqlValue(*value) : SqlValue(nullptr); }

// An empty address is stored as NULL so that several Google accounts without one do not collide.
SqlValue emailValue(const std::string& email) { return email.empty() ? SqlValue(nullptr) : SqlValue(email); }

} // namespace

SqliteAccountStore::SqliteAccountStore(const std::filesystem::path& file) : _db(file) { migrate(); }

// Runs the upgrade steps in order, each in its own transaction that also sets user_version. An
// upgrade interrupted midway therefore resumes at the first step not committed. Released steps
// must stay as they are, since existing files have already passed them; further changes belong in
// a new step at the end.
void SqliteAccountStore::migrate()
{
    std::lock_guard lock(_mutex);
    auto version = _db.query("PRAGMA user_version");
    version.step();
    // version keeps the row read before any script ran. A new file reads 0 and passes all three
    // tests; a file at 2 runs only the last step.
    if (version.integer(0) < 1) {
        _db.script(R"(BEGIN;
CREATE TABLE accounts (
  uid TEXT PRIMARY KEY,
  email TEXT UNIQUE,
  password_hash TEXT,
  display_name TEXT NOT NULL DEFAULT '',
  email_verified INTEGER NOT NULL DEFAULT 0,
  disabled INTEGER NOT NULL DEFAULT 0,
  google_subject TEXT UNIQUE,
  created_at_ms INTEGER NOT NULL,
  last_login_at_ms INTEGER NOT NULL DEFAULT 0,
  password_updated_at_ms INTEGER NOT NULL DEFAULT 0);
CREATE TABLE refresh_grants (
  token_hash TEXT PRIMARY KEY,
  uid TEXT NOT NULL REFERENCES accounts(uid) ON DELETE CASCADE,
  sign_in_provider TEXT NOT NULL,
  auth_time_s INTEGER NOT NULL);
CREATE INDEX refresh_grants_uid ON refresh_grants(uid);
CREATE TABLE oob_codes (
  code_hash TEXT PRIMARY KEY,
  uid TEXT NOT NULL REFERENCES accounts(uid) ON DELETE CASCADE,
  email TEXT NOT NULL,
  expires_at_ms INTEGER NOT NULL);
PRAGMA user_version = 1;
COMMIT;)");
    }
    if (version.integer(0) < 2) {
        // revocation_serial orders password changes and disables, so the server can end the open
        // sessions of an account changed by another process.
        _db.script(R"(BEGIN;
ALTER TABLE accounts ADD COLUMN tokens_valid_since_s INTEGER NOT NULL DEFAULT 0;
ALTER TABLE accounts ADD COLUMN revocation_serial INTEGER NOT NULL DEFAULT 0;
CREATE INDEX accounts_revocation_serial ON accounts(revocation_serial);
PRAGMA user_version = 2;
COMMIT;)");
    }
    if (version.integer(0) < 3) {
        // Codes already mailed were all verification codes.
        _db.script(R"(BEGIN;
ALTER TABLE oob_codes ADD COLUMN purpose TEXT NOT NULL DEFAULT 'VERIFY_EMAIL';
CREATE INDEX oob_codes_uid ON oob_codes(uid, purpose);
PRAGMA user_version = 3;
COMMIT;)");
    }
}

// The statement is declared after the lock and so destroyed before it, which keeps even its
// cleanup under the mutex. The other queries here rely on the same order.
std::optional<Account> SqliteAccountStore::findByUid(const std::string& uid)
{
    std::lock_guard lock(_mutex);
    auto row = _db.query(std::string("SELECT ") + kColumns + " FROM accounts WHERE uid = ?", {uid});
    return row.step() ? std::optional(readAccount(row)) : std::nullopt;
}

// The comparison is exact, so the caller must pass the address in the normalized form in which it
// was stored. Accounts without an address hold NULL and match nothing.
std::optional<Account> SqliteAccountStore::findByEmail(const std::string& email)
{
    std::lock_guard lock(_mutex);
    auto row = _db.query(std::string("SELECT ") + kColumns + " FROM accounts WHERE email = ?", {email});
    return row.step() ? std::optional(readAccount(row)) : std::nullopt;
}

std::optional<Account> SqliteAccountStore::findByGoogleSubject(const std::string& subject)
{
    std::lock_guard lock(_mutex);
    auto row = _db.query(std::string("SELECT ") + kColumns + " FROM accounts WHERE google_subject = ?", {subject});
    return row.step() ? std::optional(readAccount(row)) : std::nullopt;
}

std::vector<Account> SqliteAccountStore::all()
{
    std::lock_guard lock(_mutex);
    // uid breaks ties between accounts created in the same millisecond, so the order is stable.
    auto row = _db.query(std::string("SELECT ") + kColumns + " FROM accounts ORDER BY created_at_ms, uid");
    std::vector<Account> accounts;
    while (row.step())
        accounts.push_back(readAccount(row));
    return accounts;
}

// OR IGNORE turns a clash on uid, email or Google subject into zero changed rows, returned as
// false. The database decides this in one statement, so two simultaneous sign-ups for one address
// cannot both succeed, even from different processes.
bool SqliteAccountStore::insert(const Account& account)
{
    std::lock_guard lock(_mutex);
    return _db.run(std::string("INSERT OR IGNORE INTO accounts (") + kColumns + ") VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                   {account.uid, emailValue(account.email), optional(account.passwordHash), account.displayName,
                    std::int64_t(account.emailVerified), std::int64_t(account.disabled),
                    optional(account.googleSubject), account.createdAtMs, account.lastLoginAtMs,
                    account.passwordUpdatedAtMs, account.tokensValidSinceS})
        == 1;
}

// Writes only part of the account. disabled and tokens_valid_since_s are left out, so saving a
// copy read earlier cannot undo a disable or a revocation made meanwhile; setDisabled and
// revokeSessions change those. An unknown uid changes nothing and is not reported.
void SqliteAccountStore::update(const Account& account)
{
    std::lock_guard lock(_mutex);
    _db.run("UPDATE accounts SET email = ?, password_hash = ?, display_name = ?, email_verified = ?, "
            "google_subject = ?, last_login_at_ms = ?, password_updated_at_ms = ? WHERE uid = ?",
            {emailValue(account.email), optional(account.passwordHash), account.displayName,
             std::int64_t(account.emailVerified), optional(account.googleSubject), account.lastLoginAtMs,
             account.passwordUpdatedAtMs, account.uid});
}

// Changes the flag alone. The serial and the refresh grants are untouched, so ending open sessions
// takes a call to revokeSessions as well.
void SqliteAccountStore::setDisabled(const std::string& uid, bool disabled)
{
    std::lock_guard lock(_mutex);
    _db.run("UPDATE accounts SET disabled = ? WHERE uid = ?", {std::int64_t(disabled), uid});
}

bool SqliteAccountStore::remove(const std::string& uid)
{
    std::lock_guard lock(_mutex);
    // Grants and codes go with the row (ON DELETE CASCADE).
    return _db.run("DELETE FROM accounts WHERE uid = ?", {uid}) == 1;
}

// Raises the account's cut-off time, gives it the next serial and deletes its refresh grants, all
// or nothing. A reader of revocationsAfter thus cannot see the new serial while the old grants
// still exist.
void SqliteAccountStore::revokeSessions(const std::string& uid, std::int64_t validSinceS)
{
    std::lock_guard lock(_mutex);
    // IMMEDIATE takes the write lock at once, so another process cannot read the same highest
    // serial and hand it out twice.
    _db.script("BEGIN IMMEDIATE");
    try {
        // The two-argument MAX keeps the cut-off from moving backwards. The serial is one above
        // the highest in the table: if that is 7, an account at 3 goes to 8.
        _db.run("UPDATE accounts SET tokens_valid_since_s = MAX(tokens_valid_since_s, ?), "
                "revocation_serial = (SELECT MAX(revocation_serial) FROM accounts) + 1 WHERE uid = ?",
                {validSinceS, uid});
        _db.run("DELETE FROM refresh_grants WHERE uid = ?", {uid});
        _db.script("COMMIT");
    } catch (...) {
        _db.script("ROLLBACK");
        throw;
    }
}

// The bound is exclusive, so a caller can pass the last serial it received to get the next batch
// of at most limit rows. An account keeps only its latest serial, so two revocations between calls
// appear as one entry. Accounts still at the default 0 are skipped when afterSerial is 0.
std::vector<AccountRevocation> SqliteAccountStore::revocationsAfter(std::int64_t afterSerial, int limit)
{
    std::lock_guard lock(_mutex);
    auto row = _db.query("SELECT uid, disabled, revocation_serial FROM accounts WHERE revocation_serial > ? "
                         "ORDER BY revocation_serial LIMIT ?",
                         {afterSerial, std::int64_t(limit)});
    std::vector<AccountRevocation> revocations;
    while (row.step())
        revocations.push_back({row.text(0), row.integer(1) != 0, row.integer(2)});
    return revocations;
}

std::int64_t SqliteAccountStore::latestRevocationSerial()
{
    std::lock_guard lock(_mutex);
    // MAX over an empty table is NULL; COALESCE makes it 0, the serial of an account that has not
    // been revoked.
    auto row = _db.query("SELECT COALESCE(MAX(revocation_serial), 0) FROM accounts");
    row.step();
    return row.integer(0);
}

void SqliteAccountStore::addRefreshGrant(const std::string& tokenHash, const RefreshGrant& grant)
{
    std::lock_guard lock(_mutex);
    _db.run("INSERT INTO refresh_grants (token_hash, uid, sign_in_provider, auth_time_s) VALUES (?,?,?,?)",
            {tokenHash, grant.uid, grant.signInProvider, grant.authTimeS});
}

// Looks up by the token's hash, which is what the table stores; the token itself is not kept.
std::optional<RefreshGrant> SqliteAccountStore::findRefreshGrant(const std::string& tokenHash)
{
    std::lock_guard lock(_mutex);
    auto row =
        _db.query("SELECT uid, sign_in_provider, auth_time_s FROM refresh_grants WHERE token_hash = ?", {tokenHash});
    if (!row.step())
        return std::nullopt;
    return RefreshGrant{row.text(0), row.text(1), row.integer(2)};
}

void SqliteAccountStore::removeRefreshGrants(const std::string& uid)
{
    std::lock_guard lock(_mutex);
    _db.run("DELETE FROM refresh_grants WHERE uid = ?", {uid});
}

void SqliteAccountStore::addOobCode(const std::string& codeHash, const OobCode& code)
{
    std::lock_guard lock(_mutex);
    _db.run("INSERT INTO oob_codes (code_hash, uid, email, expires_at_ms, purpose) VALUES (?,?,?,?,?)",
            {codeHash, code.uid, code.email, code.expiresAtMs, code.purpose});
}

// Leaves the code in place, so it can still be taken later. Expiry is not tested here; expiresAtMs
// is returned for the caller to compare.
std::optional<OobCode> SqliteAccountStore::findOobCode(const std::string& codeHash, const std::string& purpose)
{
    std::lock_guard lock(_mutex);
    auto row = _db.query("SELECT uid, email, expires_at_ms FROM oob_codes WHERE code_hash = ? AND purpose = ?",
                         {codeHash, purpose});
    if (!row.step())
        return std::nullopt;
    return OobCode{row.text(0), row.text(1), row.integer(2), purpose};
}

// Finds and deletes the code in one statement, so of two simultaneous calls only one gets it. A
// code with another purpose is neither returned nor used up. As in findOobCode, expiry is left to
// the caller.
std::optional<OobCode> SqliteAccountStore::takeOobCode(const std::string& codeHash, const std::string& purpose)
{
    std::lock_guard lock(_mutex);
    auto row =
        _db.query("DELETE FROM oob_codes WHERE code_hash = ? AND purpose = ? RETURNING uid, email, expires_at_ms",
                  {codeHash, purpose});
    if (!row.step())
        return std::nullopt;
    // The columns are copied out before the next step, which leaves this row.
    OobCode code{row.text(0), row.text(1), row.integer(2), purpose};
    // Runs the DELETE to its end, so that it is complete before the code is handed out.
    while (row.step()) {}
    return code;
}

void SqliteAccountStore::removeOobCodes(const std::string& uid, const std::string& purpose)
{
    std::lock_guard lock(_mutex);
    _db.run("DELETE FROM oob_codes WHERE uid = ? AND purpose = ?", {uid, purpose});
}

void SqliteAccountStore::removeExpiredOobCodes(std::int64_t nowMs)
{
    std::lock_guard lock(_mutex);
    // A code whose expiry equals nowMs counts as expired.
    _db.run("DELETE FROM oob_codes WHERE expires_at_ms <= ?", {nowMs});
}

} // namespace quorrel::server::auth
