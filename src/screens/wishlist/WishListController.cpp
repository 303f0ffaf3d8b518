/*
 * Shows one member's wish list at a time and lets its owner edit it. Manager's group and chat
 * events set the group and the receiver; the buttons lead to ShowList, which subscribes to the
 * chosen list through Listen. Stored answers land in _stored and the user's own unanswered edits
 * in _pending, and Shown merges both for the page, the detail panel and the editor. An edit enters
 * _pending under a new number, is drawn, then sent; Written drops the entry once the answer for
 * that number arrives. A group must have been shown before a list can open.
 */
#include "WishListController.h"

#include "WishListView.h"
#include "WishUI.h"
#include "backend/FirebaseController.h"
#include "common/Log.h"
#include "platform/clock/Detached.h"
#include "platform/links/Links.h"
#include "presentation/MessageController.h"
#include "screens/Manager.h"

#include <QUrl>

#include <algorithm>

using quorrel::ui::wording;

namespace quorrel::wishlist {

namespace wishes = quorrel::backend::wishes;
using wishes::StoredWish;
using MessageType = Controllers::MessageController::MessageType;

namespace {

QString qstr(const std::string& text) { return QString::fromStdString(text); }

// The result points into `list`, so a caller keeps the vector from Shown() in a named local for as
// long as it uses the pointer; null means the key is not there.
const StoredWish* find(const std::vector<StoredWish>& list, const std::string& key)
{
    const auto found = std::find_if(list.begin(), list.end(), [&](const StoredWish& each) { return each.key == key; });
    return found == list.end() ? nullptr : &*found;
}

quorrel::ui::Wording receiverTitle(const QString& name)
{
    return wording("WishListController", "Lista de deseos de %1").arg(name);
}

// Whom `giver` gives to in the group's draw; empty when the group has no pair for them.
std::string receiverOf(const Group& group, const std::string& giver)
{
    const auto pairing = std::find_if(group.Pairings.begin(), group.Pairings.end(),
                                      [&](const Pairing& each) { return each.Secret == giver; });
    return pairing == group.Pairings.end() ? std::string() : pairing->Visible;
}

} // namespace

WishListController::WishListController(Companions companions)
    : _view(companions.view), _backend(companions.backend), _messageController(companions.messageController)
{
    auto& manager = companions.manager;
    // The handler already installed is moved into the new one and runs first, so taking over the
    // event cuts off no earlier subscriber. It may be empty, hence the test before the call.
    manager.GroupShown = [this, previous = std::move(manager.GroupShown)](const Group& group) {
        if (previous)
            previous(group);
        GroupShown(group);
    };
    manager.ChatOpened = [this, previous = std::move(manager.ChatOpened)](const Chat& chat) {
        if (previous)
            previous(chat);
        ChatShown(chat);
    };
    _view.GridWishOwners->setTemplate(kOwnerTemplate, [this] { return new WishOwnerUI(_view.TextWishCard); });
    _view.GridWishes->setTemplate(kWishTemplate,
                                  [this] { return new WishUI(_view.ImageWishCard, _view.TextWishCard); });
    _view.BtMyWishList->addListener(
        _lifetime, [this] { ShowList(_backend.userApp.Id, wording("WishListController", "Mi lista de deseos")); });
    // Reads the receiver at the click, since FindReceiver fills it in later and a change of group
    // empties it.
    const auto showReceiver = [this] {
        if (!_receiverId.empty())
            ShowList(_receiverId, receiverTitle(_receiverName));
    };
    _view.BtReceiverWishList->addListener(_lifetime, showReceiver);
    _view.BtChatWishList->addListener(_lifetime, showReceiver);
    _view.BtBackWishList->addListener(_lifetime, [this] { CloseList(); });
    _view.BtAddWish->addListener(_lifetime, [this] { OpenEditor({}); });
    _view.BtCloseWishDetail->addListener(_lifetime, [this] { _view.PanelWishDetail->setVisible(false); });
    _view.BtEditWish->addListener(_lifetime, [this] {
        _view.PanelWishDetail->setVisible(false);
        OpenEditor(_detailKey);
    });
    _view.BtOpenWishLink->addListener(_lifetime, [this] {
        const std::vector<StoredWish> shown = Shown();
        if (const StoredWish* wish = find(shown, _detailKey); wish && !wish->wish.Link.empty())
            quorrel::platform::links::OpenAddress(QUrl(qstr(wish->wish.Link)));
    });
    _view.BtSaveWish->addListener(_lifetime, [this] { SaveEditor(); });
    _view.BtRemoveWish->addListener(_lifetime, [this] { RemoveEdited(); });
    _view.BtCancelWish->addListener(_lifetime, [this] { _view.PanelWishEditor->setVisible(false); });
}

WishListController::~WishListController()
{
    // Ended first, so that a backend answer or a resumed coroutine that comes later finds its
    // guard dead and leaves the members alone.
    _lifetime.end();
    _listener.detach();
}

void WishListController::GroupShown(const Group& group)
{
    // What is emptied here belongs to the former group. Ending the lookups under way keeps their
    // late names off the new group's entries.
    if (group.IdGroup != _groupId) {
        CloseList();
        _groupId = group.IdGroup;
        _receiverId.clear();
        _receiverName.clear();
        _naming.endAll();
        _owners.endAll();
        _ownersListed.clear();
        _view.GridWishOwners->clear();
        _view.GridWishOwners->setVisible(false);
        _view.BtReceiverWishList->setVisible(false);
    }
    _view.BtMyWishList->setVisible(true);
    if (group.State == Group::GroupType::abierto) {
        _view.BtReceiverWishList->setVisible(false);
        // Showing the same group again with the same members, in the same order, starts no second
        // lookup.
        if (group.Members != _ownersListed) {
            _ownersListed = group.Members;
            quorrel::clock::startDetached(ListOwners(group.Members), QStringLiteral("ListOwners"),
                                          [] { quorrel::log::warning("Wish list: the members were not named"); });
        }
        return;
    }
    // After the draw the giver reads only their receiver's list.
    _owners.endAll();
    _ownersListed.clear();
    _view.GridWishOwners->clear();
    _view.GridWishOwners->setVisible(false);
    // Empty when the record shown has no pair for the user; FindReceiver then reads the stored
    // group. Once the receiver is known and unchanged, further showings start no lookup.
    const std::string receiver = receiverOf(group, _backend.userApp.Id);
    // The draw may have come in through the chats before the group record was read again.
    if (receiver.empty() || receiver != _receiverId)
        // Without a name the entry stays hidden; the next showing of the group asks again.
        quorrel::clock::startDetached(FindReceiver(_groupId, receiver), QStringLiteral("FindReceiver"),
                                      [] { quorrel::log::warning("Wish list: the receiver was not found"); });
}

// Collects all names first and touches the grid only at the end, so a listing superseded midway
// leaves the rows as they were. The members come by value because the coroutine can outlive the
// caller's group.
QCoro::Task<> WishListController::ListOwners(std::vector<std::string> members)
{
    const auto listing = _owners.next();
    const auto guard = _lifetime.guard();
    std::vector<std::pair<std::string, QString>> named;
    for (const std::string& member : members) {
        if (member == _backend.userApp.Id)
            continue;
        const std::string name = co_await _backend.GetDisplayName(member);
        // After each wait the guard comes before any use of a member; a newer listing or an endAll
        // then makes this one stop.
        quorrel::clock::checkAlive(guard);
        if (!listing.current())
            co_return;
        named.emplace_back(member, qstr(name));
    }
    auto& grid = *_view.GridWishOwners;
    grid.clear();
    for (const auto& [member, name] : named) {
        auto* item = qobject_cast<WishOwnerUI*>(grid.instantiate(kOwnerTemplate));
        item->idUser = member;
        item->BtWishOwner->label()->setText(name);
        const std::string id = member;
        const auto title = receiverTitle(name);
        item->BtWishOwner->addListener(_lifetime, [this, id, title] { ShowList(id, title); });
    }
    grid.setVisible(!named.empty());
}

// Makes up to two reads: the group, when the caller knew no receiver, then the display name. The
// user may move to another group during either, so the checks are repeated after each.
QCoro::Task<> WishListController::FindReceiver(std::string groupId, std::string receiverId)
{
    const auto naming = _naming.next();
    const auto guard = _lifetime.guard();
    if (receiverId.empty()) {
        const std::optional<Group> stored = co_await _backend.GetGroup(groupId);
        quorrel::clock::checkAlive(guard);
        if (!stored || !naming.current())
            co_return;
        receiverId = receiverOf(*stored, _backend.userApp.Id);
        if (receiverId.empty())
            co_return;
    }
    const std::string name = co_await _backend.GetDisplayName(receiverId);
    quorrel::clock::checkAlive(guard);
    if (!naming.current() || groupId != _groupId)
        co_return;
    // Id and name change together, after the last wait, so the entry never pairs one person's id
    // with another's name.
    _receiverId = receiverId;
    _receiverName = qstr(name);
    _view.BtReceiverWishList->label()->setText(receiverTitle(_receiverName));
    _view.BtReceiverWishList->setVisible(true);
    if (_ownerId == _receiverId)
        _view.TextWishListTitle->setText(receiverTitle(_receiverName));
}

void WishListController::ChatShown(const Chat& chat)
{
    const bool personal = chat.Type != ChatTypeName(ChatType::All);
    // With the user "a" hidden, "b" visible and _receiverId "b", the button shows for "a"; "b" is
    // visible in that chat and gets none.
    const auto visible = std::find_if(chat.Members.begin(), chat.Members.end(),
                                      [](const Beans::MemberChat& member) { return member.visible; });
    // Only the hidden giver of the group shown reads the receiver's list from the chat.
    const bool giver = personal && chat.IdGroup == _groupId && !chat.isUserVisible(_backend.userApp.Id)
        && visible != chat.Members.end() && visible->idUser == _receiverId && !_receiverId.empty();
    _view.BtChatWishList->setVisible(giver);
}

void WishListController::ShowList(const std::string& idUser, const quorrel::ui::Wording& title)
{
    if (_groupId.empty() || idUser.empty())
        return;
    _view.TextWishListTitle->setText(title);
    _view.PanelWishDetail->setVisible(false);
    _view.PanelWishEditor->setVisible(false);
    // Asking again for the same owner keeps the subscription and the pending edits and only
    // redraws. For another owner both are emptied first, or the former owner's wishes would stand
    // under the new title until an answer came.
    if (idUser != _ownerId) {
        _stored.clear();
        _pending.clear();
        Listen(idUser);
    }
    _view.PanelWishList->setVisible(true);
    Render();
}

void WishListController::CloseList()
{
    _listener.detach();
    // An empty owner marks the page as closed: a late answer from the old subscription no longer
    // matches and is dropped in Listen's callback.
    _ownerId.clear();
    _stored.clear();
    // Writes already sent go on; their answers find no entry in Written and are ignored.
    _pending.clear();
    _view.GridWishes->clear();
    for (auto* panel : {_view.PanelWishList, _view.PanelWishDetail, _view.PanelWishEditor})
        panel->setVisible(false);
}

// The test for empty keeps a closed page from counting as one's own when the user id is empty too.
bool WishListController::ownList() const { return !_ownerId.empty() && _ownerId == _backend.userApp.Id; }

void WishListController::Listen(const std::string& idUser)
{
    _listener.detach();
    // Set before subscribing, so the callback's comparison would hold even for an answer given
    // during the call.
    _ownerId = idUser;
    const auto guard = _lifetime.guard();
    const std::string owner = idUser;
    // The comparison with `owner` rejects an answer for a list that is no longer shown; the guard
    // is tested first because _ownerId is itself a member.
    _listener = _backend.ListenForWishList(
        _groupId, idUser,
        [this, guard, owner](const std::vector<StoredWish>& wishes) {
            if (guard.alive() && owner == _ownerId)
                Stored(wishes);
        },
        [](const FirebaseController::BackendError& error) {
            quorrel::log::error("ListenForWishList: " + error.message);
        });
}

void WishListController::Stored(const std::vector<StoredWish>& wishes)
{
    _stored = wishes;
    Render();
}

// Lays _pending over _stored: a stored wish with a pending entry is left out, then each pending
// entry that holds a wish is added. With a, b and c stored, b pending as removed and d pending as
// new with the highest Order, the result is a, c, d.
std::vector<StoredWish> WishListController::Shown() const
{
    std::vector<StoredWish> shown;
    for (const StoredWish& each : _stored) {
        if (!_pending.contains(each.key))
            shown.push_back(each);
    }
    for (const auto& [key, pending] : _pending) {
        if (pending.wish)
            shown.push_back({key, *pending.wish});
    }
    // The key decides between equal Orders, so rows keep their places from one Render to the next.
    std::stable_sort(shown.begin(), shown.end(), [](const StoredWish& a, const StoredWish& b) {
        return a.wish.Order != b.wish.Order ? a.wish.Order < b.wish.Order : a.key < b.key;
    });
    return shown;
}

void WishListController::Render()
{
    const std::vector<StoredWish> shown = Shown();
    const bool own = ownList();
    auto& grid = *_view.GridWishes;
    grid.clear();
    for (std::size_t row = 0; row < shown.size(); ++row) {
        const StoredWish& each = shown[row];
        auto* item = qobject_cast<WishUI*>(grid.instantiate(kWishTemplate));
        item->key = each.key;
        item->TextWish->setText(qstr(each.wish.Text));
        const QString host = wishes::LinkHost(each.wish.Link);
        item->TextWishHost->setText(host);
        item->TextWishHost->setVisible(!host.isEmpty());
        item->TextWishPrice->setText(qstr(each.wish.Price));
        item->TextWishPrice->setVisible(!each.wish.Price.empty());
        // The first row cannot go up nor the last down: of three own wishes, row 0 has only down,
        // row 1 both, row 2 only up. A single wish has neither.
        item->BtWishUp->setVisible(own && row > 0);
        item->BtWishDown->setVisible(own && row + 1 < shown.size());
        const std::string key = each.key;
        item->BtWish->addListener(_lifetime, [this, key] { OpenDetail(key); });
        item->BtWishUp->addListener(_lifetime, [this, key] { Move(key, -1); });
        item->BtWishDown->addListener(_lifetime, [this, key] { Move(key, +1); });
    }
    _view.TextWishListEmpty->setText(
        own ? wording(
            "WishListController",
            "Tu lista está vacía. Añade lo que te gustaría recibir: quien te regala la verá, sin que sepas quién es.")
            : wording("WishListController", "Todavía no hay deseos en esta lista."));
    _view.TextWishListEmpty->setVisible(shown.empty());
    _view.BtAddWish->setVisible(own);
    _view.BtAddWish->setInteractable(shown.size() < wishes::kMaxWishes);
    _view.TextWishCount->setText(
        wording("WishListController", "%1 de %2 deseos").arg(shown.size()).arg(wishes::kMaxWishes));
    _view.TextWishCount->setVisible(own);
    // A wish shown whole that is gone elsewhere closes; one still there shows its latest form.
    if (_view.PanelWishDetail->visible()) {
        // OpenDetail fills the panel without calling Render, so this does not loop.
        if (find(shown, _detailKey))
            OpenDetail(_detailKey);
        else
            _view.PanelWishDetail->setVisible(false);
    }
}

void WishListController::OpenDetail(const std::string& key)
{
    const std::vector<StoredWish> shown = Shown();
    const StoredWish* wish = find(shown, key);
    if (!wish)
        return;
    // Remembered for the edit and link buttons, and for Render, which refills or closes the panel
    // by it.
    _detailKey = key;
    _view.TextWishDetail->setText(qstr(wish->wish.Text));
    _view.TextWishDetailPrice->setText(wording("WishListController", "Precio: %1").arg(qstr(wish->wish.Price)));
    _view.TextWishDetailPrice->setVisible(!wish->wish.Price.empty());
    const QString host = wishes::LinkHost(wish->wish.Link);
    _view.BtOpenWishLink->label()->setText(wording("WishListController", "Abrir %1").arg(host));
    _view.BtOpenWishLink->setVisible(!host.isEmpty());
    _view.BtEditWish->setVisible(ownList());
    _view.PanelWishDetail->setVisible(true);
}

// An empty key opens a blank editor for a new wish, any other key the wish it names. Nothing opens
// on someone else's list or for a wish that has vanished since.
void WishListController::OpenEditor(const std::string& key)
{
    if (!ownList())
        return;
    const std::vector<StoredWish> shown = Shown();
    const StoredWish* wish = key.empty() ? nullptr : find(shown, key);
    if (!key.empty() && !wish)
        return;
    // Only a new wish counts against the limit; an existing one can be edited on a full list.
    if (!wish && shown.size() >= wishes::kMaxWishes) {
        _messageController.PublishMessage(quorrel::ui::Wording::known(Controllers::MessageController::kNoticesContext,
                                                                      QString::fromUtf8(wishes::kListFull)),
                                          MessageType::Error);
        return;
    }
    _editingKey = key;
    _view.TextWishEditorTitle->setText(wish ? wording("WishListController", "Editar deseo")
                                            : wording("WishListController", "Nuevo deseo"));
    _view.IFWishText->setText(wish ? qstr(wish->wish.Text) : QString());
    _view.IFWishLink->setText(wish ? qstr(wish->wish.Link) : QString());
    _view.IFWishPrice->setText(wish ? qstr(wish->wish.Price) : QString());
    _view.TextWishError->setVisible(false);
    _view.BtRemoveWish->setVisible(wish != nullptr);
    _view.PanelWishEditor->setVisible(true);
}

void WishListController::SaveEditor()
{
    const wishes::WishCheck checked =
        wishes::CheckWish(_view.IFWishText->text(), _view.IFWishLink->text(), _view.IFWishPrice->text());
    if (!checked.wish) {
        _view.TextWishError->setText(quorrel::ui::Wording::known(Controllers::MessageController::kNoticesContext,
                                                                 QString::fromStdString(checked.refusal)));
        _view.TextWishError->setVisible(true);
        return;
    }
    // Read again, since the list may have changed through the subscription while the editor was
    // open.
    const std::vector<StoredWish> shown = Shown();
    WishItem wish = *checked.wish;
    std::string key = _editingKey;
    // An edited wish keeps its Order and so its place. If it has been removed meanwhile, find
    // gives null and the text is saved as a new wish with a fresh key.
    if (const StoredWish* edited = key.empty() ? nullptr : find(shown, key)) {
        wish.Order = edited->wish.Order;
    } else {
        if (shown.size() >= wishes::kMaxWishes) {
            _view.TextWishError->setText(quorrel::ui::Wording::known(Controllers::MessageController::kNoticesContext,
                                                                     QString::fromUtf8(wishes::kListFull)));
            _view.TextWishError->setVisible(true);
            return;
        }
        key = _backend.NewWishKey(_groupId);
        // Returning before the panel is hidden keeps the typed wish for another try.
        if (key.empty()) {
            _messageController.PublishMessage(wording("WishListController", kSaveFailedText), MessageType::Error);
            return;
        }
        // `shown` is sorted, so its last entry has the highest Order: after Orders 0, 1 and 4 the
        // new wish gets 5, in an empty list 0.
        wish.Order = shown.empty() ? 0 : shown.back().wish.Order + 1;
    }
    _view.PanelWishEditor->setVisible(false);
    Apply(key, wish);
}

void WishListController::RemoveEdited()
{
    _view.PanelWishEditor->setVisible(false);
    if (!_editingKey.empty())
        Apply(_editingKey, std::nullopt);
}

void WishListController::Move(const std::string& key, int step)
{
    std::vector<StoredWish> shown = Shown();
    const auto at = std::find_if(shown.begin(), shown.end(), [&](const StoredWish& each) { return each.key == key; });
    if (at == shown.end())
        return;
    const auto row = at - shown.begin();
    const auto other = row + step;
    if (other < 0 || other >= static_cast<std::ptrdiff_t>(shown.size()))
        return;
    std::swap(shown[row], shown[other]);
    // Renumber from 0, so equal Orders from two devices' additions come apart too.
    std::vector<StoredWish> changed;
    // Only wishes whose number differs from their index are written. From a 0, b 1, c 2, moving c
    // up gives a, c, b: a keeps 0, c becomes 1, b becomes 2, and two wishes are sent.
    for (std::size_t index = 0; index < shown.size(); ++index) {
        if (shown[index].wish.Order != static_cast<std::int32_t>(index)) {
            shown[index].wish.Order = static_cast<std::int32_t>(index);
            changed.push_back(shown[index]);
        }
    }
    // The copies come from Shown(), so a text edit still unanswered is carried into the new entry.
    for (const StoredWish& each : changed)
        _pending[each.key] = {++_lastEdit, each.wish};
    Render();
    const auto guard = _lifetime.guard();
    std::vector<std::pair<std::string, std::uint64_t>> edits;
    for (const StoredWish& each : changed)
        edits.emplace_back(each.key, _pending[each.key].edit);
    // One answer settles the whole batch, but each wish is checked by its own number, since one of
    // them may have been edited again meanwhile.
    _backend.ReorderWishes(_groupId, changed, [this, guard, edits](bool stored) {
        if (!guard.alive())
            return;
        for (const auto& [key, edit] : edits)
            Written(key, edit, stored);
    });
}

void WishListController::Apply(const std::string& key, std::optional<WishItem> wish)
{
    const std::uint64_t edit = ++_lastEdit;
    // Takes the place of an earlier pending edit of this wish, whose answer then no longer
    // matches. The entry exists before the write starts, so Written can find it however soon the
    // answer comes.
    _pending[key] = {edit, wish};
    Render();
    const auto guard = _lifetime.guard();
    auto done = [this, guard, key, edit](bool stored) {
        if (guard.alive())
            Written(key, edit, stored);
    };
    if (wish)
        _backend.SaveWish(_groupId, key, *wish, done);
    else
        _backend.RemoveWish(_groupId, key, done);
}

void WishListController::Written(const std::string& key, std::uint64_t edit, bool stored)
{
    // With edit 4 sent and edit 5 made before its answer, answer 4 finds number 5 and stops;
    // answer 5 removes the entry. _lastEdit is never reset, so an answer from before CloseList
    // cannot match a later edit either.
    const auto pending = _pending.find(key);
    if (pending == _pending.end() || pending->second.edit != edit)
        return; // a later edit of the same wish is on its way
    // Removed on failure as well: the Render below then shows the stored list again, without the
    // refused edit.
    _pending.erase(pending);
    if (!stored)
        _messageController.PublishMessage(wording("WishListController", kSaveFailedText), MessageType::Error);
    Render();
}

} // namespace quorrel::wishlist
