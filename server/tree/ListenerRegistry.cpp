#include "server/tree/ListenerRegistry.h"

#include <algorithm>

namespace quorrel::server::tree {

struct ListenerRegistry::Node {
    std::map<std::string, std::unique_ptr<Node>> children;
    std::vector<std::unique_ptr<Listener>> listeners;
};

ListenerRegistry::ListenerRegistry() : _root(std::make_unique<Node>()) {}
ListenerRegistry::~ListenerRegistry() = default;

ListenerRegistry::Node* ListenerRegistry::nodeAt(const common::TreePath& path, bool create)
{
    Node* node = _root.get();
    for (const auto& key : path.keys()) {
        auto it = node->children.find(key);
        if (it == node->children.end()) {
            if (!create)
                return nullptr;
            it = node->children.emplace(key, std::make_unique<Node>()).first;
        }
        node = it->second.get();
    }
    return node;
}

void ListenerRegistry::prune(const common::TreePath& path)
{
    // Drop nodes left without listeners or children, deepest first.
    for (std::size_t depth = path.depth(); depth > 0; --depth) {
        const common::TreePath parentPath(std::vector<std::string>(path.keys().begin(), path.keys().begin() + static_cast<std::ptrdiff_t>(depth - 1)));
        Node* parent = nodeAt(parentPath, false);
        const auto it = parent->children.find(path.keys()[depth - 1]);
        if (it == parent->children.end() || !it->second->children.empty() || !it->second->listeners.empty())
            return;
        parent->children.erase(it);
    }
}

Listener& ListenerRegistry::add(Listener listener)
{
    remove(listener.connection, listener.path, listener.tag);
    _byConnection[listener.connection].emplace_back(listener.path, listener.tag);
    Node* node = nodeAt(listener.path, true);
    node->listeners.push_back(std::make_unique<Listener>(std::move(listener)));
    return *node->listeners.back();
}

bool ListenerRegistry::detach(std::uint64_t connection, const common::TreePath& path, std::optional<std::int64_t> tag)
{
    Node* node = nodeAt(path, false);
    if (!node)
        return false;
    const auto removed =
        std::erase_if(node->listeners, [&](const auto& l) { return l->connection == connection && l->tag == tag; });
    if (removed == 0)
        return false;
    prune(path);
    return true;
}

void ListenerRegistry::remove(std::uint64_t connection, const common::TreePath& path, std::optional<std::int64_t> tag)
{
    if (!detach(connection, path, tag))
        return;
    if (auto owned = _byConnection.find(connection); owned != _byConnection.end()) {
        std::erase_if(owned->second, [&](const auto& entry) { return entry.first == path && entry.second == tag; });
        if (owned->second.empty())
            _byConnection.erase(owned);
    }
}

void ListenerRegistry::removeConnection(std::uint64_t connection)
{
    const auto owned = _byConnection.find(connection);
    if (owned == _byConnection.end())
        return;
    // Drop the whole index entry at once: removing its items one by one is quadratic, and this
    // runs under the engine's lock for a client that may hold thousands of listeners.
    const auto entries = std::move(owned->second);
    _byConnection.erase(owned);
    for (const auto& [path, tag] : entries)
        detach(connection, path, tag);
}

std::size_t ListenerRegistry::countFor(std::uint64_t connection) const
{
    const auto owned = _byConnection.find(connection);
    return owned == _byConnection.end() ? 0 : owned->second.size();
}

void ListenerRegistry::collectBelow(const Node& node, std::vector<Listener*>& out)
{
    for (const auto& [key, child] : node.children) {
        for (const auto& listener : child->listeners)
            out.push_back(listener.get());
        collectBelow(*child, out);
    }
}

void ListenerRegistry::collectAffected(const common::TreePath& path, std::vector<Listener*>& out)
{
    Node* node = _root.get();
    for (std::size_t depth = 0;; ++depth) {
        for (const auto& listener : node->listeners)
            out.push_back(listener.get());
        if (depth == path.depth())
            break;
        const auto it = node->children.find(path.keys()[depth]);
        if (it == node->children.end())
            return;
        node = it->second.get();
    }
    collectBelow(*node, out);
}

std::vector<Listener*> ListenerRegistry::coveringFor(std::uint64_t connection, const common::TreePath& path)
{
    std::vector<Listener*> out;
    Node* node = _root.get();
    for (std::size_t depth = 0; node; ++depth) {
        for (const auto& listener : node->listeners)
            if (listener->connection == connection)
                out.push_back(listener.get());
        if (depth == path.depth())
            break;
        const auto it = node->children.find(path.keys()[depth]);
        node = it == node->children.end() ? nullptr : it->second.get();
    }
    return out;
}

} // namespace quorrel::server::tree
