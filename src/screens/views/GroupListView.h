#pragma once
// The group lists: the active list of the home view (GridGroups), the archived list
// (PanelStoredGroups with GridStoredGroups) and the main menu's entries that lead to them
// (joining a group, the archived list). The home view's panel, header and menu are HomeView's.
//
// `ImageGroupCard` and `TextGroupCard` carry the theme's colours for the group items, which are made later
// and follow the theme through them. Use on the main thread only.

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ItemList.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "presentation/ScreenDesign.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorrel::screens {

class GroupListView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Views belong to the main screen")

    QUORREL_VIEW_ELEMENT(ItemList, GridGroups)
    QUORREL_VIEW_ELEMENT(Button, BtJoinGroup)
    QUORREL_VIEW_ELEMENT(Button, BtStoredGroups)
    QUORREL_VIEW_ELEMENT(Panel, PanelStoredGroups)
    QUORREL_VIEW_ELEMENT(Text, TextStoredGroupsTitle)
    QUORREL_VIEW_ELEMENT(Text, TextStoredGroupsEmpty)
    QUORREL_VIEW_ELEMENT(ItemList, GridStoredGroups)
    QUORREL_VIEW_ELEMENT(Button, BtBackStoredGroups)
    QUORREL_VIEW_ELEMENT(Image, ImageGroupCard)
    QUORREL_VIEW_ELEMENT(Text, TextGroupCard)

public:
    explicit GroupListView(QObject* parent = nullptr);

    [[nodiscard]] const quorrel::presentation::ScreenDesign& design() const { return _design; }

private:
    quorrel::presentation::ScreenDesign _design;
};

} // namespace quorrel::screens
