/*
 * Turns a set or a merge into a list of (path, value) entries, with the value to push and the log
 * text derived from them. The work has two phases: startSet and startMerge do what needs neither
 * tree nor clock, and finishWrite resolves server values against the tree and the time it is
 * given. A write without server values is completed in the first phase, so finishWrite returns at
 * once for it. writeFromLog goes the other way and rebuilds a write from its log text. After a
 * status that is not ok, the output may be partly filled and must not be applied.
 */
#include "server/tree/PreparedWrite.h"

#include "common/TreeValue.h"
#include "server/tree/ServerValues.h"

#include <algorithm>

namespace quorrel::server::tree {

namespace {

// Recurses through objects and returns the first failure. The limit counts bytes, not characters,
// and a string of exactly `limit` bytes passes. Object keys are not measured.
Status tooBigString(const nlohmann::json& value, std::size_t limit)
{
    if (value.is_string() && value.get_ref<const std::string&>().size() > limit)
        return {StatusCode::TooBig, "a string value is longer than " + std::to_string(limit) + " bytes"};
    if (value.is_object())
        for (const auto& child : value)
            if (Status status = tooBigString(child, limit); !status.ok())
                return status;
    return Status::success();
}

// True when an object at any depth has the key ".sv", whatever is stored under it; whether that
// content makes sense is left to resolveServerValues.
bool hasServerValues(const nlohmann::json& value)
{
    if (!value.is_object())
        return false;
    if (value.contains(".sv"))
        return true;
    for (const auto& child : value)
        if (hasServerValues(child))
            return true;
    return false;
}

// Checks one value in stored form, with its server values resolved, to be written at `path`.
Status checkValue(const common::TreePath& path, const nlohmann::json& value, const EngineLimits& limits)
{
    // The depth limit counts from the root, so the path uses up part of it: with a limit of 32, a
    // value written at a path of depth 30 may nest 2 more levels.
    if (std::string problem = common::treeValueError(value, common::kMaxTreeDepth - path.depth()); !problem.empty()) {
        // The status code depends on the wording of treeValueError: only a message containing
        // "deeper" gives InvalidData, so rewording it there changes what clients receive.
        const bool depth = problem.find("deeper") != std::string::npos;
        return {depth ? StatusCode::InvalidData : StatusCode::InvalidKey,
                "invalid value at " + path.toString() + ": " + problem};
    }
    return tooBigString(value, limits.maxStringBytes);
}

// What is written once every value is final.
void complete(PreparedWrite& out)
{
    // A merge is keyed by path relative to the write, without the leading slash: for a merge at
    // /a, an entry at /a/b/c is stored under "b/c". A set has one entry, and its value is used as
    // it is.
    if (out.isMerge) {
        out.written = nlohmann::json::object();
        for (const auto& [path, value] : out.entries)
            out.written[out.path.relativeTo(path).toString().substr(1)] = value;
    } else {
        out.written = out.entries.front().second;
    }
    // Serialized only now, when no server value is left, so reading the entry back needs neither
    // the clock nor the earlier tree.
    out.log = logEntry(out);
    out.finished = true;
}

// Normalizes one value; a value without server values is checked at once.
Status startValue(const common::TreePath& path, nlohmann::json& value, const EngineLimits& limits, bool& pending)
{
    // Normalizing comes first because checkValue expects the stored form. `pending` is only ever
    // raised here, so one flag can gather the answer over all children of a merge.
    value = common::normalizedTreeValue(std::move(value));
    if (hasServerValues(value)) {
        pending = true;
        return Status::success();
    }
    return checkValue(path, value, limits);
}

Status parsePath(std::string_view text, common::TreePath& out)
{
    std::string problem;
    auto path = common::TreePath::parse(text, &problem);
    if (!path)
        return {StatusCode::InvalidPath, problem};
    out = std::move(*path);
    return Status::success();
}

// Checked before anything walks the whole value: the walks recurse, and a hostile value may be
// nested a million levels deep.
Status checkDepth(const nlohmann::json& value, const common::TreePath& path)
{
    if (common::nestedDeeperThan(value, common::kMaxTreeDepth - path.depth()))
        return {StatusCode::InvalidData,
                "invalid value at " + path.toString() + ": value is nested deeper than 32 keys"};
    return Status::success();
}

Status checkSize(const nlohmann::json& value, const EngineLimits& limits)
{
    // The serialized size is what travels and is stored; count it before doing any other work.
    // Serializing also proves the value can be logged: a string that is not UTF-8 cannot.
    std::size_t size = 0;
    try {
        size = value.dump().size();
    } catch (const nlohmann::json::type_error&) {
        return {StatusCode::InvalidData, "the value holds text that is not valid UTF-8"};
    }
    if (size > limits.maxWriteBytes)
        return {StatusCode::TooBig,
                "the write has " + std::to_string(size) + " bytes, more than the limit of "
                    + std::to_string(limits.maxWriteBytes)};
    return Status::success();
}

} // namespace

Status startSet(std::string_view path, nlohmann::json value, const EngineLimits& limits, PreparedWrite& out)
{
    out = {};
    if (Status status = parsePath(path, out.path); !status.ok())
        return status;
    // Depth goes before size, since measuring the size serializes the value recursively.
    if (Status status = checkDepth(value, out.path); !status.ok())
        return status;
    if (Status status = checkSize(value, limits); !status.ok())
        return status;
    bool pending = false;
    if (Status status = startValue(out.path, value, limits, pending); !status.ok())
        return status;
    out.entries.emplace_back(out.path, std::move(value));
    if (!pending)
        complete(out);
    return Status::success();
}

Status startMerge(std::string_view path, nlohmann::json children, const EngineLimits& limits, PreparedWrite& out)
{
    out = {};
    out.isMerge = true;
    if (Status status = parsePath(path, out.path); !status.ok())
        return status;
    if (!children.is_object())
        return {StatusCode::InvalidData, "the data of an update must be an object"};
    // Each child's own depth is checked against its path below; this only bounds the walks.
    if (common::nestedDeeperThan(children, common::kMaxTreeDepth + 1))
        return {StatusCode::InvalidData,
                "invalid value at " + out.path.toString() + ": value is nested deeper than 32 keys"};
    if (Status status = checkSize(children, limits); !status.ok())
        return status;
    std::vector<common::TreePath> relatives;
    bool pending = false;
    for (auto& [key, value] : children.items()) {
        common::TreePath relative;
        if (Status status = parsePath(key, relative); !status.ok())
            return status;
        if (relative.isRoot())
            return {StatusCode::InvalidPath, "an update path must not be empty"};
        common::TreePath absolute = out.path.concat(relative);
        // Must precede startValue: checkValue subtracts this depth from the maximum, which would
        // go below zero for a deeper path.
        if (absolute.depth() > common::kMaxTreeDepth)
            return {StatusCode::InvalidPath, "path is deeper than 32 keys"};
        if (Status status = startValue(absolute, value, limits, pending); !status.ok())
            return status;
        // A separate list, so that sorting it below leaves the entries in their own order.
        relatives.push_back(relative);
        out.entries.emplace_back(std::move(absolute), std::move(value));
    }
    // One update may not write a path and a path inside it: the result would depend on order.
    std::sort(relatives.begin(), relatives.end(), [](const auto& a, const auto& b) { return a.keys() < b.keys(); });
    // Comparing neighbours is enough because the order is by key lists: whatever sorts between a
    // path and its descendant is also inside that path. Sorting the text would break this, as
    // "a-b" falls between "a" and "a/b". Two spellings of the same path are caught too.
    for (std::size_t i = 1; i < relatives.size(); ++i)
        if (relatives[i - 1].isAncestorOrSelf(relatives[i]))
            return {StatusCode::InvalidData,
                    "update paths " + relatives[i - 1].toString() + " and " + relatives[i].toString() + " overlap"};
    if (!pending)
        complete(out);
    return Status::success();
}

// Needs a tree that stays unchanged until the write is applied, since resolved values may depend
// on it. The entries of a merge are all resolved against that same tree, so none sees another's
// new value.
Status finishWrite(PreparedWrite& write, const WriteContext& context)
{
    if (write.finished)
        return Status::success();
    for (auto& [path, value] : write.entries) {
        if (!hasServerValues(value))
            continue;
        if (std::string problem = resolveServerValues(value, path, context.tree, context.nowMs); !problem.empty())
            return {StatusCode::InvalidData, problem};
        // The first phase skipped this check for values holding server values, and only the
        // resolved result can be judged.
        if (Status status = checkValue(path, value, context.limits); !status.ok())
            return status;
    }
    complete(write);
    return Status::success();
}

// Both phases in one call, for a caller that already has the tree and the time at hand.
Status prepareSet(std::string_view path, nlohmann::json value, const WriteContext& context, PreparedWrite& out)
{
    if (Status status = startSet(path, std::move(value), context.limits, out); !status.ok())
        return status;
    return finishWrite(out, context);
}

Status prepareMerge(std::string_view path, nlohmann::json children, const WriteContext& context, PreparedWrite& out)
{
    if (Status status = startMerge(path, std::move(children), context.limits, out); !status.ok())
        return status;
    return finishWrite(out, context);
}

std::string logEntry(const PreparedWrite& write)
{
    // Starts as an array rather than null, so a merge without children is logged as "[]". A merge
    // of two children under /a gives [["/a/b",1],["/a/c",null]].
    nlohmann::json entry = nlohmann::json::array();
    for (const auto& [path, value] : write.entries)
        entry.push_back({path.toString(), value});
    return entry.dump();
}

// Checks the shape and paths of the entry, but not the size limits, overlaps or server values,
// which were dealt with before the entry was logged.
Status writeFromLog(std::string_view path, bool isMerge, std::string entry, PreparedWrite& out)
{
    out = {};
    out.isMerge = isMerge;
    if (Status status = parsePath(path, out.path); !status.ok())
        return status;
    // With exceptions off, malformed text yields a discarded value, which is not an array and so
    // is refused by the next check.
    const auto parsed = nlohmann::json::parse(entry, nullptr, false);
    if (!parsed.is_array() || parsed.empty() || (!isMerge && parsed.size() != 1))
        return {StatusCode::InvalidData, "a log entry must be a list of [path, value]"};
    for (const auto& item : parsed) {
        if (!item.is_array() || item.size() != 2 || !item[0].is_string())
            return {StatusCode::InvalidData, "a log entry must be a list of [path, value]"};
        common::TreePath absolute;
        if (Status status = parsePath(item[0].get_ref<const std::string&>(), absolute); !status.ok())
            return status;
        // A merge entry at the write's own path would get an empty relative key in `complete`;
        // startMerge refuses the same case.
        if (!out.path.isAncestorOrSelf(absolute) || (isMerge && absolute == out.path))
            return {StatusCode::InvalidData, "a log entry writes outside its path"};
        out.entries.emplace_back(std::move(absolute), item[1]);
    }
    complete(out);
    // Replaces the text `complete` has just serialized, so the log keeps the received entry byte
    // for byte. Moving it is possible only here, after parsing has read it.
    out.log = std::move(entry);
    return Status::success();
}

} // namespace quorrel::server::tree
