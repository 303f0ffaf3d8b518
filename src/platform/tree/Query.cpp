/*
 * Collects bounds and a limit in copies of itself, then sends them with one read. get() passes
 * wireObject() to the core and the reply slot to awaitChildren(), which applies the same bounds
 * again through filterChildren(), so a reply with more children than asked for still gives the
 * right result.
 */
#include "platform/tree/Query.h"

#include "common/KeyOrder.h"
#include "common/TreeValue.h"
#include "platform/tree/DatabaseCore.h"
#include "platform/tree/ErrorTexts.h"
#include "platform/tree/QueryFilter.h"
#include "platform/tree/TreeValue.h"

namespace quorrel::tree {

Query::Query(std::weak_ptr<detail::DatabaseCore> core, common::TreePath path, bool valid, common::TreePath childPath)
    : _core(std::move(core)), _path(std::move(path)), _valid(valid), _childPath(std::move(childPath))
{
}

// A range whose two ends coincide. A null value is still a bound: the optional is then set and
// holds null, unlike a query without bounds.
Query Query::equalTo(const nlohmann::json& value) const
{
    Query narrowed = *this;
    narrowed._start = value;
    narrowed._end = value;
    return narrowed;
}

Query Query::startAt(const nlohmann::json& value) const
{
    Query narrowed = *this;
    narrowed._start = value;
    return narrowed;
}

Query Query::endAt(const nlohmann::json& value) const
{
    Query narrowed = *this;
    narrowed._end = value;
    return narrowed;
}

Query Query::limitToFirst(int count) const
{
    Query narrowed = *this;
    narrowed._limit = count;
    narrowed._limitFromRight = false;
    return narrowed;
}

// There is one limit, so the last call wins: limitToFirst(10) followed by limitToLast(3) keeps the
// last 3.
Query Query::limitToLast(int count) const
{
    Query narrowed = *this;
    narrowed._limit = count;
    narrowed._limitFromRight = true;
    return narrowed;
}

nlohmann::json Query::wireObject() const
{
    // Same shape the official SDK sends, so any compatible server understands it.
    nlohmann::json q = nlohmann::json::object();
    if (_start) {
        q["sp"] = *_start;
        q["sin"] = true;
    }
    if (_end) {
        q["ep"] = *_end;
        q["ein"] = true;
    }
    if (_limit) {
        q["l"] = *_limit;
        q["vf"] = _limitFromRight ? "r" : "l";
    }
    // The path goes out without its leading slash, /a/b as a/b.
    q["i"] = _childPath.toString().substr(1);
    return q;
}

namespace {

// Takes the slot and the bounds by value, so the Query may be gone while the reply is awaited.
QCoro::Task<TreeResult<ChildMap>> awaitChildren(std::shared_ptr<detail::ReplySlot> slot, detail::QueryBounds bounds)
{
    const detail::ServerReply reply = co_await *slot;
    if (!reply.ok())
        co_return reply.error();
    ChildMap children;
    for (const auto& [key, value] : detail::filterChildren(common::normalizedTreeValue(reply.data), bounds))
        children.emplace(QString::fromStdString(key), detail::exported(value));
    co_return children;
}

} // namespace

// Not a coroutine itself, so the request is issued during the call. Failures found here pass
// through an already fulfilled slot and come back just as a server error would.
QCoro::Task<TreeResult<ChildMap>> Query::get() const
{
    auto core = _core.lock();
    if (!core)
        return awaitChildren(detail::fulfilledSlot({QStringLiteral("closed"), "The database connection was closed"}),
                             {});
    if (!_valid)
        return awaitChildren(
            detail::fulfilledSlot({QStringLiteral("invalid_argument"), "The path is not a valid tree path"}), {});
    return awaitChildren(core->get(_path, wireObject()), {_childPath, _start, _end, _limit, _limitFromRight});
}

bool ChildKeyLess::operator()(const QString& a, const QString& b) const
{
    return common::compareKeys(a.toStdString(), b.toStdString()) < 0;
}

} // namespace quorrel::tree
