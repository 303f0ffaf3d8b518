#pragma once
// The title screen, shown while the app starts: the name, the tagline and the debug element, which
// shows the Google sign-in's failure texts while it holds any.
//
// The initial state is the design-time state; `design()` gives the themed elements and fitted
// texts. Use on the main thread only.

#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "presentation/ScreenDesign.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorrel::screens {

class TitleView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Views belong to the main screen")

    QUORREL_VIEW_ELEMENT(Panel, PanelTitle)
    QUORREL_VIEW_ELEMENT(Text, TextTitleName)
    QUORREL_VIEW_ELEMENT(Text, TextTitleTagline)
    QUORREL_VIEW_ELEMENT(Text, TextDebugError)

public:
    explicit TitleView(QObject* parent = nullptr);

    [[nodiscard]] const quorrel::presentation::ScreenDesign& design() const { return _design; }

private:
    quorrel::presentation::ScreenDesign _design;
};

} // namespace quorrel::screens
