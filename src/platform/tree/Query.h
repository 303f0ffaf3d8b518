#pragma once
// A read of the children of one node filtered by the value of one of their descendants.

#include "common/TreePath.h"
#include "platform/tree/TreeResult.h"
#include "platform/tree/TreeTypes.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QString>

#include <memory>
#include <optional>

namespace quorrel::tree {

namespace detail {
class DatabaseCore;
}

// Made by Reference::orderByChild(); each bound returns a narrowed copy. The server filters;
// values order as null < false < true < numbers < strings < objects, ties by key.
// Threads: the Database's thread only.
class Query {
public:
    // Children whose ordered value equals `value` (a text, number, flag or null).
    [[nodiscard]] Query equalTo(const nlohmann::json& value) const;
    // Children whose value is at least / at most `value` (inclusive).
    [[nodiscard]] Query startAt(const nlohmann::json& value) const;
    [[nodiscard]] Query endAt(const nlohmann::json& value) const;
    // Only the first / last `count` children in order.
    [[nodiscard]] Query limitToFirst(int count) const;
    [[nodiscard]] Query limitToLast(int count) const;

    // Reads the matching children once: key to value (values as trees, like
    // Reference::getValue()); empty when nothing matches.
    [[nodiscard]] QCoro::Task<TreeResult<ChildMap>> get() const;

    // The query as the wire's query object ("sp", "ep", "sin", "ein", "l", "vf", "i").
    [[nodiscard]] nlohmann::json wireObject() const;

private:
    friend class Reference;
    Query(std::weak_ptr<detail::DatabaseCore> core, common::TreePath path, bool valid, common::TreePath childPath);

    std::weak_ptr<detail::DatabaseCore> _core;
    common::TreePath _path;
    bool _valid = true;
    common::TreePath _childPath;
    std::optional<nlohmann::json> _start;
    std::optional<nlohmann::json> _end;
    std::optional<int> _limit;
    bool _limitFromRight = false;
};

} // namespace quorrel::tree
