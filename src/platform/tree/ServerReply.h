#pragma once
// A reply to one request and the awaitable that hands it to a coroutine (internal).

#include "platform/tree/TreeResult.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QString>

#include <coroutine>
#include <memory>
#include <optional>

namespace quorrel::tree::detail {

// The server's answer {"s":status,"d":data}, or one the client made up ("disconnected", ...).
struct ServerReply {
    QString status;
    nlohmann::json data;

    [[nodiscard]] bool ok() const { return status == u"ok"; }
    // The error for a failed reply; the message is "d" when it is text.
    [[nodiscard]] TreeError error() const
    {
        return {status, data.is_string() ? QString::fromStdString(data.get<std::string>()) : QString()};
    }
};

// One reply to come. fulfil() resumes the waiting coroutine from the event loop, never inside
// the caller of fulfil(), so that code handling a server message is never re-entered.
class ReplySlot : public std::enable_shared_from_this<ReplySlot> {
public:
    void fulfil(ServerReply reply)
    {
        if (_reply)
            return;
        _reply = std::move(reply);
        if (!_waiter)
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiter = _waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }

    [[nodiscard]] bool fulfilled() const { return _reply.has_value(); }

    // co_await *slot gives the reply.
    struct Awaiter {
        std::shared_ptr<ReplySlot> slot;
        bool await_ready() const noexcept { return slot->_reply.has_value(); }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { slot->_waiter = waiter; }
        ServerReply await_resume() { return std::move(*slot->_reply); }
    };
    Awaiter operator co_await() { return Awaiter{shared_from_this()}; }

private:
    std::optional<ServerReply> _reply;
    std::coroutine_handle<> _waiter;
};

inline std::shared_ptr<ReplySlot> fulfilledSlot(ServerReply reply)
{
    auto slot = std::make_shared<ReplySlot>();
    slot->fulfil(std::move(reply));
    return slot;
}

} // namespace quorrel::tree::detail
