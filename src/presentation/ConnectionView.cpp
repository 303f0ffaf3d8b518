/*
 * Builds the offline bar as a panel that starts hidden, with its fixed notice text inside; it
 * records no theme or size settings.
 */
#include "presentation/ConnectionView.h"

#include "platform/ui/DesignHelpers.h"

namespace quorrel::presentation {

using namespace quorrel::ui;

ConnectionView::ConnectionView(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("ConnectionView"));
    PanelOffline = new Panel("PanelOffline", this, hidden);
    TextOffline = textWith(new Text("TextOffline", PanelOffline),
                           wording("ConnectionView", "Sin conexión. Se enviará al volver la conexión"));
}

} // namespace quorrel::presentation
