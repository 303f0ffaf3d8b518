/*
 * Creates the banner hidden with its text inside, and leaves the design lists empty, as
 * MessageController sets the colours itself.
 */
#include "presentation/NoticeView.h"

#include "platform/ui/DesignHelpers.h"

namespace quorrel::presentation {

using namespace quorrel::ui;

NoticeView::NoticeView(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("NoticeView"));
    PanelMessage = new Image("PanelMessage", this, hidden);
    TextMessage = new Text("TextMessage", PanelMessage);
}

} // namespace quorrel::presentation
