// Query::fromRest: the REST API's query parameters.
#include "server/tree/Query.h"

namespace quorrel::server::tree {

namespace {

// Parses without exceptions: the last argument makes bad text come back as a discarded value,
// turned into nullopt here. The text null is valid and gives a JSON null, not nullopt.
std::optional<nlohmann::json> parseJson(const std::string& text)
{
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<Query> Query::fromRest(const std::map<std::string, std::string>& params, std::string* error)
{
    const auto fail = [&](std::string text) -> std::optional<Query> {
        if (error)
            *error = std::move(text);
        return std::nullopt;
    };
    // An empty error is what tells "no query given" from a failure, so text left by an earlier
    // call must go first.
    if (error)
        error->clear();
    static const char* const kFilterNames[] = {"equalTo",   "startAt",      "startAfter", "endAt",
                                               "endBefore", "limitToFirst", "limitToLast"};
    const auto orderBy = params.find("orderBy");
    bool anyFilter = false;
    for (const char* name : kFilterNames)
        anyFilter = anyFilter || params.count(name) > 0;
    // The filters need an index to apply to, so they are refused without orderBy; with neither,
    // the result is nullopt and the error stays empty.
    if (orderBy == params.end()) {
        if (anyFilter)
            return fail("orderBy must be defined when other query parameters are defined");
        return std::nullopt;
    }

    Query query;
    const auto order = parseJson(orderBy->second);
    if (!order || !order->is_string())
        return fail("orderBy must be a valid JSON encoded path");
    const auto& index = order->get_ref<const std::string&>();
    if (index == "$key") {
        query.index = IndexKind::Key;
    } else if (index == "$value") {
        query.index = IndexKind::Value;
    } else if (index == "$priority") {
        query.index = IndexKind::Priority;
    } else {
        auto path = common::TreePath::parse(index);
        if (!path || path->isRoot())
            return fail("orderBy must be a valid JSON encoded path");
        query.index = IndexKind::Child;
        query.childPath = std::move(*path);
    }

    // Has three outcomes: nullopt when the parameter is absent, a discarded value when it is
    // malformed or not allowed, and otherwise the parsed value. It reads query.index, so the index
    // must be set before it is called.
    const auto boundValue = [&](const char* name) -> std::optional<nlohmann::json> {
        const auto it = params.find(name);
        if (it == params.end())
            return std::nullopt;
        auto value = parseJson(it->second);
        if (!value || value->is_object() || value->is_array() || (query.index == IndexKind::Key && !value->is_string()))
            return nlohmann::json::value_t::discarded;
        return value;
    };
    // An absent parameter counts as success and leaves `out` alone, so the bounds set by equalTo
    // survive the later calls.
    const auto setBound = [&](const char* name, std::optional<QueryBound>& out, bool inclusive) {
        auto value = boundValue(name);
        if (!value)
            return true;
        if (value->is_discarded())
            return false;
        out = QueryBound{std::move(*value), std::nullopt, inclusive};
        return true;
    };
    // Two inclusive bounds without names keep the children equal to the value: with 5 and a child
    // index, inRange places such a child after the start's [MIN_NAME] and before the end's
    // [MAX_NAME].
    if (auto equal = boundValue("equalTo")) {
        if (equal->is_discarded())
            return fail("equalTo must be a valid JSON value");
        if (params.count("startAt") || params.count("startAfter") || params.count("endAt") || params.count("endBefore"))
            return fail("equalTo cannot be combined with startAt, startAfter, endAt or endBefore");
        query.start = QueryBound{*equal, std::nullopt, true};
        query.end = QueryBound{*equal, std::nullopt, true};
    }
    // Both parameters write query.start, so the second would replace the first; the same holds for
    // query.end below.
    if (params.count("startAt") && params.count("startAfter"))
        return fail("startAt and startAfter cannot both be given");
    if (params.count("endAt") && params.count("endBefore"))
        return fail("endAt and endBefore cannot both be given");
    if (!setBound("startAt", query.start, true) || !setBound("startAfter", query.start, false))
        return fail("startAt and startAfter must be valid JSON values");
    if (!setBound("endAt", query.end, true) || !setBound("endBefore", query.end, false))
        return fail("endAt and endBefore must be valid JSON values");

    const auto first = params.find("limitToFirst");
    const auto last = params.find("limitToLast");
    if (first != params.end() && last != params.end())
        return fail("limitToFirst and limitToLast cannot both be given");
    if (first != params.end() || last != params.end()) {
        // Exactly one of the two is present here. The text 10 passes, while 0, 2.5 and the quoted
        // "10" are refused.
        const auto limit = parseJson(first != params.end() ? first->second : last->second);
        if (!limit || !limit->is_number_integer() || limit->get<std::int64_t>() <= 0)
            return fail("limitToFirst and limitToLast must be positive integers");
        query.limit = limit->get<std::size_t>();
        query.viewFromRight = last != params.end();
    }
    return query;
}

} // namespace quorrel::server::tree
