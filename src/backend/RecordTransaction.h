#pragma once
// Compare-and-set of one stored record in its whole-record form.
//
// A whole-record rewrite made from a copy read earlier loses whatever another device changed in
// between. updateRecord() instead applies a change to the record as it is stored at that moment,
// through the database's transaction, and applies it again when another writer got there first.
// The record is still written whole, in exactly its usual JSON form.
//
// Threads: the Database's thread; the change may run several times and must only touch the
// record it is given (and values it captured by copy or that outlive the call).

#include "platform/tree/Reference.h"
#include "records/JsonForm.h"

#include <functional>
#include <optional>
#include <string>

namespace quorrel::backend {

enum class RecordChange {
    Write,  // store the changed record
    Remove, // remove the record
    Abort,  // leave the stored value as it is
};

template <typename Record>
struct RecordOutcome {
    bool ok = false;              // false when the transaction failed (`error` says why)
    bool committed = false;       // the change was stored (false when it aborted)
    std::optional<Record> record; // the record stored at the end; none when there is none
    std::string error;            // when !ok: the database's error text
};

namespace detail {
template <typename Record>
Record recordFromValue(const nlohmann::json& value);
template <>
inline User recordFromValue<User>(const nlohmann::json& v)
{
    return records::UserFromJsonValue(v);
}
template <>
inline Group recordFromValue<Group>(const nlohmann::json& v)
{
    return records::GroupFromJsonValue(v);
}
template <>
inline Chat recordFromValue<Chat>(const nlohmann::json& v)
{
    return records::ChatFromJsonValue(v);
}

// The stored form as the tree client takes it (key order does not matter to the tree).
template <typename Record>
nlohmann::json recordToValue(const Record& record)
{
    return nlohmann::json::parse(records::ToJson(record));
}

// A stored value that does not read as the record counts as none.
template <typename Record>
std::optional<Record> readRecord(const std::optional<nlohmann::json>& value)
{
    if (!value || value->is_null())
        return std::nullopt;
    try {
        return recordFromValue<Record>(*value);
    } catch (const records::JsonFormError&) {
        return std::nullopt;
    }
}

// The outcome of a finished transaction, in record form.
template <typename Record>
[[nodiscard]] QCoro::Task<RecordOutcome<Record>>
recordOutcome(QCoro::Task<tree::TreeResult<tree::TransactionResult>> transaction)
{
    const auto result = co_await std::move(transaction);
    RecordOutcome<Record> outcome;
    if (!result.ok()) {
        outcome.error = result.error().text().toStdString();
        co_return outcome;
    }
    outcome.ok = true;
    outcome.committed = result.value().committed;
    outcome.record = readRecord<Record>(result.value().value);
    co_return outcome;
}
} // namespace detail

/// `change` gets the stored record (none when absent or unreadable) and says what to do with it.
/// A stored value that is not a readable record is never overwritten: the change then aborts.
// Callers make the update in a statement of its own and co_await the task after: GCC 12 frees
// the captures of a lambda made inside a co_await expression twice.
template <typename Record>
[[nodiscard]] QCoro::Task<RecordOutcome<Record>>
updateRecord(const tree::Reference& node, std::function<RecordChange(std::optional<Record>& record)> change)
{
    auto transaction =
        [change = std::move(change)](const std::optional<nlohmann::json>& current) -> std::optional<nlohmann::json> {
        std::optional<Record> record = detail::readRecord<Record>(current);
        if (!record && current && !current->is_null())
            return std::nullopt;
        switch (change(record)) {
        case RecordChange::Write:
            if (!record)
                return std::nullopt;
            return detail::recordToValue(*record);
        case RecordChange::Remove: return nlohmann::json(nullptr);
        case RecordChange::Abort: break;
        }
        return std::nullopt;
    };
    return detail::recordOutcome<Record>(node.runTransaction(std::move(transaction)));
}

} // namespace quorrel::backend
