/*
 * Builds the contacts panel, hidden at first, with its close button, and gives each one theme row;
 * there are no fitted texts, so that part of `_design` is left as constructed.
 */
#include "screens/views/LaterPanelsView.h"

#include "platform/ui/DesignHelpers.h"

namespace quorrel::screens {

using namespace quorrel::ui;
using Scriptables::ThemeDetailObject;

LaterPanelsView::LaterPanelsView(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("LaterPanelsView"));
    PanelContacts = new Panel("PanelContacts", this, hidden);
    BtBackContacts = buttonWith(new Button("BtBackContacts", PanelContacts), wording("LaterPanelsView", "Cerrar"));

    _design.themedElements = {
        {PanelContacts, ThemeDetailObject::MAIN_BACKGROUND},
        {BtBackContacts, ThemeDetailObject::BUTTON},
    };
}

} // namespace quorrel::screens
