#pragma once
// ContactEmailUI: one member in the participants list: display name, email address and, for the
// administrator, a button that removes the member from the group at once (no question asked).
// Use on the main thread only.

#include "platform/clock/Lifetime.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Text.h"
#include "records/Group.h"
#include "records/User.h"
#include "screens/items/ListItem.h"

#include <functional>
#include <string>

class ContactEmailUI : public quorrel::screens::ListItem {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Items belong to their list")
    Q_PROPERTY(quorrel::ui::Text* _textName MEMBER _textName CONSTANT)
    Q_PROPERTY(quorrel::ui::Text* _textEmail MEMBER _textEmail CONSTANT)
    Q_PROPERTY(quorrel::ui::Button* _btDelete MEMBER _btDelete CONSTANT)

public:
    // Takes `user` out of `group` and reports whether it left (the backend's LeaveGroup).
    using LeaveGroupCall = std::function<void(User user, Group group, std::function<void(bool)> done)>;

    // `signedInUserId`: whoever looks at the list, never offered a delete button for themself.
    ContactEmailUI(std::string signedInUserId, LeaveGroupCall leaveGroup, quorrel::screens::ItemLook look,
                   QObject* parent = nullptr);
    ~ContactEmailUI() override;

    // Shows `user`. The delete button shows only when `isAdmin`, not `isClosed`, and `user` is
    // not the signed-in user.
    void SetContact(const User& shownUser, const Group& shownGroup, bool isAdmin, bool isClosed);
    // The delete button: takes the shown user out of the group.
    void DeleteUser();
    // The removal's outcome: true removes this item from its list; false leaves it.
    void DeleteUser(bool result);

    [[nodiscard]] const User& shownUser() const { return user; }

private:
    quorrel::ui::Text* _textName;
    quorrel::ui::Text* _textEmail;
    quorrel::ui::Button* _btDelete;
    User user;
    Group group;
    std::string _signedInUserId;
    LeaveGroupCall _leaveGroup;
    quorrel::clock::Lifetime _lifetime;
};
