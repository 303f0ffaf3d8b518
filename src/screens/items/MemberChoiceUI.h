#pragma once
// MemberChoiceUI: one member in a row of choices of the exclusions form (who does not give, to
// whom): the name on a chip that shows whether it is the one chosen. Use on the main thread only.

#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "screens/items/ListItem.h"

#include <functional>
#include <string>

class MemberChoiceUI : public quorrel::screens::ListItem {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Items belong to their list")
    Q_PROPERTY(quorrel::ui::Text* _textName MEMBER _textName CONSTANT)
    Q_PROPERTY(quorrel::ui::Button* _button MEMBER _button CONSTANT)
    Q_PROPERTY(bool chosen READ chosen NOTIFY chosenChanged)

public:
    explicit MemberChoiceUI(quorrel::screens::ItemLook look, QObject* parent = nullptr);

    // Shows `name`; a tap reports `idUser` to `choose`.
    void SetMember(const std::string& idUser, const QString& name, std::function<void(const std::string&)> choose);
    void SetChosen(bool chosen);
    [[nodiscard]] bool chosen() const { return _chosen; }
    [[nodiscard]] const std::string& idUser() const { return _idUser; }

signals:
    void chosenChanged();

private:
    quorrel::ui::Text* _textName;
    quorrel::ui::Button* _button;
    std::string _idUser;
    bool _chosen = false;
};
