#pragma once
// The group screen's "Edición anterior: …" line: for a group that repeats an exchange, the name of
// the group it repeats, read each time a group opens; hidden for every other group.
// Use on the main thread only; it must be destroyed before Manager and the screen.

#include "platform/clock/Lifetime.h"
#include "platform/clock/Supersede.h"
#include "records/Group.h"

#include <QCoroTask>

class FirebaseController;
class MainScreen;
class Manager;

namespace quorrel::screens {

class PreviousEditionLine {
public:
    PreviousEditionLine(MainScreen& screen, Manager& manager, FirebaseController& backend);
    PreviousEditionLine(const PreviousEditionLine&) = delete;
    PreviousEditionLine& operator=(const PreviousEditionLine&) = delete;

    [[nodiscard]] QCoro::Task<> Show(Group opened);

private:
    MainScreen& _screen;
    Manager& _manager;
    FirebaseController& _backend;
    quorrel::clock::SupersedeCounter _run;
    quorrel::clock::Lifetime _lifetime;
};

} // namespace quorrel::screens
