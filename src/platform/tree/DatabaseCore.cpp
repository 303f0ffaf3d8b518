/*
 * Carries requests, replies and pushes between the socket and the app's listeners. Messages from
 * _wire enter at handleData: replies go to _requests by number, while pushed changes go into the
 * copies in _listens and come back as reports for deliver. Reads and writes use submit, which
 * yields a slot for the reply. Token and listen messages use sendOnce instead, because handleReady
 * rebuilds that state from _idToken and _listens on each new connection.
 */
#include "platform/tree/DatabaseCore.h"

#include "common/Log.h"

#include <QByteArray>
#include <QDateTime>

namespace quorrel::tree::detail {

namespace {

// The official SDK sends "auth" for a JWT whose payload has "iat" and "gauth" for any other
// token; the server may tell them apart.
std::string authAction(const QString& token)
{
    // Parsing with exceptions off turns bad JSON into a discarded value, which is not an object,
    // so a token with an unreadable payload counts as "gauth".
    const QStringList parts = token.split(u'.');
    if (parts.size() != 3)
        return "gauth";
    const QByteArray payload = QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding);
    const nlohmann::json claims = nlohmann::json::parse(payload.toStdString(), nullptr, false);
    return claims.is_object() && claims.contains("iat") ? "auth" : "gauth";
}

std::optional<common::TreePath> pushPath(const nlohmann::json& body)
{
    if (!body.is_object() || !body.contains("p") || !body["p"].is_string())
        return std::nullopt;
    return common::TreePath::parse(body["p"].get<std::string>());
}

} // namespace

// The callbacks given to _wire use _requests and _listens, which are constructed after it, so none
// of them may run before construction is over.
DatabaseCore::DatabaseCore(const QUrl& serverUrl, const ConnectionOptions& options)
    : _wire(serverUrl, options,
            {[this] { handleReady(); }, [this] { handleLost(); },
             [this](const nlohmann::json& data) { handleData(data); }}),
      _requests([this](const nlohmann::json& message) { _wire.sendData(message); },
                {options.readTimeout, options.readAttempts})
{
}

DatabaseCore::~DatabaseCore()
{
    _requests.closeAll();
    _listens.closeAll();
}

void DatabaseCore::start() { _wire.start(); }

std::string DatabaseCore::nextPushKey() { return _pushIds.next(); }

void DatabaseCore::setIdToken(const QString& idToken)
{
    // A refused token stays in _idToken, so giving it again does nothing; only a different one is
    // sent on the same connection.
    if (idToken == _idToken)
        return;
    _idToken = idToken;
    _wire.setBearerToken(idToken);
    if (isConnected())
        sendAuth();
}

void DatabaseCore::sendAuth()
{
    if (_idToken.isEmpty()) {
        _requests.sendOnce("unauth", nlohmann::json::object());
        return;
    }
    _requests.sendOnce(authAction(_idToken), {{"cred", _idToken.toStdString()}}, [this](const ServerReply& reply) {
        if (reply.ok())
            return;
        log::warning("Database: the server refused the ID token: " + reply.status.toStdString());
        emit authenticationFailed(reply.error());
    });
}

void DatabaseCore::handleReady()
{
    log::info("Database: connected");
    _pushIds.setServerTimeOffset(_wire.serverTimeOffsetMs());
    // Auth first: the server handles a socket's requests in order, so everything after it runs
    // with the user's rights.
    _requests.connectionReady([this] {
        // No "unauth" is needed for an empty token, since a new connection starts unauthenticated.
        if (!_idToken.isEmpty())
            sendAuth();
        for (const ListenRegistry::WireListen& listen : _listens.listensToSend())
            sendListen(listen);
    });
    // Emitted last, so a slot that sends requests finds the queue already told of the connection
    // and the push key clock set.
    emit connectedChanged(true);
}

void DatabaseCore::handleLost()
{
    _requests.connectionLost();
    _listens.connectionLost();
    emit connectedChanged(false);
}

std::shared_ptr<ReplySlot> DatabaseCore::put(const common::TreePath& path, const nlohmann::json& value)
{
    return _requests.submit(RequestKind::Write, "p", {{"p", path.toString()}, {"d", value}});
}

std::shared_ptr<ReplySlot> DatabaseCore::compareAndSet(const common::TreePath& path, const nlohmann::json& value,
                                                       const std::string& hash)
{
    // The same "p" action as put: the added "h" makes the write conditional on the server's value
    // having this hash, and the separate kind lets the queue tell the two apart.
    return _requests.submit(RequestKind::TransactionWrite, "p", {{"p", path.toString()}, {"d", value}, {"h", hash}});
}

std::shared_ptr<ReplySlot> DatabaseCore::merge(const common::TreePath& path, const nlohmann::json& changes)
{
    return _requests.submit(RequestKind::Write, "m", {{"p", path.toString()}, {"d", changes}});
}

std::shared_ptr<ReplySlot> DatabaseCore::get(const common::TreePath& path, const nlohmann::json& query)
{
    return _requests.submit(RequestKind::Read, "g", {{"p", path.toString()}, {"q", query}});
}

quint64 DatabaseCore::addListener(const common::TreePath& path, ListenRegistry::Listener listener)
{
    // Ids start at 1 and are not reused, so a late call with a detached listener's id cannot reach
    // another listener.
    const quint64 listenerId = _nextListenerId++;
    // Offline, nothing is sent here; handleReady sends what listensToSend gives once the
    // connection is up.
    if (_listens.attach(listenerId, path, std::move(listener)) && isConnected())
        sendListen(_listens.listenToSend(path));
    // A copy that is already complete reports to the new listener from the event loop, not
    // inside this call.
    QMetaObject::invokeMethod(
        this, [this, listenerId] { deliver(_listens.initialReports(listenerId)); }, Qt::QueuedConnection);
    return listenerId;
}

void DatabaseCore::removeListener(quint64 listenerId)
{
    common::TreePath path;
    if (_listens.detach(listenerId, &path))
        _requests.sendOnce("n", {{"p", path.toString()}});
}

void DatabaseCore::retainLocation(const common::TreePath& path)
{
    if (_listens.retain(path) && isConnected())
        sendListen(_listens.listenToSend(path));
}

void DatabaseCore::releaseLocation(const common::TreePath& path)
{
    if (_listens.release(path))
        _requests.sendOnce("n", {{"p", path.toString()}});
}

void DatabaseCore::sendListen(const ListenRegistry::WireListen& listen)
{
    // listen is captured by value because the reply comes after the caller's object is gone. Its
    // generation goes back with the reply, so that _listens can tell an answer to an earlier
    // listen at the same path from one to the current listen.
    _requests.sendOnce(
        "q", {{"p", listen.path.toString()}, {"h", listen.hash}}, [this, listen](const ServerReply& reply) {
            if (reply.ok()) {
                deliver(_listens.acknowledged(listen.path, listen.generation));
                return;
            }
            log::warning("Database: listen at " + listen.path.toString() + " refused: " + reply.status.toStdString());
            fail(_listens.failed(listen.path, listen.generation, reply.error()), reply.error());
        });
}

void DatabaseCore::handleData(const nlohmann::json& data)
{
    // Whatever the server sends, a bad message costs a log line (and the waiting caller an
    // error), never the app.
    try {
        // The handlers run listener callbacks inside this try, so a standard exception from a
        // callback also ends here and skips the rest of that message's reports.
        if (data.contains("r"))
            handleReply(data);
        else if (data.contains("a") && data["a"].is_string())
            handlePush(data["a"].get<std::string>(), data.value("b", nlohmann::json()));
        else
            log::warning("Database: unreadable message from the server");
    } catch (const std::exception& e) {
        log::warning(std::string("Database: unreadable message from the server: ") + e.what());
    }
}

void DatabaseCore::handleReply(const nlohmann::json& data)
{
    if (!data["r"].is_number_integer()) {
        log::warning("Database: reply without a request number");
        return;
    }
    const long long number = data["r"].get<long long>();
    const nlohmann::json& body = data.contains("b") ? data["b"] : nlohmann::json();
    ServerReply reply;
    // {"r":7,"b":{"s":"ok","d":5}} completes request 7 with status "ok" and data 5. With an empty
    // "b" it still completes, as "bad_response", so its caller is not left waiting.
    if (body.is_object() && body.contains("s") && body["s"].is_string()) {
        reply = {QString::fromStdString(body["s"].get<std::string>()), body.value("d", nlohmann::json())};
    } else {
        log::warning("Database: unreadable reply to request " + std::to_string(number));
        reply = {QStringLiteral("bad_response"), "The server's reply could not be read"};
    }
    if (!_requests.handleReply(number, reply))
        log::debug("Database: reply to unknown request " + std::to_string(number));
}

void DatabaseCore::handlePush(const std::string& action, const nlohmann::json& body)
{
    if (action == "d" || action == "m") {
        const std::optional<common::TreePath> path = pushPath(body);
        if (!path || !body.contains("d")) {
            log::warning("Database: unreadable push from the server");
            return;
        }
        if (body.contains("t"))
            return; // for a tagged query; this client makes none
        // A merge pushed at rooms with {"a/b":1,"c":2} becomes two writes, at rooms/a/b and
        // rooms/c. They reach apply in one call, so the reports can reflect the whole change and
        // not a half-done one.
        std::vector<PushedWrite> writes;
        if (action == "d") {
            writes.push_back({*path, body["d"]});
        } else if (body["d"].is_object()) {
            for (const auto& [relative, value] : body["d"].items()) {
                const std::optional<common::TreePath> child = common::TreePath::parse(relative);
                if (child)
                    writes.push_back({path->concat(*child), value});
                else
                    log::warning("Database: ignored a pushed change at an unreadable path");
            }
        } else {
            log::warning("Database: unreadable push from the server");
        }
        deliver(_listens.apply(writes));
    } else if (action == "c") {
        // The push names a path but no generation, so nullopt stands in for the one a reply would
        // give.
        if (const std::optional<common::TreePath> path = pushPath(body)) {
            const TreeError error{QStringLiteral("permission_denied"), QStringLiteral("The listen was revoked")};
            fail(_listens.failed(*path, std::nullopt, error), error);
        }
    } else if (action == "ac") {
        // The defaults serve only for absent keys; a body that is no object, or a field that is
        // not text, throws and ends in handleData's log line.
        const TreeError error{QString::fromStdString(body.value("s", std::string("auth_revoked"))),
                              QString::fromStdString(body.value("d", std::string()))};
        log::warning("Database: the server revoked the authentication: " + error.code.toStdString());
        emit authenticationFailed(error);
    } else if (action == "sd") {
        log::debug("Database: security debug: " + body.dump());
    } else if (action != "apc") {
        log::warning("Database: unknown push from the server: " + action);
    }
}

// Each listener is copied out before it is called, so a callback that detaches itself does not
// destroy the function it is running in. With both callbacks set, onValue wins and onAdded is not
// called.
void DatabaseCore::deliver(const std::vector<ChildReport>& reports)
{
    for (const ChildReport& report : reports) {
        // Looked up per report: an earlier callback may have detached this listener.
        const std::optional<ListenRegistry::Listener> listener = _listens.listener(report.listenerId);
        if (listener && listener->onValue)
            listener->onValue(report.value);
        else if (listener && listener->onAdded)
            listener->onAdded(report.key, report.value);
    }
}

// Unlike deliver, this works on the callbacks themselves and does not check that a listener is
// still attached, so one that an earlier callback detached is told of the error too.
void DatabaseCore::fail(const std::vector<ListenErrorCallback>& callbacks, const TreeError& error)
{
    for (const ListenErrorCallback& callback : callbacks)
        callback(error);
}

} // namespace quorrel::tree::detail
