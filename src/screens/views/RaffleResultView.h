#pragma once
// The pairs panel (_panelRaffleResult): every pair of a group's draw, giver then receiver, over
// the group screen or the archived list. Use on the main thread only.

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ItemList.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "presentation/ScreenDesign.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorrel::screens {

class RaffleResultView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Views belong to the main screen")

    QUORREL_VIEW_ELEMENT(Panel, _panelRaffleResult)
    QUORREL_VIEW_ELEMENT(Text, TextRaffleResultTitle)
    QUORREL_VIEW_ELEMENT(Text, TextLabelGives)
    QUORREL_VIEW_ELEMENT(Text, TextLabelReceives)
    QUORREL_VIEW_ELEMENT(ItemList, _gridPairings)
    QUORREL_VIEW_ELEMENT(Button, _btBackRaffleResult)
    QUORREL_VIEW_ELEMENT(Button, BtRepeatFromResult)
    QUORREL_VIEW_ELEMENT(Image, ImagePairCard)
    QUORREL_VIEW_ELEMENT(Text, TextPairCard)

public:
    explicit RaffleResultView(QObject* parent = nullptr);

    [[nodiscard]] const quorrel::presentation::ScreenDesign& design() const { return _design; }

private:
    quorrel::presentation::ScreenDesign _design;
};

} // namespace quorrel::screens
