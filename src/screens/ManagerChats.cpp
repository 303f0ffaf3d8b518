// The chat list of the group screen: three slots (the group chat, the chat with the user's hidden
// giver, the chat in which the user gives), opening the chat screen, and the own recipient.
#include "screens/Manager.h"

#include "backend/FirebaseController.h"
#include "common/Log.h"
#include "messaging/chat/ChatHandler.h"
#include "platform/clock/Detached.h"
#include "presentation/MessageController.h"
#include "screens/MainScreen.h"
#include "screens/items/ChatUI.h"

#include <algorithm>

using quorrel::ui::wording;

using MessageType = Controllers::MessageController::MessageType;
using GroupType = Group::GroupType;

void Manager::OpenChatList(const Group& group)
{
    auto& view = *_screen.groupScreen;
    view.GlobalSlot->clear();
    view.VisibleSlot->clear();
    view.InvisibleSlot->clear();
    view.VisibleSlot->setVisible(false);
    view.InvisibleSlot->setVisible(false);
    _currentChats.clear();
    // The backend ends the chat subscription of the group opened before.
    _backend.ListenForChats(
        [this, guard = _lifetime.guard()](const Chat& chat) {
            if (guard.alive())
                InstantiateChat(chat);
        },
        [this, guard = _lifetime.guard()](const FirebaseController::BackendError& error) {
            if (guard.alive())
                ListeningError(error);
        },
        group.IdGroup);
}

void Manager::InstantiateChat(const Chat& chat)
{
    // A report of a group opened earlier, or one already listed, changes nothing.
    if (!_currentGroup || chat.IdGroup != _currentGroup->IdGroup
        || std::find(_currentChats.begin(), _currentChats.end(), chat.IdChat) != _currentChats.end())
        return;
    auto& view = *_screen.groupScreen;
    quorrel::ui::ItemList* slot = view.GlobalSlot;
    if (chat.Type != ChatTypeName(ChatType::All)) {
        slot = chat.isUserVisible(_backend.userApp.Id) ? view.VisibleSlot : view.InvisibleSlot;
        slot->setVisible(true);
        // A personal chat exists only after the draw.
        ChangeCurrentGroupState(GroupType::cerrado);
    }
    auto* item = qobject_cast<ChatUI*>(slot->instantiate(kChatTemplate));
    Q_ASSERT(item);
    item->SetUnread(_backend.Unread().Unread(chat.IdChat, chat.Messages));
    // The name lookup of one item does not hold back the next report.
    quorrel::clock::startDetached(item->SetUI(chat), QStringLiteral("ChatUI.SetUI"), [idChat = chat.IdChat] {
        quorrel::log::warning("Chat " + idChat + ": the other member's name not read, the item keeps its label");
    });
    item->ClickChatAction = [this, guard = _lifetime.guard()](const Chat& clicked) {
        if (guard.alive())
            ClickChat(clicked);
    };
    _currentChats.push_back(chat.IdChat);
}

void Manager::ClickChat(const Chat& chat)
{
    quorrel::log::debug("Manager - ClickChat:" + chat.IdChat);
    // What the chat lists now is read; what arrives while it is open is marked as it is shown.
    _backend.Unread().MarkShown(chat.IdChat, chat.Messages);
    _screen.home->PanelGroups->setVisible(false);
    _screen.groupScreen->PanelChats->setVisible(false);
    _screen.menuGroup->PanelMenuGroup->setVisible(false);

    const bool userVisible = chat.isUserVisible(_backend.userApp.Id);
    QString role;
    if (chat.Type == ChatTypeName(ChatType::All))
        role = QStringLiteral(" - CHAT DE GRUPO");
    else if (userVisible)
        role = QStringLiteral(" - ERES VISIBLE");
    else
        role = QStringLiteral(" - ERES INVISIBLE");
    const QString groupName = _currentGroup ? QString::fromStdString(_currentGroup->GroupName) : QString();
    _screen.chat->TextChatName->setText(groupName + role);
    _screen.chat->PanelMessages->setVisible(true);
    if (ChatOpened)
        ChatOpened(chat);

    if (!_chatHandler)
        return;
    // Voice messages come only from the hidden giver; the receiver and the group chat have text.
    if (userVisible)
        _chatHandler->HideMicrophoneButton();
    else
        _chatHandler->ShowMicrophoneButton();
    _chatHandler->InitListening(chat);
}

void Manager::BtBackMessagesOnclick()
{
    if (_currentGroup)
        ClickGroup(*_currentGroup);
}

void Manager::ShowRaffleResult()
{
    auto& slot = *_screen.groupScreen->InvisibleSlot;
    if (slot.count() == 0)
        return;
    const auto* item = slot.itemAt<ChatUI>(0);
    _messageController.PublishMessage(wording("Manager", "Tienes que regalar a %1").arg(item->GetVisiblePlayerName()),
                                      MessageType::Standard);
    _screen.menuGroup->PanelMenuGroup->setVisible(false);
}

void Manager::SetChatHandler(ChatHandler* chatHandler) { _chatHandler = chatHandler; }
