#pragma once
// ExclusionsController: the exclusions screen of the open group, opened from the group menu's
// "Exclusiones". Everyone reads the list; the administrator of an open group adds a pair (both
// ways unless "Solo en un sentido" is on) and removes lines. The backend decides (and refuses
// with a text, shown as an Error notice); the list is read again after each change.
//
// Use on the main thread only; it must be destroyed before Manager and the screen.

#include "platform/clock/Lifetime.h"
#include "platform/clock/Supersede.h"
#include "platform/ui/Wording.h"
#include "records/Group.h"

#include <QCoroTask>
#include <QString>

#include <functional>

#include <map>
#include <optional>
#include <string>
#include <vector>

class FirebaseController;
class MainScreen;
class Manager;
namespace Controllers {
class MessageController;
}

namespace quorrel::screens {

class ExclusionsController {
public:
    struct Companions {
        MainScreen& screen;
        Manager& manager;
        FirebaseController& backend;
        Controllers::MessageController& messageController;
    };
    static constexpr const char* kExclusionTemplate = "exclusion";
    static constexpr const char* kChoiceTemplate = "choice";

    explicit ExclusionsController(Companions companions);
    ExclusionsController(const ExclusionsController&) = delete;
    ExclusionsController& operator=(const ExclusionsController&) = delete;

    // Opens the screen for the open group: names, then the stored list.
    [[nodiscard]] QCoro::Task<> ShowExclusions();
    void ChooseGiver(const std::string& idUser);
    void ChooseReceiver(const std::string& idUser);
    void AddExclusion();
    void RemoveExclusion(const std::vector<std::string>& keys);

    // "Ana y Luis no se regalan entre sí" (both ways) or "Ana no regala a Luis".
    [[nodiscard]] static quorrel::ui::Wording Sentence(const QString& giver, const QString& receiver, bool bothWays);

private:
    [[nodiscard]] bool Editable() const;
    [[nodiscard]] QString NameOf(const std::string& idUser) const;
    [[nodiscard]] QCoro::Task<> ShowStoredList();
    // The failure action of the routines that fill the screen: an Error notice.
    [[nodiscard]] std::function<void()> ListNotShown();
    void FillChoices();
    void ShowChoices();

    MainScreen& _screen;
    Manager& _manager;
    FirebaseController& _backend;
    Controllers::MessageController& _messageController;

    std::optional<Group> _group;           // the group the screen shows
    std::map<std::string, QString> _names; // its members' display names
    std::string _giver;                    // chosen in the form; empty when none
    std::string _receiver;
    bool _adding = false;                      // an addition is on its way
    quorrel::clock::SupersedeCounter _showRun; // the screen belongs to the latest ShowExclusions
    quorrel::clock::SupersedeCounter _listRun; // the lines belong to the latest read of the list
    quorrel::clock::Lifetime _lifetime;
};

} // namespace quorrel::screens
