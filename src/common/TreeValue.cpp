/*
 * Brings JSON values into the tree's stored form and then checks, reads and writes them by path.
 * Incoming data is meant to pass nestedDeeperThan before normalizedTreeValue, since the latter
 * recurses as deep as its input goes. treeValueError, findTreeValue and writeTreeValue work on the
 * stored form, where containers are objects and absence is null. writeTreeValue keeps that form by
 * pruning parents that a removal leaves empty.
 */
#include "common/TreeValue.h"

#include "common/TreePath.h"

#include <vector>

namespace quorrel::common {

bool isEmptyTreeValue(const nlohmann::json& value)
{
    return value.is_null() || ((value.is_object() || value.is_array()) && value.empty());
}

bool nestedDeeperThan(const nlohmann::json& value, std::size_t maxDepth)
{
    if (!value.is_structured() || value.empty())
        return false;
    // A non-empty container with no levels left holds something too deep. With a limit of 1,
    // {"a":1} passes and {"a":{"b":1}} does not; stopping here also bounds the recursion.
    if (maxDepth == 0)
        return true;
    for (const auto& child : value)
        if (nestedDeeperThan(child, maxDepth - 1))
            return true;
    return false;
}

nlohmann::json normalizedTreeValue(nlohmann::json value)
{
    if (value.is_object()) {
        // The wrapped value replaces the whole object, siblings included, and is normalized
        // itself, so {".value":{}} becomes null.
        if (auto wrapped = value.find(".value"); wrapped != value.end())
            return normalizedTreeValue(std::move(*wrapped));
        value.erase(".priority");
        // A child is normalized before the null test because it may only become null then:
        // {"a":{"b":null}} collapses to null from the inside out.
        for (auto it = value.begin(); it != value.end();) {
            *it = normalizedTreeValue(std::move(*it));
            it = it->is_null() ? value.erase(it) : std::next(it);
        }
        return value.empty() ? nlohmann::json() : std::move(value);
    }
    if (value.is_array()) {
        nlohmann::json children = nlohmann::json::object();
        for (std::size_t i = 0; i < value.size(); ++i) {
            nlohmann::json child = normalizedTreeValue(std::move(value[i]));
            // Indexes are kept, not closed up: [5,null,7] becomes {"0":5,"2":7}.
            if (!child.is_null())
                children[std::to_string(i)] = std::move(child);
        }
        return children.empty() ? nlohmann::json() : std::move(children);
    }
    if (value.is_binary() || value.is_discarded())
        return nullptr;
    return value;
}

std::string treeValueError(const nlohmann::json& value, std::size_t maxDepth)
{
    // Lists are not descended into, as the stored form has none.
    if (!value.is_object())
        return {};
    if (maxDepth == 0)
        return "value is nested deeper than 32 keys";
    for (const auto& [key, child] : value.items()) {
        if (std::string problem = keyError(key); !problem.empty())
            return problem;
        if (std::string problem = treeValueError(child, maxDepth - 1); !problem.empty())
            return problem;
    }
    return {};
}

const nlohmann::json* findTreeValue(const nlohmann::json& root, const TreePath& path)
{
    // The result points into `root`, so it holds only until that node is changed or removed. A
    // path that goes on below a leaf finds nothing.
    const nlohmann::json* node = &root;
    for (const auto& key : path.keys()) {
        if (!node->is_object())
            return nullptr;
        const auto it = node->find(key);
        if (it == node->end())
            return nullptr;
        node = &*it;
    }
    return node->is_null() ? nullptr : node;
}

void writeTreeValue(nlohmann::json& root, const TreePath& path, nlohmann::json value)
{
    if (path.isRoot()) {
        root = std::move(value);
        return;
    }
    if (value.is_null()) {
        // Walk down remembering the chain, then erase the key and every ancestor left empty.
        std::vector<nlohmann::json*> chain{&root};
        // chain[i] is the node reached through key i - 1. The walk stops at the parent of the last
        // key, and a missing key or a leaf on the way means there is nothing to remove.
        for (std::size_t i = 0; i + 1 < path.depth(); ++i) {
            nlohmann::json* node = chain.back();
            if (!node->is_object())
                return;
            const auto it = node->find(path.keys()[i]);
            if (it == node->end())
                return;
            chain.push_back(&*it);
        }
        if (!chain.back()->is_object())
            return;
        chain.back()->erase(path.lastKey());
        // Prunes from the deepest node up and stops at the first one still filled: removing /a/b/c
        // from {"a":{"b":{"c":1}},"d":2} drops b, then a, and leaves {"d":2}.
        for (std::size_t i = chain.size() - 1; i > 0 && chain[i]->empty(); --i)
            chain[i - 1]->erase(path.keys()[i - 1]);
        // The root has no parent to erase it from, so an empty one becomes null instead.
        if (root.is_object() && root.empty())
            root = nullptr;
        return;
    }
    nlohmann::json* node = &root;
    for (const auto& key : path.keys()) {
        // A leaf in the way is discarded: writing 1 at /a/b over {"a":5} gives {"a":{"b":1}}. A
        // key created by the [] below starts as null and is turned into an object here on the next
        // turn.
        if (!node->is_object())
            *node = nlohmann::json::object();
        node = &(*node)[key];
    }
    *node = std::move(value);
}

} // namespace quorrel::common
