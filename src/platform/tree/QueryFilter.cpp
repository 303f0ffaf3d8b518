/*
 * Filters children the way a query asks: filterChildren() drops those outside the bounds, sorts
 * the rest by compareValues() and then by key, and only then cuts to the limit, since first and
 * last mean nothing before the sort.
 */
#include "platform/tree/QueryFilter.h"

#include "common/KeyOrder.h"
#include "platform/tree/TreeValue.h"

#include <algorithm>

namespace quorrel::tree::detail {

namespace {

// false and true have ranks of their own, so equal ranks already mean equal flags. Whatever is not
// tested for, arrays included, ranks with the objects.
int rank(const nlohmann::json& value)
{
    if (value.is_null())
        return 0;
    if (value.is_boolean())
        return value.get<bool>() ? 2 : 1;
    if (value.is_number())
        return 3;
    if (value.is_string())
        return 4;
    return 5;
}

} // namespace

int compareValues(const nlohmann::json& a, const nlohmann::json& b)
{
    const int rankA = rank(a);
    const int rankB = rank(b);
    if (rankA != rankB)
        return rankA < rankB ? -1 : 1;
    if (rankA == 3) {
        const double x = a.get<double>();
        const double y = b.get<double>();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (rankA == 4)
        return common::compareUtf16(a.get<std::string>(), b.get<std::string>());
    // Two nulls, two equal flags or any two objects: filterChildren() then orders them by key.
    return 0;
}

std::vector<std::pair<std::string, nlohmann::json>> filterChildren(const nlohmann::json& node,
                                                                   const QueryBounds& bounds)
{
    std::vector<std::pair<std::string, nlohmann::json>> kept;
    if (!node.is_object())
        return kept;
    for (const auto& [key, child] : node.items()) {
        const nlohmann::json value = valueAt(child, bounds.index.keys());
        if (bounds.start && compareValues(value, *bounds.start) < 0)
            continue;
        if (bounds.end && compareValues(value, *bounds.end) > 0)
            continue;
        kept.emplace_back(key, child);
    }
    std::stable_sort(kept.begin(), kept.end(), [&](const auto& a, const auto& b) {
        const int byValue =
            compareValues(valueAt(a.second, bounds.index.keys()), valueAt(b.second, bounds.index.keys()));
        return byValue != 0 ? byValue < 0 : common::compareKeys(a.first, b.first) < 0;
    });
    // A negative limit counts as 0 and keeps nothing. With 5 children and a limit of 2,
    // limitFromRight erases the first 3, otherwise the last 3 go. A limit of 5 or more changes
    // nothing, which also keeps the iterators in range.
    if (bounds.limit && static_cast<std::size_t>(std::max(0, *bounds.limit)) < kept.size()) {
        const auto count = static_cast<std::ptrdiff_t>(std::max(0, *bounds.limit));
        if (bounds.limitFromRight)
            kept.erase(kept.begin(), kept.end() - count);
        else
            kept.erase(kept.begin() + count, kept.end());
    }
    return kept;
}

} // namespace quorrel::tree::detail
