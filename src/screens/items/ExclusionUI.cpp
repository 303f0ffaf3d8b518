/*
 * Fills one line with its sentence and ties the delete button to the caller's callback, which
 * receives the stored keys.
 */
#include "screens/items/ExclusionUI.h"

ExclusionUI::ExclusionUI(quorrel::screens::ItemLook look, QObject* parent)
    : ListItem(QStringLiteral("ExclusionUI"), look, parent),
      _textExclusion(new quorrel::ui::Text(QStringLiteral("_textExclusion"), this)),
      _btDelete(new quorrel::ui::Button(QStringLiteral("_btDelete"), this, false, quorrel::ui::Button::Label::None))
{
}

void ExclusionUI::SetExclusion(const quorrel::ui::Wording& sentence, std::vector<std::string> keys,
                               std::function<void(const std::vector<std::string>& keys)> remove)
{
    _textExclusion->setText(sentence);
    _keys = std::move(keys);
    _btDelete->removeAllListeners();
    // An empty function marks a line for reading only: the button is hidden and gets no listener.
    _btDelete->setVisible(static_cast<bool>(remove));
    // A tap leaves the button off, so an item that is set again has to turn it back on.
    _btDelete->setInteractable(true);
    if (remove)
        _btDelete->addListener([this, remove = std::move(remove)] {
            // One removal per tap: the list is read again once it is stored.
            _btDelete->setInteractable(false);
            remove(_keys);
        });
}
