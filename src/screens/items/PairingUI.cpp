/*
 * Makes two text children for a pair of names and overwrites both on each SetPairing call, so an
 * item can be given another pair later.
 */
#include "screens/items/PairingUI.h"

PairingUI::PairingUI(quorrel::screens::ItemLook look, QObject* parent)
    : ListItem(QStringLiteral("PairingUI"), look, parent),
      _playerSecretText(new quorrel::ui::Text(QStringLiteral("_playerSecretText"), this)),
      _playerVisibleText(new quorrel::ui::Text(QStringLiteral("_playerVisibleText"), this))
{
}

void PairingUI::SetPairing(const QString& playerSecretName, const QString& playerVisibleName)
{
    _playerSecretText->setText(playerSecretName);
    _playerVisibleText->setText(playerVisibleName);
}
