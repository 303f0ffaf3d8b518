#pragma once
// Keeps a backend object's coroutines from running on after the object is gone.
//
// Operations of the backend run as detached coroutines that resume after each database or
// sign-in call. When the object is destroyed meanwhile, a guarded await ends the coroutine
// (by unwinding it with ObjectGone, the app layer's OwnerGone, which startDetached lets pass
// silently) instead of letting it touch the dead object.
//
// Threads: the owner's thread only.

#include "platform/clock/Lifetime.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace quorrel::backend {

using ObjectGone = quorrel::clock::OwnerGone;

class Lifetime {
public:
    [[nodiscard]] std::weak_ptr<const bool> watch() const { return _token; }
    // Called first thing in the owner's destructor.
    void end() { _token.reset(); }

private:
    std::shared_ptr<const bool> _token = std::make_shared<const bool>(true);
};

/// Awaits `task`, then unwinds the awaiting coroutine when the owner is gone.
template <typename T>
[[nodiscard]] QCoro::Task<T> awaitWhileAlive(std::weak_ptr<const bool> alive, QCoro::Task<T> task)
{
    T result = co_await std::move(task);
    if (alive.expired())
        throw ObjectGone();
    co_return result;
}

} // namespace quorrel::backend
