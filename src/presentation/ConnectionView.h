#pragma once
// The bar that says the database client is disconnected: what is written meanwhile waits and goes
// out once the connection is back. ConnectionBar (screens) shows and hides it.
//
// Use on the main thread only.

#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorrel::presentation {

class ConnectionView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Views belong to the main screen")

    QUORREL_VIEW_ELEMENT(Panel, PanelOffline)
    QUORREL_VIEW_ELEMENT(Text, TextOffline)

public:
    explicit ConnectionView(QObject* parent = nullptr);
};

} // namespace quorrel::presentation
