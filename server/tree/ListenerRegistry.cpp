/*
 * Finds listeners two ways: by place, through a tree with one node per path key, and by
 * connection, through an index of path and tag pairs. The tree owns the listeners, while the query
 * groups and the collect methods deal in raw pointers that end with the listener's removal. Adding
 * and removing keep tree, groups and index in step and prune nodes left empty. Lookups for a write
 * walk down from the root along its path.
 */
#include "server/tree/ListenerRegistry.h"

#include "server/tree/ValueOrder.h"

#include <algorithm>

namespace quorrel::server::tree {

struct ListenerRegistry::Node {
    std::map<std::string, std::unique_ptr<Node>> children;
    std::map<Key, std::unique_ptr<Listener>> plain;
    std::map<Key, std::unique_ptr<Listener>> tagged;
    std::map<std::string, QueryGroup> groups; // the tagged ones, by index

    // `groups` needs no check: it points only to listeners held in `tagged`, so it is empty when
    // that is.
    [[nodiscard]] bool empty() const { return children.empty() && plain.empty() && tagged.empty(); }
};

namespace {

// The letters keep names apart: ordering by child a/b gives "c/a/b", which cannot equal "p", "k"
// or "v".
std::string groupName(const Query& query)
{
    switch (query.index) {
    case IndexKind::Priority: return "p";
    case IndexKind::Key: return "k";
    case IndexKind::Value: return "v";
    case IndexKind::Child: return "c" + query.childPath.toString();
    }
    return {};
}

// The one index value a query's bounds admit, when they admit only one.
std::optional<nlohmann::json> singleValue(const Query& query)
{
    if (query.index != IndexKind::Value && query.index != IndexKind::Child)
        return std::nullopt;
    // Bounds 5 to 5 give 5; bounds 5 to 7, or a missing bound, give nothing and the query lands in
    // `others`.
    if (!query.start || !query.end || compareValues(query.start->value, query.end->value) != 0)
        return std::nullopt;
    return query.start->value;
}

// Stores the listener's address, so the listener must already sit in its final heap object and
// have a query.
void addToGroup(std::map<std::string, QueryGroup>& groups, Listener& listener)
{
    const Query& query = *listener.query;
    auto [it, fresh] = groups.try_emplace(groupName(query));
    if (fresh) {
        it->second.index.index = query.index;
        it->second.index.childPath = query.childPath;
    }
    if (auto value = singleValue(query))
        it->second.byValue[QueryGroup::equalityKey(*value)].insert(&listener);
    else
        it->second.others.insert(&listener);
}

// Works out group and bucket again from the query, which must therefore be unchanged since it was
// added; otherwise a pointer to a destroyed listener would stay behind.
void removeFromGroup(std::map<std::string, QueryGroup>& groups, Listener& listener)
{
    const auto it = groups.find(groupName(*listener.query));
    if (it == groups.end())
        return;
    QueryGroup& group = it->second;
    if (auto value = singleValue(*listener.query)) {
        const auto bucket = group.byValue.find(QueryGroup::equalityKey(*value));
        if (bucket != group.byValue.end()) {
            bucket->second.erase(&listener);
            if (bucket->second.empty())
                group.byValue.erase(bucket);
        }
    } else {
        group.others.erase(&listener);
    }
    // collectGroupsAbove reports a location whenever its map holds a group, so an empty group must
    // go.
    if (group.byValue.empty() && group.others.empty())
        groups.erase(it);
}

} // namespace

// The leading letter keeps types apart: the string "t" gives "st", true gives "t", and 7 gives
// "n7.0".
std::string QueryGroup::equalityKey(const nlohmann::json& indexValue)
{
    // Numbers compare as doubles (7 and 7.0 are one value); objects all tie.
    if (indexValue.is_number()) {
        const double number = indexValue.get<double>();
        return "n" + nlohmann::json(number == 0 ? 0.0 : number).dump(); // -0 is 0
    }
    if (indexValue.is_string())
        return "s" + indexValue.get_ref<const std::string&>();
    if (indexValue.is_boolean())
        return indexValue.get<bool>() ? "t" : "f";
    if (indexValue.is_null())
        return "z";
    return "o";
}

ListenerRegistry::ListenerRegistry() : _root(std::make_unique<Node>()) {}
// Must stay in this source file, where Node is complete, because destroying the unique_ptr needs
// the full type.
ListenerRegistry::~ListenerRegistry() = default;

ListenerRegistry::Node* ListenerRegistry::nodeAt(const common::TreePath& path, bool create) const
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

// Expects the node at `path` to exist. With listeners at /a/b/c and /a/x, removing the first drops
// c, then b, and stops at a, which still has x. The root itself stays.
void ListenerRegistry::prune(const common::TreePath& path)
{
    // Drop nodes left without listeners or children, deepest first.
    for (std::size_t depth = path.depth(); depth > 0; --depth) {
        const common::TreePath parentPath(std::vector<std::string>(
            path.keys().begin(), path.keys().begin() + static_cast<std::ptrdiff_t>(depth - 1)));
        Node* parent = nodeAt(parentPath, false);
        const auto it = parent->children.find(path.keys()[depth - 1]);
        if (it == parent->children.end() || !it->second->empty())
            return;
        parent->children.erase(it);
    }
}

Listener& ListenerRegistry::add(Listener listener)
{
    // Comes before the node lookup: removing an equal listener may prune that very node. Without
    // it, emplace would keep the old entry instead of replacing it.
    remove(listener.connection, listener.path, listener.tag);
    _byConnection[listener.connection].emplace(listener.path.keys(), listener.tag);
    Node* node = nodeAt(listener.path, true);
    const Key key{listener.connection, listener.tag};
    auto owned = std::make_unique<Listener>(std::move(listener));
    Listener& added = *owned;
    if (added.tag) {
        node->tagged.emplace(key, std::move(owned));
        addToGroup(node->groups, added);
    } else {
        node->plain.emplace(key, std::move(owned));
    }
    return added;
}

// Leaves the index by connection to the caller. `path` is read again by prune after the listener
// is destroyed, so it must not refer to that listener's own path.
bool ListenerRegistry::detach(std::uint64_t connection, const common::TreePath& path, std::optional<std::int64_t> tag)
{
    Node* node = nodeAt(path, false);
    if (!node)
        return false;
    const Key key{connection, tag};
    if (tag) {
        const auto it = node->tagged.find(key);
        if (it == node->tagged.end())
            return false;
        // Must come before the erase, which destroys the query that this reads.
        removeFromGroup(node->groups, *it->second);
        node->tagged.erase(it);
    } else if (node->plain.erase(key) == 0) {
        return false;
    }
    prune(path);
    return true;
}

void ListenerRegistry::remove(std::uint64_t connection, const common::TreePath& path, std::optional<std::int64_t> tag)
{
    if (!detach(connection, path, tag))
        return;
    if (auto owned = _byConnection.find(connection); owned != _byConnection.end()) {
        owned->second.erase({path.keys(), tag});
        if (owned->second.empty())
            _byConnection.erase(owned);
    }
}

void ListenerRegistry::removeConnection(std::uint64_t connection)
{
    const auto owned = _byConnection.find(connection);
    if (owned == _byConnection.end())
        return;
    // Taking the whole set out first lets the loop use detach, with no index update per listener.
    const auto entries = std::move(owned->second);
    _byConnection.erase(owned);
    for (const auto& [keys, tag] : entries)
        detach(connection, common::TreePath(keys), tag);
}

bool ListenerRegistry::contains(std::uint64_t connection, const common::TreePath& path,
                                std::optional<std::int64_t> tag) const
{
    const auto owned = _byConnection.find(connection);
    return owned != _byConnection.end() && owned->second.contains({path.keys(), tag});
}

std::size_t ListenerRegistry::countFor(std::uint64_t connection) const
{
    const auto owned = _byConnection.find(connection);
    return owned == _byConnection.end() ? 0 : owned->second.size();
}

std::size_t ListenerRegistry::countAt(const common::TreePath& path) const
{
    const Node* node = nodeAt(path, false);
    return node ? node->plain.size() + node->tagged.size() : 0;
}

// Leaves out the listeners of `node` itself; callers add those first.
void ListenerRegistry::collectBelow(const Node& node, bool tagged, std::vector<Listener*>& out)
{
    for (const auto& [key, child] : node.children) {
        for (const auto& [id, listener] : tagged ? child->tagged : child->plain)
            out.push_back(listener.get());
        collectBelow(*child, tagged, out);
    }
}

// For a write to /a/b it takes the listeners at the root, at /a and at /a/b, then those below.
// When /a/b has no node the walk ends early, as nothing can lie at or below it.
void ListenerRegistry::collectPlainAffected(const common::TreePath& path, std::vector<Listener*>& out)
{
    Node* node = _root.get();
    for (std::size_t depth = 0;; ++depth) {
        for (const auto& [id, listener] : node->plain)
            out.push_back(listener.get());
        if (depth == path.depth())
            break;
        const auto it = node->children.find(path.keys()[depth]);
        if (it == node->children.end())
            return;
        node = it->second.get();
    }
    collectBelow(*node, false, out);
}

void ListenerRegistry::collectTaggedAtOrBelow(const common::TreePath& path, std::vector<Listener*>& out)
{
    Node* node = nodeAt(path, false);
    if (!node)
        return;
    for (const auto& [id, listener] : node->tagged)
        out.push_back(listener.get());
    collectBelow(*node, true, out);
}

void ListenerRegistry::collectGroupsAbove(const common::TreePath& path,
                                          std::vector<std::pair<std::size_t, std::map<std::string, QueryGroup>*>>& out)
{
    Node* node = _root.get();
    // Stops one short of the path: a write to /a/b/c looks at depths 0, 1 and 2, that is /, /a and
    // /a/b. A write to the root finds none.
    for (std::size_t depth = 0; depth < path.depth(); ++depth) {
        if (!node->groups.empty())
            out.emplace_back(depth, &node->groups);
        const auto it = node->children.find(path.keys()[depth]);
        if (it == node->children.end())
            return;
        node = it->second.get();
    }
}

std::vector<Listener*> ListenerRegistry::coveringFor(std::uint64_t connection, const common::TreePath& path)
{
    std::vector<Listener*> out;
    Node* node = _root.get();
    // An empty optional sorts before any tag, so lower_bound with this key lands on the
    // connection's first entry in either map.
    const Key first{connection, std::nullopt};
    for (std::size_t depth = 0; node; ++depth) {
        for (auto* listeners : {&node->plain, &node->tagged})
            for (auto it = listeners->lower_bound(first); it != listeners->end() && it->first.connection == connection;
                 ++it)
                out.push_back(it->second.get());
        if (depth == path.depth())
            break;
        const auto it = node->children.find(path.keys()[depth]);
        node = it == node->children.end() ? nullptr : it->second.get();
    }
    return out;
}

} // namespace quorrel::server::tree
