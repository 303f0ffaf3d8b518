#pragma once
// A query on the children of one location: an index to order by, optional start and end bounds
// and an optional limit from the left or the right.
//
// Order of values (orderByChild, orderByValue): null (or absent) < false < true < numbers <
// strings (JS string order) < objects; ties by key in key order. orderByKey orders by key order;
// the default (priority) index orders by key as well, since priorities are not kept.
// A bound is a (value, name) pair compared with (child value, child key); a missing name means
// "every key" for inclusive starts / exclusive ends and "no key" otherwise, so equalTo(v) keeps
// every child whose value is v, startAfter(v) none of them.
// Plain value type; thread-safe as values are.

#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "common/TreePath.h"

namespace quorrel::server::tree {

enum class IndexKind { Priority, Key, Value, Child };

struct QueryBound {
    nlohmann::json value;            // a scalar (or null)
    std::optional<std::string> name; // a key; "[MIN_NAME]"/"[MAX_NAME]" are the extremes
    bool inclusive = true;
};

struct Query {
    IndexKind index = IndexKind::Priority;
    common::TreePath childPath; // for IndexKind::Child
    std::optional<QueryBound> start;
    std::optional<QueryBound> end;
    std::optional<std::size_t> limit;
    bool viewFromRight = false; // limitToLast

    // True when the query keeps only some children (any bound or limit).
    [[nodiscard]] bool filters() const { return start || end || limit; }

    // From the protocol's `q` object ({"sp","sn","sin","ep","en","ein","l","vf","i"}).
    // On failure returns nullopt and sets `error`.
    [[nodiscard]] static std::optional<Query> fromWire(const nlohmann::json& q, std::string* error = nullptr);

    // From REST parameters (values URL-decoded, still JSON-encoded): orderBy ("$key", "$value",
    // "$priority" or a child path), equalTo, startAt, startAfter, endAt, endBefore, limitToFirst,
    // limitToLast. Other parameters are ignored. nullopt (no query) with an empty `error` when
    // none is given; nullopt with `error` set when they are invalid.
    [[nodiscard]] static std::optional<Query> fromRest(const std::map<std::string, std::string>& params,
                                                       std::string* error = nullptr);

    // The `q` object for this query.
    [[nodiscard]] nlohmann::json toWire() const;

    // The children of `node` that the query keeps, as an object; null when none. A node that is
    // not an object has no children, so the result is null when the query filters, and the node
    // itself when it does not.
    [[nodiscard]] nlohmann::json apply(const nlohmann::json& node) const;

    // The pieces `apply` is made of, for evaluating a query one child at a time.
    // The value `child` is ordered by: null for the key and priority indexes and for a missing
    // child path, the scalar itself, or an empty object standing for any object (objects tie).
    [[nodiscard]] nlohmann::json indexValueOf(const nlohmann::json& child) const;
    // Negative, zero or positive as child (keyA, indexA) orders before, at or after (keyB, indexB)
    // in the index's order (ignoring the view direction).
    [[nodiscard]] int compareChildren(const std::string& keyA, const nlohmann::json& indexA, const std::string& keyB,
                                      const nlohmann::json& indexB) const;
    // True when the child lies between the start and end bounds.
    [[nodiscard]] bool inRange(const std::string& key, const nlohmann::json& indexValue) const;
};

} // namespace quorrel::server::tree
