#pragma once
// Numbers the calls that apply something to the tree engine (writes, listens, closed connections)
// in the order the engine applies them. Listener events delivered during a call carry its number,
// and so can a connection's replies, which lets each connection keep the order a one-at-a-time
// server gives: a write's acknowledgement before the pushes of any write applied after it. The
// engine acknowledges a write only once it is durable, while later writes are already applied and
// pushed; without this order a client's transaction can build on a value it then overwrites.
//
// Thread-safe. `run` holds one lock for the call; the engine serializes these calls anyway.

#include <atomic>
#include <cstdint>
#include <mutex>

namespace quorrel::server::net {

class ApplyOrder {
public:
    using Step = std::uint64_t;

    // Runs `apply(step)` as the next step. Must not be nested.
    template <typename Apply>
    Step run(Apply&& apply)
    {
        std::lock_guard lock(_mutex);
        const Step step = ++_latest;
        t_current = step;
        struct Reset {
            ~Reset() { t_current = 0; }
        } reset;
        apply(step);
        return step;
    }

    // The step running on this thread; else the latest one (a message that belongs to no step
    // reflects everything applied so far).
    [[nodiscard]] Step now() const { return t_current != 0 ? t_current : _latest.load(); }

private:
    std::mutex _mutex;
    std::atomic<Step> _latest{0};
    static thread_local Step t_current;
};

} // namespace quorrel::server::net
