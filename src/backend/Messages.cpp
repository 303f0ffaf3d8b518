// Messages: sending with one reader entry per chat member, the message listener with the cache,
// naming and reader removal, and the deletion of a message by its last reader.
#include "backend/FirebaseController.h"

#include "common/Log.h"
#include "platform/clock/Detached.h"
#include "records/JsonForm.h"
#include "records/TreePaths.h"

#include <QString>

#include <algorithm>
#include <map>

namespace paths = quorrel::records::paths;
using quorrel::backend::raise;
using quorrel::backend::RecordChange;
using quorrel::clock::startDetached;

namespace {
const std::string kSystemSender = "SYSTEM";
const std::string kSystemName = "QUORREL BOT";
const std::string kHiddenLabel = "QUORREL";
constexpr int kMaxMessageReads = 26;
constexpr int kMaxNameLookups = 20;

QString qstr(const std::string& text) { return QString::fromStdString(text); }
} // namespace

void FirebaseController::SendMessage(Message message, PlainAction callback, ErrorAction fallback)
{
    startDetached(SendMessageAsync(std::move(message), std::move(callback), fallback), QStringLiteral("SendMessage"),
                  [fallback] { raise(fallback, BackendError{"SendMessage failed"}); });
}

QCoro::Task<> FirebaseController::SendMessageAsync(Message message, PlainAction callback, ErrorAction fallback)
{
    if (!servicesReady() || !paths::IsValidKey(message.idChat)) {
        raise(fallback, BackendError{"SendMessage: no chat " + message.idChat});
        co_return;
    }
    const auto node = reference.child(qstr(std::string(paths::Messages))).push();
    message.id = node.key().toStdString();
    const auto chat = co_await GetChat(message.idChat);
    if (!chat) {
        // A record no chat would ever list is not stored at all.
        raise(fallback, BackendError{"Error al obtener el chat " + message.idChat});
        co_return;
    }

    // The record and one reader entry per member land in one update, so nobody ever sees the
    // record without its readers (and deletes it as read by all).
    std::map<QString, nlohmann::json> changes;
    const std::string recordPath = paths::messagePath(message.id);
    const nlohmann::json record = nlohmann::json::parse(quorrel::records::ToJson(message));
    for (const auto& [field, value] : record.items())
        if (field != paths::child::RemainingReaders) // stored as the keyed entries below
            changes[qstr(recordPath + "/" + field)] = value;
    for (const Beans::MemberChat& member : chat->Members) {
        if (!paths::IsValidKey(member.idUser)) {
            quorrel::log::error("Reader " + member.idUser + " of chat " + message.idChat + " is not a valid key");
            continue;
        }
        changes[qstr(paths::messageReaderPath(message.id, member.idUser))] = member.idUser;
        quorrel::log::debug("Reader added: " + member.idUser + " to message " + message.id);
    }
    const auto written = co_await Guard(reference.update(changes));
    if (!written.ok()) {
        raise(fallback, BackendError{written.error().text().toStdString()});
        co_return;
    }
    const std::string listed = co_await AppendMessageToChat(message.idChat, message.id);
    if (!listed.empty()) {
        // Unlisted, nobody would ever receive it, nor delete it as last reader.
        const auto removed = co_await Guard(node.remove());
        if (!removed.ok())
            quorrel::log::error("Message " + message.id
                                + " not listed and not removed: " + removed.error().text().toStdString());
        raise(fallback, BackendError{listed});
        co_return;
    }
    raise(callback);
}

QCoro::Task<std::string> FirebaseController::AppendMessageToChat(std::string idChat, std::string idMessage)
{
    // Appended to the chat as stored, so a message sent by another device meanwhile, or a
    // member who joined, is kept.
    auto outcomeUpdate = quorrel::backend::updateRecord<Chat>(
        reference.child(qstr(paths::chatPath(idChat))), [idMessage](std::optional<Chat>& stored) {
            if (!stored)
                return RecordChange::Abort;
            if (std::find(stored->Messages.begin(), stored->Messages.end(), idMessage) == stored->Messages.end())
                stored->Messages.push_back(idMessage);
            return RecordChange::Write;
        });
    const auto outcome = co_await Guard(std::move(outcomeUpdate));
    if (outcome.ok && outcome.committed)
        co_return std::string();
    const std::string failure = "Message " + idMessage + " not added to chat " + idChat + ": "
        + (outcome.ok ? std::string("the chat is gone") : outcome.error);
    quorrel::log::error(failure);
    co_return failure;
}

void FirebaseController::ListenForMessages(MessageAction callback, ErrorAction fallback, Chat chat)
{
    _messagesChildChangedEvent.detach();
    if (!servicesReady() || !paths::IsValidKey(chat.IdChat)) {
        raise(fallback, BackendError{"ListenForMessages: no chat " + chat.IdChat});
        return;
    }
    // Each delivery needs only the chat's id: capturing the record would copy its whole id list
    // per message, which makes opening a long chat quadratic.
    _messagesChildChangedEvent =
        reference.child(qstr(paths::chatMessagesPath(chat.IdChat)))
            .onChildAdded(
                [this, callback, fallback, idChat = chat.IdChat](const QString&, const nlohmann::json& value) {
                    if (!value.is_string())
                        return;
                    const std::string idMessage = value.get<std::string>();
                    startDetached(
                        ReceiveMessage(idMessage, idChat, callback, fallback), QStringLiteral("ListenForMessages"),
                        [fallback, idMessage] { raise(fallback, BackendError{"Mensaje no recibido: " + idMessage}); });
                },
                [fallback](const quorrel::tree::TreeError& error) {
                    raise(fallback, BackendError{error.text().toStdString()});
                });
}

QCoro::Task<> FirebaseController::ReceiveMessage(std::string idMessage, std::string idChat, MessageAction callback,
                                                 ErrorAction fallback)
{
    quorrel::log::debug("NEW MESSAGE ID:" + idMessage);
    if (auto cached = _cacheMessages->GetMessage(idMessage)) {
        quorrel::log::debug("Message " + idMessage + " from cache");
        raise(callback, std::move(cached));
        co_return;
    }
    auto message = co_await GetMessage(idMessage);
    int attempt = 1;
    while (!message) {
        if (attempt >= kMaxMessageReads) {
            raise(fallback, BackendError{"Mensaje no recuperado de RealTimeDatabase:" + idMessage});
            co_return;
        }
        ++attempt;
        quorrel::log::debug("Reading message " + idMessage + " again, attempt " + std::to_string(attempt));
        message = co_await GetMessage(idMessage);
    }
    if (message->senderid == kSystemSender) {
        message->senderDisplayName = kSystemName;
    } else {
        message->senderDisplayName.clear();
        for (int lookup = 1; lookup <= kMaxNameLookups && message->senderDisplayName.empty(); ++lookup) {
            quorrel::log::debug("Looking up sender name of " + idMessage + ", attempt " + std::to_string(lookup));
            message->senderDisplayName = co_await GetDisplayName(message->senderid, idChat);
        }
    }
    if (!message->senderDisplayName.empty()) {
        quorrel::log::debug("Sender name found: " + message->senderDisplayName);
        _cacheMessages->AddMessage(*message);
        startDetached(RemoveReader(idMessage, userApp.Id), QStringLiteral("RemoveReader"));
    }
    auto shown = _cacheMessages->GetMessage(idMessage);
    raise(callback, shown ? std::move(shown) : std::make_shared<const Message>(std::move(*message)));
}

QCoro::Task<std::optional<Message>> FirebaseController::GetMessage(std::string idMessage)
{
    if (!servicesReady() || !paths::IsValidKey(idMessage)) {
        quorrel::log::error("Error al obtener el mensaje " + idMessage);
        co_return std::nullopt;
    }
    const auto read = co_await Guard(reference.child(qstr(paths::messagePath(idMessage))).getJson());
    if (!read.ok()) {
        quorrel::log::error("Error al obtener el mensaje " + idMessage);
        co_return std::nullopt;
    }
    if (!read.value())
        co_return std::nullopt;
    try {
        co_return quorrel::records::MessageFromJson(read.value()->toStdString());
    } catch (const quorrel::records::JsonFormError& error) {
        quorrel::log::error("Error al obtener el mensaje " + idMessage + ": " + error.what());
        co_return std::nullopt;
    }
}

void FirebaseController::DeleteMessage(const std::string& idMessage)
{
    if (servicesReady() && paths::IsValidKey(idMessage))
        reference.child(qstr(paths::messagePath(idMessage))).remove();
}

QCoro::Task<> FirebaseController::RemoveReader(std::string idMessage, std::string idReader)
{
    if (!servicesReady() || !paths::IsValidKey(idMessage) || !paths::IsValidKey(idReader))
        co_return;
    // Removing the entry and seeing what is left is one atomic step, so of two last readers
    // acting at once exactly one sees none left and deletes the record.
    const auto readers = reference.child(qstr(paths::messageReadersPath(idMessage)));
    auto resultUpdate = readers.runTransaction(
        [idReader](const std::optional<nlohmann::json>& current) -> std::optional<nlohmann::json> {
            if (!current || current->is_null())
                return nlohmann::json(nullptr);
            if (!current->is_object())
                return std::nullopt; // not reader entries: nobody can tell who is left
            nlohmann::json left = *current;
            left.erase(idReader);
            return left.empty() ? nlohmann::json(nullptr) : left;
        });
    const auto result = co_await Guard(std::move(resultUpdate));
    if (!result.ok()) {
        quorrel::log::error("Error al obtener los readers del mensaje " + idMessage);
        co_return;
    }
    const auto& left = result.value().value;
    if (!result.value().committed) {
        quorrel::log::error("Error al obtener los readers del mensaje " + idMessage
                            + ": the readers are not a set of entries; the message is kept");
        co_return;
    }
    const std::size_t count = left && left->is_object() ? left->size() : 0;
    quorrel::log::debug("Reader " + idReader + " removed from message " + idMessage
                        + ", readers left: " + std::to_string(count));
    if (count == 0)
        DeleteMessage(idMessage);
}

QCoro::Task<std::string> FirebaseController::GetDisplayName(std::string senderId, std::string idChat)
{
    const auto chat = co_await GetChat(idChat);
    // A chat that cannot be read now tells nothing about the sender: no name, so the message is
    // neither cached under the hidden label nor marked as received, and the next delivery asks again.
    if (!chat) {
        quorrel::log::debug("Returning displayname:");
        co_return std::string();
    }
    if (!chat->isUserVisible(senderId)) {
        quorrel::log::debug("Returning displayname: " + kHiddenLabel);
        co_return kHiddenLabel;
    }
    std::string name;
    const auto read = co_await Guard(reference.child(qstr(paths::userDisplayNamePath(senderId))).getValue());
    if (!read.ok())
        quorrel::log::error("Error al obtener DisplayName de " + senderId);
    else if (read.value() && read.value()->is_string())
        name = read.value()->get<std::string>();
    quorrel::log::debug("Returning displayname:" + name);
    co_return name;
}
