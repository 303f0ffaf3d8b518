#include "screens/items/PairingUI.h"

PairingUI::PairingUI(QObject* parent)
    : Element(QStringLiteral("PairingUI"), parent)
    , _playerSecretText(new quorrel::ui::Text(QStringLiteral("_playerSecretText"), this))
    , _playerVisibleText(new quorrel::ui::Text(QStringLiteral("_playerVisibleText"), this))
{
}

void PairingUI::SetPairing(const QString& playerSecretName, const QString& playerVisibleName)
{
    _playerSecretText->setText(playerSecretName);
    _playerVisibleText->setText(playerVisibleName);
}
