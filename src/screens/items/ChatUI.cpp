/*
 * Fills a chat item: the chat's type and the signed-in user's side decide icon and title, then the
 * button is bound to the chat. Two of the three paths run without waiting; the third awaits a
 * name, and its icon, title, kept chat and click binding all follow only after the name has
 * arrived.
 */
#include "screens/items/ChatUI.h"

#include <optional>

#include "common/Log.h"

using namespace quorrel::ui;

ChatUI::ChatUI(quorrel::screens::ChatIcons icons, std::string signedInUserId, NameLookup visiblePlayerName,
               quorrel::screens::ItemLook look, QObject* parent)
    : ListItem(QStringLiteral("ChatUI"), look, parent), TextChat(new Text(QStringLiteral("TextChat"), this)),
      Button(new quorrel::ui::Button(QStringLiteral("Button"), this, true, quorrel::ui::Button::Label::None)),
      ImageChat(new Image(QStringLiteral("ImageChat"), this)),
      TextUnread(new Text(QStringLiteral("TextUnread"), this, false)), _icons(std::move(icons)),
      _signedInUserId(std::move(signedInUserId)), _visiblePlayerNameLookup(std::move(visiblePlayerName))
{
}

ChatUI::~ChatUI() { _lifetime.end(); }

void ChatUI::SetUnread(int count)
{
    // A count of 99 gives "99" and 100 gives "99+"; zero or less is written too, but the next call
    // hides it.
    TextUnread->setText(count > 99 ? QStringLiteral("99+") : QString::number(count));
    TextUnread->setVisible(count > 0);
}

// Takes the chat by value because the coroutine still needs it after the lookup, when a caller's
// reference might no longer be valid.
QCoro::Task<> ChatUI::SetUI(Chat chat)
{
    quorrel::log::debug("CHAT TYPE=" + chat.Type);
    std::optional<quorrel::ui::Wording> title;
    if (chat.Type == ChatTypeName(ChatType::All)) {
        ImageChat->setPicture(_icons.chatGroupSprite);
        title = quorrel::ui::wording("ChatUI", "CHAT DE GRUPO");
    } else if (chat.isUserVisible(_signedInUserId)) {
        // The hidden giver is never named.
        ImageChat->setPicture(_icons.chatVisibleSprite);
        title = quorrel::ui::wording("ChatUI", "CHAT CON TU VELMORA");
    } else {
        const auto guard = _lifetime.guard();
        const std::string name = co_await _visiblePlayerNameLookup(chat);
        quorrel::clock::checkAlive(guard);
        _visiblePlayerName = QString::fromStdString(name);
        ImageChat->setPicture(_icons.chatInvisibleSprite);
        title = quorrel::ui::wording("ChatUI", "CHAT ANÓNIMO CON %1").arg(_visiblePlayerName);
    }
    TextChat->setText(*title);
    _chat = std::move(chat);
    // Cleared first because SetUI can run again on the same item, and a second listener would run
    // the action twice per touch. The listener reads ClickChatAction and _chat at the touch, so
    // the action may be set after SetUI.
    Button->removeAllListeners();
    Button->addListener([this] {
        if (ClickChatAction)
            ClickChatAction(_chat);
    });
}
