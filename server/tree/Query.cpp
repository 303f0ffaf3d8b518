/*
 * Reads a query from its wire object, writes it back, and evaluates it over the children of one
 * JSON node. Evaluation goes child by child: indexValueOf extracts what a child is ordered by,
 * inRange tests that value and the key against the bounds, and compareChildren ranks the survivors
 * when a limit has to cut them down. apply chains these steps and computes each index value once
 * for both the range test and the ordering. Parsing settles the index before the bounds, because
 * the checks on a bound depend on it.
 */
#include "server/tree/Query.h"

#include "common/KeyOrder.h"
#include "server/tree/ValueOrder.h"

#include <algorithm>
#include <vector>

namespace quorrel::server::tree {

namespace {

// compareNames places these names before and after every key, so a bound can sit ahead of or
// behind all children that share its value.
constexpr std::string_view kMinName = "[MIN_NAME]";
constexpr std::string_view kMaxName = "[MAX_NAME]";

bool fail(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return false;
}

// Points into the node being filtered, so it is valid only while that node is unchanged; a child
// is copied only once it is known to be kept.
struct Entry {
    const std::string* key;
    const nlohmann::json* child;
    nlohmann::json indexValue;
};

// Compares a child's key with a bound's name, where the name may be one of the extremes.
int compareNames(const std::string& key, std::string_view name)
{
    if (name == kMinName)
        return 1;
    if (name == kMaxName)
        return -1;
    return common::compareKeys(key, name);
}

} // namespace

std::optional<Query> Query::fromWire(const nlohmann::json& q, std::string* error)
{
    Query query;
    // Null gives the default query, which filters nothing; nullopt is kept for malformed input.
    if (q.is_null())
        return query;
    if (!q.is_object()) {
        fail(error, "query must be an object");
        return std::nullopt;
    }
    if (auto i = q.find("i"); i != q.end()) {
        if (!i->is_string()) {
            fail(error, "query index must be a string");
            return std::nullopt;
        }
        const auto& index = i->get_ref<const std::string&>();
        if (index == ".key") {
            query.index = IndexKind::Key;
        } else if (index == ".value") {
            query.index = IndexKind::Value;
        } else if (index == ".priority") {
            query.index = IndexKind::Priority;
        } else {
            std::string problem;
            auto path = common::TreePath::parse(index, &problem);
            if (!path || path->isRoot()) {
                fail(error, "invalid query index \"" + index + "\"" + (problem.empty() ? "" : ": " + problem));
                return std::nullopt;
            }
            query.index = IndexKind::Child;
            query.childPath = std::move(*path);
        }
    }
    // Reads one bound into `out`. Without the value key there is no bound, and a name or flag
    // given alone is ignored; a JSON null under the value key is a real bound. It reads
    // query.index, so it must run after the index is parsed.
    const auto bound = [&](const char* valueKey, const char* nameKey, const char* inclusiveKey,
                           std::optional<QueryBound>& out) {
        auto value = q.find(valueKey);
        if (value == q.end())
            return true;
        if (value->is_object() || value->is_array())
            return fail(error, std::string("query bound ") + valueKey + " must be a plain value");
        if (query.index == IndexKind::Key && !value->is_string())
            return fail(error, "a bound of a query by key must be a string");
        QueryBound result{*value, std::nullopt, true};
        if (auto name = q.find(nameKey); name != q.end()) {
            if (!name->is_string())
                return fail(error, std::string("query name ") + nameKey + " must be a string");
            result.name = name->get<std::string>();
        }
        if (auto inclusive = q.find(inclusiveKey); inclusive != q.end()) {
            if (!inclusive->is_boolean())
                return fail(error, std::string("query flag ") + inclusiveKey + " must be a boolean");
            result.inclusive = inclusive->get<bool>();
        }
        out = std::move(result);
        return true;
    };
    if (!bound("sp", "sn", "sin", query.start) || !bound("ep", "en", "ein", query.end))
        return std::nullopt;
    if (auto limit = q.find("l"); limit != q.end()) {
        if (!limit->is_number_integer() || limit->get<std::int64_t>() <= 0) {
            fail(error, "query limit must be a positive integer");
            return std::nullopt;
        }
        query.limit = limit->get<std::size_t>();
    }
    if (auto viewFrom = q.find("vf"); viewFrom != q.end()) {
        if (*viewFrom != "l" && *viewFrom != "r") {
            fail(error, "query view must be \"l\" or \"r\"");
            return std::nullopt;
        }
        query.viewFromRight = *viewFrom == "r";
    }
    return query;
}

nlohmann::json Query::toWire() const
{
    nlohmann::json q = nlohmann::json::object();
    const auto putBound = [&](const std::optional<QueryBound>& bound, const char* v, const char* n, const char* in) {
        if (!bound)
            return;
        q[v] = bound->value;
        if (bound->name)
            q[n] = *bound->name;
        q[in] = bound->inclusive;
    };
    putBound(start, "sp", "sn", "sin");
    putBound(end, "ep", "en", "ein");
    if (limit) {
        q["l"] = *limit;
        q["vf"] = viewFromRight ? "r" : "l";
    }
    // Priority is the index fromWire starts with, so it can be left out.
    switch (index) {
    case IndexKind::Priority: break;
    case IndexKind::Key: q["i"] = ".key"; break;
    case IndexKind::Value: q["i"] = ".value"; break;
    case IndexKind::Child: q["i"] = childPath.toString().substr(1); break;
    }
    return q;
}

// Walks the child path one key at a time and gives null as soon as a step is missing or meets a
// scalar. With the path a/b, the child {"a":{"b":3}} gives 3 and {"a":7} gives null.
nlohmann::json Query::indexValueOf(const nlohmann::json& child) const
{
    const nlohmann::json* at = nullptr;
    if (index == IndexKind::Value) {
        at = &child;
    } else if (index == IndexKind::Child) {
        at = &child;
        for (const auto& key : childPath.keys()) {
            if (!at->is_object())
                return nullptr;
            const auto it = at->find(key);
            if (it == at->end())
                return nullptr;
            at = &*it;
        }
    }
    if (!at)
        return nullptr;
    // Objects all tie in value order, so none needs copying.
    return at->is_object() ? nlohmann::json::object() : *at;
}

int Query::compareChildren(const std::string& keyA, const nlohmann::json& indexA, const std::string& keyB,
                           const nlohmann::json& indexB) const
{
    // Index values are ignored for the key index. For the priority index they are all null and
    // tie, so the keys decide there too.
    if (index != IndexKind::Key)
        if (int c = compareValues(indexA, indexB); c != 0)
            return c;
    return common::compareKeys(keyA, keyB);
}

bool Query::inRange(const std::string& key, const nlohmann::json& indexValue) const
{
    const bool byKey = index == IndexKind::Key;
    // Position of the child relative to a bound: negative before it, positive after it.
    const auto compareToBound = [&](const QueryBound& bound, std::string_view defaultName) {
        // Names play no part for the key index: the bound's value is itself the key to compare
        // with.
        if (byKey) {
            const std::string boundKey = bound.value.is_string() ? bound.value.get<std::string>() : bound.value.dump();
            return common::compareKeys(key, boundKey);
        }
        if (int c = compareValues(indexValue, bound.value); c != 0)
            return c;
        return compareNames(key, bound.name ? std::string_view(*bound.name) : defaultName);
    };
    // Without a name, the default extreme decides for children whose value equals the bound's.
    // With an inclusive start at 5, a child of value 5 is compared with [MIN_NAME], which gives 1,
    // so it stays; with an exclusive start it meets [MAX_NAME], which gives -1, and is dropped.
    // The end bound mirrors this.
    if (start) {
        const int c = compareToBound(*start, start->inclusive ? kMinName : kMaxName);
        if (c < 0 || (c == 0 && !start->inclusive))
            return false;
    }
    if (end) {
        const int c = compareToBound(*end, end->inclusive ? kMaxName : kMinName);
        if (c > 0 || (c == 0 && !end->inclusive))
            return false;
    }
    return true;
}

nlohmann::json Query::apply(const nlohmann::json& node) const
{
    if (!filters())
        return node;
    if (!node.is_object())
        return nullptr;

    std::vector<Entry> entries;
    entries.reserve(node.size());
    for (auto it = node.begin(); it != node.end(); ++it)
        if (nlohmann::json indexValue = indexValueOf(it.value()); inRange(it.key(), indexValue))
            entries.push_back({&it.key(), &it.value(), std::move(indexValue)});

    const auto before = [&](const Entry& a, const Entry& b) {
        return compareChildren(*a.key, a.indexValue, *b.key, b.indexValue) < 0;
    };
    // Only the kept children need to be in order.
    if (limit && entries.size() > *limit) {
        const auto cut = static_cast<std::ptrdiff_t>(*limit);
        // nth_element only partitions. With five entries and a limit of 2, the right view gathers
        // the last two from position 3 on and erases the three before them; the left view keeps
        // positions 0 and 1. The kept part stays unsorted, which does no harm because the result
        // is an object that arranges its own keys.
        if (viewFromRight) {
            std::nth_element(entries.begin(), entries.end() - cut, entries.end(), before);
            entries.erase(entries.begin(), entries.end() - cut);
        } else {
            std::nth_element(entries.begin(), entries.begin() + cut, entries.end(), before);
            entries.resize(*limit);
        }
    }
    if (entries.empty())
        return nullptr;
    nlohmann::json result = nlohmann::json::object();
    for (const Entry& entry : entries)
        result[*entry.key] = *entry.child;
    return result;
}

} // namespace quorrel::server::tree
