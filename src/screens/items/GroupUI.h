#pragma once
// GroupUI: one item of the group lists (active and archived): the group's state icon, its name
// and draw date, the mark of unread messages, and a button covering the whole item.
//
// The item keeps its own copy of the group it shows. A touch on the item runs
// ClickStoredGroupAction for an archived group and ClickGroupAction otherwise; Manager sets both.
// Use on the main thread only.

#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "records/Group.h"
#include "screens/items/ListItem.h"

#include <QUrl>

#include <functional>

namespace quorrel::screens {
// The state icons of a group, one picture per state.
struct GroupStateIcons {
    QUrl closedGroup;    // cerrado
    QUrl openedGroup;    // abierto
    QUrl storedGroup;    // archivado
    QUrl publishedGroup; // publicado

    // The icon of `state`, or an empty URL for a value that names no state.
    [[nodiscard]] QUrl forState(int state) const;
};
} // namespace quorrel::screens

class GroupUI : public quorrel::screens::ListItem {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Items belong to their list")
    Q_PROPERTY(quorrel::ui::Image* _imageState MEMBER _imageState CONSTANT)
    Q_PROPERTY(quorrel::ui::Text* _textName MEMBER _textName CONSTANT)
    Q_PROPERTY(quorrel::ui::Text* _textDrawDate MEMBER _textDrawDate CONSTANT)
    Q_PROPERTY(quorrel::ui::Button* _button MEMBER _button CONSTANT)
    Q_PROPERTY(quorrel::ui::Text* TextUnread MEMBER TextUnread CONSTANT)

public:
    using GroupAction = std::function<void(const Group&)>;

    GroupUI(quorrel::screens::GroupStateIcons icons, quorrel::screens::ItemLook look, QObject* parent = nullptr);

    // Shows `group`: its state icon, name and draw date; binds the button to the item's click,
    // replacing any earlier binding (setting an item again gives one click per touch).
    void SetGroupUI(const Group& group);
    // Stands for a listed group whose record cannot be read: says so, and a touch does nothing.
    void SetUnreadable(const std::string& idGroup);
    // Shows the icon of `state`; a value that names no state leaves the icon as it is.
    void SetIcon(int state);
    // The item's own click (its button).
    void ClickGroup();
    // Changes the shown name only (the kept group stays as it is).
    void SetGroupName(const QString& groupName);
    [[nodiscard]] const std::string& GetIdGroup() const { return _group.IdGroup; }
    [[nodiscard]] const std::string& GetGroupName() const { return _group.GroupName; }
    // Writes `state` into the kept group and shows its icon.
    void SetState(Group::GroupType state);
    // The unread mark: shown while one of the user's chats of the group holds unread messages.
    void SetUnread(bool unread);

    [[nodiscard]] const Group& group() const { return _group; }

    GroupAction ClickGroupAction;
    GroupAction ClickStoredGroupAction;

private:
    quorrel::ui::Image* _imageState;
    quorrel::ui::Text* _textName;
    quorrel::ui::Text* _textDrawDate;
    quorrel::ui::Button* _button;
    quorrel::ui::Text* TextUnread;
    quorrel::screens::GroupStateIcons _icons;
    Group _group;
};
