/*
 * Shows a member's name on a chip and reports a tap with the member's id. The tap does not mark
 * the chip; that takes a call to SetChosen.
 */
#include "screens/items/MemberChoiceUI.h"

MemberChoiceUI::MemberChoiceUI(quorrel::screens::ItemLook look, QObject* parent)
    : ListItem(QStringLiteral("MemberChoiceUI"), look, parent),
      _textName(new quorrel::ui::Text(QStringLiteral("_textName"), this)),
      _button(new quorrel::ui::Button(QStringLiteral("_button"), this, true, quorrel::ui::Button::Label::None))
{
}

void MemberChoiceUI::SetMember(const std::string& idUser, const QString& name,
                               std::function<void(const std::string&)> choose)
{
    _idUser = idUser;
    _textName->setText(name);
    _button->removeAllListeners();
    _button->addListener([this, choose = std::move(choose)] { choose(_idUser); });
}

void MemberChoiceUI::SetChosen(bool chosen)
{
    // Setting the same value again stays silent, so bindings to chosen are not evaluated
    // needlessly.
    if (chosen == _chosen)
        return;
    _chosen = chosen;
    emit chosenChanged();
}
