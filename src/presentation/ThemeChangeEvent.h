#pragma once
// The process-wide theme-change notification (`Manager::OnClickedTheme` is one of these).
//
// Subscribing and unsubscribing replace the subscriber list as a whole, so a change made while
// the event is being raised affects only later raises. Raising with no subscriber does nothing.
// Thread-safe: the list is swapped under a lock; callbacks run on the raising thread, outside it.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace quorrel::presentation {

using ClickThemeAction = std::function<void()>;

class ThemeChangeEvent {
public:
    using Subscription = std::uint64_t;

    // Adds `action` and returns the handle that removes it.
    Subscription Subscribe(ClickThemeAction action);
    void Unsubscribe(Subscription subscription);
    void Raise() const;
    [[nodiscard]] std::size_t subscriberCount() const;

private:
    using List = std::vector<std::pair<Subscription, ClickThemeAction>>;

    mutable std::mutex _mutex;
    std::shared_ptr<const List> _subscribers = std::make_shared<List>();
    Subscription _next = 1;
};

} // namespace quorrel::presentation
