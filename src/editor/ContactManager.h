#pragma once
// ContactManager: the contacts the group editor offers, the configured list (name and phone number)
// kept to those whose number belongs to a registered user, with that user's id, in list order.
// The device's own address book is not read.
//
// Lookups go one after the other. A failed query (no connection, an error) is asked again after a
// short pause that grows with each failure, up to 99 attempts; a definite "no such user" is final,
// so a number nobody has costs one query. A run whose ticket goes stale (the step was left, or
// gave up waiting) stops at its next step and asks nothing more.
//
// Use on the main thread only; the routines end with the manager (OwnerGone), also one whose query
// is still on its way when the manager goes.

#include "platform/clock/Lifetime.h"
#include "platform/clock/Supersede.h"
#include "records/AppContact.h"

#include <QCoroTask>

#include <optional>
#include <string>
#include <vector>

class FirebaseController;
namespace quorrel::clock {
class Clock;
}

namespace quorrel::editor {

class ContactManager {
public:
    static constexpr int kMaxAttempts = 99;
    // The pause after the first failed attempt, doubled after each further one up to the cap.
    static constexpr double kFirstPauseSeconds = 0.1;
    static constexpr double kMaxPauseSeconds = 2.0;

    ContactManager(FirebaseController& backend, quorrel::clock::Clock& clock,
                   std::vector<Beans::PhoneContact> sampleContacts);

    // The configured contacts that have an account, each with its user id; none when `run` went
    // stale before the lookups ended.
    [[nodiscard]] QCoro::Task<std::optional<std::vector<Beans::AppContact>>>
    GetContacts(quorrel::clock::SupersedeCounter::Ticket run);

private:
    // The user id with this number; empty when there is none (or every attempt failed); none when
    // `run` went stale.
    [[nodiscard]] QCoro::Task<std::optional<std::string>> GetContact(std::string phoneNumber,
                                                                     quorrel::clock::SupersedeCounter::Ticket run);

    FirebaseController& _backend;
    quorrel::clock::Clock& _clock;
    std::vector<Beans::PhoneContact> _sampleContacts;
    quorrel::clock::Lifetime _lifetime;
};

} // namespace quorrel::editor
