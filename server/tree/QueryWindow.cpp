#include "server/tree/QueryWindow.h"

#include <algorithm>
#include <vector>

namespace quorrel::server::tree {

bool QueryWindow::ViewOrder::operator()(const WindowEntry& a, const WindowEntry& b) const
{
    // limitToLast keeps the last children: walk the order from the right.
    const int c = query->compareChildren(a.key, a.indexValue, b.key, b.indexValue);
    return query->viewFromRight ? c > 0 : c < 0;
}

QueryWindow::QueryWindow(const Query& query) : _query(&query), _window(ViewOrder{&query}) {}

void QueryWindow::reset(const nlohmann::json* node)
{
    _window.clear();
    _inRange = 0;
    if (!node || !node->is_object())
        return;
    std::vector<WindowEntry> entries;
    for (auto it = node->begin(); it != node->end(); ++it)
        if (nlohmann::json indexValue = _query->indexValueOf(it.value()); _query->inRange(it.key(), indexValue))
            entries.push_back({it.key(), std::move(indexValue)});
    _inRange = entries.size();
    const ViewOrder order{_query};
    if (_query->limit && entries.size() > *_query->limit) {
        const auto cut = entries.begin() + static_cast<std::ptrdiff_t>(*_query->limit);
        std::nth_element(entries.begin(), cut, entries.end(), order);
        entries.erase(cut, entries.end());
    }
    for (auto& entry : entries)
        _window.insert(std::move(entry));
}

QueryWindow::Outcome QueryWindow::childChanged(const std::string& key, const std::optional<nlohmann::json>& before,
                                               const std::optional<nlohmann::json>& after)
{
    if (!_query->filters())
        return Outcome::Changed; // the result is the whole location
    const bool wasIn = before && _query->inRange(key, *before);
    const bool isIn = after && _query->inRange(key, *after);
    if (!wasIn && !isIn)
        return Outcome::Unchanged;
    const WindowEntry old{key, wasIn ? *before : nlohmann::json()};
    WindowEntry next{key, isIn ? *after : nlohmann::json()};
    const bool hadMore = _inRange > _window.size(); // children in the bounds beyond the window
    _inRange = _inRange - (wasIn ? 1 : 0) + (isIn ? 1 : 0);

    if (!_query->limit) {
        if (wasIn)
            _window.erase(old);
        if (isIn)
            _window.insert(std::move(next));
        return Outcome::Changed;
    }
    const std::size_t limit = *_query->limit;
    const ViewOrder order{_query};
    const auto found = wasIn ? _window.find(old) : _window.end();
    if (found != _window.end()) {
        const WindowEntry boundary = *std::prev(_window.end());
        _window.erase(found);
        // Everything beyond the window orders after its old last child, so a child that stays at
        // or before that place keeps the window exact; otherwise the next candidate is unknown.
        if (isIn && (!hadMore || !order(boundary, next))) {
            _window.insert(std::move(next));
            return Outcome::Changed;
        }
        return hadMore ? Outcome::Reset : Outcome::Changed;
    }
    // The child was not in the window: out of the bounds, or beyond a full window.
    if (!isIn)
        return Outcome::Unchanged;
    if (_window.size() < limit) {
        _window.insert(std::move(next));
        return Outcome::Changed;
    }
    if (!order(next, *std::prev(_window.end())))
        return Outcome::Unchanged;
    _window.erase(std::prev(_window.end()));
    _window.insert(std::move(next));
    return Outcome::Changed;
}

nlohmann::json QueryWindow::result(const nlohmann::json* node) const
{
    if (!node)
        return nullptr;
    if (!_query->filters())
        return *node;
    if (_window.empty() || !node->is_object())
        return nullptr;
    nlohmann::json result = nlohmann::json::object();
    for (const auto& entry : _window)
        if (const auto it = node->find(entry.key); it != node->end())
            result[entry.key] = *it;
    return result;
}

} // namespace quorrel::server::tree
