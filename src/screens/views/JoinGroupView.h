#pragma once
// The join panel (PanelJoinGroup): the code of a group to join, typed as it was received.
// Use on the main thread only.

#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "presentation/ScreenDesign.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorrel::screens {

class JoinGroupView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Views belong to the main screen")

    QUORREL_VIEW_ELEMENT(Panel, PanelJoinGroup)
    QUORREL_VIEW_ELEMENT(Panel, PanelJoinGroupCard)
    QUORREL_VIEW_ELEMENT(Text, TextJoinGroupTitle)
    QUORREL_VIEW_ELEMENT(Text, TextJoinGroupInfo)
    QUORREL_VIEW_ELEMENT(InputField, IFCodeJoinGroup)
    QUORREL_VIEW_ELEMENT(Button, BtRealJoinGroup)
    QUORREL_VIEW_ELEMENT(Button, BtBackJoinGroup)

public:
    explicit JoinGroupView(QObject* parent = nullptr);

    [[nodiscard]] const quorrel::presentation::ScreenDesign& design() const { return _design; }

private:
    quorrel::presentation::ScreenDesign _design;
};

} // namespace quorrel::screens
