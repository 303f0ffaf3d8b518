#pragma once
// What a listener receives: the protocol's `d` (put) and `m` (merge) pushes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace quorrel::server::tree {

struct ListenerEvent {
    enum class Kind {
        Put,   // `data` is the whole new value at `path` (null: nothing there)
        Merge, // `data` maps relative paths under `path` to their new values (null: removed)
    };

    Kind kind = Kind::Put;
    std::string path; // absolute, "/a/b" ("/" for the root)
    nlohmann::json data;
    std::optional<std::int64_t> tag; // set for a tagged query's listener
};

// Called under the engine's lock: only enqueue (see Engine.h).
using ListenerSink = std::function<void(const ListenerEvent&)>;

} // namespace quorrel::server::tree
