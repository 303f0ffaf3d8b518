#pragma once
// Results of database operations: a value, or an error carrying the server's status and message.

#include <QString>

#include <utility>
#include <variant>

namespace quorrel::tree {

// Why an operation failed. `code` is the server's status string ("permission_denied",
// "datastale", "invalid_token", ...) or one of the client's own: "disconnected" (a
// transaction write whose outcome the dropped connection hid), "bad_response" (the server
// sent something the client could not read), "maxretry" (a transaction gave up),
// "invalid_argument" (bad path or JSON given by the caller), "closed" (the Database is gone).
struct TreeError {
    QString code;
    QString message; // the server's explanation (the reply's "d"), or the client's own

    // "PERMISSION_DENIED: Permission denied": the upper-cased code, then ": " and the message
    // when there is one.
    [[nodiscard]] QString text() const
    {
        QString result = code.toUpper();
        if (!message.isEmpty())
            result += QStringLiteral(": ") + message;
        return result;
    }
};

// A value of type T or a TreeError. Plain value type; not thread-safe to share while mutated.
template <typename T>
class TreeResult {
public:
    TreeResult(T value) : _state(std::in_place_index<0>, std::move(value)) {}
    TreeResult(TreeError error) : _state(std::in_place_index<1>, std::move(error)) {}

    [[nodiscard]] bool ok() const { return _state.index() == 0; }
    explicit operator bool() const { return ok(); }
    // Precondition: ok().
    [[nodiscard]] const T& value() const& { return std::get<0>(_state); }
    [[nodiscard]] T&& value() && { return std::get<0>(std::move(_state)); }
    // Precondition: !ok().
    [[nodiscard]] const TreeError& error() const { return std::get<1>(_state); }

private:
    std::variant<T, TreeError> _state;
};

// Success without a value (writes), or a TreeError.
template <>
class TreeResult<void> {
public:
    TreeResult() = default;
    TreeResult(TreeError error) : _error(std::move(error)), _failed(true) {}

    [[nodiscard]] bool ok() const { return !_failed; }
    explicit operator bool() const { return ok(); }
    // Precondition: !ok().
    [[nodiscard]] const TreeError& error() const { return _error; }

private:
    TreeError _error;
    bool _failed = false;
};

} // namespace quorrel::tree
