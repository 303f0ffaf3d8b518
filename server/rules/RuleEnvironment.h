#pragma once
// What a rule expression sees: `auth`, `now`, the $variables of its path, and two views of the
// tree, `data` (before the write) and `newData` (as it would be after it); `root` is the same view
// as `data`. For reads both views are the current tree, and `query` describes the read's query:
// {orderByChild, orderByKey, orderByValue, equalTo, startAt, endAt, limitToFirst, limitToLast},
// each null (or false) when not asked for; every member is null for a write.

#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "common/TreePath.h"

namespace quorrel::server::rules {

// A read-only view of a whole tree. Implementations need not be thread-safe beyond what their
// owner guarantees while a rule is evaluated.
class DataView {
public:
    virtual ~DataView() = default;
    // A copy of the value at `path`; null when nothing is there.
    [[nodiscard]] virtual nlohmann::json valueAt(const common::TreePath& path) const = 0;
};

struct RuleEnvironment {
    nlohmann::json auth; // null when nobody is signed in
    std::int64_t now = 0;
    const DataView* data = nullptr;
    const DataView* newData = nullptr;
    nlohmann::json query; // null for writes and plain reads
};

// The $variables captured for one rule location, and that location.
struct RuleScope {
    common::TreePath location;
    std::map<std::string, std::string> variables; // "$uid" -> "u1"
};

} // namespace quorrel::server::rules
