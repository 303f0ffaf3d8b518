/*
 * Compares two JSON values by the rank of their type, and by content only when both are numbers or
 * both are strings.
 */
#include "server/tree/ValueOrder.h"

#include "common/KeyOrder.h"

namespace quorrel::server::tree {

namespace {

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
    const int ra = rank(a), rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == 3) {
        // Integers are compared as doubles, so 1 and 1.0 tie.
        const double da = a.get<double>(), db = b.get<double>();
        return da < db ? -1 : (da > db ? 1 : 0);
    }
    if (ra == 4)
        return common::compareUtf16(a.get_ref<const std::string&>(), b.get_ref<const std::string&>());
    // Nulls, equal booleans and objects tie here; Query::compareChildren then decides by key.
    return 0;
}

} // namespace quorrel::server::tree
