#pragma once
// The profile and display-name panel: the account's information (PanelInfoDisplayName) and the name
// editor (PanelChangeDisplayName). The information card also holds the optional phone number by
// which contacts find the person when they make a group. Without its back button it is a new account's mandatory name
// entry.
//
// The initial state is the design-time state; `design()` gives the themed elements and fitted
// texts. Use on the main thread only.

#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "presentation/ScreenDesign.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorrel::screens {

class ProfileView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Views belong to the main screen")

    QUORREL_VIEW_ELEMENT(Panel, PanelDisplayName)
    QUORREL_VIEW_ELEMENT(Text, TextProfileTitle)
    QUORREL_VIEW_ELEMENT(Panel, PanelInfoDisplayName)
    QUORREL_VIEW_ELEMENT(Text, TextEmail)
    QUORREL_VIEW_ELEMENT(Text, TextDisplayName)
    QUORREL_VIEW_ELEMENT(Button, BtChangeDisplayName)
    QUORREL_VIEW_ELEMENT(Text, TextPhoneNumberCaption)
    QUORREL_VIEW_ELEMENT(InputField, InputFieldPhoneNumber)
    QUORREL_VIEW_ELEMENT(Button, BtSavePhoneNumber)
    QUORREL_VIEW_ELEMENT(Button, BtProfileSignOut)
    // Asks first (it cannot be undone), then deletes the account and everything of it.
    QUORREL_VIEW_ELEMENT(Button, BtDeleteAccount)
    QUORREL_VIEW_ELEMENT(Panel, PanelChangeDisplayName)
    QUORREL_VIEW_ELEMENT(Text, TextChangeDisplayName)
    QUORREL_VIEW_ELEMENT(InputField, InputFieldDisplayName)
    QUORREL_VIEW_ELEMENT(Button, BtAddDisplayName)
    QUORREL_VIEW_ELEMENT(Button, BtBackDisplayName)

public:
    explicit ProfileView(QObject* parent = nullptr);

    [[nodiscard]] const quorrel::presentation::ScreenDesign& design() const { return _design; }

private:
    quorrel::presentation::ScreenDesign _design;
};

} // namespace quorrel::screens
