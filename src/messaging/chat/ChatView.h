#pragma once
// The chat screen: the open chat's title, its messages under day separators, the text field with
// the send button, and the microphone button of a hidden giver.
//
// `GridMessages` is the list model of the rows (MessageListModel), which QML shows in a list whose
// vertical position is `ScrollMessages` (0 top, 1 bottom: QML writes it back only as the person
// scrolls). `BtNewMessages` is the "new messages" marker shown instead of jumping to the bottom
// while the person reads older messages. `templates` holds the item templates' themed colours
// (the person's own bubbles, the others' bubbles and their text, the day separator): the rows
// are values, so their look comes from these design-time elements, which no single item shows.
//
// Requests to QML go out as signals: `openKeyboardRequested` asks the field to take focus and the
// platform's input method to open, `scrollToEndRequested` asks the list to show its last row.
// Voice rows' play buttons call `clickPlayAudio(messageId)`, a long text's "Ver más"
// `expandMessage(messageId)`.
//
// The initial state is the design-time state: the panel hidden, the microphone hidden.
// Use on the main thread only.

#include "messaging/chat/MessageListModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Listeners.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "presentation/ScreenDesign.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorrel::chat {

// The themed colours of the row templates.
class MessageTemplates : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Views belong to the main screen")

    QUORREL_VIEW_ELEMENT(Image, ImageMessageOwn)
    QUORREL_VIEW_ELEMENT(Image, ImageMessageOther)
    QUORREL_VIEW_ELEMENT(Text, TextMessageFont)
    QUORREL_VIEW_ELEMENT(Image, ImageDayMessage)
    QUORREL_VIEW_ELEMENT(Text, TextDayMessage)

public:
    explicit MessageTemplates(QObject* parent = nullptr);
};

class ChatView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Views belong to the main screen")

    QUORREL_VIEW_ELEMENT(Panel, PanelMessages)
    QUORREL_VIEW_ELEMENT(Text, TextChatName)
    QUORREL_VIEW_ELEMENT(Button, BtBackMessages)
    QUORREL_VIEW_ELEMENT(ScrollView, ScrollMessages)
    QUORREL_VIEW_ELEMENT(Button, BtNewMessages)
    QUORREL_VIEW_ELEMENT(InputField, _textMessage)
    QUORREL_VIEW_ELEMENT(Button, BtSend)
    QUORREL_VIEW_ELEMENT(Button, _btAudioRecorder)
    Q_PROPERTY(quorrel::chat::MessageListModel* GridMessages MEMBER GridMessages CONSTANT)
    Q_PROPERTY(quorrel::chat::MessageTemplates* templates MEMBER templates CONSTANT)

public:
    explicit ChatView(QObject* parent = nullptr);

    MessageListModel* GridMessages = nullptr;
    MessageTemplates* templates = nullptr;

    [[nodiscard]] const quorrel::presentation::ScreenDesign& design() const { return _design; }

    // The play button of the voice row showing `messageId` (from QML or a test): runs the listeners.
    Q_INVOKABLE void clickPlayAudio(const QString& messageId);
    void addPlayAudioListener(quorrel::ui::ListenerOwner owner, std::function<void(QString)> listener)
    {
        _playAudioListeners.add(std::move(owner), std::move(listener));
    }
    void removeAllPlayAudioListeners() { _playAudioListeners.removeAll(); }
    // "Ver más" under a long text (from QML or a test): the bubble shows the whole text.
    Q_INVOKABLE void expandMessage(const QString& messageId);

signals:
    // The field should take focus and the platform's on-screen keyboard open (default layout, empty).
    void openKeyboardRequested();
    // The list should show its last row.
    void scrollToEndRequested();

private:
    quorrel::presentation::ScreenDesign _design;
    quorrel::ui::Listeners<QString> _playAudioListeners;
};

} // namespace quorrel::chat
