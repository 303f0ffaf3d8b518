/*
 * Keeps weak references to sessions by account and by token expiry, and pokes them to re-check
 * themselves. One thread sleeps until the next poll, expiry or end of a grace period, gathers what
 * is due under _mutex, then pokes with the mutex released. Revocations read from the source either
 * poke an account at once or wait in _delayedAccounts. start() comes before watch(), and stop()
 * ends the thread.
 */
#include "server/net/IdentityWatch.h"

#include <algorithm>

namespace quorrel::server::net {

namespace {
constexpr auto kPollInterval = std::chrono::milliseconds(250);
constexpr auto kPasswordChangeGrace = std::chrono::seconds(1);
constexpr std::size_t kSweepEvery = 240; // polls, about a minute
} // namespace

IdentityWatch::IdentityWatch(RevocationSource source) : _source(std::move(source)) {}

void IdentityWatch::start()
{
    if (!_source || _thread.joinable())
        return;
    // The first call only moves the cursor past existing revocations; its result is dropped, and
    // the thread carries on from that cursor.
    std::int64_t cursor = -1;
    _source(cursor);
    _thread = std::thread([this, cursor] { run(cursor); });
}

IdentityWatch::~IdentityWatch() { stop(); }

void IdentityWatch::stop()
{
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    // A thread cannot join itself, so a stop() reached from a poke only sets the flag, and run()
    // returns at its next wait.
    if (_thread.joinable() && _thread.get_id() != std::this_thread::get_id())
        _thread.join();
}

void IdentityWatch::watch(const std::string& uid, std::optional<std::int64_t> expiresAtMs,
                          std::weak_ptr<IdentityHolder> holder)
{
    // Holding a strong reference keeps the address valid as a key. Declared before the lock, it is
    // released after it, so a holder's destructor never runs here under _mutex.
    const auto strong = holder.lock();
    std::lock_guard lock(_mutex);
    if (_stopping || !strong)
        return;
    _byAccount[uid][strong.get()] = holder;
    if (expiresAtMs) {
        if (auto previous = _expiryOf.find(strong.get()); previous != _expiryOf.end())
            eraseExpiry(previous->second);
        const auto at = Clock::time_point(std::chrono::milliseconds(*expiresAtMs));
        const bool earliest = _expiries.empty() || at < _expiries.begin()->first;
        _expiryOf[strong.get()] = _expiries.emplace(at, Expiry{strong.get(), std::move(holder)});
        if (earliest)
            _wake.notify_all();
    }
}

void IdentityWatch::eraseExpiry(Expiries::iterator entry)
{
    // The index is cleared first because the key is read from the entry, and only if it still
    // points at this entry, so a newer expiry of the same address keeps its own.
    if (auto indexed = _expiryOf.find(entry->second.key); indexed != _expiryOf.end() && indexed->second == entry)
        _expiryOf.erase(indexed);
    _expiries.erase(entry);
}

void IdentityWatch::pokeAccount(const std::string& uid)
{
    // Strong references are collected under the lock and used after it: a recheck that called back
    // into watch() would otherwise deadlock on the non-recursive _mutex.
    std::vector<std::shared_ptr<IdentityHolder>> holders;
    {
        std::lock_guard lock(_mutex);
        if (auto account = _byAccount.find(uid); account != _byAccount.end())
            for (const auto& [key, weak] : account->second)
                if (auto holder = weak.lock())
                    holders.push_back(std::move(holder));
    }
    for (auto& holder : holders)
        holder->recheckIdentity();
}

void IdentityWatch::sweep()
{
    std::lock_guard lock(_mutex);
    for (auto account = _byAccount.begin(); account != _byAccount.end();) {
        std::erase_if(account->second, [](const auto& entry) { return entry.second.expired(); });
        account = account->second.empty() ? _byAccount.erase(account) : std::next(account);
    }
    for (auto it = _expiries.begin(); it != _expiries.end();) {
        // Taken before eraseExpiry, which invalidates the iterator it is given but no other in the
        // multimap.
        auto next = std::next(it);
        if (it->second.holder.expired())
            eraseExpiry(it);
        it = next;
    }
}

void IdentityWatch::run(std::int64_t cursor)
{
    std::size_t polls = 0;
    auto nextPoll = Clock::now();
    for (;;) {
        std::vector<std::shared_ptr<IdentityHolder>> due;
        std::vector<std::string> dueAccounts;
        {
            std::unique_lock lock(_mutex);
            auto wakeAt = nextPoll;
            if (!_expiries.empty())
                wakeAt = std::min(wakeAt, _expiries.begin()->first);
            if (!_delayedAccounts.empty())
                wakeAt = std::min(wakeAt, _delayedAccounts.begin()->first);
            _wake.wait_until(lock, wakeAt, [&] { return _stopping; });
            if (_stopping)
                return;
            const auto now = Clock::now();
            // Entries are sorted by time, so the loop can stop at the first one still in the
            // future.
            while (!_expiries.empty() && _expiries.begin()->first <= now) {
                if (auto holder = _expiries.begin()->second.holder.lock())
                    due.push_back(std::move(holder));
                eraseExpiry(_expiries.begin());
            }
            while (!_delayedAccounts.empty() && _delayedAccounts.begin()->first <= now) {
                dueAccounts.push_back(std::move(_delayedAccounts.begin()->second));
                _delayedAccounts.erase(_delayedAccounts.begin());
            }
        }
        for (auto& holder : due)
            holder->recheckIdentity();
        for (const auto& uid : dueAccounts)
            pokeAccount(uid);

        // Waking for an expiry or a grace period does not query the source before its poll is due.
        if (Clock::now() < nextPoll)
            continue;
        nextPoll = Clock::now() + kPollInterval;
        for (const auto& revocation : _source(cursor)) {
            if (revocation.disabled) {
                pokeAccount(revocation.uid);
            } else {
                // Locked only in this branch, since pokeAccount takes _mutex itself. A password
                // change read at 10.0 s becomes due at 11.0 s.
                std::lock_guard lock(_mutex);
                _delayedAccounts.emplace(Clock::now() + kPasswordChangeGrace, revocation.uid);
            }
        }
        if (++polls % kSweepEvery == 0)
            sweep();
    }
}

} // namespace quorrel::server::net
