/*
 * Turns account operations into SQL over a single PostgreSQL connection. A public method takes
 * _mutex and then calls exec(), which does not lock and relies on its caller holding the mutex;
 * the finders by uid, email and subject leave the locking to findBy(). Account rows come back as
 * text and pass through readAccount(), with SQL NULL standing for an absent value.
 * revokeSessions() stamps an account with a growing serial, and watchers follow those serials
 * through latestRevocationSerial() and revocationsAfter().
 */
#include "server/auth/PgAccountStore.h"

#include <stdexcept>

namespace quorrel::server::auth {

namespace {

// Advisory lock numbers, kept as text because they are spliced into SQL. Every node must use the
// same values, or the locks no longer exclude each other; the two differ so that creating the
// schema does not hold up a revocation.
constexpr const char* kSchemaLock = "7251003";
constexpr const char* kRevocationLock = "7251004";

// The order is a contract: readAccount() reads these columns by index 0 to 10, and insert() lines
// its placeholders up with them. revocation_serial is left out on purpose of neither reading nor
// writing it through Account, so a new row starts at the default 0.
constexpr const char* kColumns =
    "uid, email, password_hash, display_name, email_verified, disabled, google_subject, created_at_ms, "
    "last_login_at_ms, password_updated_at_ms, tokens_valid_since_s";

// Runs at every start, so each statement must tolerate having been applied before. CREATE TABLE IF
// NOT EXISTS does not change a table that is already there, which is why purpose has its own
// ALTER, placed before the index that uses it. CHECK (id = 1) on the primary key limits
// auth_signing_key to one row.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS auth_accounts (
  uid text PRIMARY KEY,
  email text UNIQUE,
  password_hash text,
  display_name text NOT NULL DEFAULT '',
  email_verified boolean NOT NULL DEFAULT false,
  disabled boolean NOT NULL DEFAULT false,
  google_subject text UNIQUE,
  created_at_ms bigint NOT NULL,
  last_login_at_ms bigint NOT NULL DEFAULT 0,
  password_updated_at_ms bigint NOT NULL DEFAULT 0,
  tokens_valid_since_s bigint NOT NULL DEFAULT 0,
  revocation_serial bigint NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS auth_accounts_revocation_serial ON auth_accounts(revocation_serial);
CREATE TABLE IF NOT EXISTS auth_refresh_grants (
  token_hash text PRIMARY KEY,
  uid text NOT NULL REFERENCES auth_accounts(uid) ON DELETE CASCADE,
  sign_in_provider text NOT NULL,
  auth_time_s bigint NOT NULL);
CREATE INDEX IF NOT EXISTS auth_refresh_grants_uid ON auth_refresh_grants(uid);
CREATE TABLE IF NOT EXISTS auth_oob_codes (
  code_hash text PRIMARY KEY,
  uid text NOT NULL REFERENCES auth_accounts(uid) ON DELETE CASCADE,
  email text NOT NULL,
  expires_at_ms bigint NOT NULL);
ALTER TABLE auth_oob_codes ADD COLUMN IF NOT EXISTS purpose text NOT NULL DEFAULT 'VERIFY_EMAIL';
CREATE INDEX IF NOT EXISTS auth_oob_codes_uid ON auth_oob_codes(uid, purpose);
CREATE TABLE IF NOT EXISTS auth_signing_key (id integer PRIMARY KEY CHECK (id = 1), pem text NOT NULL);
)sql";

Account readAccount(const pg::PgResult& rows, int row)
{
    Account account;
    account.uid = rows.text(row, 0);
    // A NULL address reads as an empty string, the reverse of the NULLIF in insert() and update().
    // The hash and the Google subject stay nullopt instead, so absent and empty remain distinct.
    account.email = rows.isNull(row, 1) ? std::string() : rows.text(row, 1);
    account.passwordHash = rows.isNull(row, 2) ? std::nullopt : std::optional(rows.text(row, 2));
    account.displayName = rows.text(row, 3);
    // PostgreSQL writes a boolean in text form as "t" or "f", although it also accepts the "true"
    // and "false" that flag() sends.
    account.emailVerified = rows.text(row, 4) == "t";
    account.disabled = rows.text(row, 5) == "t";
    account.googleSubject = rows.isNull(row, 6) ? std::nullopt : std::optional(rows.text(row, 6));
    account.createdAtMs = rows.number(row, 7);
    account.lastLoginAtMs = rows.number(row, 8);
    account.passwordUpdatedAtMs = rows.number(row, 9);
    account.tokensValidSinceS = rows.number(row, 10);
    return account;
}

std::string flag(bool value) { return value ? "true" : "false"; }

} // namespace

// `key` serves only to prefix the error messages.
PgAccountStore::PgAccountStore(std::string conninfo, const std::string& key) : _conninfo(std::move(conninfo))
{
    std::string error;
    _connection = pg::PgConnection::connect(_conninfo, error);
    if (!_connection)
        throw std::runtime_error(key + ": the accounts cannot reach PostgreSQL: " + error);
    // The lock makes nodes that start together create the tables one after the other, since
    // concurrent CREATE ... IF NOT EXISTS statements can still collide. It belongs to the
    // transaction and ends with COMMIT, which is sent only if every step before it succeeded.
    const bool created = _connection->run("BEGIN")
        && _connection->run(std::string("SELECT pg_advisory_xact_lock(") + kSchemaLock + ")")
        && _connection->run(kSchema) && _connection->run("COMMIT");
    if (!created)
        throw std::runtime_error(key + ": cannot create the accounts' tables: " + _connection->error());
}

// Call with _mutex held. A standalone statement gets two attempts, so one lost connection is
// bridged by a reconnect; a statement inside a transaction gets one, because on a new connection
// the BEGIN and its locks would be gone and the rest would commit piece by piece.
pg::PgResult PgAccountStore::exec(const std::string& sql, const std::vector<std::string>& params, bool inTransaction)
{
    for (int attempt = 0; attempt < (inTransaction ? 1 : 2); ++attempt) {
        if (!inTransaction && (!_connection || !_connection->alive())) {
            std::string error;
            _connection = pg::PgConnection::connect(_conninfo, error);
            if (!_connection)
                throw std::runtime_error("the accounts cannot reach PostgreSQL: " + error);
        }
        auto result = _connection->exec(sql, params);
        if (result.ok())
            return result;
        // The connection still works, so the server refused the statement itself, for example over
        // a constraint; repeating it would not help.
        if (_connection->alive())
            throw std::runtime_error("accounts: " + _connection->error());
    }
    throw std::runtime_error("the accounts lost PostgreSQL: " + _connection->error());
}

// `generate` runs only when no key is stored, and it runs with _mutex held, so it must not call
// back into this store. The final SELECT matters: this node's INSERT may have yielded to another
// node's key, and the generated one is then dropped.
std::string PgAccountStore::signingKeyPem(const std::function<std::string()>& generate)
{
    std::lock_guard lock(_mutex);
    auto stored = exec("SELECT pem FROM auth_signing_key WHERE id = 1");
    if (stored.rows() == 1)
        return stored.text(0, 0);
    // Two nodes starting at once: one key wins, and both read it back.
    (void)exec("INSERT INTO auth_signing_key VALUES (1, $1) ON CONFLICT (id) DO NOTHING", {generate()});
    return exec("SELECT pem FROM auth_signing_key WHERE id = 1").text(0, 0);
}

// `column` goes into the SQL unescaped and must be a constant from this code; only `value` travels
// as a parameter. The three columns used are unique, so at most one row matches. Searching for an
// empty email finds nothing, because empty addresses are stored as NULL and NULL equals no value.
std::optional<Account> PgAccountStore::findBy(const char* column, const std::string& value)
{
    std::lock_guard lock(_mutex);
    auto rows = exec(std::string("SELECT ") + kColumns + " FROM auth_accounts WHERE " + column + " = $1", {value});
    return rows.rows() ? std::optional(readAccount(rows, 0)) : std::nullopt;
}

std::optional<Account> PgAccountStore::findByUid(const std::string& uid) { return findBy("uid", uid); }

std::optional<Account> PgAccountStore::findByEmail(const std::string& email) { return findBy("email", email); }

std::optional<Account> PgAccountStore::findByGoogleSubject(const std::string& subject)
{
    return findBy("google_subject", subject);
}

std::vector<Account> PgAccountStore::all()
{
    std::lock_guard lock(_mutex);
    // uid breaks ties between accounts created in the same millisecond, which keeps the order
    // stable between calls.
    auto rows = exec(std::string("SELECT ") + kColumns + " FROM auth_accounts ORDER BY created_at_ms, uid");
    std::vector<Account> accounts;
    for (int i = 0; i < rows.rows(); ++i)
        accounts.push_back(readAccount(rows, i));
    return accounts;
}

// Returns false when the uid, email or Google subject is already taken: ON CONFLICT without a
// target covers every unique constraint, and a skipped row returns no uid. Parameters are plain
// strings and cannot carry NULL, so an optional takes two of them: a missing hash sends $3 =
// "false" and $4 = "", and the CASE yields NULL.
bool PgAccountStore::insert(const Account& account)
{
    std::lock_guard lock(_mutex);
    // An empty address or a missing hash or subject is NULL: several Google accounts without an
    // address must not collide.
    auto result =
        exec(std::string("INSERT INTO auth_accounts (") + kColumns
                 + ") VALUES ($1, NULLIF($2, ''), CASE WHEN $3 THEN $4 END, $5, $6, $7, "
                   "CASE WHEN $8 THEN $9 END, $10, $11, $12, $13) ON CONFLICT DO NOTHING RETURNING uid",
             {account.uid, account.email, flag(account.passwordHash.has_value()), account.passwordHash.value_or(""),
              account.displayName, flag(account.emailVerified), flag(account.disabled),
              flag(account.googleSubject.has_value()), account.googleSubject.value_or(""),
              std::to_string(account.createdAtMs), std::to_string(account.lastLoginAtMs),
              std::to_string(account.passwordUpdatedAtMs), std::to_string(account.tokensValidSinceS)});
    return result.rows() == 1;
}

// Does not write disabled, tokens_valid_since_s or created_at_ms, so saving an Account read
// earlier cannot undo a setDisabled() or revokeSessions() made in between. The other fields are
// overwritten with whatever the caller holds. An email or subject belonging to another account
// makes exec() throw, unlike in insert(); an unknown uid changes nothing.
void PgAccountStore::update(const Account& account)
{
    std::lock_guard lock(_mutex);
    (void)exec("UPDATE auth_accounts SET email = NULLIF($1, ''), password_hash = CASE WHEN $2 THEN $3 END, "
               "display_name = $4, email_verified = $5, google_subject = CASE WHEN $6 THEN $7 END, "
               "last_login_at_ms = $8, password_updated_at_ms = $9 WHERE uid = $10",
               {account.email, flag(account.passwordHash.has_value()), account.passwordHash.value_or(""),
                account.displayName, flag(account.emailVerified), flag(account.googleSubject.has_value()),
                account.googleSubject.value_or(""), std::to_string(account.lastLoginAtMs),
                std::to_string(account.passwordUpdatedAtMs), account.uid});
}

// Leaves revocation_serial alone, so a reader of revocationsAfter() learns of the new flag only
// once revokeSessions() raises the account's serial.
void PgAccountStore::setDisabled(const std::string& uid, bool disabled)
{
    std::lock_guard lock(_mutex);
    (void)exec("UPDATE auth_accounts SET disabled = $1 WHERE uid = $2", {flag(disabled), uid});
}

bool PgAccountStore::remove(const std::string& uid)
{
    std::lock_guard lock(_mutex);
    // Grants and codes go with the row (ON DELETE CASCADE).
    return exec("DELETE FROM auth_accounts WHERE uid = $1 RETURNING uid", {uid}).rows() == 1;
}

// GREATEST keeps the cutoff from moving back: with 500 stored, a call with 300 leaves 500. The
// serial becomes the highest in the table plus one, so 7 is followed by 8. The lock has to be its
// own statement ahead of the UPDATE: at PostgreSQL's default isolation level each statement sees
// what was committed before it began, so MAX then includes the serial of the transaction that held
// the lock before.
void PgAccountStore::revokeSessions(const std::string& uid, std::int64_t validSinceS)
{
    std::lock_guard lock(_mutex);
    // One transaction (never resumed on a new connection); the lock makes serials visible in
    // their order.
    (void)exec("BEGIN");
    // BEGIN stays outside, as it may still reconnect; from here on each statement passes
    // inTransaction and is tied to this connection.
    try {
        (void)exec(std::string("SELECT pg_advisory_xact_lock(") + kRevocationLock + ")", {}, true);
        (void)exec("UPDATE auth_accounts SET tokens_valid_since_s = GREATEST(tokens_valid_since_s, $1), "
                   "revocation_serial = (SELECT COALESCE(MAX(revocation_serial), 0) FROM auth_accounts) + 1 "
                   "WHERE uid = $2",
                   {std::to_string(validSinceS), uid}, true);
        (void)exec("DELETE FROM auth_refresh_grants WHERE uid = $1", {uid}, true);
        (void)exec("COMMIT", {}, true);
    } catch (...) {
        // A lost connection takes its transaction with it, so only a live one needs the rollback.
        // It goes through run(), which reports failure by its result, so that the original
        // exception is the one rethrown.
        if (_connection && _connection->alive())
            (void)_connection->run("ROLLBACK");
        throw;
    }
}

// To page, pass the last serial received as the next `afterSerial`. An account revoked several
// times appears once, under its newest serial, and accounts never revoked stay at 0 and are not
// returned for an `afterSerial` of 0 or more.
std::vector<AccountRevocation> PgAccountStore::revocationsAfter(std::int64_t afterSerial, int limit)
{
    std::lock_guard lock(_mutex);
    auto rows = exec("SELECT uid, disabled, revocation_serial FROM auth_accounts WHERE revocation_serial > $1 "
                     "ORDER BY revocation_serial LIMIT $2",
                     {std::to_string(afterSerial), std::to_string(limit)});
    std::vector<AccountRevocation> revocations;
    for (int i = 0; i < rows.rows(); ++i)
        revocations.push_back({rows.text(i, 0), rows.text(i, 1) == "t", rows.number(i, 2)});
    return revocations;
}

// Gives 0 for an empty table, the same as when nothing has been revoked, so the result can always
// serve as a starting point for revocationsAfter().
std::int64_t PgAccountStore::latestRevocationSerial()
{
    std::lock_guard lock(_mutex);
    return exec("SELECT COALESCE(MAX(revocation_serial), 0) FROM auth_accounts").number(0, 0);
}

// Throws when the hash is already stored or the uid has no account, through the table's primary
// and foreign keys.
void PgAccountStore::addRefreshGrant(const std::string& tokenHash, const RefreshGrant& grant)
{
    std::lock_guard lock(_mutex);
    (void)exec("INSERT INTO auth_refresh_grants (token_hash, uid, sign_in_provider, auth_time_s) VALUES ($1,$2,$3,$4)",
               {tokenHash, grant.uid, grant.signInProvider, std::to_string(grant.authTimeS)});
}

// Reading does not use the grant up; it stays until removeRefreshGrants(), revokeSessions() or the
// removal of the account deletes it.
std::optional<RefreshGrant> PgAccountStore::findRefreshGrant(const std::string& tokenHash)
{
    std::lock_guard lock(_mutex);
    auto rows =
        exec("SELECT uid, sign_in_provider, auth_time_s FROM auth_refresh_grants WHERE token_hash = $1", {tokenHash});
    if (!rows.rows())
        return std::nullopt;
    return RefreshGrant{rows.text(0, 0), rows.text(0, 1), rows.number(0, 2)};
}

// Deletes the grants only. Unlike revokeSessions(), it neither moves tokens_valid_since_s nor
// hands out a serial, so watchers see nothing.
void PgAccountStore::removeRefreshGrants(const std::string& uid)
{
    std::lock_guard lock(_mutex);
    (void)exec("DELETE FROM auth_refresh_grants WHERE uid = $1", {uid});
}

void PgAccountStore::addOobCode(const std::string& codeHash, const OobCode& code)
{
    std::lock_guard lock(_mutex);
    (void)exec("INSERT INTO auth_oob_codes (code_hash, uid, email, expires_at_ms, purpose) VALUES ($1,$2,$3,$4,$5)",
               {codeHash, code.uid, code.email, std::to_string(code.expiresAtMs), code.purpose});
}

// Looks without consuming and does not compare the expiry, so the caller must check expiresAtMs. A
// code stored for another purpose counts as not found.
std::optional<OobCode> PgAccountStore::findOobCode(const std::string& codeHash, const std::string& purpose)
{
    std::lock_guard lock(_mutex);
    auto rows = exec("SELECT uid, email, expires_at_ms FROM auth_oob_codes WHERE code_hash = $1 AND purpose = $2",
                     {codeHash, purpose});
    if (!rows.rows())
        return std::nullopt;
    return OobCode{rows.text(0, 0), rows.text(0, 1), rows.number(0, 2), purpose};
}

// Finds and deletes in one statement, so when two nodes redeem the same code at once only one gets
// the row. An expired code is also returned and used up, which leaves the expiry check to the
// caller.
std::optional<OobCode> PgAccountStore::takeOobCode(const std::string& codeHash, const std::string& purpose)
{
    std::lock_guard lock(_mutex);
    auto rows = exec("DELETE FROM auth_oob_codes WHERE code_hash = $1 AND purpose = $2 "
                     "RETURNING uid, email, expires_at_ms",
                     {codeHash, purpose});
    if (!rows.rows())
        return std::nullopt;
    return OobCode{rows.text(0, 0), rows.text(0, 1), rows.number(0, 2), purpose};
}

void PgAccountStore::removeOobCodes(const std::string& uid, const std::string& purpose)
{
    std::lock_guard lock(_mutex);
    (void)exec("DELETE FROM auth_oob_codes WHERE uid = $1 AND purpose = $2", {uid, purpose});
}

// The bound is inclusive: a code that expires exactly at nowMs is removed.
void PgAccountStore::removeExpiredOobCodes(std::int64_t nowMs)
{
    std::lock_guard lock(_mutex);
    (void)exec("DELETE FROM auth_oob_codes WHERE expires_at_ms <= $1", {std::to_string(nowMs)});
}

} // namespace quorrel::server::auth
