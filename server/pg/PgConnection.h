#pragma once
// One libpq connection and its results, owned (closed and freed on destruction). Statements are
// sent with text parameters; a failed statement leaves the message in `error()`.
// Not thread-safe: one owner thread per connection.

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace quorrel::server::pg {

class PgResult {
public:
    explicit PgResult(pg_result* result = nullptr);
    ~PgResult();
    PgResult(PgResult&& other) noexcept;
    PgResult& operator=(PgResult&& other) noexcept;
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;

    // The statement ran (a command or rows).
    [[nodiscard]] bool ok() const;
    [[nodiscard]] int rows() const;
    [[nodiscard]] std::string text(int row, int column) const;
    [[nodiscard]] long long number(int row, int column) const;
    [[nodiscard]] bool isNull(int row, int column) const;

private:
    pg_result* _result;
};

class PgConnection {
public:
    // Connects with a libpq connection string; null with `error` set when it cannot.
    [[nodiscard]] static std::unique_ptr<PgConnection> connect(const std::string& conninfo, std::string& error);
    // Whether `conninfo` parses; otherwise libpq's reason.
    [[nodiscard]] static std::optional<std::string> conninfoError(const std::string& conninfo);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    [[nodiscard]] PgResult exec(const std::string& sql, const std::vector<std::string>& params = {});
    // Runs a statement that returns nothing; false (with `error()`) when it fails.
    [[nodiscard]] bool run(const std::string& sql, const std::vector<std::string>& params = {});
    // `text` as an SQL string literal.
    [[nodiscard]] std::string literal(const std::string& text);
    // The connection still works (a failed statement may have been the server going away).
    [[nodiscard]] bool alive() const;
    [[nodiscard]] std::string error() const;
    [[nodiscard]] int socket() const;
    // Reads what the server sent; the names of the channels notified since the last call.
    [[nodiscard]] std::vector<std::string> notifications();

private:
    explicit PgConnection(pg_conn* connection) : _connection(connection) {}
    pg_conn* _connection;
};

} // namespace quorrel::server::pg
