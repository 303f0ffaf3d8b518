/*
 * Wraps libpq's raw connection and result pointers in owning C++ objects. `connect` hands out a
 * connection only once it is up, `exec` turns a statement into a PgResult that callers read by row
 * and column, and `run` reduces that to success or failure. Calls that send a statement block
 * until the server has answered. Notifications take a separate path: a caller can wait on
 * `socket()` and then collect channel names with `notifications()`.
 */
#include "server/pg/PgConnection.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace quorrel::server::pg {

PgResult::PgResult(pg_result* result) : _result(result) {}
PgResult::~PgResult() { PQclear(_result); }
// Nulling the source leaves one owner, so the result is cleared once. PQclear accepts null, which
// lets the moved-from object be destroyed normally.
PgResult::PgResult(PgResult&& other) noexcept : _result(other._result) { other._result = nullptr; }
PgResult& PgResult::operator=(PgResult&& other) noexcept
{
    // Without this check a self-move would clear the result and then lose the pointer.
    if (this != &other) {
        PQclear(_result);
        _result = other._result;
        other._result = nullptr;
    }
    return *this;
}

bool PgResult::ok() const
{
    // libpq returns a null result when it is out of memory or could not send the statement, so
    // null counts as failure. A query that matched no rows is still PGRES_TUPLES_OK.
    const auto status = _result ? PQresultStatus(_result) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

int PgResult::rows() const { return _result ? PQntuples(_result) : 0; }

std::string PgResult::text(int row, int column) const
{
    // An SQL NULL comes back from libpq as an empty string, so only `isNull` tells the two apart.
    return {PQgetvalue(_result, row, column), static_cast<std::size_t>(PQgetlength(_result, row, column))};
}

long long PgResult::number(int row, int column) const
{
    return std::strtoll(PQgetvalue(_result, row, column), nullptr, 10);
}

bool PgResult::isNull(int row, int column) const { return PQgetisnull(_result, row, column) != 0; }

std::unique_ptr<PgConnection> PgConnection::connect(const std::string& conninfo, std::string& error)
{
    PGconn* connection = PQconnectdb(conninfo.c_str());
    // A failed attempt still yields a connection object that holds the reason, so the message is
    // copied out before PQfinish frees it. Null means the object could not be allocated.
    if (!connection || PQstatus(connection) != CONNECTION_OK) {
        error = connection ? PQerrorMessage(connection) : "out of memory";
        while (!error.empty() && (error.back() == '\n' || error.back() == ' '))
            error.pop_back();
        PQfinish(connection);
        return nullptr;
    }
    // Our own warnings (none expected) stay out of the server's output.
    PQsetNoticeProcessor(
        connection, [](void*, const char*) {}, nullptr);
    return std::unique_ptr<PgConnection>(new PgConnection(connection));
}

std::optional<std::string> PgConnection::conninfoError(const std::string& conninfo)
{
    char* message = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &message);
    if (options) {
        PQconninfoFree(options);
        return std::nullopt;
    }
    std::string error = message ? message : "out of memory";
    PQfreemem(message);
    while (!error.empty() && error.back() == '\n')
        error.pop_back();
    return error;
}

PgConnection::~PgConnection() { PQfinish(_connection); }

PgResult PgConnection::exec(const std::string& sql, const std::vector<std::string>& params)
{
    // PQexec accepts several statements separated by semicolons and returns the last result.
    // PQexecParams takes just one, so a script must come without parameters.
    if (params.empty())
        return PgResult(PQexec(_connection, sql.c_str()));
    // These pointers borrow from `params`, which outlives the blocking call. The null type array
    // leaves the server to infer each parameter's type.
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& param : params)
        values.push_back(param.c_str());
    return PgResult(PQexecParams(_connection, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                 nullptr, nullptr, 0));
}

bool PgConnection::run(const std::string& sql, const std::vector<std::string>& params)
{
    return exec(sql, params).ok();
}

std::string PgConnection::literal(const std::string& text)
{
    // libpq adds the surrounding quotes itself: O'Brien becomes 'O''Brien'. It needs the live
    // connection to know the encoding.
    char* escaped = PQescapeLiteral(_connection, text.data(), text.size());
    if (!escaped)
        return "NULL";
    std::string result(escaped);
    PQfreemem(escaped);
    return result;
}

// Reports the state libpq last saw and sends no probe, so a lost server shows up only after some
// other call has failed.
bool PgConnection::alive() const { return PQstatus(_connection) == CONNECTION_OK; }

std::string PgConnection::error() const
{
    std::string message = PQerrorMessage(_connection);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message;
}

int PgConnection::socket() const { return PQsocket(_connection); }

std::vector<std::string> PgConnection::notifications()
{
    std::vector<std::string> channels;
    // PQnotifies looks only at input already read, so the socket must be drained into libpq first.
    if (!PQconsumeInput(_connection))
        return channels;
    while (PGnotify* notify = PQnotifies(_connection)) {
        channels.emplace_back(notify->relname);
        PQfreemem(notify);
    }
    return channels;
}

} // namespace quorrel::server::pg
