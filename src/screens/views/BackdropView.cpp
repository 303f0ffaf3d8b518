/*
 * Creates the two shared images and lists them for theming; no text is fitted here, so
 * `_design.fittedTexts` stays as default-constructed.
 */
#include "screens/views/BackdropView.h"

#include "platform/ui/DesignHelpers.h"

namespace quorrel::screens {

using namespace quorrel::ui;
using Scriptables::ThemeDetailObject;

BackdropView::BackdropView(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("BackdropView"));
    // White and dark red are only the starting look; both images have a theme slot below.
    ImageBackground = new Image("ImageBackground", this, shown, Qt::white);
    ImageHeader = new Image("ImageHeader", this, shown, Qt::darkRed);

    _design.themedElements = {
        {ImageBackground, ThemeDetailObject::IMAGE_BACKGROUND},
        {ImageHeader, ThemeDetailObject::HEADER_BACKGROUND},
    };
}

} // namespace quorrel::screens
