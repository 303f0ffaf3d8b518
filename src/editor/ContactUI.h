#pragma once
// ContactUI: one row of the group editor's contact step: the contact's name and phone number, the
// row's button and the tick that shows whether the contact is picked. Tapping the row flips the
// tick and reports the contact's user id to the add or the remove action.
// Use on the main thread only.

#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "records/AppContact.h"

#include <QtQml/qqmlregistration.h>

#include <functional>
#include <string>

class ContactUI : public quorrel::ui::Element { // qualified: the QML type registrar does not resolve it otherwise
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Items belong to their list")
    Q_PROPERTY(quorrel::ui::Text* NameText MEMBER NameText CONSTANT)
    Q_PROPERTY(quorrel::ui::Text* PhoneNumberText MEMBER PhoneNumberText CONSTANT)
    Q_PROPERTY(quorrel::ui::Button* Button MEMBER Button CONSTANT)
    Q_PROPERTY(quorrel::ui::Image* IconSelected MEMBER IconSelected CONSTANT)

public:
    using ContactAction = std::function<void(const std::string& idUser)>;

    explicit ContactUI(QObject* parent = nullptr);

    // Shows `contact`, unticked, and keeps the two actions.
    void SetData(const Beans::AppContact& contact, ContactAction addContactSelected,
                 ContactAction removeContactSelected);
    // The row's button: flips the tick, then calls the add or the remove action with the user id.
    void ManageContact();
    [[nodiscard]] const std::string& GetIdUser() const { return _appContact.IdUser; }

    quorrel::ui::Text* NameText;
    quorrel::ui::Text* PhoneNumberText;
    quorrel::ui::Button* Button;
    quorrel::ui::Image* IconSelected;

private:
    Beans::AppContact _appContact;
    ContactAction _AddContact;
    ContactAction _RemoveContact;
};
