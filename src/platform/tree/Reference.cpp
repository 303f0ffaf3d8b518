#include "platform/tree/Reference.h"

#include "common/Log.h"
#include "common/TreeValue.h"
#include "platform/tree/DatabaseCore.h"
#include "platform/tree/ErrorTexts.h"
#include "platform/tree/TreeValue.h"

namespace quorrel::tree {

namespace {

std::optional<common::TreePath> parsePath(const QString& text)
{
    std::string error;
    std::optional<common::TreePath> path = common::TreePath::parse(text.toStdString(), &error);
    if (!path)
        log::warning("Database: invalid path: " + error);
    return path;
}

// The slot is awaited here, not in the member functions, so nothing touches the (possibly
// temporary) Reference after the request went out.
QCoro::Task<TreeResult<void>> awaitWrite(std::shared_ptr<detail::ReplySlot> slot)
{
    const detail::ServerReply reply = co_await *slot;
    if (!reply.ok())
        co_return reply.error();
    co_return TreeResult<void>();
}

// The result has two levels: an error when the read failed, an empty optional when the node has no
// value. Null is not returned as a value.
QCoro::Task<TreeResult<std::optional<nlohmann::json>>> awaitValue(std::shared_ptr<detail::ReplySlot> slot)
{
    const detail::ServerReply reply = co_await *slot;
    if (!reply.ok())
        co_return reply.error();
    const nlohmann::json value = common::normalizedTreeValue(reply.data);
    if (value.is_null())
        co_return std::optional<nlohmann::json>();
    co_return std::optional<nlohmann::json>(detail::exported(value));
}

QCoro::Task<TreeResult<void>> failedWrite(TreeError error) { co_return error; }

} // namespace

Reference::Reference(std::weak_ptr<detail::DatabaseCore> core, common::TreePath path, bool valid)
    : _core(std::move(core)), _path(std::move(path)), _valid(valid)
{
}

Reference Reference::child(const QString& path) const
{
    const std::optional<common::TreePath> relative = parsePath(path);
    // Invalidity is passed down, so everything made from an invalid reference is invalid too.
    // Depths add up: a relative path that fits by itself can still be too deep below this one.
    if (!_valid || !relative || _path.depth() + relative->depth() > common::kMaxTreeDepth)
        return Reference(_core, _path, false);
    return Reference(_core, _path.concat(*relative), true);
}

Reference Reference::push() const
{
    auto core = _core.lock();
    if (!core || !_valid)
        return Reference(_core, _path, false);
    // The key is made locally, with nothing sent. At the maximum depth the new reference is still
    // built but marked invalid.
    return Reference(_core, _path.child(core->nextPushKey()), _path.depth() < common::kMaxTreeDepth);
}

QString Reference::key() const { return _path.isRoot() ? QString() : QString::fromStdString(_path.lastKey()); }

QString Reference::path() const { return QString::fromStdString(_path.toString()); }

bool Reference::isValid() const { return _valid; }

QCoro::Task<TreeResult<void>> Reference::setJson(const QString& json) const
{
    // Exceptions are turned off, so bad text yields a discarded value instead of throwing.
    const nlohmann::json value = nlohmann::json::parse(json.toStdString(), nullptr, false);
    if (value.is_discarded())
        return failedWrite({QStringLiteral("invalid_argument"), QStringLiteral("The text is not valid JSON")});
    return setValue(value);
}

QCoro::Task<TreeResult<void>> Reference::setValue(const nlohmann::json& value) const
{
    auto core = _core.lock();
    if (!core)
        return failedWrite(detail::closedError());
    if (!_valid)
        return failedWrite(detail::invalidPathError());
    return awaitWrite(core->put(_path, value));
}

QCoro::Task<TreeResult<void>> Reference::update(const std::map<QString, nlohmann::json>& changes) const
{
    auto core = _core.lock();
    if (!core)
        return failedWrite(detail::closedError());
    if (!_valid)
        return failedWrite(detail::invalidPathError());
    nlohmann::json merge = nlohmann::json::object();
    for (const auto& [relative, value] : changes) {
        const std::optional<common::TreePath> path = parsePath(relative);
        // One bad path refuses the whole update before anything is sent. The root is refused
        // because a change must name something below this reference.
        if (!path || path->isRoot())
            return failedWrite(detail::invalidPathError());
        merge[path->toString().substr(1)] = value;
    }
    if (merge.empty())
        return awaitWrite(detail::fulfilledSlot({QStringLiteral("ok"), nullptr}));
    return awaitWrite(core->merge(_path, merge));
}

// Removal is a write of null, so the checks of setValue() apply here too.
QCoro::Task<TreeResult<void>> Reference::remove() const { return setValue(nullptr); }

QCoro::Task<TreeResult<std::optional<nlohmann::json>>> Reference::getValue() const
{
    auto core = _core.lock();
    if (!core)
        return awaitValue(detail::fulfilledSlot({QStringLiteral("closed"), "The database connection was closed"}));
    if (!_valid)
        return awaitValue(
            detail::fulfilledSlot({QStringLiteral("invalid_argument"), "The path is not a valid tree path"}));
    return awaitValue(core->get(_path, nlohmann::json::object()));
}

QCoro::Task<TreeResult<std::optional<QString>>> Reference::getJson() const
{
    // The Reference is used only here, before the first suspension, so a temporary one may be gone
    // while the reply is awaited.
    auto valueTask = getValue();
    const TreeResult<std::optional<nlohmann::json>> value = co_await valueTask;
    if (!value)
        co_return value.error();
    if (!value.value())
        co_return std::optional<QString>();
    // Compact output with non-ASCII characters kept. The replace handler substitutes invalid
    // UTF-8, where the default one would throw.
    co_return std::optional<QString>(
        QString::fromStdString(value.value()->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
}

Query Reference::orderByChild(const QString& childPath) const
{
    const std::optional<common::TreePath> child = parsePath(childPath);
    // Ordering needs a path below the child, so the root is refused; the error shows only when
    // Query::get() runs.
    return Query(_core, _path, _valid && child && !child->isRoot(), child.value_or(common::TreePath()));
}

ListenerHandle Reference::onChildAdded(ChildAddedCallback onAdded, ListenErrorCallback onError) const
{
    detail::ListenRegistry::Listener listener;
    listener.onAdded = std::move(onAdded);
    listener.onError = std::move(onError);
    return listen(std::move(listener));
}

ListenerHandle Reference::onValue(ValueCallback onValue, ListenErrorCallback onError) const
{
    detail::ListenRegistry::Listener listener;
    listener.onValue = std::move(onValue);
    listener.onError = std::move(onError);
    return listen(std::move(listener));
}

ListenerHandle Reference::listen(detail::ListenRegistry::Listener listener) const
{
    auto core = _core.lock();
    if (!core)
        return {};
    if (!_valid) {
        if (auto onError = listener.onError) {
            QMetaObject::invokeMethod(
                core.get(), [onError] { onError(detail::invalidPathError()); }, Qt::QueuedConnection);
        }
        return {};
    }
    return ListenerHandle(_core, core->addListener(_path, std::move(listener)));
}

} // namespace quorrel::tree
