#include "server/auth/Sqlite.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace quorrel::server::auth {

namespace {

// sqlite3_errmsg describes the latest call on the connection, so call this right after the one
// that failed.
[[noreturn]] void fail(sqlite3* db, std::string_view what)
{
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : _db(db)
{
    // The length is passed along, so `sql` needs no terminating NUL. Only the first statement in
    // the text is compiled; a script has to go through script().
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &_statement, nullptr) != SQLITE_OK)
        fail(db, "cannot prepare a statement");
}

// Leaves null behind, which sqlite3_finalize ignores; otherwise both objects would finalise the
// same statement.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : _db(other._db), _statement(std::exchange(other._statement, nullptr))
{
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(_statement); }

SqliteStatement& SqliteStatement::bind(const std::vector<SqlValue>& values)
{
    for (size_t i = 0; i < values.size(); ++i) {
        // SQLite numbers parameters from 1, so values[0] fills the first placeholder.
        int index = static_cast<int>(i) + 1;
        const SqlValue& value = values[i];
        if (std::holds_alternative<std::nullptr_t>(value))
            sqlite3_bind_null(_statement, index);
        else if (const auto* number = std::get_if<std::int64_t>(&value))
            sqlite3_bind_int64(_statement, index, *number);
        else {
            const auto& text = std::get<std::string>(value);
            // SQLITE_TRANSIENT makes SQLite copy the text. query() returns before the first step,
            // when the caller's values may already be gone.
            sqlite3_bind_text(_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
    }
    return *this;
}

bool SqliteStatement::step()
{
    int rc = sqlite3_step(_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail(_db, "statement failed");
    return false;
}

std::optional<std::string> SqliteStatement::optionalText(int column) const
{
    // The type is asked first, because reading the column may convert it.
    if (sqlite3_column_type(_statement, column) == SQLITE_NULL)
        return std::nullopt;
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(_statement, column));
    // Taking the length from SQLite, after the text call that fixes the encoding, keeps any NUL
    // characters inside the value.
    return std::string(data, static_cast<size_t>(sqlite3_column_bytes(_statement, column)));
}

// NULL and an empty string look alike here; use optionalText where the difference matters.
std::string SqliteStatement::text(int column) const { return optionalText(column).value_or(std::string()); }

// NULL reads as 0.
std::int64_t SqliteStatement::integer(int column) const { return sqlite3_column_int64(_statement, column); }

namespace {

// SQLite gives the -wal and -shm files the mode of the database file, so creating that one private
// (never through the umask) keeps all three to the owner. Older files are tightened too.
void makePrivate(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path.string() + ": " + std::strerror(errno));
    // The mode given to open() applies only to a file it creates, so an existing one is tightened
    // here.
    const bool tightened = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    if (!tightened)
        throw std::runtime_error("cannot make " + path.string() + " private: " + std::strerror(errno));
    for (const char* suffix : {"-wal", "-shm"})
        ::chmod((path.string() + suffix).c_str(), 0600); // absent until first use: nothing to do
}

} // namespace

SqliteDatabase::SqliteDatabase(const std::filesystem::path& path)
{
    // Has to come before the open, which would otherwise create the file with SQLite's default
    // mode.
    makePrivate(path);
    if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr)
        != SQLITE_OK) {
        // A failed open usually still leaves a handle, which has to be closed. It owns the
        // message, so that is copied first; the handle is null only when memory ran out.
        std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        throw std::runtime_error("cannot open " + path.string() + ": " + message);
    }
    // quorrelctl may use the same file while the server runs: wait for its lock instead of failing.
    sqlite3_busy_timeout(_db, 5000);
    // With synchronous=FULL a commit in WAL mode is synced to disk before it returns. Foreign keys
    // are a setting of the connection, not of the file, so they are switched on at each open.
    script("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
}

SqliteDatabase::~SqliteDatabase() { sqlite3_close(_db); }

int SqliteDatabase::run(std::string_view sql, const std::vector<SqlValue>& values)
{
    SqliteStatement statement(_db, sql);
    statement.bind(values);
    while (statement.step()) {}
    // Counts the rows of the latest INSERT, UPDATE or DELETE; after other statements it still
    // holds the earlier count.
    return sqlite3_changes(_db);
}

// The statement comes back unstepped: call step() before reading the first row. A SELECT left
// unfinished keeps its read transaction open until it is destroyed.
SqliteStatement SqliteDatabase::query(std::string_view sql, const std::vector<SqlValue>& values)
{
    SqliteStatement statement(_db, sql);
    statement.bind(values);
    return statement;
}

void SqliteDatabase::script(const char* sql)
{
    char* error = nullptr;
    // Execution stops at the first failing statement, and what ran before it stays in effect
    // unless the script opened a transaction. The message is SQLite's memory, so it is copied and
    // then freed.
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("schema statement failed: " + message);
    }
}

} // namespace quorrel::server::auth
