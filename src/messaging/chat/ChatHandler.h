#pragma once
// ChatHandler: the chat screen's controller. One long-lived object serves every chat in turn: the
// chat list opens a chat by setting the title, showing or hiding the microphone and calling
// InitListening, which clears the screen and, once the backend is connected, follows the chat's
// messages; each delivered message is shown once, under its day's separator, in time order.
//
// It reads and changes only the elements of its ChatView; the rows live in the view's
// MessageListModel. Waiting happens in timed routines on the given clock, so tests drive it with
// a TestClock.
//
// Lifecycle: leaving the chat screen stops nothing, so the last chat's listener keeps delivering
// to the hidden screen; the grid holds the rows of one chat only, and opening another chat makes
// the backend replace the message listener. Deliveries that belong to an earlier opening (a read
// still under way when the next chat was opened) are dropped, so no message of chat A ever lands
// in chat B's grid, and an earlier opening still waiting for the connection gives up.
//
// Scrolling: after each new row, at the end of the frame, the view is asked to scroll to the
// bottom, unless the person has scrolled up to read older messages; then the "new messages" marker
// is shown instead, and it goes once the person is back at the bottom or taps it.
//
// Threads: create, call and destroy on the main loop.

#include "backend/BackendError.h"
#include "messaging/chat/ChatView.h"
#include "platform/clock/Lifetime.h"
#include "records/Chat.h"
#include "records/Message.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FirebaseController;
namespace Controllers {
class MessageController;
}
namespace quorrel::clock {
class Clock;
}

class ChatHandler {
public:
    // The objects ChatHandler works with; all must outlive it.
    struct Companions {
        quorrel::chat::ChatView& view;
        FirebaseController& backend;
        quorrel::clock::Clock& clock;
        Controllers::MessageController& messageController;
    };

    // Plays a voice message: its id, its deciphered content (the encoded samples), pitch and effect.
    // Set by the voice recorder; until then a play request is only logged.
    using PlayAudioAction = std::function<void(const std::string& idMessage, const std::string& audioContent,
                                               float pitch, std::int32_t filter)>;

    static constexpr double kRetrySeconds = 0.2;

    // Wires the text field's submit to SendTextMessage and its select to OpenKeyboard, and the
    // voice rows' play buttons and the "new messages" marker.
    explicit ChatHandler(Companions companions);
    ~ChatHandler();
    ChatHandler(const ChatHandler&) = delete;
    ChatHandler& operator=(const ChatHandler&) = delete;

    // Opens `chat`: clears the grid, then every 0.2 seconds until the backend is connected, and
    // listens to the chat's messages. Starts its own timed routine. A message sent meanwhile
    // waits and goes into `chat` once it listens (never into the chat shown before); when a newer
    // opening replaces this one first, it still goes into `chat`, once the newer one listens.
    void InitListening(const Chat& chat);
    // Shows one message (the message listener's callback); a message already shown is ignored.
    void AddMessage(std::shared_ptr<const Message> message);
    // The message listener's failure action: a debug line only.
    void ListeningError(const quorrel::backend::BackendError& error);
    // Called when a message could not be sent (it was not stored, or not listed in its chat); on
    // the main loop, never after the controller is gone.
    using SendFailed = std::function<void()>;

    // Sends a text typed in the field (nothing for an empty text) and empties the field. When the
    // send fails, the text comes back into the field (while its chat is still shown) with the
    // Error notice "No se ha podido enviar el mensaje".
    void SendTextMessage(const QString& text);
    // The chat a message sent now goes into: the open chat, else the one opening; none before any.
    [[nodiscard]] const std::optional<Chat>& SendingChat() const { return _currentChat ? _currentChat : _openingChat; }
    // Sends a finished recording into `chat`, the chat it was finished in (the voice recorder fixes
    // it when Finish is pressed, before the encoding); the field is not touched. `failed` runs
    // when the send fails (the recorder tells the person and keeps the recording).
    void SendAudioMessage(const Chat& chat, const std::string& audio, std::int32_t filterSelected, float audioPitch,
                          SendFailed failed);
    void HideMicrophoneButton();
    void ShowMicrophoneButton();
    // The field was selected: the field takes focus and the platform's on-screen keyboard opens.
    void OpenKeyboard(const QString& text);

    // The play button of a voice row (MessageUI.GetMessageAndPlay): deciphers and plays it.
    void GetMessageAndPlay(const std::string& idMessage);
    PlayAudioAction PlayAudio;

    [[nodiscard]] const std::optional<Chat>& CurrentChat() const { return _currentChat; }
    [[nodiscard]] quorrel::chat::MessageListModel& Grid() { return *_view.GridMessages; }

private:
    [[nodiscard]] QCoro::Task<> InitListeningRoutine(Chat chat, std::uint64_t opening);
    void CheckMessageDate(const std::string& dateTime);
    void InstantiateTextMessage(std::shared_ptr<const Message> message);
    void InstantiateAudioMessage(std::shared_ptr<const Message> message);
    void OrderMessagesGO(MessageUI item);
    void StartScroll();
    [[nodiscard]] QCoro::Task<> ScrollToBottom();
    void ScrollToNewest();
    // Sends or holds the message; `failed` runs (at once or later) when it does not get through.
    void Send(const Chat& chat, const std::string& content, const std::string& type, std::int32_t filter, float pitch,
              SendFailed failed);
    // Gives the message its id and sends it; into the open chat it shows at once, as sending.
    void Hand(Message message, SendFailed failed);
    void ShowSending(const Message& message, const Chat& chat);
    void TextNotSent(const std::string& idChat, const QString& text);
    [[nodiscard]] bool ReadingOlder() const;

    quorrel::chat::ChatView& _view;
    FirebaseController& _backend;
    quorrel::clock::Clock& _clock;
    Controllers::MessageController& _messageController;
    std::optional<Chat> _currentChat;
    // The chat being opened, until it listens; what is sent meanwhile waits for it, in order.
    std::optional<Chat> _openingChat;
    // Sent while a chat was opening, each with its own chat; handed over when an opening listens.
    struct Held {
        Message message;
        SendFailed failed;
    };
    std::vector<Held> _held;
    std::uint64_t _opening = 0; // the latest InitListening; routines and deliveries of older ones stop
    bool _scrollPending = false;
    quorrel::clock::Lifetime _lifetime; // last: routines and listeners end with the controller
};
