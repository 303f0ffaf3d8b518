#pragma once
// The help tour's panel (PanelHelp): the tips in tour order (GridTips, one HelpTipUI per tip), a row
// of index dots (GridIndex, one Image per tip, in the same order), the previous, next and close
// buttons, and the panel's animation controller with the triggers "show" and "hide".
//
// The tips are design content: the constructor takes them (the app's own tour by default), so the
// number of tips is the number of children of GridTips. Use on the main thread only.

#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "presentation/ScreenDesign.h"

#include <QList>
#include <QObject>
#include <QQmlListProperty>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace quorrel::presentation {

// One tip of the tour: a panel with its title, its text and its picture.
class HelpTipUI : public quorrel::ui::Panel { // qualified: the QML type registrar does not resolve it otherwise
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Tips belong to the help tour")
    Q_PROPERTY(quorrel::ui::Text* title READ title CONSTANT)
    Q_PROPERTY(quorrel::ui::Text* body READ body CONSTANT)
    Q_PROPERTY(quorrel::ui::Image* picture READ picture CONSTANT)

public:
    HelpTipUI(const QString& name, QObject* parent, const quorrel::ui::Wording& title, const quorrel::ui::Wording& body,
              const QUrl& picture);

    [[nodiscard]] quorrel::ui::Text* title() const { return _title; }
    [[nodiscard]] quorrel::ui::Text* body() const { return _body; }
    [[nodiscard]] quorrel::ui::Image* picture() const { return _picture; }

private:
    quorrel::ui::Text* _title;
    quorrel::ui::Text* _body;
    quorrel::ui::Image* _picture;
};

// What a tip says and shows (design content).
struct HelpTipContent {
    quorrel::ui::Wording title;
    quorrel::ui::Wording body;
    QUrl picture;
};

class HelpView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Views belong to the main screen")

    QUORREL_VIEW_ELEMENT(Panel, PanelHelp)
    QUORREL_VIEW_ELEMENT(Animator, AnimHelp)
    QUORREL_VIEW_ELEMENT(Text, TextHelpTitle)
    QUORREL_VIEW_ELEMENT(Panel, GridTips)
    QUORREL_VIEW_ELEMENT(Panel, GridIndex)
    QUORREL_VIEW_ELEMENT(Button, BtPreviousHelp)
    QUORREL_VIEW_ELEMENT(Button, BtNextHelp)
    QUORREL_VIEW_ELEMENT(Button, BtBackHelp)
    // The tips and the dots, in tour order (the children of GridTips and GridIndex).
    Q_PROPERTY(QQmlListProperty<quorrel::presentation::HelpTipUI> tips READ tipsProperty CONSTANT)
    Q_PROPERTY(QQmlListProperty<quorrel::ui::Image> dots READ dotsProperty CONSTANT)

public:
    explicit HelpView(QObject* parent = nullptr, const std::vector<HelpTipContent>& tips = DefaultTips());

    // The app's own tour, one tip per thing a newcomer must learn.
    [[nodiscard]] static std::vector<HelpTipContent> DefaultTips();

    [[nodiscard]] const QList<HelpTipUI*>& tips() const { return _tips; }
    [[nodiscard]] const QList<quorrel::ui::Image*>& dots() const { return _dots; }
    [[nodiscard]] const ScreenDesign& design() const { return _design; }

private:
    QQmlListProperty<HelpTipUI> tipsProperty() { return {this, &_tips}; }
    QQmlListProperty<quorrel::ui::Image> dotsProperty() { return {this, &_dots}; }

    QList<HelpTipUI*> _tips;
    QList<quorrel::ui::Image*> _dots;
    ScreenDesign _design;
};

} // namespace quorrel::presentation
