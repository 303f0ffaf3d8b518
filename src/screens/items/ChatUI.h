#pragma once
// ChatUI: one chat in the chat list of the group screen: its icon and title by role (the group
// chat, the chat with the hidden giver, the chat in which the user is the hidden giver), how many
// of its messages this device has not shown yet, and a button covering the item.
//
// SetUI is asynchronous: in the chat where the user gives, the title names the receiver, whose
// name is looked up first; the button works only once the title is there. Use on the main thread
// only; an item removed while its lookup runs is never touched again.

#include "platform/clock/Lifetime.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "records/Chat.h"
#include "screens/items/ListItem.h"

#include <QCoroTask>
#include <QUrl>

#include <functional>

#include <string>

namespace quorrel::screens {
struct ChatIcons {
    QUrl chatGroupSprite;
    QUrl chatInvisibleSprite; // the user is hidden: the user gives
    QUrl chatVisibleSprite;   // the user is visible: the user receives
};
} // namespace quorrel::screens

class ChatUI : public quorrel::screens::ListItem {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Items belong to their list")
    Q_PROPERTY(quorrel::ui::Text* TextChat MEMBER TextChat CONSTANT)
    Q_PROPERTY(quorrel::ui::Button* Button MEMBER Button CONSTANT)
    Q_PROPERTY(quorrel::ui::Image* ImageChat MEMBER ImageChat CONSTANT)
    Q_PROPERTY(quorrel::ui::Text* TextUnread MEMBER TextUnread CONSTANT)

public:
    // The display name of a personal chat's visible member (the backend's
    // GetDisplayNameVisiblePlayer).
    using NameLookup = std::function<QCoro::Task<std::string>(Chat chat)>;

    // `signedInUserId`: whose chat list this is.
    ChatUI(quorrel::screens::ChatIcons icons, std::string signedInUserId, NameLookup visiblePlayerName,
           quorrel::screens::ItemLook look, QObject* parent = nullptr);
    ~ChatUI() override;

    [[nodiscard]] QCoro::Task<> SetUI(Chat chat);
    // The receiver's name in the chat where the user gives; empty until it arrived.
    [[nodiscard]] const QString& GetVisiblePlayerName() const { return _visiblePlayerName; }
    [[nodiscard]] const Chat& chat() const { return _chat; }
    // The unread mark: shown with the count ("99+" beyond 99), hidden at 0.
    void SetUnread(int count);

    std::function<void(const Chat&)> ClickChatAction;

    quorrel::ui::Text* TextChat;
    quorrel::ui::Button* Button;
    quorrel::ui::Image* ImageChat;
    quorrel::ui::Text* TextUnread;

private:
    quorrel::screens::ChatIcons _icons;
    Chat _chat;
    QString _visiblePlayerName;
    std::string _signedInUserId;
    NameLookup _visiblePlayerNameLookup;
    quorrel::clock::Lifetime _lifetime;
};
