/*
 * Hashes and checks passwords with libsodium, whose password hash is costly in memory and time by
 * design. Hashing and verifying both wait for a slot, which bounds how many run at once; the decoy
 * is made through the same hashing path and then kept.
 */
#include "server/auth/PasswordHasher.h"

#include "server/auth/Secrets.h"

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

namespace quorrel::server::auth {

namespace {

// Gives the slot back even when hashing throws.
struct SlotGuard {
    std::counting_semaphore<64>& slots;
    explicit SlotGuard(std::counting_semaphore<64>& s) : slots(s) { slots.acquire(); }
    ~SlotGuard() { slots.release(); }
};

} // namespace

// 0 is raised to 1, as with no slots every call would wait for ever; 64 is the maximum the
// semaphore's type promises.
PasswordHasher::PasswordHasher(std::size_t maxConcurrent)
    : _slots(static_cast<std::ptrdiff_t>(std::clamp<std::size_t>(maxConcurrent, 1, 64)))
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

const std::string& PasswordHasher::decoyHash()
{
    // Made at first need: hashing costs a third of a second that most starts never have to spend.
    std::call_once(_decoyMade, [this] { _decoy = hash(randomSecret()); });
    // If hashing throws, call_once leaves its flag unset and the next call tries again.
    return _decoy;
}

std::string PasswordHasher::hash(std::string_view password)
{
    SlotGuard slot(_slots);
    // The resulting text includes the salt and the cost limits, so verify needs nothing else
    // stored.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return out;
}

bool PasswordHasher::verify(std::string_view storedHash, std::string_view password)
{
    std::string stored(storedHash); // libsodium wants a NUL-terminated string
    SlotGuard slot(_slots);
    return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

} // namespace quorrel::server::auth
