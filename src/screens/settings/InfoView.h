/*
 * Declares the elements of the information panel and the design record that goes with them. The
 * constructor creates the elements and fills the record once; afterwards the view just hands them
 * out, and behaviour is attached from outside.
 */
#pragma once
// The information panel (PanelInfo): the help tour's button, the six outside links and the way back.
// Use on the main thread only.

#include "platform/ui/Button.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "presentation/ScreenDesign.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorrel::settings {

class InfoView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Views belong to the main screen")

    QUORREL_VIEW_ELEMENT(Panel, PanelInfo)
    QUORREL_VIEW_ELEMENT(Text, TextInfoTitle)
    QUORREL_VIEW_ELEMENT(Panel, PanelInfoHelp)
    QUORREL_VIEW_ELEMENT(Text, TextInfoHelp)
    QUORREL_VIEW_ELEMENT(Button, BtAyuda)
    QUORREL_VIEW_ELEMENT(Panel, PanelInfoLinks)
    QUORREL_VIEW_ELEMENT(Button, BtCondicionesUso)
    QUORREL_VIEW_ELEMENT(Button, BtVideoTutorial)
    QUORREL_VIEW_ELEMENT(Button, BtDonaciones)
    QUORREL_VIEW_ELEMENT(Button, BtValoracion)
    QUORREL_VIEW_ELEMENT(Button, BtLinkPortfolio)
    QUORREL_VIEW_ELEMENT(Button, BtLinkUpdate)
    QUORREL_VIEW_ELEMENT(Text, TextVersion)
    QUORREL_VIEW_ELEMENT(Button, BtBackInfo)

public:
    explicit InfoView(QObject* parent = nullptr);

    // Returns a reference into the view, so it must not be kept longer than the view itself.
    [[nodiscard]] const quorrel::presentation::ScreenDesign& design() const { return _design; }

private:
    // Holds pointers to this view's elements; an element added to the view needs its entry here to
    // be themed.
    quorrel::presentation::ScreenDesign _design;
};

} // namespace quorrel::settings
