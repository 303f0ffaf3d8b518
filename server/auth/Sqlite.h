#pragma once
// A thin RAII layer over one SQLite connection: prepared statements with bound parameters only, so
// no outside text ever becomes part of SQL.
//
// Thread-safety: none; AccountStore serialises access.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace quorrel::server::auth {

using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string>;

class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&&) = delete;

    SqliteStatement& bind(const std::vector<SqlValue>& values);
    // Steps once; true while a row is available.
    bool step();
    [[nodiscard]] std::string text(int column) const;
    [[nodiscard]] std::optional<std::string> optionalText(int column) const;
    [[nodiscard]] std::int64_t integer(int column) const;

private:
    sqlite3* _db;
    sqlite3_stmt* _statement = nullptr;
};

class SqliteDatabase {
public:
    // Opens or creates the file in WAL mode, readable by the owner only (with its -wal and -shm).
    // Throws std::runtime_error on failure.
    explicit SqliteDatabase(const std::filesystem::path& path);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Runs a statement that returns no rows; returns the number of rows changed.
    int run(std::string_view sql, const std::vector<SqlValue>& values = {});
    [[nodiscard]] SqliteStatement query(std::string_view sql, const std::vector<SqlValue>& values = {});
    // Runs several fixed statements (schema scripts only).
    void script(const char* sql);

    [[nodiscard]] sqlite3* handle() const { return _db; }

private:
    sqlite3* _db = nullptr;
};

} // namespace quorrel::server::auth
