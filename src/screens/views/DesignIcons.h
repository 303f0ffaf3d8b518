#pragma once
// The design's pictures for the group screens: the group state icons and the chat icons.

#include "screens/items/ChatUI.h"
#include "screens/items/GroupUI.h"

namespace quorrel::screens {

inline GroupStateIcons groupStateIcons()
{
    return GroupStateIcons{
        QUrl(QStringLiteral("qrc:/Quorrel/groups/images/state-closed.svg")),
        QUrl(QStringLiteral("qrc:/Quorrel/groups/images/state-open.svg")),
        QUrl(QStringLiteral("qrc:/Quorrel/groups/images/state-archived.svg")),
        QUrl(QStringLiteral("qrc:/Quorrel/groups/images/state-published.svg")),
    };
}

inline ChatIcons chatIcons()
{
    return ChatIcons{
        QUrl(QStringLiteral("qrc:/Quorrel/groups/images/chat-group.svg")),
        QUrl(QStringLiteral("qrc:/Quorrel/groups/images/chat-giver.svg")),
        QUrl(QStringLiteral("qrc:/Quorrel/groups/images/chat-receiver.svg")),
    };
}

} // namespace quorrel::screens
