/*
 * Fills a member row and runs its removal. The button leads to DeleteUser(), which locks it and
 * calls _leaveGroup; the answer arrives in DeleteUser(bool), which drops the row or unlocks the
 * button for another try.
 */
#include "screens/items/ContactEmailUI.h"

#include "platform/ui/ItemList.h"

using namespace quorrel::ui;

ContactEmailUI::ContactEmailUI(std::string signedInUserId, LeaveGroupCall leaveGroup, quorrel::screens::ItemLook look,
                               QObject* parent)
    : ListItem(QStringLiteral("ContactEmailUI"), look, parent), _textName(new Text(QStringLiteral("_textName"), this)),
      _textEmail(new Text(QStringLiteral("_textEmail"), this)),
      _btDelete(new Button(QStringLiteral("_btDelete"), this, false, Button::Label::None)),
      _signedInUserId(std::move(signedInUserId)), _leaveGroup(std::move(leaveGroup))
{
}

ContactEmailUI::~ContactEmailUI() { _lifetime.end(); }

void ContactEmailUI::SetContact(const User& shownUser, const Group& shownGroup, bool isAdmin, bool isClosed)
{
    user = shownUser;
    group = shownGroup;
    _textName->setText(QString::fromStdString(user.DisplayName));
    _textEmail->setText(QString::fromStdString(user.Email));
    _btDelete->removeAllListeners();
    // An administrator of an open group gets the button on the other members' rows but not on
    // their own; once the group is closed, no row has it.
    const bool canDelete = isAdmin && !isClosed && user.Id != _signedInUserId;
    _btDelete->setVisible(canDelete);
    // Undoes the lock that an earlier removal may have left on a reused item.
    _btDelete->setInteractable(true);
    if (canDelete)
        _btDelete->addListener([this] { DeleteUser(); });
}

void ContactEmailUI::DeleteUser()
{
    // One removal at a time: a second tap while it runs would write the same copies again.
    _btDelete->setInteractable(false);
    // The list may be rebuilt (and this item gone) before the removal ends.
    _leaveGroup(user, group, [this, guard = _lifetime.guard()](bool result) {
        if (guard.alive())
            DeleteUser(result);
    });
}

void ContactEmailUI::DeleteUser(bool result)
{
    if (!result) {
        _btDelete->setInteractable(true);
        return;
    }
    // A parent that is not an ItemList makes the cast null, and the item stays where it is.
    if (auto* list = qobject_cast<ItemList*>(parent()))
        list->remove(this);
}
