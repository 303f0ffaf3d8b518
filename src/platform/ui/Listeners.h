#pragma once
// A list of C++ listeners, as buttons and fields keep them.
//
// Listeners run in the order they were added. `notify` runs a copy of the list, so a listener may
// add listeners or remove them all without disturbing the run in progress.
//
// Lifetime rule (platform/clock/Lifetime.h): a listener that acts on an object other than the
// element's own item is added with its owner, a Lifetime (or its Guard) or a QObject; once the
// owner is gone the listener is skipped and dropped. Only a listener that cannot outlive what it
// touches (an item wiring its own child button) is added without one. Not thread-safe.

#include "platform/clock/Lifetime.h"

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace quorrel::ui {

// Who a listener belongs to: nobody (it lives with the element), a Lifetime's guard or a QObject.
class ListenerOwner {
public:
    ListenerOwner() = default;
    ListenerOwner(const clock::Lifetime& owner) : _guard(owner.guard()) {}   // NOLINT: implicit by design
    ListenerOwner(clock::Guard owner) : _guard(std::move(owner)) {}          // NOLINT
    ListenerOwner(const QObject* owner) : _object(owner), _byObject(true) {} // NOLINT

    [[nodiscard]] bool gone() const { return _byObject ? _object.isNull() : (_guard && _guard->expired()); }

private:
    std::optional<clock::Guard> _guard;
    QPointer<const QObject> _object;
    bool _byObject = false;
};

template <typename... Args>
class Listeners {
public:
    using Listener = std::function<void(Args...)>;

    void add(ListenerOwner owner, Listener listener) { _listeners.push_back({std::move(owner), std::move(listener)}); }
    void add(Listener listener) { add({}, std::move(listener)); }
    void removeAll() { _listeners.clear(); }
    // Listeners whose owner is still there.
    [[nodiscard]] std::size_t count() const
    {
        return static_cast<std::size_t>(
            std::count_if(_listeners.begin(), _listeners.end(), [](const Entry& e) { return !e.owner.gone(); }));
    }

    void notify(const Args&... args)
    {
        std::erase_if(_listeners, [](const Entry& e) { return e.owner.gone(); });
        const auto snapshot = _listeners;
        for (const auto& entry : snapshot)
            // An earlier listener may have destroyed a later one's owner.
            if (!entry.owner.gone())
                entry.listener(args...);
    }

private:
    struct Entry {
        ListenerOwner owner;
        Listener listener;
    };

    std::vector<Entry> _listeners;
};

} // namespace quorrel::ui
