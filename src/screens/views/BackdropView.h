#pragma once
// The pictures that every full-screen view shows: the themed background (tiled, hidden when the
// theme has none) and the header bar's colour. Views draw them; they belong to no single view.
//
// The initial state is the design-time state; `design()` gives the themed elements and fitted
// texts. Use on the main thread only.

#include "platform/ui/Image.h"
#include "platform/ui/View.h"
#include "presentation/ScreenDesign.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorrel::screens {

class BackdropView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Views belong to the main screen")

    QUORREL_VIEW_ELEMENT(Image, ImageBackground)
    QUORREL_VIEW_ELEMENT(Image, ImageHeader)

public:
    explicit BackdropView(QObject* parent = nullptr);

    [[nodiscard]] const quorrel::presentation::ScreenDesign& design() const { return _design; }

private:
    quorrel::presentation::ScreenDesign _design;
};

} // namespace quorrel::screens
