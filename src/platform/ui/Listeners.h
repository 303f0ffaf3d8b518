#pragma once
// A list of C++ listeners, as buttons and fields keep them.
//
// Listeners run in the order they were added. `notify` runs a copy of the list, so a listener may
// add listeners or remove them all without disturbing the run in progress. Not thread-safe.

#include <functional>
#include <utility>
#include <vector>

namespace quorrel::ui {

template <typename... Args>
class Listeners {
public:
    using Listener = std::function<void(Args...)>;

    void add(Listener listener) { _listeners.push_back(std::move(listener)); }
    void removeAll() { _listeners.clear(); }
    [[nodiscard]] std::size_t count() const { return _listeners.size(); }

    void notify(const Args&... args) const {
        const auto snapshot = _listeners;
        for (const auto& listener : snapshot)
            listener(args...);
    }

private:
    std::vector<Listener> _listeners;
};

} // namespace quorrel::ui
