#include "common/TreeValue.h"

#include "common/TreePath.h"

namespace quorrel::common {

bool isEmptyTreeValue(const nlohmann::json& value)
{
    return value.is_null() || ((value.is_object() || value.is_array()) && value.empty());
}

nlohmann::json normalizedTreeValue(nlohmann::json value)
{
    if (value.is_object()) {
        if (auto wrapped = value.find(".value"); wrapped != value.end())
            return normalizedTreeValue(std::move(*wrapped));
        value.erase(".priority");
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

} // namespace quorrel::common
