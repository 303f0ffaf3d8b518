/*
 * Reads, changes and presents JSON trees in which lists are stored as objects with number keys.
 * valueAt() and setAt() walk a path of keys through that stored form, and setAt() keeps it free of
 * nulls and empty nodes. exported() turns a stored tree into the form with arrays, so its result
 * does not suit the other functions here.
 */
#include "platform/tree/TreeValue.h"

#include "common/KeyOrder.h"
#include "common/TreeValue.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace quorrel::tree::detail {

namespace {

// A list position: a non-negative decimal without leading zeros that fits an int.
std::optional<int> listPosition(const std::string& key)
{
    // Nine digits fit a 32-bit int, so longer keys are refused before parsing. "07" is refused
    // because exported() looks positions up by std::to_string, which gives "7".
    if (key.empty() || key.size() > 9 || (key.size() > 1 && key[0] == '0'))
        return std::nullopt;
    int position = 0;
    auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), position);
    // Parsing stops at the first non-digit, so "1a" yields 1 but ends early and is no position.
    if (error != std::errc() || end != key.data() + key.size())
        return std::nullopt;
    return position;
}

} // namespace

nlohmann::json valueAt(const nlohmann::json& root, const std::vector<std::string>& relative)
{
    const nlohmann::json* node = &root;
    for (const std::string& key : relative) {
        if (!node->is_object())
            return nullptr;
        auto found = node->find(key);
        if (found == node->end())
            return nullptr;
        node = &*found;
    }
    return *node;
}

void setAt(nlohmann::json& root, const std::vector<std::string>& relative, const nlohmann::json& value)
{
    if (relative.empty()) {
        root = common::normalizedTreeValue(value);
        return;
    }
    if (!root.is_object())
        root = nlohmann::json::object();
    const std::string& key = relative.front();
    nlohmann::json child = root.contains(key) ? std::move(root[key]) : nlohmann::json();
    setAt(child, {relative.begin() + 1, relative.end()}, value);
    if (child.is_null())
        root.erase(key);
    else
        root[key] = std::move(child);
    // Turning an emptied node into null lets the caller one level up erase it. Setting a/b to null
    // in {"a":{"b":1}} empties "a", which is then erased, and the root becomes null.
    if (root.empty())
        root = nullptr;
}

nlohmann::json exported(const nlohmann::json& value)
{
    if (!value.is_object())
        return value;
    int largest = -1;
    // An empty object must start as false: its largest of -1 would pass the test below and make it
    // an array.
    bool allPositions = !value.empty();
    for (const auto& [key, child] : value.items()) {
        const std::optional<int> position = listPosition(key);
        if (!position) {
            allPositions = false;
            break;
        }
        largest = std::max(largest, *position);
    }
    // Keys 0 and 3 give 3 < 4 and become an array with two nulls between; keys 0 and 4 give 4 < 4,
    // so the object stays.
    if (allPositions && largest < 2 * static_cast<int>(value.size())) {
        nlohmann::json array = nlohmann::json::array();
        for (int i = 0; i <= largest; ++i) {
            auto found = value.find(std::to_string(i));
            array.push_back(found == value.end() ? nlohmann::json() : exported(*found));
        }
        return array;
    }
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, child] : value.items())
        object[key] = exported(child);
    return object;
}

std::vector<std::string> childKeysInOrder(const nlohmann::json& node)
{
    std::vector<std::string> keys;
    if (!node.is_object())
        return keys;
    // The views point at the keys inside node, which must stay unchanged until they are copied out
    // below.
    std::vector<std::string_view> stored;
    stored.reserve(node.size());
    for (const auto& [key, child] : node.items())
        stored.push_back(key);
    keys.reserve(stored.size());
    for (const std::size_t i : common::keyOrder(stored))
        keys.emplace_back(stored[i]);
    return keys;
}

} // namespace quorrel::tree::detail
