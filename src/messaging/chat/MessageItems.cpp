#include "messaging/chat/MessageItems.h"

#include "common/Log.h"
#include "platform/ui/ShownText.h"

#include <QCoreApplication>

#include <exception>

namespace {
const std::string kSystemSender = "SYSTEM";
const std::string kNoSender;

using quorrel::ui::ShownText;
using quorrel::ui::TextLines;

// The first `length` units of `text`, never half of a character made of two.
QString Beginning(const QString& text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.first(length);
}
} // namespace

void MessageUI::SetSender(const QString& text) { Sender = ShownText(text); }

void MessageUI::SetMessage(const QString& text)
{
    // Cut before cleaning: a hostile text of megabytes costs no more than a long honest one. Cut
    // twice as long, so text that cleaning removes still leaves a whole message to show.
    const QString shown = ShownText(Beginning(text, 2 * kMaxMessageLength), TextLines::Many);
    TextMessage = shown.size() > kMaxMessageLength ? Beginning(shown, kMaxMessageLength) + QChar(0x2026) : shown;
}

QString MessageUI::ShownTextMessage() const
{
    return isCollapsed() ? Beginning(TextMessage, kCollapsedMessageLength) + QChar(0x2026) : TextMessage;
}

void MessageUI::SetMessage(std::shared_ptr<const Message> message)
{
    _message = std::move(message);
    // A null record replaces the held one, but the fields of an earlier filling stay as they were.
    if (!_message)
        return;
    const Message& record = *_message;
    _id = record.id;
    _system = record.senderid == kSystemSender;
    SetSender(QString::fromStdString(record.senderDisplayName.empty() ? record.senderid : record.senderDisplayName));

    const auto reading = quorrel::chat::ReadMessageDateTime(record.dateTime);
    _messageDateTime = reading.value;
    // An unreadable time is shown as stored, so the person still sees what the sender wrote.
    DateTime = reading.value ? reading.value->clockText() : QString::fromStdString(record.dateTime);

    _audio = record.type != "text";
    if (!_audio) {
        // A text that fails to decipher costs only its own bubble: the row still appears with
        // sender and time, and a notice stands in for the text.
        try {
            SetMessage(QString::fromStdString(record.GetContent()));
        } catch (const std::exception& error) {
            quorrel::log::error("Message " + record.id + " cannot be deciphered: " + error.what());
            SetMessage(QCoreApplication::translate("MessageUI", "No se puede leer este mensaje"));
        }
    } else {
        _audioPitch = record.audioPitch;
        _audioFilter = record.audioFilter;
        BtPlayAudio = true;
    }
}

// The result is a reference, so the fallback must be a static string that outlives the call.
const std::string& MessageUI::senderId() const { return _message ? _message->senderid : kNoSender; }

void MessageUI::ActivateSoundWaveImage()
{
    SoundWaveImage = true;
    BtPlayAudio = false;
}

void MessageUI::DeactivateSoundWaveImage()
{
    SoundWaveImage = false;
    BtPlayAudio = _audio;
}
