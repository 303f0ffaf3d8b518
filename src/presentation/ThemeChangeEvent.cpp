/*
 * Keeps subscribers in a list that is never edited once published: changes copy it and swap the
 * pointer, and a raise walks the list it picked up.
 */
#include "presentation/ThemeChangeEvent.h"

#include <algorithm>

namespace quorrel::presentation {

ThemeChangeEvent::Subscription ThemeChangeEvent::Subscribe(ClickThemeAction action)
{
    const std::lock_guard lock(_mutex);
    auto list = std::make_shared<List>(*_subscribers);
    // Handles count up from 1 and are not reused, so an old handle cannot remove a newer
    // subscriber.
    const Subscription id = _next++;
    list->emplace_back(id, std::move(action));
    _subscribers = std::move(list);
    return id;
}

void ThemeChangeEvent::Unsubscribe(Subscription subscription)
{
    const std::lock_guard lock(_mutex);
    auto list = std::make_shared<List>(*_subscribers);
    // An unknown or already removed handle matches nothing and leaves the subscribers the same.
    std::erase_if(*list, [&](const auto& entry) { return entry.first == subscription; });
    _subscribers = std::move(list);
}

void ThemeChangeEvent::Raise() const
{
    std::shared_ptr<const List> snapshot;
    {
        // Held only to copy the pointer, so a callback can subscribe or unsubscribe without
        // deadlock.
        const std::lock_guard lock(_mutex);
        snapshot = _subscribers;
    }
    // The snapshot keeps the list of this raise alive even if a callback changes the subscribers.
    for (const auto& entry : *snapshot)
        entry.second();
}

std::size_t ThemeChangeEvent::subscriberCount() const
{
    const std::lock_guard lock(_mutex);
    return _subscribers->size();
}

} // namespace quorrel::presentation
