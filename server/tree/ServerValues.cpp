#include "server/tree/ServerValues.h"

#include "server/tree/Tree.h"

#include <cmath>
#include <limits>
#include <optional>

namespace quorrel::server::tree {

namespace {

// Nullopt when the sum is not a finite number, which JSON (and so the log) cannot hold.
std::optional<nlohmann::json> incremented(const nlohmann::json* current, const nlohmann::json& delta)
{
    if (!current || !current->is_number())
        return delta;
    // Keep integers exact while they fit; the database's numbers are doubles otherwise.
    if (current->is_number_integer() && delta.is_number_integer()) {
        const auto a = current->get<std::int64_t>(), b = delta.get<std::int64_t>();
        std::int64_t sum = 0;
        if (!__builtin_add_overflow(a, b, &sum) && sum <= (std::int64_t{1} << 53) && sum >= -(std::int64_t{1} << 53))
            return sum;
    }
    const double sum = current->get<double>() + delta.get<double>();
    if (!std::isfinite(sum))
        return std::nullopt;
    return sum;
}

} // namespace

std::string resolveServerValues(nlohmann::json& value, const common::TreePath& path, const Tree& current,
                                std::int64_t nowMs)
{
    if (!value.is_object())
        return {};
    if (const auto sv = value.find(".sv"); sv != value.end()) {
        if (*sv == "timestamp") {
            value = nowMs;
            return {};
        }
        if (sv->is_object() && sv->size() == 1 && sv->contains("increment") && (*sv)["increment"].is_number()) {
            auto sum = incremented(current.find(path), (*sv)["increment"]);
            if (!sum)
                return "the increment at " + path.toString() + " leaves the range of numbers";
            value = std::move(*sum);
            return {};
        }
        return "unknown server value " + sv->dump() + " at " + path.toString();
    }
    for (auto& [key, child] : value.items()) {
        // Keys are checked after resolving; an invalid one cannot name a child path here.
        auto childPath = common::TreePath::parse(key);
        if (!childPath || childPath->depth() != 1)
            continue;
        if (std::string problem = resolveServerValues(child, path.concat(*childPath), current, nowMs); !problem.empty())
            return problem;
    }
    return {};
}

} // namespace quorrel::server::tree
