#pragma once
// ExclusionUI: one line of the exclusions list: the sentence ("Ana y Luis no se regalan entre sí",
// "Ana no regala a Luis") and, for the administrator of an open group, a button that removes it.
// Use on the main thread only.

#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "screens/items/ListItem.h"

#include <functional>
#include <string>
#include <vector>

class ExclusionUI : public quorrel::screens::ListItem {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Items belong to their list")
    Q_PROPERTY(quorrel::ui::Text* _textExclusion MEMBER _textExclusion CONSTANT)
    Q_PROPERTY(quorrel::ui::Button* _btDelete MEMBER _btDelete CONSTANT)

public:
    explicit ExclusionUI(quorrel::screens::ItemLook look, QObject* parent = nullptr);

    // Shows `sentence`; `remove` (none for a reader) gets the stored keys the line stands for.
    void SetExclusion(const quorrel::ui::Wording& sentence, std::vector<std::string> keys,
                      std::function<void(const std::vector<std::string>& keys)> remove);
    [[nodiscard]] const std::vector<std::string>& keys() const { return _keys; }

private:
    quorrel::ui::Text* _textExclusion;
    quorrel::ui::Button* _btDelete;
    std::vector<std::string> _keys;
};
