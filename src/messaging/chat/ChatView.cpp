#include "messaging/chat/ChatView.h"

#include "platform/ui/DesignHelpers.h"

namespace quorrel::chat {

using namespace quorrel::ui;
using Scriptables::ThemeDetailObject;
using TextType = TextBestFit::TextType;

ChatView::ChatView(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("ChatView"));
    PanelMessages = new Panel("PanelMessages", this, hidden);
    TextChatName = new Text("TextChatName", PanelMessages);
    BtBackMessages = new Button("BtBackMessages", PanelMessages, shown, Button::Label::None);
    GridMessages = new MessageListModel(this);
    GridMessages->setObjectName(QStringLiteral("GridMessages"));
    ScrollMessages = new ScrollView("ScrollMessages", PanelMessages);
    ScrollMessages->setPosition(1);
    BtNewMessages = buttonWith(new Button("BtNewMessages", PanelMessages, hidden), tr("Mensajes nuevos"));
    _textMessage = fieldWith(new InputField("_textMessage", PanelMessages), tr("Escribe un mensaje"));
    BtSend = new Button("BtSend", PanelMessages);
    _btAudioRecorder = new Button("_btAudioRecorder", PanelMessages, hidden);
    // The item templates' colours: rows are values, so their look comes from these elements.
    ImageMessageOwn = new Image("ImageMessageOwn", PanelMessages);
    ImageMessageOther = new Image("ImageMessageOther", PanelMessages);
    TextMessageFont = new Text("TextMessageFont", PanelMessages);
    ImageDayMessage = new Image("ImageDayMessage", PanelMessages);
    TextDayMessage = new Text("TextDayMessage", PanelMessages);

    _design.themedElements = {
        {PanelMessages, ThemeDetailObject::MAIN_BACKGROUND},
        {TextChatName, ThemeDetailObject::HEADER_FONT},
        {BtBackMessages, ThemeDetailObject::BUTTON_WITHOUT_TEXT},
        {BtNewMessages, ThemeDetailObject::BUTTON},
        {BtSend, ThemeDetailObject::BUTTON},
        {_btAudioRecorder, ThemeDetailObject::BUTTON},
        {ImageMessageOwn, ThemeDetailObject::CHAT_MESSAGE_BACKGROUND},
        {ImageMessageOther, ThemeDetailObject::MAIN_BACKGROUND2},
        {TextMessageFont, ThemeDetailObject::MAIN_FONT},
        {ImageDayMessage, ThemeDetailObject::MENU_BACKGROUND},
        {TextDayMessage, ThemeDetailObject::MENU_FONT},
    };
    _design.fittedTexts = {
        {TextChatName, TextType::Header},
    };
}

void ChatView::clickPlayAudio(const QString& messageId) { _playAudioListeners.notify(messageId); }

} // namespace quorrel::chat
