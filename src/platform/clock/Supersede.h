#pragma once
// One rule for answers that arrive late: an answer applies only to the request that is still the
// latest of its kind (the group screen opened now, the pairs list filled now, the save of the editor
// open now). Each request takes a ticket; a newer ticket, an explicit end or the counter's owner
// going away makes the older ones stale.
//
//     const auto opening = _groupOpening.next();
//     const auto group = co_await _backend.GetGroup(id);
//     if (!opening.current())
//         co_return; // another opening (or the home view) came in between
//
// Threads: the owner's thread only.

#include <cstdint>
#include <memory>

namespace quorrel::clock {

class SupersedeCounter {
public:
    class Ticket {
    public:
        Ticket() = default; // never current
        // Still the latest of its counter, and the counter still there.
        [[nodiscard]] bool current() const
        {
            const auto latest = _latest.lock();
            return latest && *latest == _number;
        }

    private:
        friend class SupersedeCounter;
        Ticket(std::weak_ptr<const std::uint64_t> latest, std::uint64_t number)
            : _latest(std::move(latest)), _number(number)
        {
        }
        std::weak_ptr<const std::uint64_t> _latest;
        std::uint64_t _number = 0;
    };

    SupersedeCounter() = default;
    SupersedeCounter(const SupersedeCounter&) = delete;
    SupersedeCounter& operator=(const SupersedeCounter&) = delete;

    // A new request: every earlier ticket is stale from now on.
    [[nodiscard]] Ticket next() { return Ticket(_latest, ++*_latest); }
    // No request is current any more (a screen closed).
    void endAll() { ++*_latest; }

private:
    std::shared_ptr<std::uint64_t> _latest = std::make_shared<std::uint64_t>(0);
};

} // namespace quorrel::clock
