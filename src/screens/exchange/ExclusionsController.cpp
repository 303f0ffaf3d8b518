/*
 * Runs the panel that lists who does not give to whom in a group, and lets its administrator add
 * or remove such exclusions while the group is open. ShowExclusions reads the group, then the
 * members' names, fills the choices and ends in ShowStoredList, which also runs after a successful
 * addition and after a removal, so the list comes from the backend and not from local edits. The
 * picked pair lives in _giver and _receiver, and ShowChoices draws the rows, the preview and the
 * button from them. After each backend read the code checks that the controller is alive and that
 * its run is still the current one, because the panel may have been closed or reopened meanwhile.
 */
#include "screens/exchange/ExclusionsController.h"

#include "backend/FirebaseController.h"
#include "common/Log.h"
#include "platform/clock/Detached.h"
#include "presentation/MessageController.h"
#include "screens/MainScreen.h"
#include "screens/Manager.h"
#include "screens/items/ExclusionUI.h"
#include "screens/items/MemberChoiceUI.h"

#include <algorithm>

using quorrel::ui::wording;

namespace quorrel::screens {

using MessageType = Controllers::MessageController::MessageType;

namespace {

QString qstr(const std::string& text) { return QString::fromStdString(text); }

const quorrel::ui::Wording kLoadingText = wording("ExclusionsController", "Cargando exclusiones…");
const quorrel::ui::Wording kNoneText =
    wording("ExclusionsController", "No hay exclusiones: cualquiera puede regalar a cualquiera");
const quorrel::ui::Wording kUnreadText =
    wording("ExclusionsController", "No se han podido leer las exclusiones. Inténtalo más tarde");
const quorrel::ui::Wording kReaderText =
    wording("ExclusionsController", "Solo el administrador del grupo puede cambiar las exclusiones");
const quorrel::ui::Wording kClosedText =
    wording("ExclusionsController", "El sorteo ya está hecho: las exclusiones no cambian");
const quorrel::ui::Wording kChooseText = wording("ExclusionsController", "Elige quién no regala y a quién");

// The line over the list shows only when it has something to say.
void setInfo(quorrel::ui::Text& info, const quorrel::ui::Wording& text)
{
    info.setText(text);
    // Visibility follows the text the control holds after the update, so an empty wording hides
    // the line.
    info.setVisible(!info.text().isEmpty());
}

} // namespace

ExclusionsController::ExclusionsController(Companions companions)
    : _screen(companions.screen), _manager(companions.manager), _backend(companions.backend),
      _messageController(companions.messageController)
{
    auto& view = *_screen.exclusions;
    // The factories below copy this struct, since they run after the constructor's locals are
    // gone.
    const ItemLook look{view.ImageExclusionCard, view.TextExclusionCard};
    view.GridExclusions->setTemplate(kExclusionTemplate, [look] { return new ExclusionUI(look); });
    for (auto* choices : {view.GridGiverChoices, view.GridReceiverChoices})
        choices->setTemplate(kChoiceTemplate, [look] { return new MemberChoiceUI(look); });
    _screen.menuGroup->BtExclusions->addListener(_lifetime, [this] {
        quorrel::clock::startDetached(ShowExclusions(), QStringLiteral("ShowExclusions"), ListNotShown());
    });
    view.BtBackExclusions->addListener(_lifetime, [this] {
        // Ending both runs makes reads still in flight stop at their next check instead of filling
        // a closed panel.
        _showRun.endAll();
        _listRun.endAll();
        _screen.exclusions->PanelExclusions->setVisible(false);
    });
    // The new value is ignored because ShowChoices reads the toggle itself to word the preview.
    view.ToggleOneWay->addListener(_lifetime, [this](bool) { ShowChoices(); });
    view.BtAddExclusion->addListener(_lifetime, [this] { AddExclusion(); });
}

// With Ana and Luis, bothWays gives "Ana y Luis no se regalan entre sí", otherwise "Ana no regala
// a Luis"; the order of the names matters only in the second.
quorrel::ui::Wording ExclusionsController::Sentence(const QString& giver, const QString& receiver, bool bothWays)
{
    return (bothWays ? wording("ExclusionsController", "%1 y %2 no se regalan entre sí")
                     : wording("ExclusionsController", "%1 no regala a %2"))
        .arg(giver)
        .arg(receiver);
}

bool ExclusionsController::Editable() const
{
    // Worked out from _group on each call, not stored, so it follows the state read again in
    // ShowExclusions. AddExclusion and RemoveExclusion ask it once more before they write.
    return _group && _group->State == Group::GroupType::abierto && _group->AdminUser == _backend.userApp.Id;
}

QString ExclusionsController::NameOf(const std::string& idUser) const
{
    const auto found = _names.find(idUser);
    // An id without a loaded name, or with an empty one, shows as "?", so a sentence never has a
    // gap.
    return found == _names.end() || found->second.isEmpty() ? QStringLiteral("?") : found->second;
}

std::function<void()> ExclusionsController::ListNotShown()
{
    // The handler can be called long after it was made, so it carries its own guard.
    return [this, guard = _lifetime.guard()] {
        if (guard.alive())
            _messageController.PublishMessage(
                wording("ExclusionsController", "No se han podido mostrar las exclusiones"), MessageType::Error);
    };
}

QCoro::Task<> ExclusionsController::ShowExclusions()
{
    // Taking a new run makes an earlier ShowExclusions still waiting on the backend stale, so two
    // quick clicks do not both fill the panel.
    const auto run = _showRun.next();
    const auto guard = _lifetime.guard();
    _screen.menuGroup->PanelMenuGroup->setVisible(false);
    _group = _manager.GetCurrentGroup();
    if (!_group)
        co_return;
    auto& view = *_screen.exclusions;
    view.PanelExclusions->setVisible(true);
    // Everything left from the previous group is cleared before the first wait, so it is not seen
    // under the new group. The add panel stays hidden until FillChoices shows it.
    view.GridExclusions->clear();
    view.GridGiverChoices->clear();
    view.GridReceiverChoices->clear();
    view.PanelAddExclusion->setVisible(false);
    setInfo(*view.TextExclusionsInfo, kLoadingText);
    _giver.clear();
    _receiver.clear();
    // Off means both directions, the starting choice. Setting it without notifying keeps the
    // listener from running ShowChoices halfway through the reset.
    view.ToggleOneWay->setIsOnWithoutNotify(false);

    // The copy in hand may predate a join or the draw: the members and the state are read again.
    const auto stored = co_await _backend.GetGroup(_group->IdGroup);
    quorrel::clock::checkAlive(guard);
    if (!run.current())
        co_return;
    // If the read brings nothing, the copy in hand stays in use.
    if (stored)
        _group = *stored;
    _names.clear();
    // A copy, because the loop suspends at each name and another ShowExclusions may replace _group
    // meanwhile, which would leave the iteration on a destroyed vector.
    const std::vector<std::string> members = _group->Members;
    for (const std::string& member : members) {
        const std::string name = co_await _backend.GetDisplayName(member);
        quorrel::clock::checkAlive(guard);
        // Checked before the write below, so a stale run adds no names to the map that a newer one
        // has cleared.
        if (!run.current())
            co_return;
        _names[member] = qstr(name);
    }
    // Only after the names are loaded, since FillChoices labels its rows through NameOf and would
    // otherwise show "?".
    if (Editable())
        FillChoices();
    co_await ShowStoredList();
}

QCoro::Task<> ExclusionsController::ShowStoredList()
{
    // The list has its own run, so a reload after a change replaces an earlier reload without
    // cancelling a ShowExclusions that is still reading names.
    const auto run = _listRun.next();
    const auto guard = _lifetime.guard();
    if (!_group)
        co_return;
    const std::string idGroup = _group->IdGroup;
    const auto answer = co_await _backend.GetExclusions(idGroup);
    quorrel::clock::checkAlive(guard);
    // The id is compared as well because opening another group replaces _group at once, but takes
    // a new _listRun only when it reaches its own list.
    if (!run.current() || !_group || _group->IdGroup != idGroup)
        co_return;
    auto& view = *_screen.exclusions;
    view.GridExclusions->clear();
    // A failed read gets its own text: an empty list would claim that there are no exclusions.
    if (answer.failed) {
        setInfo(*view.TextExclusionsInfo, kUnreadText);
        co_return;
    }
    const auto isMember = [this](const std::string& id) {
        return std::find(_group->Members.begin(), _group->Members.end(), id) != _group->Members.end();
    };
    // A pair stored both ways is one line; each key is used by one line only.
    const auto& stored = answer.exclusions;
    // With A→B under k1, B→C under k2 and B→A under k3, the first pass pairs k1 with k3 in one
    // line, the second gives k2 its own, and the third finds k3 used: two lines in all. Exclusions
    // naming someone who is not a member are left out.
    std::vector<bool> used(stored.size(), false);
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const Exclusion& exclusion = stored[i].exclusion;
        if (used[i] || !isMember(exclusion.Giver) || !isMember(exclusion.Receiver))
            continue;
        used[i] = true;
        std::vector<std::string> keys{stored[i].key};
        for (std::size_t j = i + 1; j < stored.size(); ++j)
            if (!used[j] && stored[j].exclusion == Exclusion{exclusion.Receiver, exclusion.Giver}) {
                used[j] = true;
                keys.push_back(stored[j].key);
                // At most one reverse entry joins a line, so a line holds one key or two; a second
                // copy of the same pair gets a line of its own.
                break;
            }
        auto* line = qobject_cast<ExclusionUI*>(view.GridExclusions->instantiate(kExclusionTemplate));
        std::function<void(const std::vector<std::string>&)> remove;
        // For a user who may not edit, remove stays an empty function.
        if (Editable())
            remove = [this, guard](const std::vector<std::string>& lineKeys) {
                if (guard.alive())
                    RemoveExclusion(lineKeys);
            };
        // Built before the call below because it reads keys.size(), and keys is moved there;
        // inside one call the order of the arguments would not be fixed.
        const auto sentence = Sentence(NameOf(exclusion.Giver), NameOf(exclusion.Receiver), keys.size() == 2);
        line->SetExclusion(sentence, std::move(keys), std::move(remove));
    }
    QList<quorrel::ui::Wording> info;
    // Counts the lines shown, not the entries stored, so the text also appears when all stored
    // exclusions were skipped.
    if (view.GridExclusions->count() == 0)
        info << kNoneText;
    if (_group->State != Group::GroupType::abierto)
        info << kClosedText;
    else if (!Editable())
        info << kReaderText;
    // An empty list in a group already drawn shows two sentences, one per line. With nothing to
    // say the wording is empty and setInfo hides the line.
    const auto lines = info.size() == 2
        ? quorrel::ui::Wording::plain(QStringLiteral("%1\n%2")).arg(info[0]).arg(info[1])
        : info.size() == 1 ? info[0]
                           : quorrel::ui::Wording::plain({});
    setInfo(*view.TextExclusionsInfo, lines);
}

void ExclusionsController::FillChoices()
{
    auto& view = *_screen.exclusions;
    const auto guard = _lifetime.guard();
    // Each member gets a row in both lists, as anyone can be on either side. The caller must have
    // checked Editable, and _group must be set.
    for (const std::string& member : _group->Members) {
        auto* giver = qobject_cast<MemberChoiceUI*>(view.GridGiverChoices->instantiate(kChoiceTemplate));
        giver->SetMember(member, NameOf(member), [this, guard](const std::string& id) {
            if (guard.alive())
                ChooseGiver(id);
        });
        auto* receiver = qobject_cast<MemberChoiceUI*>(view.GridReceiverChoices->instantiate(kChoiceTemplate));
        receiver->SetMember(member, NameOf(member), [this, guard](const std::string& id) {
            if (guard.alive())
                ChooseReceiver(id);
        });
    }
    view.PanelAddExclusion->setVisible(true);
    ShowChoices();
}

void ExclusionsController::ChooseGiver(const std::string& idUser)
{
    // Clicking the chosen giver again clears the choice. With Ana as giver and Luis as receiver,
    // choosing Luis as giver leaves Luis there and empties the receiver.
    _giver = _giver == idUser ? std::string() : idUser;
    if (_receiver == _giver)
        _receiver.clear(); // nobody is excluded from themself
    ShowChoices();
}

void ExclusionsController::ChooseReceiver(const std::string& idUser)
{
    _receiver = _receiver == idUser ? std::string() : idUser;
    // The latest click wins here too: picking the current giver as receiver empties the giver.
    if (_giver == _receiver)
        _giver.clear();
    ShowChoices();
}

void ExclusionsController::ShowChoices()
{
    auto& view = *_screen.exclusions;
    // Both lists are redrawn in full from _giver and _receiver, so the rows keep no choice of
    // their own and at most one per list is marked for distinct ids.
    for (auto [list, chosen] :
         {std::pair{view.GridGiverChoices, &_giver}, std::pair{view.GridReceiverChoices, &_receiver}})
        for (int row = 0; row < list->count(); ++row)
            if (auto* choice = list->itemAt<MemberChoiceUI>(row))
                choice->SetChosen(choice->idUser() == *chosen);
    const bool complete = !_giver.empty() && !_receiver.empty();
    view.TextExclusionPreview->setText(
        complete ? Sentence(NameOf(_giver), NameOf(_receiver), !view.ToggleOneWay->isOn()) : kChooseText);
    view.BtAddExclusion->setInteractable(complete && !_adding);
}

void ExclusionsController::AddExclusion()
{
    if (!_group || !Editable() || _giver.empty() || _receiver.empty() || _adding)
        return;
    // Set before ShowChoices, which then disables the button, and before the backend call, so a
    // second click cannot send the pair twice.
    _adding = true;
    ShowChoices();
    const auto guard = _lifetime.guard();
    const std::string idGroup = _group->IdGroup;
    // Both outcomes end here: nullopt is success, a text is the reason for refusal. After a
    // refusal the picked pair is kept, so the user can try again.
    const auto done = [this, guard, idGroup](std::optional<QString> refusal) {
        if (!guard.alive())
            return;
        // Reset ahead of the group check below, so an answer that comes after another group was
        // opened does not leave adding blocked.
        _adding = false;
        if (refusal) {
            _messageController.PublishMessage(*refusal, MessageType::Error);
            ShowChoices();
            return;
        }
        _messageController.PublishMessage(wording("ExclusionsController", "Exclusión añadida"),
                                          MessageType::Successfully);
        // When another group is open by now, its picks and list are left alone; only the success
        // notice is shown.
        if (!_group || _group->IdGroup != idGroup)
            return;
        _giver.clear();
        _receiver.clear();
        ShowChoices();
        quorrel::clock::startDetached(ShowStoredList(), QStringLiteral("ShowStoredList"), ListNotShown());
    };
    _backend.AddExclusion(
        idGroup, Exclusion{_giver, _receiver}, !_screen.exclusions->ToggleOneWay->isOn(),
        [done] { done(std::nullopt); }, [done](const std::string& text) { done(qstr(text)); });
}

void ExclusionsController::RemoveExclusion(const std::vector<std::string>& keys)
{
    // The line's button was made when the list was drawn, so the right to edit is checked again at
    // the click.
    if (!_group || !Editable())
        return;
    const auto guard = _lifetime.guard();
    _backend.RemoveExclusions(
        _group->IdGroup, keys,
        [this, guard] {
            if (guard.alive())
                quorrel::clock::startDetached(ShowStoredList(), QStringLiteral("ShowStoredList"), ListNotShown());
        },
        [this, guard](const std::string& text) {
            if (!guard.alive())
                return;
            _messageController.PublishMessage(qstr(text), MessageType::Error);
            // The list is read again after a failure as well, so it shows what is stored and not
            // what the user tried to do.
            quorrel::clock::startDetached(ShowStoredList(), QStringLiteral("ShowStoredList"), ListNotShown());
        });
}

} // namespace quorrel::screens
