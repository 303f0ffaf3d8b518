#pragma once
// The one lifetime rule of the app layer: whatever runs later on an owner's behalf (a timed
// routine, a button or field listener, a subscription) ends with its owner.
//
// An owner holds a Lifetime and ends it first thing in its destructor (the Lifetime's own
// destructor ends it too, for owners with nothing else to tear down):
//
//     class MessageController {
//         ...
//         quorrel::clock::Lifetime _lifetime; // last member: ends before the others go
//     };
//
// - Timed routines wait with `co_await clock.seconds(s, _lifetime)`: when the owner is gone by the
//   time the wait is over, the routine is unwound with OwnerGone instead of being resumed into the
//   dead owner. startDetached (Detached.h) lets OwnerGone pass silently.
// - Listeners and subscriptions are added with the owner's guard (`_lifetime.guard()`) or an owner
//   QObject and are dropped or skipped once it is gone.
// - Other awaits (D-Bus, network) check `guard.expired()` after resuming, or use checkAlive().
//
// Threads: the owner's thread only.

#include <exception>
#include <memory>

namespace quorrel::clock {

// Unwinds a routine whose owner is gone; not a failure.
struct OwnerGone : std::exception {
    [[nodiscard]] const char* what() const noexcept override { return "owner destroyed"; }
};

// A weak view of a Lifetime: expired once the owner ended it.
class Guard {
public:
    Guard() = default; // never alive: an empty guard belongs to no owner
    explicit Guard(std::weak_ptr<const bool> token) : _token(std::move(token)) {}

    [[nodiscard]] bool expired() const { return _token.expired(); }
    [[nodiscard]] bool alive() const { return !expired(); }

private:
    std::weak_ptr<const bool> _token;
};

class Lifetime {
public:
    Lifetime() = default;
    ~Lifetime() { end(); }
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    [[nodiscard]] Guard guard() const { return Guard(_token); }
    [[nodiscard]] bool ended() const { return !_token; }
    // Called first thing in the owner's destructor; every guard expires.
    void end() { _token.reset(); }

private:
    std::shared_ptr<const bool> _token = std::make_shared<const bool>(true);
};

// Throws OwnerGone when `guard` has expired; for routines after an await that is not the clock's.
inline void checkAlive(const Guard& guard)
{
    if (guard.expired())
        throw OwnerGone();
}

} // namespace quorrel::clock
