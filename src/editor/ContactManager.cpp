/*
 * Resolves the configured contacts to user ids, one backend query at a time. GetContacts passes
 * its ticket to GetContact for each number, and GetContact repeats failed queries with growing
 * pauses. Two kinds of "nothing" come back and must stay apart: nullopt means the run is stale and
 * ends the whole list, while an empty string only leaves that contact out.
 */
#include "editor/ContactManager.h"

#include "backend/FirebaseController.h"
#include "common/Log.h"
#include "platform/clock/Clock.h"

#include <algorithm>

namespace quorrel::editor {

ContactManager::ContactManager(FirebaseController& backend, quorrel::clock::Clock& clock,
                               std::vector<Beans::PhoneContact> sampleContacts)
    : _backend(backend), _clock(clock), _sampleContacts(std::move(sampleContacts))
{
}

QCoro::Task<std::optional<std::vector<Beans::AppContact>>>
ContactManager::GetContacts(quorrel::clock::SupersedeCounter::Ticket run)
{
    std::vector<Beans::AppContact> contacts;
    // The loop holds a reference into this list across co_await, so it walks a copy kept in the
    // coroutine's own frame.
    const std::vector<Beans::PhoneContact> sample = _sampleContacts;
    for (const Beans::PhoneContact& phoneContact : sample) {
        Beans::AppContact contact;
        contact.Name = phoneContact.Name;
        contact.PhoneNumber = phoneContact.PhoneNumber;
        const std::optional<std::string> idUser = co_await GetContact(contact.PhoneNumber, run);
        if (!idUser)
            co_return std::nullopt;
        contact.IdUser = *idUser;
        if (!contact.IdUser.empty())
            contacts.push_back(std::move(contact));
    }
    co_return contacts;
}

QCoro::Task<std::optional<std::string>> ContactManager::GetContact(std::string phoneNumber,
                                                                   quorrel::clock::SupersedeCounter::Ticket run)
{
    // Taken before the first suspension, while the manager is known to exist.
    const auto guard = _lifetime.guard();
    double pause = kFirstPauseSeconds;
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        if (!run.current())
            co_return std::nullopt;
        quorrel::log::debug("Intento GetUser:" + std::to_string(attempt));
        const FirebaseController::IdUserAnswer answer = co_await _backend.LookUpIdUser(phoneNumber);
        // The query may answer after this manager is gone: nothing of it is touched then.
        quorrel::clock::checkAlive(guard);
        // Only a failed query is worth asking again; "nobody has it" stays true on a retry.
        if (!answer.failed)
            co_return answer.idUser;
        if (attempt < kMaxAttempts) {
            co_await _clock.seconds(pause, _lifetime);
            // The pauses run 0.1, 0.2, 0.4, 0.8, 1.6 and then 2.0 seconds; none follows the last
            // attempt.
            pause = std::min(pause * 2, kMaxPauseSeconds);
        }
    }
    // Running out of attempts looks the same as an unregistered number, so GetContacts goes on to
    // the next contact.
    co_return std::string();
}

} // namespace quorrel::editor
