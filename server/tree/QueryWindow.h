#pragma once
// The children a tagged query's listener currently holds, kept up to date one changed child at a
// time, so a write below the query's location costs O(log n) per listener instead of a pass over
// the whole location. A change the ordering cannot settle locally (a child leaving a full window
// that has more candidates behind it) asks for a full evaluation instead.
// Not thread-safe: the engine guards it.

#include <cstddef>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "server/tree/Query.h"

namespace quorrel::server::tree {

struct WindowEntry {
    std::string key;
    nlohmann::json indexValue; // as Query::indexValueOf gives it
};

class QueryWindow {
public:
    enum class Outcome {
        Unchanged, // the query's result is the same
        Changed,   // the window is updated; the result changed
        Reset,     // evaluate the whole location again (reset)
    };

    // `query` must outlive the window (it is the listener's own).
    explicit QueryWindow(const Query& query);
    QueryWindow(const QueryWindow&) = delete;
    QueryWindow& operator=(const QueryWindow&) = delete;

    // Evaluates the query over the whole location (`node`: nullptr when nothing is there).
    void reset(const nlohmann::json* node);
    // The child `key` changed from `before` to `after` (nullopt: absent), given as index values.
    // Only call it when the child's value really changed.
    [[nodiscard]] Outcome childChanged(const std::string& key, const std::optional<nlohmann::json>& before,
                                       const std::optional<nlohmann::json>& after);
    // The query's result from the children of `node` the window holds; null when empty.
    [[nodiscard]] nlohmann::json result(const nlohmann::json* node) const;

private:
    struct ViewOrder {
        const Query* query;
        bool operator()(const WindowEntry& a, const WindowEntry& b) const;
    };

    const Query* _query;
    std::set<WindowEntry, ViewOrder> _window; // first in view order first
    std::size_t _inRange = 0;                 // children in the bounds, in the window or not
};

} // namespace quorrel::server::tree
