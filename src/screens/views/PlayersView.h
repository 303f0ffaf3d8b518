#pragma once
// The participants list (PanelPlayers): the open group's members in their stored order, over the
// group screen. Use on the main thread only.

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

class PlayersView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Views belong to the main screen")

    QUORREL_VIEW_ELEMENT(Panel, PanelPlayers)
    QUORREL_VIEW_ELEMENT(Text, PlayerTitle)
    QUORREL_VIEW_ELEMENT(ItemList, GridPlayers)
    QUORREL_VIEW_ELEMENT(Button, BtBackPlayers)
    QUORREL_VIEW_ELEMENT(Image, ImagePlayerCard)
    QUORREL_VIEW_ELEMENT(Text, TextPlayerCard)

public:
    explicit PlayersView(QObject* parent = nullptr);

    [[nodiscard]] const quorrel::presentation::ScreenDesign& design() const { return _design; }

private:
    quorrel::presentation::ScreenDesign _design;
};

} // namespace quorrel::screens
