#pragma once
// The two kinds of rows of a chat: a message item (MessageUI) and a day separator (MessageDayUI).
//
// They are plain values held by the chat's list model (MessageListModel), which QML renders with
// one delegate per kind; the fields carry the design's names. Filling a message item deciphers a
// text message's content; a voice message keeps its record and is deciphered only when played, so
// a long chat never holds its recordings twice, once of them in plain form.
// Plain values: not synchronised.

#include "messaging/chat/MessageTime.h"
#include "records/Message.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <string>

// The longest text a message carries, in UTF-16 units: the field refuses to send more, and a longer
// text someone wrote by other means is shown cut to it. Enciphered, it stays well under the
// server's limit for a message's content.
constexpr qsizetype kMaxMessageLength = 4096;
// A longer text shows its beginning in the bubble, with "Ver más" to show the rest.
constexpr qsizetype kCollapsedMessageLength = 600;

class MessageUI {
public:
    // Fills the item from `message` (held, never changed): the sender's name, or the sender id when
    // the name is empty; the time "HH:mm" (the stored text when it cannot be read); the deciphered
    // text of a text message, cleaned for the screen and cut to kMaxMessageLength; pitch and effect
    // of a voice message.
    void SetMessage(std::shared_ptr<const Message> message);
    void SetSender(const QString& text);
    void SetMessage(const QString& text);

    // The text the bubble shows: its beginning, ending in "…", while a long text is collapsed.
    [[nodiscard]] QString ShownTextMessage() const;
    // A long text not yet expanded: the bubble offers "Ver más".
    [[nodiscard]] bool isCollapsed() const { return TextMessage.size() > kCollapsedMessageLength && !expanded; }

    // The sending time as read from the record; none when it cannot be read.
    [[nodiscard]] const std::optional<quorrel::chat::WallClockTime>& GetMessageDateTime() const
    {
        return _messageDateTime;
    }

    // Playback state of a voice message: the wave picture replaces the play button while it plays.
    void ActivateSoundWaveImage();
    void DeactivateSoundWaveImage();

    [[nodiscard]] const std::string& id() const { return _id; }
    [[nodiscard]] bool isAudio() const { return _audio; }
    [[nodiscard]] bool isSystem() const { return _system; }
    [[nodiscard]] const std::string& senderId() const;
    // The record this item shows (a voice message's content is deciphered from it when played).
    [[nodiscard]] const std::shared_ptr<const Message>& message() const { return _message; }

    QString Sender;                  // sender's name
    QString TextMessage;             // plain text of a text message
    QString DateTime;                // "HH:mm"
    bool BtPlayAudio = false;        // play button shown (voice messages, when not playing)
    bool SoundWaveImage = false;     // wave picture shown (while playing)
    double SoundWaveImageFilled = 0; // played share of the recording, 0..1
    QString waveform;                // image source of the whole waveform; empty until painted
    QString waveformFilled;          // image source of the progress picture over it
    bool own = false;                // sent by the signed-in user
    bool expanded = false;           // a long text shown whole ("Ver más" tapped)
    bool sending = false;            // one's own message shown before the chat lists it
    float _audioPitch = 0;
    std::int32_t _audioFilter = 0;

private:
    std::shared_ptr<const Message> _message;
    std::string _id;
    std::optional<quorrel::chat::WallClockTime> _messageDateTime;
    bool _audio = false;
    bool _system = false;
};

class MessageDayUI {
public:
    void SetText(const QString& text) { _text = text; }
    [[nodiscard]] const QString& text() const { return _text; }
    // The start (00:00:00) of the day this separator stands for.
    void SetDateTime(const quorrel::chat::WallClockTime& dt) { _dateTime = dt.startOfDay(); }
    [[nodiscard]] const quorrel::chat::WallClockTime& GetDateTime() const { return _dateTime; }

private:
    QString _text;
    quorrel::chat::WallClockTime _dateTime;
};
