#pragma once
// PairingUI: one pair of the draw in the pairs list: the giver's name, then the receiver's.
// Use on the main thread only.

#include "platform/ui/Element.h"
#include "platform/ui/Text.h"
#include "screens/items/ListItem.h"

class PairingUI : public quorrel::screens::ListItem {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Items belong to their list")
    Q_PROPERTY(quorrel::ui::Text* _playerSecretText MEMBER _playerSecretText CONSTANT)
    Q_PROPERTY(quorrel::ui::Text* _playerVisibleText MEMBER _playerVisibleText CONSTANT)

public:
    explicit PairingUI(quorrel::screens::ItemLook look, QObject* parent = nullptr);

    void SetPairing(const QString& playerSecretName, const QString& playerVisibleName);

private:
    quorrel::ui::Text* _playerSecretText;
    quorrel::ui::Text* _playerVisibleText;
};
