#include "presentation/MessageController.h"

#include "common/Log.h"
#include "platform/clock/Detached.h"
#include "presentation/NoticeView.h"

#include <stdexcept>
#include <utility>

namespace Controllers {

// Keeps references to the view's two elements and to the clock, so these must outlive the
// controller.
MessageController::MessageController(quorrel::presentation::NoticeView& view, quorrel::clock::Clock& clock,
                                     Colours colours)
    : _panel(*view.PanelMessage), _messageText(*view.TextMessage), _clock(clock), _colours(std::move(colours))
{
}

void MessageController::PublishMessage(const QString& text, MessageType type)
{
    // The layers below speak Spanish; their texts show in the app's language.
    PublishMessage(quorrel::ui::Wording::known(kNoticesContext, text), type);
}

void MessageController::PublishMessage(const quorrel::ui::Wording& text, MessageType type)
{
    std::pair<QColor, QColor> scheme;
    switch (type) {
    case MessageType::Standard: scheme = {_colours._panelBackGroundStandard, _colours._textStandard}; break;
    case MessageType::Successfully: scheme = {_colours._panelBackGroundSuccessfully, _colours._textSuccessfully}; break;
    case MessageType::Error: scheme = {_colours._panelBackGroundError, _colours._textError}; break;
    default:
        quorrel::log::error("Tipo de mensaje no contemplado");
        throw std::invalid_argument("Tipo de mensaje no contemplado");
    }
    _panel.setColor(scheme.first);
    _messageText.setColor(scheme.second);
    _messageText.setText(text);
    _panel.setVisible(true);
    // Whatever stops the hiding routine, the banner goes: it would cover the screen for good.
    quorrel::clock::startDetached(Hide(), QStringLiteral("MessageController::Hide"), [this, guard = _lifetime.guard()] {
        if (guard.alive())
            _panel.setVisible(false);
    });
    // As shown: a name in the text may have held controls the banner does not show.
    if (Published)
        Published(_messageText.text(), type);
}

QCoro::Task<> MessageController::Hide()
{
    co_await _clock.seconds(kShowSeconds, _lifetime);
    _panel.setVisible(false);
}

} // namespace Controllers
