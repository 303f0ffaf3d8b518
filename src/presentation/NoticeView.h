#pragma once
// The notice banner that MessageController drives: the banner (its picture's colour is the notice
// kind's background, its visibility the banner's) and the notice text inside it.
//
// The initial state is the design-time state; `design()` gives the themed elements and fitted
// texts. Use on the main thread only.

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "presentation/ScreenDesign.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorrel::presentation {

class NoticeView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Views belong to the main screen")

    QUORREL_VIEW_ELEMENT(Image, PanelMessage)
    QUORREL_VIEW_ELEMENT(Text, TextMessage)

public:
    explicit NoticeView(QObject* parent = nullptr);

    [[nodiscard]] const quorrel::presentation::ScreenDesign& design() const { return _design; }

private:
    quorrel::presentation::ScreenDesign _design;
};

} // namespace quorrel::presentation
