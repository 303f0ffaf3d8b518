import QtQuick
import Quorrel
import Quorrel.Screens

// Not part of the design: qmllint must refuse it, since the sign-in view has no "BtLogn".
Item {
    id: page

    required property LoginView view

    UiButton { element: page.view.BtLogn }
}
