// Messages: sending with one reader entry per chat member, the message listener with the cache,
// naming and reader removal, and the deletion of a message by its last reader.
#include "backend/FirebaseController.h"

#include "common/Log.h"
#include "platform/clock/Detached.h"
#include "platform/clock/Lifetime.h"
#include "records/JsonForm.h"
#include "records/TreePaths.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <deque>
#include <map>
#include <set>

namespace paths = quorrel::records::paths;
using quorrel::backend::raise;
using quorrel::backend::RecordChange;
using quorrel::clock::startDetached;

namespace {
const std::string kSystemSender = "SYSTEM";
const std::string kSystemName = "QUORREL BOT";
const std::string kHiddenLabel(kHiddenSenderName);
constexpr int kMaxMessageReads = 26;
constexpr int kMaxNameLookups = 20;

QString qstr(const std::string& text) { return QString::fromStdString(text); }

// Stands for a stored record without a message's form (a content that is a number): a text with no
// content, which shows as unreadable, keeping the sender id and time when they are texts.
Message unreadableMessage(const std::string& idMessage, const std::string& stored)
{
    const auto value = nlohmann::json::parse(stored, nullptr, false);
    const auto text = [&value](const char* key) {
        return value.is_object() && value.contains(key) && value[key].is_string() ? value[key].get<std::string>()
                                                                                  : std::string();
    };
    Message message;
    message.id = idMessage;
    message.type = "text";
    message.senderid = text("senderid");
    message.dateTime = text("dateTime");
    return message;
}

// The outcome of one message's listing: empty when its chat lists it, else why not. A waiting
// coroutine resumes from the event loop, never inside fulfil().
class ListingSlot : public std::enable_shared_from_this<ListingSlot> {
public:
    void fulfil(std::string failure)
    {
        if (_outcome)
            return;
        _outcome = std::move(failure);
        if (_waiter)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter = _waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
    struct Awaiter {
        std::shared_ptr<ListingSlot> slot;
        bool await_ready() const noexcept { return slot->_outcome.has_value(); }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { slot->_waiter = waiter; }
        std::string await_resume() { return *slot->_outcome; }
    };
    Awaiter operator co_await() { return Awaiter{shared_from_this()}; }

private:
    std::optional<std::string> _outcome;
    std::coroutine_handle<> _waiter;
};

QCoro::Task<std::string> awaitListing(std::shared_ptr<ListingSlot> slot) { co_return co_await *slot; }

// Delivers a message listener's messages in the order of the chat's list, whatever order their
// reads finish in: a message from the cache does not overtake one still being read, so every
// device shows messages of the same second in the same order. The reads themselves still run
// side by side. A read that has not finished `holdBack` after its message was reported holds the
// later ones no longer: they go on, and it is delivered when it arrives (the chat screen puts it
// in its place by time). Main loop only.
class DeliveryOrder {
public:
    DeliveryOrder(FirebaseController::MessageAction callback, FirebaseController::ErrorAction fallback,
                  std::chrono::milliseconds holdBack)
        : _callback(std::move(callback)), _fallback(std::move(fallback)), _holdBack(holdBack)
    {
        _holdTimer.setSingleShot(true);
        QObject::connect(&_holdTimer, &QTimer::timeout, &_holdTimer, [this] { passOverLateReads(); });
    }

    // The place of the next child the listener reports.
    std::uint64_t next(const std::string& idMessage)
    {
        _waiting.push_back({Clock::now() + _holdBack, idMessage});
        armHoldTimer();
        return _reported++;
    }
    void deliver(std::uint64_t place, std::shared_ptr<const Message> message)
    {
        if (place < _delivered) {
            // Already delivered (a failure after the delivery changes nothing), or passed over.
            if (_late.erase(place) && message) {
                quorrel::log::info("Message " + message->id + " shown late, after the ones listed after it");
                hand(std::move(message));
            }
            return;
        }
        _done.emplace(place, std::move(message));
        flush();
    }
    // Nothing to show for this place (the message could not be read).
    void skip(std::uint64_t place) { deliver(place, nullptr); }

private:
    void flush()
    {
        // A delivery made from inside the callback is picked up by the loop already running.
        if (_flushing)
            return;
        _flushing = true;
        // Left set, every later message of the chat would wait here for good.
        const auto reset = qScopeGuard([this] { _flushing = false; });
        for (auto ready = _done.find(_delivered); ready != _done.end(); ready = _done.find(_delivered)) {
            auto message = std::move(ready->second);
            _done.erase(ready);
            advance();
            if (message)
                hand(std::move(message));
        }
        armHoldTimer();
    }

    void advance()
    {
        ++_delivered;
        _waiting.pop_front();
    }

    void armHoldTimer()
    {
        if (_waiting.empty() || _holdTimer.isActive())
            return;
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(_waiting.front().due - Clock::now());
        _holdTimer.start(std::max(wait, std::chrono::milliseconds(0)));
    }

    // The reads at the head that have taken too long stop holding the messages after them.
    void passOverLateReads()
    {
        const auto now = Clock::now();
        while (!_waiting.empty() && !_done.contains(_delivered) && _waiting.front().due <= now) {
            quorrel::log::warning("Message " + _waiting.front().idMessage
                                  + " still being read: the messages listed after it go first");
            _late.insert(_delivered);
            advance();
        }
        flush();
    }

    // A callback that throws loses its own message only, and is reported under that message's id
    // (not under the read that happened to run the delivery); the messages after it go on.
    void hand(std::shared_ptr<const Message> message)
    {
        const std::string idMessage = message->id;
        std::string failure;
        try {
            quorrel::backend::raise(_callback, std::move(message));
            return;
        } catch (const quorrel::clock::OwnerGone&) {
            return; // its screen is gone: nothing to show it on
        } catch (const std::exception& error) {
            failure = error.what();
        } catch (...) {
            failure = "unknown exception";
        }
        const std::string text = "Mensaje no recibido: " + idMessage;
        quorrel::log::error(text + ": " + failure);
        try {
            quorrel::backend::raise(_fallback, quorrel::backend::BackendError{text});
        } catch (const std::exception& error) {
            quorrel::log::error(text + ": failure action: " + error.what());
        } catch (...) {
            quorrel::log::error(text + ": failure action: unknown exception");
        }
    }

    using Clock = std::chrono::steady_clock;
    struct Waiting {
        Clock::time_point due; // when it stops holding the later ones
        std::string idMessage;
    };

    FirebaseController::MessageAction _callback;
    FirebaseController::ErrorAction _fallback;
    std::chrono::milliseconds _holdBack;
    std::uint64_t _reported = 0;
    std::uint64_t _delivered = 0;
    bool _flushing = false;
    std::map<std::uint64_t, std::shared_ptr<const Message>> _done;
    std::deque<Waiting> _waiting;  // the places from _delivered on, in order
    std::set<std::uint64_t> _late; // passed over, still being read
    QTimer _holdTimer;
};
} // namespace

namespace quorrel::backend {

// The listings of the messages sent from this device, per chat in send order. A message is listed
// only after every earlier one sent from here into the same chat was listed or given up, each at the
// next free place of the chat's list. So a burst sent while the server is away reaches the chat in
// send order once it is back, and this device's own appends do not compete with each other for a
// place. Main loop only.
class ChatListings : public std::enable_shared_from_this<ChatListings> {
public:
    explicit ChatListings(quorrel::tree::Reference root) : _root(std::move(root)) {}
    ChatListings(const ChatListings&) = delete;
    ChatListings& operator=(const ChatListings&) = delete;

    // Holds the message's place among this device's messages to `idChat`.
    void reserve(const std::string& idChat, const std::string& idMessage)
    {
        _chats[idChat].queue.push_back({idMessage, std::make_shared<ListingSlot>(), false});
    }
    // The message may be listed as soon as those before it are; the slot tells the outcome.
    std::shared_ptr<ListingSlot> ready(const std::string& idChat, const std::string& idMessage)
    {
        Entry* entry = find(idChat, idMessage);
        // Only a ListingTicket hands a message over, and it holds the message's place until then.
        Q_ASSERT_X(entry, "ChatListings::ready", "a message handed over without its place");
        entry->ready = true;
        auto slot = entry->slot;
        start(idChat);
        return slot;
    }
    // `place` of the chat's list holds a message (seen or written): the next one goes after it.
    void learn(const std::string& idChat, std::int64_t place)
    {
        auto& next = _next[idChat];
        next = std::max(next, place + 1);
    }
    // The message will not be listed (its record was not stored): those after it go on.
    void drop(const std::string& idChat, const std::string& idMessage)
    {
        auto chat = _chats.find(idChat);
        if (chat == _chats.end())
            return;
        auto& queue = chat->second.queue;
        queue.erase(std::remove_if(queue.begin(), queue.end(),
                                   [&](const Entry& entry) { return entry.idMessage == idMessage; }),
                    queue.end());
        start(idChat);
    }

private:
    struct Entry {
        std::string idMessage;
        std::shared_ptr<ListingSlot> slot;
        bool ready = false;
    };
    struct PerChat {
        std::deque<Entry> queue; // not yet listed, in send order
        bool listing = false;    // a transaction for this chat is under way
    };

    Entry* find(const std::string& idChat, const std::string& idMessage)
    {
        auto chat = _chats.find(idChat);
        if (chat == _chats.end())
            return nullptr;
        for (Entry& entry : chat->second.queue)
            if (entry.idMessage == idMessage)
                return &entry;
        return nullptr;
    }

    void start(const std::string& idChat)
    {
        auto chat = _chats.find(idChat);
        if (chat == _chats.end())
            return;
        if (chat->second.queue.empty() && !chat->second.listing) {
            _chats.erase(chat);
            return;
        }
        if (chat->second.listing || !chat->second.queue.front().ready)
            return;
        std::vector<Entry> batch;
        auto& queue = chat->second.queue;
        while (!queue.empty() && queue.front().ready) {
            batch.push_back(std::move(queue.front()));
            queue.pop_front();
        }
        chat->second.listing = true;
        startDetached(List(shared_from_this(), idChat, batch), QStringLiteral("SendMessage listing"),
                      [weak = weak_from_this(), idChat, batch] {
                          for (const Entry& entry : batch)
                              entry.slot->fulfil("Message " + entry.idMessage + " not added to chat " + idChat);
                          if (auto self = weak.lock())
                              self->finished(idChat);
                      });
    }

    void finished(const std::string& idChat)
    {
        if (auto chat = _chats.find(idChat); chat != _chats.end())
            chat->second.listing = false;
        start(idChat);
    }

    static QCoro::Task<> List(std::shared_ptr<ChatListings> self, std::string idChat, std::vector<Entry> batch)
    {
        const auto list = self->_root.child(qstr(paths::chatMessagesPath(idChat)));
        std::optional<std::int64_t> place;
        if (const auto known = self->_next.find(idChat); known != self->_next.end())
            place = known->second;
        else
            place = co_await firstFreePlace(list);
        for (const Entry& entry : batch) {
            std::string failure = "the chat's list cannot be read";
            if (place) {
                // A named task: g++ 12 mishandles temporaries of a co_await inside an expression.
                auto listing = listAt(list, *place, entry.idMessage);
                failure = co_await std::move(listing);
            }
            if (failure.empty()) {
                self->learn(idChat, (*place)++);
                entry.slot->fulfil(std::string());
                continue;
            }
            const std::string text = "Message " + entry.idMessage + " not added to chat " + idChat + ": " + failure;
            quorrel::log::error(text);
            entry.slot->fulfil(text);
        }
        self->finished(idChat);
    }

    // Puts `idMessage` at the first free place from `place` on (which it moves past the entry):
    // a compare-and-set on that one entry, so a send reads a few short entries and never the
    // chat's whole list, which grows with every message. Places that other devices took meanwhile
    // are stepped over; a place that already holds this message counts as listed (a resend after
    // a lost answer). Empty when listed, else why not (the rules refuse an append to a chat that is
    // gone or that the sender is not in).
    static QCoro::Task<std::string> listAt(quorrel::tree::Reference list, std::int64_t& place, std::string idMessage)
    {
        for (;;) {
            const nlohmann::json wanted = idMessage;
            const quorrel::tree::Reference entry = list.child(QString::number(place));
            auto transaction = entry.runTransaction(
                [wanted](const std::optional<nlohmann::json>& current) -> std::optional<nlohmann::json> {
                    if (!current || current->is_null())
                        return wanted;
                    return std::nullopt;
                });
            const auto outcome = co_await std::move(transaction);
            if (!outcome.ok())
                co_return outcome.error().text().toStdString();
            const bool listed = outcome.value().committed || outcome.value().value == wanted;
            if (listed)
                co_return std::string();
            ++place;
        }
    }

    // The first place of a chat's list not taken, found with a handful of reads of single entries:
    // the list's length is bracketed by doubling, then halved down to the exact place.
    static QCoro::Task<std::optional<std::int64_t>> firstFreePlace(quorrel::tree::Reference list)
    {
        std::int64_t taken = -1; // the highest place known to be taken
        std::int64_t free = 0;   // a place known to be free, once `bracketed`
        bool bracketed = false;
        while (!bracketed || free - taken > 1) {
            const std::int64_t probe =
                bracketed ? taken + (free - taken) / 2 : std::max<std::int64_t>(0, 2 * taken + 1);
            const quorrel::tree::Reference entry = list.child(QString::number(probe));
            auto reading = entry.getValue();
            const auto read = co_await std::move(reading);
            if (!read.ok()) {
                quorrel::log::error("Error al obtener la lista de mensajes: " + read.error().text().toStdString());
                co_return std::nullopt;
            }
            if (read.value() && !read.value()->is_null()) {
                taken = probe;
            } else {
                free = probe;
                bracketed = true;
            }
        }
        co_return free;
    }

    quorrel::tree::Reference _root;
    std::map<std::string, PerChat> _chats;
    // Per chat, the first place of its list after the last one this device saw taken.
    std::map<std::string, std::int64_t> _next;
};

} // namespace quorrel::backend

namespace {
// Gives up a reserved listing unless the message was handed over to be listed.
class ListingTicket {
public:
    ListingTicket(std::shared_ptr<quorrel::backend::ChatListings> listings, std::string idChat, std::string idMessage)
        : _listings(std::move(listings)), _idChat(std::move(idChat)), _idMessage(std::move(idMessage))
    {
        _listings->reserve(_idChat, _idMessage);
    }
    ~ListingTicket()
    {
        if (!_handedOver)
            _listings->drop(_idChat, _idMessage);
    }
    ListingTicket(const ListingTicket&) = delete;
    ListingTicket& operator=(const ListingTicket&) = delete;

    std::shared_ptr<ListingSlot> handOver()
    {
        _handedOver = true;
        return _listings->ready(_idChat, _idMessage);
    }

private:
    std::shared_ptr<quorrel::backend::ChatListings> _listings;
    std::string _idChat;
    std::string _idMessage;
    bool _handedOver = false;
};
} // namespace

std::string FirebaseController::NewMessageId() const
{
    if (!servicesReady())
        return {};
    return reference.child(qstr(std::string(paths::Messages))).push().key().toStdString();
}

std::shared_ptr<quorrel::backend::ChatListings> FirebaseController::Listings()
{
    if (!_chatListings)
        _chatListings = std::make_shared<quorrel::backend::ChatListings>(reference);
    return _chatListings;
}

void FirebaseController::SendMessage(Message message, PlainAction callback, ErrorAction fallback)
{
    startDetached(SendMessageAsync(std::move(message), std::move(callback), fallback), QStringLiteral("SendMessage"),
                  [fallback] { raise(fallback, BackendError{"SendMessage failed"}); });
}

QCoro::Task<> FirebaseController::SendMessageAsync(Message message, PlainAction callback, ErrorAction fallback,
                                                   std::string notReader)
{
    if (!servicesReady() || !paths::IsValidKey(message.idChat)) {
        raise(fallback, BackendError{"SendMessage: no chat " + message.idChat});
        co_return;
    }
    const auto messages = reference.child(qstr(std::string(paths::Messages)));
    if (!message.id.empty() && !paths::IsValidKey(message.id)) {
        raise(fallback, BackendError{"SendMessage: no valid id " + message.id});
        co_return;
    }
    const auto node = message.id.empty() ? messages.push() : messages.child(qstr(message.id));
    message.id = node.key().toStdString();
    // Its place in the chat's list is taken now, in send order; given up on any early end.
    ListingTicket listing(Listings(), message.idChat, message.id);
    const auto chat = co_await GetChatMembers(message.idChat);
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
        if (member.idUser == notReader)
            continue;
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
    // When the listing reports it back, this device takes its own message from here, named as the
    // chat names its sender, and reads nothing.
    const bool own = message.senderid == userApp.Id;
    if (own || message.senderid == kSystemSender) {
        Message shown = message;
        shown.senderDisplayName = !own        ? kSystemName
            : chat->isUserVisible(userApp.Id) ? userApp.DisplayName
                                              : kHiddenLabel;
        _sentHere.insert_or_assign(message.id, std::move(shown));
    }
    const std::string listed = co_await Guard(awaitListing(listing.handOver()));
    if (!listed.empty()) {
        // Unlisted, nobody would ever receive it, nor delete it as last reader.
        _sentHere.erase(message.id);
        const auto removed = co_await Guard(node.remove());
        if (!removed.ok())
            quorrel::log::error("Message " + message.id
                                + " not listed and not removed: " + removed.error().text().toStdString());
        raise(fallback, BackendError{listed});
        co_return;
    }
    raise(callback);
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
    auto order = std::make_shared<DeliveryOrder>(std::move(callback), fallback, _settings.messageHoldBack);
    _messagesChildChangedEvent =
        reference.child(qstr(paths::chatMessagesPath(chat.IdChat)))
            .onChildAdded(
                [this, order, fallback, idChat = chat.IdChat, listings = Listings()](const QString& key,
                                                                                     const nlohmann::json& value) {
                    bool isPlace = false;
                    if (const qlonglong place = key.toLongLong(&isPlace); isPlace && place >= 0)
                        listings->learn(idChat, place);
                    if (!value.is_string())
                        return;
                    const std::string idMessage = value.get<std::string>();
                    const std::uint64_t place = order->next(idMessage);
                    // Each read ends in exactly one of these, or in the failure action.
                    auto delivered = [order, place](std::shared_ptr<const Message> message) {
                        order->deliver(place, std::move(message));
                    };
                    auto failed = [order, place, fallback](const BackendError& error) {
                        order->skip(place);
                        raise(fallback, error);
                    };
                    startDetached(ReceiveMessage(idMessage, idChat, delivered, failed),
                                  QStringLiteral("ListenForMessages"),
                                  [failed, idMessage] { failed(BackendError{"Mensaje no recibido: " + idMessage}); });
                },
                [fallback](const quorrel::tree::TreeError& error) {
                    raise(fallback, BackendError{error.text().toStdString()});
                });
}

QCoro::Task<> FirebaseController::ReceiveMessage(std::string idMessage, std::string idChat, MessageAction callback,
                                                 ErrorAction fallback)
{
    quorrel::log::debug("NEW MESSAGE ID:" + idMessage);
    co_await Guard(CacheReady());
    if (auto cached = _cacheMessages->GetMessage(idMessage)) {
        quorrel::log::debug("Message " + idMessage + " from cache");
        raise(callback, std::move(cached));
        co_return;
    }
    std::optional<Message> message;
    auto sentHere = _sentHere.extract(idMessage);
    if (sentHere)
        message = std::move(sentHere.mapped());
    else
        message = co_await GetMessage(idMessage);
    if (message && message->content.empty()) {
        // A record without a message's form: shown in its place as unreadable; neither cached nor
        // taken off the readers, so a record set right later still reaches this reader.
        message->idChat = idChat;
        // The stored name is not trusted, as for any message.
        if (!message->senderid.empty())
            message->senderDisplayName = co_await GetDisplayName(message->senderid, idChat);
        raise(callback, std::make_shared<const Message>(std::move(*message)));
        co_return;
    }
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
    // A message this device sent comes named already.
    if (message->senderid == kSystemSender && !sentHere) {
        if (co_await IsAppNotice(*message)) {
            message->senderDisplayName = kSystemName;
        } else {
            quorrel::log::warning("Message " + idMessage
                                  + ": a notice that tells of nobody its writer may speak for,"
                                    " shown as written by "
                                  + message->senderDisplayName);
            message->senderid = message->senderDisplayName;
        }
    }
    if (message->senderid != kSystemSender && !sentHere) {
        message->senderDisplayName.clear();
        for (int lookup = 1; lookup <= kMaxNameLookups && message->senderDisplayName.empty(); ++lookup) {
            quorrel::log::debug("Looking up sender name of " + idMessage + ", attempt " + std::to_string(lookup));
            message->senderDisplayName = co_await GetDisplayName(message->senderid, idChat);
        }
    }
    if (!message->senderDisplayName.empty()) {
        quorrel::log::debug("Sender name found: " + message->senderDisplayName);
        _cacheMessages->AddMessage(std::move(*message));
        // The message stays stored for this reader: it is read from the cache all the same.
        startDetached(RemoveReader(idMessage, userApp.Id), QStringLiteral("RemoveReader"),
                      [idMessage] { quorrel::log::warning("Message " + idMessage + " still lists this reader"); });
    }
    auto shown = _cacheMessages->GetMessage(idMessage);
    raise(callback, shown ? std::move(shown) : std::make_shared<const Message>(std::move(*message)));
}

QCoro::Task<bool> FirebaseController::IsAppNotice(Message notice)
{
    std::string text;
    try {
        text = notice.GetContent();
    } catch (const std::exception&) {
        co_return false;
    }
    const std::string& writer = notice.senderDisplayName;
    const auto subject = [&text](std::string_view ending) -> std::optional<std::string> {
        if (!text.ends_with(ending))
            return std::nullopt;
        return text.substr(0, text.size() - ending.size());
    };
    const auto joined = subject(kJoinedNoticeEnding);
    const auto left = subject(kLeftNoticeEnding);
    if ((!joined && !left) || !paths::IsValidKey(writer))
        co_return false;
    if ((joined ? *joined : *left) == co_await GetDisplayName(writer))
        co_return true;
    // The administrator tells of the member they took out.
    if (!left)
        co_return false;
    const auto chat = co_await GetChat(notice.idChat);
    if (!chat)
        co_return false;
    const auto group = co_await GetGroup(chat->IdGroup);
    co_return group && group->AdminUser == writer;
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
        co_return unreadableMessage(idMessage, read.value()->toStdString());
    }
}

QCoro::Task<bool> FirebaseController::DeleteMessage(std::string idMessage)
{
    if (!servicesReady() || !paths::IsValidKey(idMessage))
        co_return false;
    auto removal = reference.child(qstr(paths::messagePath(idMessage))).remove();
    const auto removed = co_await Guard(std::move(removal));
    if (!removed.ok())
        quorrel::log::error("Message " + idMessage
                            + " read by all not removed: " + removed.error().text().toStdString());
    co_return removed.ok();
}

QCoro::Task<> FirebaseController::RemoveReader(std::string idMessage, std::string idReader)
{
    if (!servicesReady() || !paths::IsValidKey(idMessage) || !paths::IsValidKey(idReader))
        co_return;
    // Removing the entry and seeing what is left is one atomic step, so of two last readers
    // acting at once exactly one sees none left and deletes the record.
    const auto readers = reference.child(qstr(paths::messageReadersPath(idMessage)));
    // Someone with no entry (the member a leave notice is about) has nothing to remove.
    auto notAReader = std::make_shared<bool>(false);
    auto resultUpdate = readers.runTransaction(
        [idReader, notAReader](const std::optional<nlohmann::json>& current) -> std::optional<nlohmann::json> {
            *notAReader = false;
            if (!current || current->is_null())
                return nlohmann::json(nullptr);
            if (!current->is_object())
                return std::nullopt; // not reader entries: nobody can tell who is left
            if (!current->contains(idReader)) {
                *notAReader = true;
                return std::nullopt;
            }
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
    if (!result.value().committed && *notAReader) {
        quorrel::log::debug("Reader " + idReader + " has no entry in message " + idMessage);
        co_return;
    }
    if (!result.value().committed) {
        quorrel::log::error("Error al obtener los readers del mensaje " + idMessage
                            + ": the readers are not a set of entries; the message is kept");
        co_return;
    }
    const std::size_t count = left && left->is_object() ? left->size() : 0;
    quorrel::log::debug("Reader " + idReader + " removed from message " + idMessage
                        + ", readers left: " + std::to_string(count));
    if (count == 0)
        (void)co_await DeleteMessage(idMessage);
}

QCoro::Task<std::string> FirebaseController::GetDisplayName(std::string senderId, std::string idChat)
{
    const auto chat = co_await GetChatMembers(idChat);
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
