/*
 * Builds the chat screen's elements in their starting state and pairs them with theme colours and
 * text fitting. The constructor creates the panel before the widgets that take it as parent, then
 * the list model and the row templates, and fills the design tables last, because those hold the
 * pointers set before. Afterwards a play click goes on to the registered listeners and an expand
 * request to the list model.
 */
#include "messaging/chat/ChatView.h"

#include "platform/ui/DesignHelpers.h"

namespace quorrel::chat {

using namespace quorrel::ui;
using Scriptables::ThemeDetailObject;
using TextType = TextBestFit::TextType;

MessageTemplates::MessageTemplates(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("MessageTemplates"));
    ImageMessageOwn = new Image("ImageMessageOwn", this);
    ImageMessageOther = new Image("ImageMessageOther", this);
    TextMessageFont = new Text("TextMessageFont", this);
    ImageDayMessage = new Image("ImageDayMessage", this);
    TextDayMessage = new Text("TextDayMessage", this);
}

ChatView::ChatView(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("ChatView"));
    PanelMessages = new Panel("PanelMessages", this, hidden);
    TextChatName = new Text("TextChatName", PanelMessages);
    BtBackMessages = new Button("BtBackMessages", PanelMessages, shown, Button::Label::None);
    GridMessages = new MessageListModel(this);
    GridMessages->setObjectName(QStringLiteral("GridMessages"));
    ScrollMessages = new ScrollView("ScrollMessages", PanelMessages);
    // Position 1 is the bottom, so the list starts at its last rows.
    ScrollMessages->setPosition(1);
    BtNewMessages =
        buttonWith(new Button("BtNewMessages", PanelMessages, hidden), wording("ChatView", "Mensajes nuevos"));
    _textMessage = fieldWith(new InputField("_textMessage", PanelMessages), wording("ChatView", "Escribe un mensaje"));
    BtSend = new Button("BtSend", PanelMessages);
    _btAudioRecorder = new Button("_btAudioRecorder", PanelMessages, hidden);
    templates = new MessageTemplates(this);

    // Has to follow the creation of the elements: each pair takes the pointer's value at this
    // moment, so one created later would go in as null.
    _design.themedElements = {
        {PanelMessages, ThemeDetailObject::MAIN_BACKGROUND},
        {TextChatName, ThemeDetailObject::HEADER_FONT},
        {BtBackMessages, ThemeDetailObject::BUTTON_WITHOUT_TEXT},
        {BtNewMessages, ThemeDetailObject::BUTTON},
        {BtSend, ThemeDetailObject::BUTTON},
        {_btAudioRecorder, ThemeDetailObject::BUTTON},
        {templates->ImageMessageOwn, ThemeDetailObject::CHAT_MESSAGE_BACKGROUND},
        {templates->ImageMessageOther, ThemeDetailObject::MAIN_BACKGROUND2},
        {templates->TextMessageFont, ThemeDetailObject::MAIN_FONT},
        {templates->ImageDayMessage, ThemeDetailObject::MENU_BACKGROUND},
        {templates->TextDayMessage, ThemeDetailObject::MENU_FONT},
    };
    _design.fittedTexts = {
        {TextChatName, TextType::Header},
    };
}

void ChatView::clickPlayAudio(const QString& messageId) { _playAudioListeners.notify(messageId); }

// Expand returns false for an unknown id or a text that is not collapsed; the result is ignored
// here, so a repeated tap changes nothing.
void ChatView::expandMessage(const QString& messageId) { GridMessages->Expand(messageId.toStdString()); }

} // namespace quorrel::chat
