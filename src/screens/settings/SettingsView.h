#pragma once
// The settings panel (PanelAjustes): the three theme buttons, the two language buttons (the current
// language's is the one that cannot be pressed), the switch of the desktop notifications and the
// way back.
//
// Each theme button has its background picture and, as its first child, its label. The theme and
// language buttons keep their own two looks (the current one's button and the others), so they are
// not themed elements: a theme change must not repaint them. Use on the main thread only.

#include "platform/ui/Button.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/View.h"
#include "presentation/ScreenDesign.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorrel::settings {

class SettingsView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Views belong to the main screen")

    QUORREL_VIEW_ELEMENT(Panel, PanelAjustes)
    QUORREL_VIEW_ELEMENT(Text, TextAjustesTitle)
    QUORREL_VIEW_ELEMENT(Panel, PanelThemes)
    QUORREL_VIEW_ELEMENT(Text, TextThemes)
    QUORREL_VIEW_ELEMENT(Button, BtThemeLight)
    QUORREL_VIEW_ELEMENT(Button, BtThemeDark)
    QUORREL_VIEW_ELEMENT(Button, BtThemeChristmas)
    QUORREL_VIEW_ELEMENT(Panel, PanelLanguage)
    QUORREL_VIEW_ELEMENT(Text, TextLanguage)
    QUORREL_VIEW_ELEMENT(Button, BtSpanish)
    QUORREL_VIEW_ELEMENT(Button, BtEnglish)
    QUORREL_VIEW_ELEMENT(Panel, PanelNotifications)
    QUORREL_VIEW_ELEMENT(Text, TextNotifications)
    QUORREL_VIEW_ELEMENT(Toggle, ToggleNotifications)
    QUORREL_VIEW_ELEMENT(Text, TextNotificationsToggle)
    QUORREL_VIEW_ELEMENT(Button, BtBackAjustes)

public:
    explicit SettingsView(QObject* parent = nullptr);

    [[nodiscard]] const quorrel::presentation::ScreenDesign& design() const { return _design; }

private:
    quorrel::presentation::ScreenDesign _design;
};

} // namespace quorrel::settings
