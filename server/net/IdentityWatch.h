#pragma once
// Ends identities from outside their connections: when a token expires, and when its account's
// sessions are revoked (a password change or a disable, by this server or by quorrelctl on the
// same data folder). Sessions register every signed-in identity they take; the watch only pokes
// them, and each re-checks its own identity on its own strand.
//
// A password change pokes after a grace of one second: the client that made it re-authenticates
// with its new token at once and keeps its listeners, while every other session of the old password
// loses its identity. A disable pokes at the next poll (every 250 ms), so those sessions end
// within a second.
//
// Thread-safety: thread-safe. One thread of its own polls the revocations and times the pokes.

#include "server/auth/Account.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace quorrel::server::net {

// A session whose identity can end from outside.
class IdentityHolder {
public:
    virtual ~IdentityHolder() = default;
    // Called on the watch's thread: post to the session's strand and re-check there; never block.
    virtual void recheckIdentity() = 0;
};

class IdentityWatch {
public:
    // Revocations after `cursor`, advancing it (see auth::AuthService::revocationsAfter).
    using RevocationSource = std::function<std::vector<auth::AccountRevocation>(std::int64_t& cursor)>;

    explicit IdentityWatch(RevocationSource source);
    ~IdentityWatch();
    IdentityWatch(const IdentityWatch&) = delete;
    IdentityWatch& operator=(const IdentityWatch&) = delete;

    // `holder` now holds the account `uid`, with a token that expires at `expiresAtMs` (ms since
    // the epoch; none: never pokes for expiry). Registering the same holder again replaces its
    // expiry; it stays poked for every account it has held (it re-checks what it holds now).
    void watch(const std::string& uid, std::optional<std::int64_t> expiresAtMs, std::weak_ptr<IdentityHolder> holder);

    // Takes the revocations so far as seen, then polls on its thread. Call it once the source
    // answers and before the first identity is watched: a revocation made between the two would
    // otherwise count as one made before the start, and go unpoked.
    void start();

    // Stops polling and poking (before the revocation source goes away). Idempotent.
    void stop();

    // Pokes every session of `uid` now: its account is gone (deleted on this server), which the
    // revocations, kept on the account, cannot tell.
    void pokeAccount(const std::string& uid);

private:
    using Clock = std::chrono::system_clock;
    void run(std::int64_t cursor);
    void sweep();

    RevocationSource _source;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopping = false;
    // Each account's holders by address, so registering costs the same however many sessions the
    // account has; a dead holder's entry goes at the next sweep, or when its address comes back.
    std::unordered_map<std::string, std::unordered_map<const IdentityHolder*, std::weak_ptr<IdentityHolder>>>
        _byAccount;
    struct Expiry {
        const IdentityHolder* key; // the holder's address, also once it is gone
        std::weak_ptr<IdentityHolder> holder;
    };
    using Expiries = std::multimap<Clock::time_point, Expiry>;
    Expiries _expiries;
    // Each holder's one expiry entry: a new token's replaces the old one's.
    std::unordered_map<const IdentityHolder*, Expiries::iterator> _expiryOf;
    void eraseExpiry(Expiries::iterator entry);                     // with its index entry; _mutex held
    std::multimap<Clock::time_point, std::string> _delayedAccounts; // password changes in their grace
    std::thread _thread;
};

} // namespace quorrel::server::net
