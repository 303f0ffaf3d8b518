#pragma once
// The exclusions screen (PanelExclusions): the pairs of the open group that the draw must not
// make, over the group screen. The administrator of an open group also sees the form that adds
// one (who, to whom, one way or both) and a remove button on each line; everyone else reads.
// Use on the main thread only.

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ItemList.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/View.h"
#include "presentation/ScreenDesign.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorrel::screens {

class ExclusionsView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Views belong to the main screen")

    QUORREL_VIEW_ELEMENT(Panel, PanelExclusions)
    QUORREL_VIEW_ELEMENT(Text, TextExclusionsTitle)
    QUORREL_VIEW_ELEMENT(Button, BtBackExclusions)
    QUORREL_VIEW_ELEMENT(Text, TextExclusionsInfo)
    QUORREL_VIEW_ELEMENT(ItemList, GridExclusions)
    QUORREL_VIEW_ELEMENT(Panel, PanelAddExclusion)
    QUORREL_VIEW_ELEMENT(Text, TextGiverLabel)
    QUORREL_VIEW_ELEMENT(ItemList, GridGiverChoices)
    QUORREL_VIEW_ELEMENT(Text, TextReceiverLabel)
    QUORREL_VIEW_ELEMENT(ItemList, GridReceiverChoices)
    QUORREL_VIEW_ELEMENT(Toggle, ToggleOneWay)
    QUORREL_VIEW_ELEMENT(Text, TextOneWay)
    QUORREL_VIEW_ELEMENT(Text, TextExclusionPreview)
    QUORREL_VIEW_ELEMENT(Button, BtAddExclusion)
    QUORREL_VIEW_ELEMENT(Image, ImageExclusionCard)
    QUORREL_VIEW_ELEMENT(Text, TextExclusionCard)

public:
    explicit ExclusionsView(QObject* parent = nullptr);

    [[nodiscard]] const quorrel::presentation::ScreenDesign& design() const { return _design; }

private:
    quorrel::presentation::ScreenDesign _design;
};

} // namespace quorrel::screens
