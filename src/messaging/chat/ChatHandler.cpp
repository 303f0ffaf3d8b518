#include "messaging/chat/ChatHandler.h"

#include "backend/FirebaseController.h"
#include "common/Log.h"
#include "platform/clock/Clock.h"
#include "platform/clock/Detached.h"
#include "presentation/MessageController.h"

#include <QGuiApplication>
#include <QInputMethod>

#include <exception>
#include <utility>

using quorrel::ui::wording;

using quorrel::backend::BackendError;
using quorrel::chat::MessageListModel;
using MessageType = Controllers::MessageController::MessageType;

namespace {
// The position the view reports when the person is at the newest message.
constexpr double kBottom = 0.999;
} // namespace

ChatHandler::ChatHandler(Companions companions)
    : _view(companions.view), _backend(companions.backend), _clock(companions.clock),
      _messageController(companions.messageController)
{
    _view._textMessage->addSubmitListener(_lifetime, [this](const QString& text) { SendTextMessage(text); });
    _view._textMessage->addSelectListener(_lifetime, [this](const QString& text) { OpenKeyboard(text); });
    _view.BtSend->addListener(_lifetime, [this] { SendTextMessage(_view._textMessage->text()); });
    _view.BtNewMessages->addListener(_lifetime, [this] { ScrollToNewest(); });
    _view.addPlayAudioListener(_lifetime,
                               [this](const QString& idMessage) { GetMessageAndPlay(idMessage.toStdString()); });
    // Back at the bottom by hand: nothing new is left unseen.
    QObject::connect(_view.ScrollMessages, &quorrel::ui::ScrollView::positionChanged, _view.BtNewMessages,
                     [this, guard = _lifetime.guard()] {
                         if (guard.alive() && !ReadingOlder())
                             _view.BtNewMessages->setVisible(false);
                     });
}

ChatHandler::~ChatHandler()
{
    _lifetime.end();
    for (const Held& held : _held)
        quorrel::log::error("Message not sent: closed before a chat listened, for chat " + held.message.idChat);
}

void ChatHandler::InitListening(const Chat& chat)
{
    // A newer opening wins over an older one still waiting for the connection. Until it is
    // listening nothing goes to the backend: a message sent meanwhile waits, and keeps the chat it
    // was sent in even when another chat is opened first.
    _currentChat.reset();
    _openingChat = chat;
    const std::uint64_t opening = ++_opening;
    quorrel::clock::startDetached(
        InitListeningRoutine(chat, opening), QStringLiteral("InitListening"),
        [this, guard = _lifetime.guard(), opening] {
            if (guard.alive() && opening == _opening)
                _messageController.PublishMessage(
                    wording("ChatHandler", "No se ha podido abrir el chat. Inténtalo de nuevo"), MessageType::Error);
        });
}

QCoro::Task<> ChatHandler::InitListeningRoutine(Chat chat, std::uint64_t opening)
{
    // Listening starts at once when the backend is ready; the retry pause is only for one that is not.
    for (;;) {
        Grid().Clear();
        _view.BtNewMessages->setVisible(false);
        _view.ScrollMessages->setPosition(1);
        if (_backend.ConnectionOK)
            break;
        co_await _clock.seconds(kRetrySeconds, _lifetime);
        if (opening != _opening)
            co_return;
    }
    _currentChat = chat;
    _openingChat.reset();
    // Rows delivered meanwhile by the previous chat's listener go with the old opening.
    Grid().Clear();
    const auto guard = _lifetime.guard();
    _backend.ListenForMessages(
        [this, guard, opening](std::shared_ptr<const Message> message) {
            if (guard.alive() && opening == _opening)
                AddMessage(std::move(message));
        },
        [this, guard](const BackendError& error) {
            if (guard.alive())
                ListeningError(error);
        },
        chat);
    // Sent while a chat was opening: now each into the chat it was sent in, in the order they
    // were sent (those of a chat left before it listened too: the person pressed send there).
    for (Held& held : std::exchange(_held, {})) {
        if (held.message.idChat != chat.IdChat)
            quorrel::log::debug("Message sent to its chat " + held.message.idChat + " after another chat opened");
        Hand(std::move(held.message), std::move(held.failed));
    }
}

void ChatHandler::AddMessage(std::shared_ptr<const Message> message)
{
    if (!message)
        return;
    // A row already shown is either one's own, now listed, or a repeat: the rest is for new rows only.
    const bool shown = Grid().HasMessage(message->id);
    if (shown && !Grid().MarkSent(message))
        return;
    // The last chat's listener goes on after the person left it: only what is on screen is read.
    if (_view.PanelMessages->visible())
        _backend.Unread().MarkShown(message->idChat, {message->id});
    if (shown)
        return;
    CheckMessageDate(message->dateTime);
    if (message->type == "text")
        InstantiateTextMessage(message);
    else
        InstantiateAudioMessage(message);
    StartScroll();
}

void ChatHandler::CheckMessageDate(const std::string& dateTime)
{
    const auto reading = quorrel::chat::ReadMessageDateTime(dateTime);
    if (!reading.value) {
        const auto text =
            wording("ChatHandler", "Excepción CheckMessageDate:%1 : %2")
                .arg(QString::fromStdString(dateTime))
                .arg(quorrel::ui::Wording::known(Controllers::MessageController::kNoticesContext, reading.error));
        quorrel::log::error("Excepción CheckMessageDate:" + dateTime + " : " + reading.error.toStdString());
        _messageController.PublishMessage(text, MessageType::Error);
        return;
    }
    if (Grid().HasDay(reading.value->date))
        return;
    // "Hoy" is decided now and stays, even when the separator is still shown tomorrow.
    const QString day = reading.value->dayText();
    MessageDayUI separator;
    separator.SetText(
        day == quorrel::chat::DayText(_clock.currentDateTime().date()) ? wording("ChatHandler", "Hoy").shown() : day);
    separator.SetDateTime(*reading.value);
    Grid().AddDay(std::move(separator));
}

void ChatHandler::InstantiateTextMessage(std::shared_ptr<const Message> message)
{
    MessageUI item;
    item.SetMessage(std::move(message));
    item.own = item.senderId() == _backend.userApp.Id;
    OrderMessagesGO(std::move(item));
}

void ChatHandler::InstantiateAudioMessage(std::shared_ptr<const Message> message)
{
    // The play button reaches GetMessageAndPlay through the view (clickPlayAudio with the row's id).
    InstantiateTextMessage(std::move(message));
}

void ChatHandler::OrderMessagesGO(MessageUI item)
{
    // The model inserts the row at its place, directly below its day's separator.
    Grid().AddMessage(std::move(item));
}

bool ChatHandler::ReadingOlder() const { return _view.ScrollMessages->position() < kBottom; }

void ChatHandler::StartScroll()
{
    // One scroll per frame however many messages arrive in it.
    if (_scrollPending)
        return;
    _scrollPending = true;
    // The next message asks for a scroll again.
    quorrel::clock::startDetached(ScrollToBottom(), QStringLiteral("ChatHandler scroll"),
                                  [this, guard = _lifetime.guard()] {
                                      if (guard.alive())
                                          _scrollPending = false;
                                  });
}

QCoro::Task<> ChatHandler::ScrollToBottom()
{
    co_await _clock.endOfFrame(_lifetime);
    _scrollPending = false;
    if (ReadingOlder()) {
        _view.BtNewMessages->setVisible(true);
        co_return;
    }
    emit _view.scrollToEndRequested();
}

void ChatHandler::ScrollToNewest()
{
    _view.BtNewMessages->setVisible(false);
    _view.ScrollMessages->setPosition(1);
    emit _view.scrollToEndRequested();
}

void ChatHandler::ListeningError(const BackendError& error) { quorrel::log::debug("LISTENING ERROR:" + error.message); }

void ChatHandler::SendTextMessage(const QString& text)
{
    if (text.isEmpty())
        return;
    // Refused whole, not cut: the person decides what to leave out, and the text stays in the field.
    if (text.size() > kMaxMessageLength) {
        _messageController.PublishMessage(
            wording("ChatHandler", "El mensaje es demasiado largo: como mucho %1 caracteres").arg(kMaxMessageLength),
            MessageType::Error);
        return;
    }
    const std::optional<Chat>& chat = SendingChat();
    if (!chat) {
        quorrel::log::error("Message not sent: no chat open or nobody signed in");
        return;
    }
    // Emptied first: a send that fails puts the text back.
    _view._textMessage->setText(QString());
    // Whoever sends wants to see the message arrive, even after reading older ones.
    ScrollToNewest();
    Send(*chat, text.toStdString(), "text", 0, 0, [this, idChat = chat->IdChat, text] { TextNotSent(idChat, text); });
}

void ChatHandler::TextNotSent(const std::string& idChat, const QString& text)
{
    _messageController.PublishMessage(wording("ChatHandler", "No se ha podido enviar el mensaje"), MessageType::Error);
    // Into the field of another chat it could be sent where it was never meant to go.
    const std::optional<Chat>& shown = SendingChat();
    if (!shown || shown->IdChat != idChat)
        return;
    // Ahead of whatever was typed since.
    const QString typed = _view._textMessage->text();
    _view._textMessage->setText(typed.isEmpty() ? text : text + QLatin1Char(' ') + typed);
}

void ChatHandler::SendAudioMessage(const Chat& chat, const std::string& audio, std::int32_t filterSelected,
                                   float audioPitch, SendFailed failed)
{
    Send(chat, audio, "audio", filterSelected, audioPitch, std::move(failed));
}

void ChatHandler::Send(const Chat& chat, const std::string& content, const std::string& type, std::int32_t filter,
                       float pitch, SendFailed failed)
{
    if (!_backend.user) {
        quorrel::log::error("Message not sent: no chat open or nobody signed in");
        failed();
        return;
    }
    const auto& user = *_backend.user;
    Message message;
    try {
        // The time of sending is now, also for a message that waits for its chat to open.
        message = Message(content, user.uid.toStdString(), user.displayName.toStdString(),
                          _clock.currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")).toStdString(),
                          chat.IdChat, type);
    } catch (const std::exception& error) {
        quorrel::log::error(std::string("Message not sent: ") + error.what());
        failed();
        return;
    }
    message.audioFilter = filter;
    message.audioPitch = pitch;
    // While a chat opens, everything waits, so the messages of each chat keep their send order.
    if (!_currentChat) {
        quorrel::log::debug("Message waits for its chat " + chat.IdChat + " to open");
        _held.push_back({std::move(message), std::move(failed)});
        return;
    }
    Hand(std::move(message), std::move(failed));
}

void ChatHandler::Hand(Message message, SendFailed failed)
{
    message.id = _backend.NewMessageId();
    if (_currentChat && _currentChat->IdChat == message.idChat && !message.id.empty())
        ShowSending(message, *_currentChat);
    _backend.SendMessage(
        message, [] { quorrel::log::debug("Message SEND OK"); },
        [this, guard = _lifetime.guard(), id = message.id, failed = std::move(failed)](const BackendError& error) {
            quorrel::log::error("Message not sent: " + error.message);
            if (!guard.alive())
                return;
            Grid().RemoveSending(id);
            failed();
        });
}

void ChatHandler::ShowSending(const Message& message, const Chat& chat)
{
    // Named as the chat will name it once listed, so the row does not change its sender.
    auto shown = std::make_shared<Message>(message);
    if (!chat.isUserVisible(message.senderid))
        shown->senderDisplayName = kHiddenSenderName;
    CheckMessageDate(shown->dateTime);
    MessageUI item;
    item.SetMessage(std::move(shown));
    item.own = true;
    item.sending = true;
    OrderMessagesGO(std::move(item));
    StartScroll();
}

void ChatHandler::HideMicrophoneButton() { _view._btAudioRecorder->setVisible(false); }

void ChatHandler::ShowMicrophoneButton() { _view._btAudioRecorder->setVisible(true); }

void ChatHandler::OpenKeyboard(const QString&)
{
    emit _view.openKeyboardRequested();
    // The platform's on-screen keyboard where there is one (a desktop has none to show).
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        gui->inputMethod()->show();
}

void ChatHandler::GetMessageAndPlay(const std::string& idMessage)
{
    const MessageUI* item = Grid().FindMessage(idMessage);
    if (!item || !item->isAudio() || !item->message())
        return;
    quorrel::log::debug("Playing audio..");
    std::string content;
    try {
        content = item->message()->GetContent();
    } catch (const std::exception& error) {
        quorrel::log::error("Voice message " + idMessage + " cannot be deciphered: " + error.what());
        _messageController.PublishMessage(wording("ChatHandler", "No se puede reproducir este mensaje de voz"),
                                          MessageType::Error);
        return;
    }
    quorrel::log::debug("Action del button: PlayAudioMessage");
    if (!PlayAudio) {
        quorrel::log::error("No voice player for message " + idMessage);
        return;
    }
    PlayAudio(idMessage, content, item->_audioPitch, item->_audioFilter);
}
