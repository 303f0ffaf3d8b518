#pragma once
// The active listeners, kept in a tree of path keys so that a write finds the listeners above,
// at and below its path without looking at the others. Not thread-safe: the engine guards it.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/TreePath.h"
#include "server/tree/ListenerEvent.h"
#include "server/tree/Query.h"

namespace quorrel::server::tree {

struct Listener {
    std::uint64_t connection = 0;
    common::TreePath path;
    std::optional<Query> query; // only filtering queries; plain listeners have none
    std::optional<std::int64_t> tag;
    ListenerSink sink;
    std::string lastHash; // filtering queries: hash of the result sent last
};

class ListenerRegistry {
public:
    ListenerRegistry();
    ~ListenerRegistry();

    // Adds `listener`, replacing one of the same connection, path and tag.
    Listener& add(Listener listener);
    void remove(std::uint64_t connection, const common::TreePath& path, std::optional<std::int64_t> tag);
    void removeConnection(std::uint64_t connection);
    [[nodiscard]] std::size_t countFor(std::uint64_t connection) const;

    // Listeners at, above or below `path`, appended to `out` (may repeat across calls).
    void collectAffected(const common::TreePath& path, std::vector<Listener*>& out);
    // The listeners of `connection` at or above `path`.
    [[nodiscard]] std::vector<Listener*> coveringFor(std::uint64_t connection, const common::TreePath& path);

private:
    struct Node;
    Node* nodeAt(const common::TreePath& path, bool create);
    // Removes the listener from the tree of paths only; false when there was none.
    bool detach(std::uint64_t connection, const common::TreePath& path, std::optional<std::int64_t> tag);
    void prune(const common::TreePath& path);
    static void collectBelow(const Node& node, std::vector<Listener*>& out);

    std::unique_ptr<Node> _root;
    std::map<std::uint64_t, std::vector<std::pair<common::TreePath, std::optional<std::int64_t>>>> _byConnection;
};

} // namespace quorrel::server::tree
