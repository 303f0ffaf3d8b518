/*
 * Drives one contact row whose picked state is kept nowhere but in the visibility of its tick
 * icon. SetData fills the row and stores the two actions; a tap then runs ManageContact, which
 * flips the icon and reports to one of them.
 */
#include "ContactUI.h"

ContactUI::ContactUI(QObject* parent)
    : Element(QStringLiteral("ContactUI"), parent), NameText(new quorrel::ui::Text(QStringLiteral("NameText"), this)),
      PhoneNumberText(new quorrel::ui::Text(QStringLiteral("PhoneNumberText"), this)),
      Button(new quorrel::ui::Button(QStringLiteral("Button"), this, true, quorrel::ui::Button::Label::None)),
      IconSelected(new quorrel::ui::Image(QStringLiteral("IconSelected"), this, false))
{
    // The row's set-up binds its button once; SetData may run again without adding another.
    Button->addListener(this, [this] { ManageContact(); });
}

void ContactUI::SetData(const Beans::AppContact& contact, ContactAction addContactSelected,
                        ContactAction removeContactSelected)
{
    _appContact = contact;
    NameText->setText(QString::fromStdString(contact.Name));
    PhoneNumberText->setText(QString::fromStdString(contact.PhoneNumber));
    // Clears the tick without calling the remove action, so a caller that refills a picked row
    // must update its own selection.
    IconSelected->setVisible(false);
    _AddContact = std::move(addContactSelected);
    _RemoveContact = std::move(removeContactSelected);
}

void ContactUI::ManageContact()
{
    // The flip comes first, so the test below sees the new state: hidden becomes visible and adds.
    // An unset action is skipped, but the tick still changes.
    IconSelected->setVisible(!IconSelected->visible());
    if (IconSelected->visible()) {
        if (_AddContact)
            _AddContact(_appContact.IdUser);
    } else {
        if (_RemoveContact)
            _RemoveContact(_appContact.IdUser);
    }
}
