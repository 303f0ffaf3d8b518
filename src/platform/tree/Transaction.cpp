// Reference::runTransaction: compare-and-set by hash with retries.

#include "platform/tree/Reference.h"

#include "common/Log.h"
#include "common/TreeValue.h"
#include "platform/tree/DatabaseCore.h"
#include "platform/tree/ErrorTexts.h"
#include "platform/tree/TreeValue.h"

namespace quorrel::tree {

namespace {

// Counts writes refused as stale. The limit is tested after the update function has run, so the
// function may run a 26th time, and an abort there still ends as an abort, not as "maxretry".
constexpr int kMaxTries = 25;

// Keeps the path listened (so its copy stays current) for as long as the transaction runs.
class LocationLease {
public:
    LocationLease(std::weak_ptr<detail::DatabaseCore> core, common::TreePath path)
        : _core(std::move(core)), _path(std::move(path))
    {
        if (auto core = _core.lock())
            core->retainLocation(_path);
    }
    ~LocationLease()
    {
        if (auto core = _core.lock())
            core->releaseLocation(_path);
    }
    // A copy would release the location a second time for a single retain.
    LocationLease(const LocationLease&) = delete;
    LocationLease& operator=(const LocationLease&) = delete;

private:
    std::weak_ptr<detail::DatabaseCore> _core;
    common::TreePath _path;
};

std::optional<nlohmann::json> presented(const nlohmann::json& normalizedValue)
{
    if (normalizedValue.is_null())
        return std::nullopt;
    return detail::exported(normalizedValue);
}

// A free coroutine with by-value parameters: they live in its frame, so the Reference that started
// it may be destroyed while it waits.
QCoro::Task<TreeResult<TransactionResult>> transact(std::weak_ptr<detail::DatabaseCore> weakCore, common::TreePath path,
                                                    TransactionFunction update)
{
    const LocationLease lease(weakCore, path);
    int tries = 0;
    // What the last write sent when the connection dropped before its answer.
    std::optional<nlohmann::json> unconfirmed;
    while (true) {
        std::shared_ptr<detail::ReplySlot> complete;
        // The strong pointer ends with this `if`, so the wait below does not keep the core alive;
        // it has to be locked again afterwards.
        if (auto core = weakCore.lock())
            complete = core->whenComplete(path);
        if (!complete)
            co_return detail::closedError();
        const detail::ServerReply listened = co_await *complete;
        if (!listened.ok())
            co_return listened.error();

        auto core = weakCore.lock();
        if (!core)
            co_return detail::closedError();
        // Nothing is awaited between this copy and copyHash() below, so the hash sent belongs to
        // the value the function saw.
        const nlohmann::json current = core->copy(path);
        // Say a counter went from 5 to 6 and the answer was lost: finding 6 means done, finding 5
        // means the function runs again.
        if (unconfirmed && *unconfirmed == current) {
            // The write landed before the drop; running again would apply it twice.
            co_return TransactionResult{true, presented(current)};
        }
        // Only the first look after a drop may take a match for its own write; a later match could
        // be someone else's.
        unconfirmed.reset();

        const std::optional<nlohmann::json> next = update(presented(current));
        if (!next)
            co_return TransactionResult{false, presented(current)};
        if (tries == kMaxTries) {
            log::warning("Database: transaction at " + path.toString() + " gave up after 25 tries");
            co_return TreeError{
                QStringLiteral("maxretry"),
                QStringLiteral("The transaction gave up after 25 tries; others kept changing the value")};
        }
        ++tries;
        std::shared_ptr<detail::ReplySlot> written = core->compareAndSet(path, *next, core->copyHash(path));
        core.reset(); // do not keep the Database's engine alive while waiting
        const detail::ServerReply reply = co_await *written;
        // The result is built from what was sent, normalized and then exported like any read. A
        // committed removal therefore has committed = true and no value.
        if (reply.ok())
            co_return TransactionResult{true, presented(common::normalizedTreeValue(*next))};
        if (reply.status == u"datastale")
            continue; // the fresh value was pushed before the reply
        if (reply.status == u"disconnected") {
            // Undoes the count above, so drops never use up the 25 tries.
            --tries;
            unconfirmed = common::normalizedTreeValue(*next);
            continue;
        }
        co_return reply.error();
    }
}

} // namespace

QCoro::Task<TreeResult<TransactionResult>> Reference::runTransaction(TransactionFunction update) const
{
    // Tested before the path, so a missing Database gives "closed" even for an invalid path; the
    // empty pointer makes transact() end at its first lock.
    if (_core.expired())
        return transact({}, _path, std::move(update));
    if (!_valid) {
        // The error is a parameter, not a capture: the lambda object is gone after this statement,
        // while parameters are kept in the coroutine's frame.
        return [](TreeError error) -> QCoro::Task<TreeResult<TransactionResult>> {
            co_return error;
        }(detail::invalidPathError());
    }
    return transact(_core, _path, std::move(update));
}

} // namespace quorrel::tree
