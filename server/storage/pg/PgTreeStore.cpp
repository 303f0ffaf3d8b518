/*
 * Keeps the tree in PostgreSQL as one snapshot row plus a log numbered without gaps, in tables
 * that several nodes can share. open() connects and prepares the tables, and load() rebuilds the
 * tree from snapshot and log. A write is one transaction across calls: lockHead(), append(), then
 * commit() or rollback(); batchCommitted() settles a commit whose outcome is unknown. Nodes follow
 * each other's writes with listen(), waitForNotification() and fetchAfter(). The calls share one
 * connection, and those that return a bool or an optional leave their error text in _lastError.
 */
#include "server/storage/pg/PgTreeStore.h"

#include "common/Log.h"
#include "server/storage/TreeStore.h"

#include <poll.h>
#include <sys/socket.h>

namespace quorrel::server::storage::pg {

namespace {

constexpr int kSchemaVersion = 1;
// Advisory lock keys: creating the schema, and writing a snapshot (one node at a time).
constexpr const char* kSchemaLock = "7251001";
constexpr const char* kSnapshotLock = "7251002";
// Rows fetched per round by load(), which bounds how much of the log is in memory at once.
constexpr int kLoadChunk = 10'000;

// Runs on every open, so each statement must be harmless when repeated. The head starts at 0,
// which makes 1 the first log number load() accepts without a snapshot.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS quorrel_schema(version integer NOT NULL);
CREATE TABLE IF NOT EXISTS tree_head(id integer PRIMARY KEY CHECK (id = 1), seq bigint NOT NULL);
INSERT INTO tree_head VALUES (1, 0) ON CONFLICT DO NOTHING;
CREATE TABLE IF NOT EXISTS tree_log(seq bigint PRIMARY KEY, batch text NOT NULL, path text NOT NULL,
                                    merge boolean NOT NULL, entry text NOT NULL);
CREATE INDEX IF NOT EXISTS tree_log_batch ON tree_log(batch);
CREATE TABLE IF NOT EXISTS tree_snapshot(id integer PRIMARY KEY CHECK (id = 1), last_seq bigint NOT NULL,
                                         tree text NOT NULL);
)sql";

} // namespace

// The connection string is kept because ensureConnected() connects again with it.
PgTreeStore::PgTreeStore(std::string conninfo, std::unique_ptr<PgConnection> connection)
    : _conninfo(std::move(conninfo)), _connection(std::move(connection))
{
}

// `key` only labels the messages, to show which setting is at fault. The string's syntax is
// checked first, so a malformed one is reported as invalid data and not as a failed connection.
PgTreeStore::Opened PgTreeStore::open(const std::string& conninfo, const std::string& key)
{
    if (auto problem = PgConnection::conninfoError(conninfo))
        return {nullptr, {StatusCode::InvalidData, key + " is not a valid PostgreSQL connection string: " + *problem}};
    std::string error;
    auto store = connect(conninfo, error);
    if (!store)
        return {nullptr, {StatusCode::StorageFailure, key + ": cannot connect to PostgreSQL: " + error}};
    if (Status status = store->createSchema(key); !status.ok())
        return {nullptr, status};
    auto names = store->_connection->exec("SHOW synchronous_standby_names");
    // A missing standby only causes a warning, and a failed SHOW is ignored; neither stops the
    // open.
    if (names.ok() && names.rows() == 1 && names.text(0, 0).empty())
        log::warning(key
                     + ": the PostgreSQL server has no synchronous standby (synchronous_standby_names is empty); "
                       "acknowledged writes are on one machine only");
    return {std::move(store), Status::success()};
}

std::unique_ptr<PgTreeStore> PgTreeStore::connect(const std::string& conninfo, std::string& error)
{
    auto connection = PgConnection::connect(conninfo, error);
    if (!connection)
        return nullptr;
    return std::unique_ptr<PgTreeStore>(new PgTreeStore(conninfo, std::move(connection)));
}

Status PgTreeStore::createSchema(const std::string& key)
{
    const auto failed = [&](const std::string& what) {
        Status status{StatusCode::StorageFailure, key + ": " + what + ": " + _connection->error()};
        rollback();
        return status;
    };
    // The lock belongs to the transaction, so COMMIT or ROLLBACK releases it. Nodes opening a new
    // database together create the tables one after the other.
    if (!_connection->run("BEGIN")
        || !_connection->run("SELECT pg_advisory_xact_lock(" + std::string(kSchemaLock) + ")"))
        return failed("cannot lock the schema");
    if (!_connection->run(kSchema))
        return failed("cannot create the tree's tables");
    auto version = _connection->exec("SELECT max(version) FROM quorrel_schema");
    if (!version.ok())
        return failed("cannot read the schema version");
    // max() over an empty table still returns one row, holding NULL, so NULL means the schema was
    // just created.
    if (version.isNull(0, 0)) {
        if (!_connection->run("INSERT INTO quorrel_schema VALUES (" + std::to_string(kSchemaVersion) + ")"))
            return failed("cannot record the schema version");
    } else if (version.number(0, 0) > kSchemaVersion) {
        rollback();
        return {StatusCode::StorageFailure,
                key + ": the database holds a newer tree schema (version " + version.text(0, 0)
                    + "); this server knows version " + std::to_string(kSchemaVersion)};
    }
    if (!_connection->run("COMMIT"))
        return failed("cannot create the tree's tables");
    return Status::success();
}

// Replays the log over the snapshot. With last_seq 40 it starts at row 41; older rows may still be
// in the table and are skipped. On failure `root` and `lastSeq` may be half updated and must not
// be used.
Status PgTreeStore::load(nlohmann::json& root, std::int64_t& lastSeq)
{
    const auto failed = [&](const std::string& what) {
        return Status{StatusCode::StorageFailure, "PostgreSQL tree: " + what};
    };
    // One snapshot of the data for the whole read: a snapshot written meanwhile drops log rows.
    if (!_connection->run("BEGIN ISOLATION LEVEL REPEATABLE READ"))
        return failed("cannot read: " + _connection->error());
    auto snapshot = _connection->exec("SELECT last_seq, tree FROM tree_snapshot WHERE id = 1");
    if (!snapshot.ok()) {
        rollback();
        return failed("cannot read the snapshot: " + _connection->error());
    }
    root = nlohmann::json::object();
    lastSeq = 0;
    if (snapshot.rows() == 1) {
        lastSeq = snapshot.number(0, 0);
        // With exceptions turned off, bad JSON comes back as a discarded value, which is tested
        // next.
        root = nlohmann::json::parse(snapshot.text(0, 1), nullptr, false);
        if (root.is_discarded()) {
            rollback();
            return failed("the snapshot is damaged");
        }
    }
    for (;;) {
        std::vector<LogRow> rows;
        if (!fetchAfter(lastSeq, rows, kLoadChunk)) {
            rollback();
            return failed("cannot read the log: " + _lastError);
        }
        for (const LogRow& row : rows) {
            const auto entry = nlohmann::json::parse(row.entry, nullptr, false);
            // Numbers must follow without a gap: after 42, a row 44 fails the load, since applying
            // it would silently lose write 43.
            if (row.seq != lastSeq + 1 || entry.is_discarded() || !applyLogEntry(root, entry)) {
                rollback();
                return failed("log entry " + std::to_string(row.seq) + " is damaged or missing");
            }
            lastSeq = row.seq;
        }
        // A short chunk is the end of the log. If exactly 10,000 rows were left, one more round
        // fetches none and stops.
        if (rows.size() < static_cast<std::size_t>(kLoadChunk))
            break;
    }
    // The transaction only read, so there is nothing to commit.
    rollback();
    return Status::success();
}

// Returns false so that callers can record the error and leave in one statement.
bool PgTreeStore::fail(const std::string& what)
{
    _lastError = what + ": " + _connection->error();
    return false;
}

// Opens a transaction and holds the head row until it ends, so one writer at a time can pick the
// next numbers. On success the transaction stays open, and the caller must finish it with commit()
// or rollback().
bool PgTreeStore::lockHead(std::int64_t& head, std::int64_t& nowMs)
{
    if (!_connection->run("BEGIN"))
        return fail("BEGIN");
    // clock_timestamp(), not now(): the time after the lock, so it grows with the log.
    auto result = _connection->exec("SELECT seq, (extract(epoch FROM clock_timestamp()) * 1000)::bigint "
                                    "FROM tree_head WHERE id = 1 FOR UPDATE");
    if (!result.ok() || result.rows() != 1)
        return fail("locking the head");
    head = result.number(0, 0);
    nowMs = result.number(0, 1);
    return true;
}

// Adds to `rows` without clearing it, in log order. A limit of 0 or less reads everything after
// `after`.
bool PgTreeStore::fetchAfter(std::int64_t after, std::vector<LogRow>& rows, int limit)
{
    std::string sql = "SELECT seq, path, merge, entry FROM tree_log WHERE seq > $1 ORDER BY seq";
    if (limit > 0)
        sql += " LIMIT " + std::to_string(limit);
    auto result = _connection->exec(sql, {std::to_string(after)});
    if (!result.ok())
        return fail("reading the log");
    rows.reserve(rows.size() + static_cast<std::size_t>(result.rows()));
    // PostgreSQL writes booleans as "t" and "f" in text form.
    for (int i = 0; i < result.rows(); ++i)
        rows.push_back({result.number(i, 0), result.text(i, 1), result.text(i, 2) == "t", result.text(i, 3)});
    return true;
}

// Must run inside the transaction lockHead() opened, with at least one row and ascending numbers,
// because the last one becomes the head: rows 8 and 9 set it to 9. The notification is delivered
// only if the transaction commits.
bool PgTreeStore::append(const std::vector<LogRow>& rows, const std::string& batch)
{
    // One statement for the whole batch: rows, head and notification in one round trip.
    std::string sql = "INSERT INTO tree_log(seq, batch, path, merge, entry) VALUES ";
    const std::string batchLiteral = _connection->literal(batch);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const LogRow& row = rows[i];
        // Several statements in one command can't take bound parameters, so the texts are quoted
        // with literal().
        sql += (i ? ",(" : "(") + std::to_string(row.seq) + "," + batchLiteral + "," + _connection->literal(row.path)
            + "," + (row.merge ? "true" : "false") + "," + _connection->literal(row.entry) + ")";
    }
    sql += "; UPDATE tree_head SET seq = " + std::to_string(rows.back().seq) + " WHERE id = 1; NOTIFY tree_log";
    if (!_connection->run(sql))
        return fail("appending to the log");
    return true;
}

PgTreeStore::CommitOutcome PgTreeStore::commit()
{
    if (_connection->run("COMMIT"))
        return CommitOutcome::Committed;
    _lastError = "COMMIT: " + _connection->error();
    // If the connection still lives, the server answered and the commit failed. If it was lost,
    // COMMIT may have taken effect before the answer got through, so the caller must not simply
    // write the batch again.
    return _connection->alive() ? CommitOutcome::Failed : CommitOutcome::Unknown;
}

void PgTreeStore::rollback()
{
    if (_connection->alive())
        (void)_connection->run("ROLLBACK");
}

// Locking the head first makes the answer final: a transaction from a lost connection that still
// holds the row has to end before the lookup runs. Any result but nullopt leaves the new
// transaction open, with `head` and `nowMs` set, for the caller to continue or roll back.
std::optional<bool> PgTreeStore::batchCommitted(const std::string& batch, std::int64_t& head, std::int64_t& nowMs)
{
    if (!ensureConnected() || !lockHead(head, nowMs))
        return std::nullopt;
    auto result = _connection->exec("SELECT 1 FROM tree_log WHERE batch = $1 LIMIT 1", {batch});
    if (!result.ok()) {
        (void)fail("looking up a batch");
        return std::nullopt;
    }
    return result.rows() > 0;
}

// True means nothing went wrong, not that a snapshot was written: it is also returned when another
// node is writing one or the stored one is as recent.
bool PgTreeStore::writeSnapshot(const std::function<std::pair<std::int64_t, std::string>()>& tree)
{
    if (!_connection->run("BEGIN"))
        return fail("BEGIN");
    // The try form returns at once instead of waiting for the other node.
    auto locked = _connection->exec("SELECT pg_try_advisory_xact_lock(" + std::string(kSnapshotLock) + ")");
    auto previous = _connection->exec("SELECT last_seq FROM tree_snapshot WHERE id = 1");
    if (!locked.ok() || !previous.ok()) {
        rollback();
        return fail("preparing a snapshot");
    }
    if (locked.text(0, 0) != "t") { // another node is writing one
        rollback();
        return true;
    }
    const std::int64_t previousSeq = previous.rows() ? previous.number(0, 0) : 0;
    // Called only once the lock is held, so the tree isn't turned into text for nothing when
    // another node is already at it.
    auto [seq, text] = tree();
    // A node that lags behind, say at 90 when the stored snapshot is at 100, must not replace it
    // with an older tree.
    if (seq <= previousSeq) {
        rollback();
        return true;
    }
    // Only rows covered by the previous snapshot are deleted. Going from 100 to 150 removes rows
    // up to 100 and keeps 101 to 150, so a node that has applied 120 can still fetch the rest.
    const bool written = _connection->run("INSERT INTO tree_snapshot VALUES (1, $1, $2) ON CONFLICT (id) DO UPDATE "
                                          "SET last_seq = excluded.last_seq, tree = excluded.tree",
                                          {std::to_string(seq), text})
        // A node still reading the previous snapshot's log does so in its own snapshot of the data.
        && _connection->run("DELETE FROM tree_log WHERE seq <= $1", {std::to_string(previousSeq)})
        && _connection->run("COMMIT");
    if (!written) {
        rollback();
        return fail("writing a snapshot");
    }
    log::info("tree snapshot written at log entry " + std::to_string(seq));
    return true;
}

// The subscription belongs to the database session, so it must be made again after
// ensureConnected() has replaced the connection.
bool PgTreeStore::listen()
{
    if (!_connection->run("LISTEN tree_log"))
        return fail("LISTEN");
    return true;
}

// Returns on a notification, on other socket activity or after the timeout, without saying which;
// the caller has to look at the log itself. Without a valid socket it doesn't wait.
void PgTreeStore::waitForNotification(int timeoutMs)
{
    pollfd descriptor{_connection->socket(), POLLIN, 0};
    if (descriptor.fd >= 0)
        (void)::poll(&descriptor, 1, timeoutMs);
    (void)_connection->notifications();
}

void PgTreeStore::shutdownSocket()
{
    // Shutting the socket down wakes a thread blocked in poll() on it, while the descriptor stays
    // open and owned by the connection.
    if (_connection && _connection->socket() >= 0)
        ::shutdown(_connection->socket(), SHUT_RDWR);
}

// A new connection starts a fresh session, without the old one's open transaction, locks or
// LISTEN.
bool PgTreeStore::ensureConnected()
{
    if (_connection && _connection->alive())
        return true;
    std::string error;
    auto connection = PgConnection::connect(_conninfo, error);
    if (!connection) {
        _lastError = error;
        return false;
    }
    _connection = std::move(connection);
    return true;
}

// Reads without locking, so the head may already have moved on when this returns; use lockHead()
// to choose new numbers.
std::optional<std::int64_t> PgTreeStore::head()
{
    auto result = _connection->exec("SELECT seq FROM tree_head WHERE id = 1");
    if (!result.ok() || result.rows() != 1) {
        (void)fail("reading the head");
        return std::nullopt;
    }
    return result.number(0, 0);
}

} // namespace quorrel::server::storage::pg
