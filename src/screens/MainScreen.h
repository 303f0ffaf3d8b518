#pragma once
// The main screen object: every named element of the app's screens, as UI model objects.
//
// The names are the design's names (`PanelLogin`, `BtLogin`, ...). Controllers (Manager,
// MessageController, ConfirmationController, ...) read and change these elements; they never
// touch QML. The QML design (module Quorrel, qrc:/Quorrel/Main.qml) binds one item to each
// element, for example `visible: screen.login->PanelLogin.visible` and `onClicked: screen.login->BtLogin.click()`.
//
// How QML gets this object: the root of Main.qml has a required property `screen`. Load the design
// with quorrel::design::loadMainWindow (qml/Design.h), which sets it as an initial property.
//
// The initial state below (what is shown, the sign-in panel opening in sign-in mode) is the
// design-time state. Every pointer is set by the constructor and never changes; the elements
// live as long as the screen. `design()` lists which elements follow the theme and which texts
// are sized by the view width. Use on the main thread only.

#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ItemList.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "presentation/ScreenDesign.h"
#include "screens/views/LoginView.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Declares one named element: a constant QML property and a public pointer of the same name.
#define QUORREL_SCREEN_ELEMENT(Type, Name)                                                            \
    Q_PROPERTY(quorrel::ui::Type* Name MEMBER Name CONSTANT)                                          \
public:                                                                                               \
    quorrel::ui::Type* Name = nullptr;

class MainScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The main screen is made by the app")

    // The views, each with its own elements (docs/views.md).
    Q_PROPERTY(quorrel::screens::LoginView* login MEMBER login CONSTANT)

    // Pictures that every full-screen view shows: the themed background and header bar.
    QUORREL_SCREEN_ELEMENT(Image, ImageBackground)
    QUORREL_SCREEN_ELEMENT(Image, ImageHeader)

    // Title screen, shown while the app starts.
    QUORREL_SCREEN_ELEMENT(Panel, PanelTitle)
    QUORREL_SCREEN_ELEMENT(Text, TextTitleName)
    QUORREL_SCREEN_ELEMENT(Text, TextTitleTagline)
    QUORREL_SCREEN_ELEMENT(Text, TextDebugError)

    // Profile and display-name panel.
    QUORREL_SCREEN_ELEMENT(Panel, PanelDisplayName)
    QUORREL_SCREEN_ELEMENT(Text, TextProfileTitle)
    QUORREL_SCREEN_ELEMENT(Panel, PanelInfoDisplayName)
    QUORREL_SCREEN_ELEMENT(Text, TextEmail)
    QUORREL_SCREEN_ELEMENT(Text, TextDisplayName)
    QUORREL_SCREEN_ELEMENT(Button, BtChangeDisplayName)
    QUORREL_SCREEN_ELEMENT(Panel, PanelChangeDisplayName)
    QUORREL_SCREEN_ELEMENT(Text, TextChangeDisplayName)
    QUORREL_SCREEN_ELEMENT(InputField, InputFieldDisplayName)
    QUORREL_SCREEN_ELEMENT(Button, BtAddDisplayName)
    QUORREL_SCREEN_ELEMENT(Button, BtBackDisplayName)

    // Home view: the group list with its header and drop-down main menu.
    QUORREL_SCREEN_ELEMENT(Panel, PanelGroups)
    QUORREL_SCREEN_ELEMENT(Text, TextGroupsTitle)
    QUORREL_SCREEN_ELEMENT(Text, TextGroupsEmpty)
    QUORREL_SCREEN_ELEMENT(Button, BtMenu)
    QUORREL_SCREEN_ELEMENT(Panel, PanelMenu)
    QUORREL_SCREEN_ELEMENT(Button, BtProfile)

    // Panels of later screens that the home view hides (their contents come with those screens).
    QUORREL_SCREEN_ELEMENT(Panel, PanelChats)
    QUORREL_SCREEN_ELEMENT(Panel, PanelMessages)
    QUORREL_SCREEN_ELEMENT(Panel, PanelMenuGroup)
    QUORREL_SCREEN_ELEMENT(Panel, PanelJoinGroup)
    QUORREL_SCREEN_ELEMENT(Panel, PanelAudioRecorder)
    QUORREL_SCREEN_ELEMENT(Panel, PanelInfo)
    QUORREL_SCREEN_ELEMENT(Panel, PanelAjustes)
    QUORREL_SCREEN_ELEMENT(Panel, PanelContacts)
    QUORREL_SCREEN_ELEMENT(Button, BtBackContacts)

    // Notice banner (MessageController) and confirmation panel (ConfirmationController).
    QUORREL_SCREEN_ELEMENT(Image, PanelMessage)
    QUORREL_SCREEN_ELEMENT(Text, TextMessage)
    QUORREL_SCREEN_ELEMENT(Panel, PanelConfirmation)
    QUORREL_SCREEN_ELEMENT(Panel, PanelConfirmationCard)
    QUORREL_SCREEN_ELEMENT(Text, TextAction)
    QUORREL_SCREEN_ELEMENT(Button, BtCancel)
    QUORREL_SCREEN_ELEMENT(Button, BtConfirm)

public:
    explicit MainScreen(QObject* parent = nullptr);

    quorrel::screens::LoginView* login = nullptr;

    // Which elements follow the theme and which texts are sized by the view width.
    [[nodiscard]] const quorrel::presentation::ScreenDesign& design() const { return _design; }

private:
    quorrel::presentation::ScreenDesign _design;
};

#undef QUORREL_SCREEN_ELEMENT
