#pragma once
// The active listeners, kept in a tree of path keys so that a write finds the listeners above,
// at and below its path without looking at the others. At each location, tagged queries are
// grouped by the index they order by, and equality queries (equalTo) by their value, so a write
// to one child reaches only the queries that child can enter or leave.
// Not thread-safe: the engine guards it.

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/TreePath.h"
#include "server/tree/ListenerEvent.h"
#include "server/tree/Query.h"
#include "server/tree/QueryWindow.h"

namespace quorrel::server::tree {

struct Listener {
    std::uint64_t connection = 0;
    common::TreePath path;
    std::optional<Query> query; // tagged listeners only (possibly not filtering)
    std::optional<std::int64_t> tag;
    ListenerSink sink;
    std::string lastHash;                // tagged listeners: hash of the result sent last
    std::unique_ptr<QueryWindow> window; // tagged listeners: the children of that result (refers to `query`)
};

// The tagged listeners of one location whose queries order by the same index.
struct QueryGroup {
    Query index; // only `index` and `childPath` are meaningful: gives each child's index value
    // Queries whose bounds admit a single index value, by that value (see equalityKey).
    std::unordered_map<std::string, std::unordered_set<Listener*>> byValue;
    std::unordered_set<Listener*> others;

    // A key for an index value such that equal values in value order get equal keys.
    [[nodiscard]] static std::string equalityKey(const nlohmann::json& indexValue);
};

class ListenerRegistry {
public:
    ListenerRegistry();
    ~ListenerRegistry();

    // Adds `listener`, replacing one of the same connection, path and tag.
    Listener& add(Listener listener);
    void remove(std::uint64_t connection, const common::TreePath& path, std::optional<std::int64_t> tag);
    void removeConnection(std::uint64_t connection);
    [[nodiscard]] bool contains(std::uint64_t connection, const common::TreePath& path,
                                std::optional<std::int64_t> tag) const;
    [[nodiscard]] std::size_t countFor(std::uint64_t connection) const;
    // Listeners at exactly `path`, of every connection.
    [[nodiscard]] std::size_t countAt(const common::TreePath& path) const;

    // Plain (untagged) listeners at, above or below `path`, appended to `out` (may repeat
    // across calls).
    void collectPlainAffected(const common::TreePath& path, std::vector<Listener*>& out);
    // Tagged listeners at or below `path`.
    void collectTaggedAtOrBelow(const common::TreePath& path, std::vector<Listener*>& out);
    // The query groups of each location strictly above `path` that has tagged listeners, with
    // that location's depth.
    void collectGroupsAbove(const common::TreePath& path,
                            std::vector<std::pair<std::size_t, std::map<std::string, QueryGroup>*>>& out);
    // The listeners of `connection` at or above `path`.
    [[nodiscard]] std::vector<Listener*> coveringFor(std::uint64_t connection, const common::TreePath& path);

private:
    struct Node;
    struct Key {
        std::uint64_t connection;
        std::optional<std::int64_t> tag;
        auto operator<=>(const Key&) const = default;
    };
    Node* nodeAt(const common::TreePath& path, bool create) const;
    // Removes the listener from the tree of paths only; false when there was none.
    bool detach(std::uint64_t connection, const common::TreePath& path, std::optional<std::int64_t> tag);
    void prune(const common::TreePath& path);
    static void collectBelow(const Node& node, bool tagged, std::vector<Listener*>& out);

    std::unique_ptr<Node> _root;
    std::map<std::uint64_t, std::set<std::pair<std::vector<std::string>, std::optional<std::int64_t>>>> _byConnection;
};

} // namespace quorrel::server::tree
