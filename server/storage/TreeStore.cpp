/*
 * Stores the tree in SQLite as one snapshot row plus numbered log rows, and rebuilds it from both.
 * open prepares the file and its schema, load replays the rows, and commit appends batches. load
 * has to come before the first commit on an existing database, because it sets the sequence number
 * and byte counts that commit continues from. Those members move forward only once a transaction
 * has been committed, so a failed batch leaves them as they were.
 */
#include "server/storage/TreeStore.h"

#include "common/Log.h"
#include "common/TreePath.h"
#include "common/TreeValue.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorrel::server::storage {

namespace {

namespace fs = std::filesystem;

// schemaVersion refuses anything higher, and migrateTo1 writes the same number as a literal, so
// the two belong together.
constexpr int kSchemaVersion = 1;

Status storageError(std::string message) { return {server::StatusCode::StorageFailure, std::move(message)}; }

// Finalizes a statement on every path out of a scope.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    // Finalizing null does nothing, so this also holds when the prepare failed or was never
    // reached.
    ~Statement() { sqlite3_finalize(stmt); }
};

} // namespace

// Pairs are applied one by one, so a bad second pair returns false with the first already written
// to `root`. The caller must then give up the tree, as load does. An empty array is valid and
// changes nothing.
bool applyLogEntry(nlohmann::json& root, const nlohmann::json& entry)
{
    if (!entry.is_array())
        return false;
    for (const auto& write : entry) {
        if (!write.is_array() || write.size() != 2 || !write[0].is_string())
            return false;
        // get_ref throws on another type, which is why the string check comes first.
        auto path = common::TreePath::parse(write[0].get_ref<const std::string&>());
        if (!path)
            return false;
        common::writeTreeValue(root, *path, write[1]);
    }
    return true;
}

TreeStore::Opened TreeStore::open(const std::filesystem::path& file, Durability durability)
{
    std::error_code ec;
    const bool exists = std::filesystem::exists(file, ec);
    if (!exists) {
        // A WAL without its database means the database was lost: creating a new, empty one
        // would silently drop every write the WAL does not hold.
        if (std::filesystem::exists(file.string() + "-wal", ec))
            return {nullptr,
                    storageError("database " + file.string() + " is missing but its write-ahead log " + file.string()
                                 + "-wal is present; restore the database file")};
        // A bare file name has no parent part, and so no folder to create.
        if (file.has_parent_path())
            std::filesystem::create_directories(file.parent_path(), ec);
        if (ec)
            return {nullptr, storageError("cannot create the folder of " + file.string() + ": " + ec.message())};
        // Created private before SQLite sees it: SQLite gives its -wal and -shm files the mode of
        // the database file.
        const int fd = ::open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0)
            return {nullptr, storageError("cannot create database " + file.string() + ": " + std::strerror(errno))};
        ::close(fd);
    } else {
        // A file made by an older version may be readable by others; the tree is private data.
        for (const std::string& name : {file.string(), file.string() + "-wal", file.string() + "-shm"}) {
            // Mode 0644 leaves 044 after the mask and is tightened; 0600 leaves nothing and is
            // skipped. A missing -wal or -shm sets `ec` and is skipped too.
            const auto perms = std::filesystem::status(name, ec).permissions();
            if (ec || (perms & (fs::perms::group_all | fs::perms::others_all)) == fs::perms::none)
                continue;
            // A failed change is not an error for open, which carries on with the mode as it is.
            std::filesystem::permissions(name, fs::perms::owner_read | fs::perms::owner_write,
                                         fs::perm_options::replace, ec);
            if (!ec)
                log::info("database " + name + ": permissions set to 0600");
        }
        ec.clear();
    }
    sqlite3* db = nullptr;
    // Creation is allowed only for a new file, so an existing one that disappears in between gives
    // an error and not an empty tree.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (exists ? 0 : SQLITE_OPEN_CREATE);
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // SQLite usually returns a handle even when opening fails, and it must be closed. The
        // message belongs to the handle, so it is copied first.
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return {nullptr, storageError("cannot open database " + file.string() + ": " + message)};
    }
    // The store owns the handle from here on, so each early return below closes it.
    std::unique_ptr<TreeStore> store(new TreeStore(db, file));
    // Set before the first read, so that a lock, once taken, is kept until the connection closes
    // instead of being released after each transaction.
    if (Status status = store->exec("PRAGMA locking_mode=EXCLUSIVE"); !status.ok())
        return {nullptr, status};
    // Decide whether the file is ours before anything can write to it (switching to WAL
    // rewrites the header).
    int version = 0;
    if (Status status = store->schemaVersion(version); !status.ok())
        return {nullptr, status};
    const char* synchronous = durability == Durability::Fsync ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL";
    for (const char* pragma : {"PRAGMA journal_mode=WAL", synchronous})
        if (Status status = store->exec(pragma); !status.ok())
            return {nullptr, status};
    // Version 0 has passed the check for foreign tables by now, so it means an empty file.
    if (version == 0)
        if (Status status = store->migrateTo1(); !status.ok())
            return {nullptr, status};
    return {std::move(store), Status::success()};
}

TreeStore::TreeStore(sqlite3* db, std::filesystem::path file) : _db(db), _file(std::move(file)) {}

// Statements live only inside the methods, so none is left open to make the close fail.
TreeStore::~TreeStore() { sqlite3_close(_db); }

// Reads the connection's most recent error, so it must be called before any other SQLite call on
// this connection replaces it.
Status TreeStore::failure(const std::string& what) const
{
    const int code = sqlite3_errcode(_db);
    std::string reason = sqlite3_errmsg(_db);
    if (code == SQLITE_NOTADB)
        reason = "the file is not a database";
    else if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        reason = "the database is in use by another process";
    return storageError("database " + _file.string() + ": " + what + " failed: " + reason);
}

Status TreeStore::exec(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The text is released unused, because failure() takes it from the connection; freeing
        // null is harmless.
        sqlite3_free(message);
        return failure(sql);
    }
    return Status::success();
}

Status TreeStore::schemaVersion(int& version)
{
    Statement statement;
    // This needs the file's header, so a file that is not a database is found out here at the
    // latest.
    if (sqlite3_prepare_v2(_db, "PRAGMA user_version", -1, &statement.stmt, nullptr) != SQLITE_OK
        || sqlite3_step(statement.stmt) != SQLITE_ROW)
        return failure("reading the schema version");
    version = sqlite3_column_int(statement.stmt, 0);
    if (version > kSchemaVersion)
        return storageError("database " + _file.string() + " has schema version " + std::to_string(version)
                            + ", newer than this server understands (" + std::to_string(kSchemaVersion) + ")");
    // SQLite reports 0 both for a new file and for another program's database that never set a
    // version. The table count separates them: 0 tables pass, 3 tables are refused.
    if (version == 0) {
        Statement tables;
        if (sqlite3_prepare_v2(_db, "SELECT count(*) FROM sqlite_master", -1, &tables.stmt, nullptr) != SQLITE_OK
            || sqlite3_step(tables.stmt) != SQLITE_ROW)
            return failure("reading the schema");
        if (sqlite3_column_int(tables.stmt, 0) != 0)
            return storageError("database " + _file.string() + " holds other data; it is not a tree database");
    }
    return Status::success();
}

Status TreeStore::migrateTo1()
{
    // Tables and version number appear in one transaction, so a crash midway leaves version 0 with
    // no tables and the next open starts again. The CHECK on id limits the snapshot table to one
    // row.
    const char* steps = "BEGIN IMMEDIATE;"
                        "CREATE TABLE tree_snapshot (id INTEGER PRIMARY KEY CHECK (id = 1), last_seq INTEGER NOT NULL, "
                        "tree TEXT NOT NULL);"
                        "CREATE TABLE tree_log (seq INTEGER PRIMARY KEY, entry TEXT NOT NULL);"
                        "PRAGMA user_version = 1;"
                        "COMMIT;";
    // Execution stops at the failing statement with the transaction still open. The rollback's own
    // result is ignored, since BEGIN itself may have failed, and `status` already holds the first
    // error.
    if (Status status = exec(steps); !status.ok()) {
        (void)exec("ROLLBACK");
        return status;
    }
    log::info("database " + _file.string() + ": created (schema version 1)");
    return Status::success();
}

// Meant to run once on a newly opened store, because the log bytes are added to the counter. After
// an error `root` may hold part of the tree and must not be used.
Status TreeStore::load(nlohmann::json& root)
{
    root = nullptr;
    {
        Statement snapshot;
        if (sqlite3_prepare_v2(_db, "SELECT last_seq, tree FROM tree_snapshot WHERE id = 1", -1, &snapshot.stmt,
                               nullptr)
            != SQLITE_OK)
            return failure("reading the snapshot");
        const int step = sqlite3_step(snapshot.stmt);
        if (step == SQLITE_ROW) {
            _lastSeq = sqlite3_column_int64(snapshot.stmt, 0);
            // The pointer belongs to the statement and is valid until the next step or finalize,
            // so the text is parsed at once.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(snapshot.stmt, 1));
            const int size = sqlite3_column_bytes(snapshot.stmt, 1);
            root = nlohmann::json::parse(text, text + size, nullptr, false);
            // The root of the tree is an object, or null when empty; a bare number or string
            // counts as damage.
            if (root.is_discarded() || !(root.is_null() || root.is_object()))
                return storageError("database " + _file.string() + ": the snapshot is damaged");
            _snapshotBytes = static_cast<std::uint64_t>(size);
        } else if (step != SQLITE_DONE) {
            // SQLITE_DONE only means there is no snapshot yet: the tree starts as null, _lastSeq
            // stays 0 and the log supplies everything.
            return failure("reading the snapshot");
        }
    }
    Statement entries;
    if (sqlite3_prepare_v2(_db, "SELECT seq, entry FROM tree_log ORDER BY seq", -1, &entries.stmt, nullptr)
        != SQLITE_OK)
        return failure("reading the write log");
    int step = SQLITE_ROW;
    // With a snapshot at 5 and rows 5, 6 and 7, row 5 is skipped, 6 and 7 are applied in that
    // order, and _lastSeq ends at 7.
    while ((step = sqlite3_step(entries.stmt)) == SQLITE_ROW) {
        const std::int64_t seq = sqlite3_column_int64(entries.stmt, 0);
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(entries.stmt, 1));
        const int size = sqlite3_column_bytes(entries.stmt, 1);
        const auto entry = nlohmann::json::parse(text, text + size, nullptr, false);
        if (seq <= _lastSeq)
            continue; // already folded into the snapshot
        if (entry.is_discarded() || !applyLogEntry(root, entry))
            return storageError("database " + _file.string() + ": write log entry " + std::to_string(seq)
                                + " is damaged");
        _lastSeq = seq;
        _logBytes += static_cast<std::uint64_t>(size);
    }
    // The loop also ends on a read error, and without this check a partly replayed tree would pass
    // as complete.
    if (step != SQLITE_DONE)
        return failure("reading the write log");
    return Status::success();
}

Status TreeStore::commit(const std::vector<Item>& items)
{
    if (Status status = exec("BEGIN IMMEDIATE"); !status.ok())
        return status;
    const auto rollback = [&](const char* what) {
        // Built before the ROLLBACK, which would replace the error it reports.
        Status status = failure(what);
        (void)exec("ROLLBACK");
        return status;
    };
    Statement insertLog, writeSnapshot, dropLog;
    if (sqlite3_prepare_v2(_db, "INSERT INTO tree_log (seq, entry) VALUES (?, ?)", -1, &insertLog.stmt, nullptr)
            != SQLITE_OK
        || sqlite3_prepare_v2(_db, "INSERT OR REPLACE INTO tree_snapshot (id, last_seq, tree) VALUES (1, ?, ?)", -1,
                              &writeSnapshot.stmt, nullptr)
            != SQLITE_OK
        || sqlite3_prepare_v2(_db, "DELETE FROM tree_log WHERE seq <= ?", -1, &dropLog.stmt, nullptr) != SQLITE_OK)
        return rollback("preparing a commit");

    // Local copies carry the batch. From _lastSeq 7, the items log, snapshot, log write row 8, a
    // snapshot with last_seq 8 that deletes the rows up to 8, and row 9. _lastSeq becomes 9 and
    // only the last entry counts as log bytes.
    std::int64_t seq = _lastSeq;
    std::uint64_t logBytes = _logBytes, snapshotBytes = _snapshotBytes;
    for (const Item& item : items) {
        if (item.kind == Item::Kind::Log) {
            // A statement that has been stepped must be reset before it accepts new bindings.
            sqlite3_reset(insertLog.stmt);
            sqlite3_bind_int64(insertLog.stmt, 1, ++seq);
            // SQLITE_STATIC makes no copy, so the item's text has to stay unchanged until the step
            // is done.
            sqlite3_bind_text(insertLog.stmt, 2, item.text.data(), static_cast<int>(item.text.size()), SQLITE_STATIC);
            if (sqlite3_step(insertLog.stmt) != SQLITE_DONE)
                return rollback("appending to the write log");
            logBytes += item.text.size();
        } else {
            sqlite3_reset(writeSnapshot.stmt);
            // The snapshot claims every entry before it in the batch, so its text must already
            // include them; otherwise the delete below would lose writes.
            sqlite3_bind_int64(writeSnapshot.stmt, 1, seq);
            sqlite3_bind_text(writeSnapshot.stmt, 2, item.text.data(), static_cast<int>(item.text.size()),
                              SQLITE_STATIC);
            sqlite3_reset(dropLog.stmt);
            sqlite3_bind_int64(dropLog.stmt, 1, seq);
            if (sqlite3_step(writeSnapshot.stmt) != SQLITE_DONE || sqlite3_step(dropLog.stmt) != SQLITE_DONE)
                return rollback("writing a snapshot");
            logBytes = 0;
            snapshotBytes = item.text.size();
        }
    }
    if (sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return rollback("committing");
    _lastSeq = seq;
    _logBytes = logBytes;
    _snapshotBytes = snapshotBytes;
    return Status::success();
}

} // namespace quorrel::server::storage
