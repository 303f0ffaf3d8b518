/*
 * Shows one group in a list and routes its touch. SetGroupUI copies the group and fills the icon,
 * name and draw date from it; the button calls ClickGroup, which chooses the action by the state
 * the copy has at that moment.
 */
#include "screens/items/GroupUI.h"

#include "common/Log.h"
#include "screens/GroupStateNames.h"

using quorrel::ui::wording;

using namespace quorrel::ui;

namespace quorrel::screens {

QUrl GroupStateIcons::forState(int state) const
{
    // The state arrives as a plain number, so it may match no case; the empty URL then tells
    // SetIcon to keep the present picture.
    switch (state) {
    case static_cast<int>(Group::GroupType::abierto): return openedGroup;
    case static_cast<int>(Group::GroupType::cerrado): return closedGroup;
    case static_cast<int>(Group::GroupType::publicado): return publishedGroup;
    case static_cast<int>(Group::GroupType::archivado): return storedGroup;
    default: return {};
    }
}

} // namespace quorrel::screens

GroupUI::GroupUI(quorrel::screens::GroupStateIcons icons, quorrel::screens::ItemLook look, QObject* parent)
    : ListItem(QStringLiteral("GroupUI"), look, parent), _imageState(new Image(QStringLiteral("_imageState"), this)),
      _textName(new Text(QStringLiteral("_textName"), this)),
      _textDrawDate(new Text(QStringLiteral("_textDrawDate"), this)),
      _button(new Button(QStringLiteral("_button"), this, true, Button::Label::None)),
      TextUnread(new Text(QStringLiteral("TextUnread"), this, false)), _icons(std::move(icons))
{
    // The text is fixed here; SetUnread only shows or hides it.
    TextUnread->setText(QStringLiteral("Nuevos"));
}

void GroupUI::SetGroupUI(const Group& group)
{
    _group = group;
    SetIcon(static_cast<int>(group.State));
    _textName->setText(QString::fromStdString(group.GroupName));
    _textDrawDate->setText(QString::fromStdString(group.DrawDate));
    _button->removeAllListeners();
    _button->addListener([this] { ClickGroup(); });
}

void GroupUI::SetUnreadable(const std::string& idGroup)
{
    // A blank group drops what an earlier SetGroupUI kept, while the id set next lets GetIdGroup
    // still identify the item.
    _group = Group();
    _group.IdGroup = idGroup;
    _textName->setText(wording("GroupUI", "No se puede leer este grupo"));
    _textDrawDate->setText(QString());
    _button->removeAllListeners();
}

void GroupUI::SetIcon(int state)
{
    const QUrl icon = _icons.forState(state);
    if (!icon.isEmpty())
        _imageState->setPicture(icon);
}

void GroupUI::ClickGroup()
{
    quorrel::log::debug("Click Group:" + _group.IdGroup);
    // The actions may remove this item (leaving, rebuilding the lists): act on a copy.
    const Group group = _group;
    if (group.State == Group::GroupType::archivado) {
        if (ClickStoredGroupAction)
            ClickStoredGroupAction(group);
        // Stands outside the check above, so an archived group without an action does nothing
        // instead of falling through to ClickGroupAction.
        return;
    }
    quorrel::log::debug("ClickGroup UI:" + quorrel::screens::groupStateName(group.State));
    if (ClickGroupAction)
        ClickGroupAction(group);
}

void GroupUI::SetUnread(bool unread) { TextUnread->setVisible(unread); }

void GroupUI::SetGroupName(const QString& groupName) { _textName->setText(groupName); }

void GroupUI::SetState(Group::GroupType state)
{
    // The kept state has to change along with the icon because ClickGroup decides by it: after
    // archivado is set, the next touch runs ClickStoredGroupAction.
    _group.State = state;
    SetIcon(static_cast<int>(state));
}
