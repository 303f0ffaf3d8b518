#include "platform/tree/Query.h"

namespace quorrel::tree {

Query::Query(std::weak_ptr<detail::DatabaseCore> core, QString path, bool valid, QString childPath)
    : _core(std::move(core)), _path(std::move(path)), _valid(valid), _childPath(std::move(childPath))
{
}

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
    q["i"] = _childPath.toStdString();
    return q;
}

} // namespace quorrel::tree
