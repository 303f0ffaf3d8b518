#pragma once
// The notice banner: shows a short text in one of three colour schemes and hides it by itself.
//
// Each publication shows the banner at once (replacing the text and colours of a notice still
// showing) and starts its own hide routine, which hides the banner 1.5 seconds later whatever it
// then shows; no routine is cancelled while the controller lives, and all end with it.
// Use on the main thread only.

#include "platform/clock/Clock.h"
#include "platform/clock/Lifetime.h"
#include "platform/ui/Wording.h"

#include <QColor>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>

namespace quorrel::presentation {
class NoticeView;
}
namespace quorrel::ui {
class Image;
class Text;
} // namespace quorrel::ui

namespace Controllers {

// The banner's six colours (design-time settings); the defaults are the app's design.
struct MessageColours {
    QColor _panelBackGroundSuccessfully{0x2e, 0x7d, 0x4f};
    QColor _textSuccessfully{Qt::white};
    QColor _panelBackGroundError{0xc6, 0x28, 0x28};
    QColor _textError{Qt::white};
    QColor _panelBackGroundStandard{0x33, 0x3a, 0x44};
    QColor _textStandard{Qt::white};
};

class MessageController {
public:
    enum class MessageType : std::int32_t { Standard = 0, Successfully = 1, Error = 2 };

    using Colours = MessageColours;

    static constexpr double kShowSeconds = 1.5;

    // The view's PanelMessage is the banner (its visibility is the banner's), TextMessage the text
    // inside it.
    MessageController(quorrel::presentation::NoticeView& view, quorrel::clock::Clock& clock, Colours colours = {});

    // Texts of the layers below that reach people through notices are marked
    // QT_TRANSLATE_NOOP("Notices", …); the banner shows them in the app's language.
    static constexpr const char* kNoticesContext = "Notices";

    // Shows `text` as a notice of kind `type` (translated when it is one of the marked texts). A kind outside the three
    // throws std::invalid_argument("Tipo de mensaje no contemplado") and leaves the banner as it was.
    void PublishMessage(const QString& text, MessageType type);
    // Shows a text of the app's own as a notice, in the app's language.
    void PublishMessage(const quorrel::ui::Wording& text, MessageType type);

    // Told of each notice shown, once it shows (the automation channel keeps them).
    std::function<void(const QString& text, MessageType type)> Published;

private:
    [[nodiscard]] QCoro::Task<> Hide();

    quorrel::ui::Image& _panel;
    quorrel::ui::Text& _messageText;
    quorrel::clock::Clock& _clock;
    Colours _colours;
    quorrel::clock::Lifetime _lifetime; // last: pending hide routines end with the controller
};

} // namespace Controllers
