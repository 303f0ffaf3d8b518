/*
 * Builds the title screen's elements under one panel in their initial state and assigns a theme
 * role to the panel, the name and the tagline.
 */
#include "screens/views/TitleView.h"

#include "platform/ui/DesignHelpers.h"

namespace quorrel::screens {

using namespace quorrel::ui;
using Scriptables::ThemeDetailObject;

TitleView::TitleView(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("TitleView"));
    PanelTitle = new Panel("PanelTitle", this, shown);
    TextTitleName = textWith(new Text("TextTitleName", PanelTitle), wording("TitleView", "Quorrel"));
    TextTitleTagline =
        textWith(new Text("TextTitleTagline", PanelTitle), wording("TitleView", "El amigo invisible de tu grupo"));
    // Starts hidden and without text, and has no entry in the theme list below.
    TextDebugError = new Text("TextDebugError", PanelTitle, hidden);

    _design.themedElements = {
        {PanelTitle, ThemeDetailObject::HEADER_BACKGROUND},
        {TextTitleName, ThemeDetailObject::HEADER_FONT},
        {TextTitleTagline, ThemeDetailObject::HEADER_FONT},
    };
}

} // namespace quorrel::screens
