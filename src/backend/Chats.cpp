// Chats: the listener on a group's chats and reading one chat.
#include "backend/FirebaseController.h"

#include "common/Log.h"
#include "platform/clock/Detached.h"
#include "records/JsonForm.h"
#include "records/TreePaths.h"

#include <QString>

namespace paths = quorrel::records::paths;
using quorrel::backend::raise;

void FirebaseController::ListenForChats(std::function<void(const Chat&)> callback, ErrorAction fallback,
                                        const std::string& idGroup)
{
    if (!servicesReady() || !paths::IsValidKey(idGroup)) {
        raise(fallback, BackendError{"ListenForChats: no group " + idGroup});
        return;
    }
    // One group is open at a time: the listener of the group opened before ends here.
    for (auto& listener : _chatListeners)
        listener.detach();
    _chatListeners.clear();
    _chatListeners.push_back(
        reference.child(QString::fromStdString(paths::groupChatsPath(idGroup)))
            .onChildAdded(
                [this, callback, idGroup](const QString&, const nlohmann::json& value) {
                    if (value.is_string())
                        quorrel::clock::startDetached(
                            ReportChat(value.get<std::string>(), idGroup, callback), QStringLiteral("ListenForChats"),
                            NoticeOnFailure(QT_TRANSLATE_NOOP("Notices", "No se ha podido leer un chat del grupo")));
                },
                [fallback](const quorrel::tree::TreeError& error) {
                    raise(fallback, BackendError{error.text().toStdString()});
                }));
}

QCoro::Task<> FirebaseController::ReportChat(std::string chatId, std::string idGroup,
                                             std::function<void(const Chat&)> callback)
{
    const auto chat = co_await GetChat(chatId);
    // Other pairs' personal chats are never reported.
    if (!chat || !chat->ContainsUser(userApp.Id))
        co_return;
    // Members can still add chat ids to a group: only the group's own chat is its group chat, and
    // only the draw's pairs say whose a personal chat is.
    const auto group = co_await GetGroup(idGroup);
    if (!group || chat->IdGroup != idGroup || !chat->IsChatOf(userApp.Id, *group)) {
        quorrel::log::warning("Chat " + chatId + " of group " + idGroup
                              + " is neither the group's own chat nor one of a pair of the draw that names this"
                                " user: ignored");
        co_return;
    }
    raise(callback, *chat);
}

QCoro::Task<std::optional<Chat>> FirebaseController::GetChat(std::string chatId)
{
    if (!servicesReady() || !paths::IsValidKey(chatId)) {
        quorrel::log::error("Error al obtener el chat " + chatId);
        co_return std::nullopt;
    }
    const auto read = co_await Guard(reference.child(QString::fromStdString(paths::chatPath(chatId))).getJson());
    if (!read.ok()) {
        quorrel::log::error("Error al obtener el chat " + chatId);
        co_return std::nullopt;
    }
    // A chat that does not exist is a normal answer, so it returns none without the error line
    // that a failed read or an unreadable record writes.
    if (!read.value())
        co_return std::nullopt;
    try {
        co_return quorrel::records::ChatFromJson(read.value()->toStdString());
    } catch (const quorrel::records::JsonFormError& error) {
        quorrel::log::error("Error al obtener el chat " + chatId + ": " + error.what());
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<Chat>> FirebaseController::GetChatMembers(std::string chatId)
{
    if (!servicesReady() || !paths::IsValidKey(chatId)) {
        quorrel::log::error("Error al obtener el chat " + chatId);
        co_return std::nullopt;
    }
    const auto read =
        co_await Guard(reference.child(QString::fromStdString(paths::chatMembersPath(chatId))).getValue());
    if (!read.ok()) {
        quorrel::log::error("Error al obtener el chat " + chatId);
        co_return std::nullopt;
    }
    // A chat always has members: none means no chat. A list may come back with holes (null) or,
    // sparse, as an object, as every record's lists are read.
    if (!read.value() || !(read.value()->is_array() || read.value()->is_object())) {
        if (read.value())
            quorrel::log::error("Error al obtener el chat " + chatId + ": its members are not a list");
        co_return std::nullopt;
    }
    Chat chat;
    chat.IdChat = chatId;
    try {
        for (const auto& member : *read.value())
            if (!member.is_null())
                chat.Members.push_back(quorrel::records::MemberChatFromJsonValue(member));
    } catch (const quorrel::records::JsonFormError& error) {
        quorrel::log::error("Error al obtener el chat " + chatId + ": " + error.what());
        co_return std::nullopt;
    }
    co_return chat;
}
