#include "automation/AutomationChannel.h"

#include "common/Log.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include <functional>

namespace quorrel::app {

namespace {

// A request line longer than this is not a test's: drop the client.
constexpr qint64 kMaxLineBytes = 64 * 1024;

QJsonObject refused(const QString& error) { return {{"ok", false}, {"error", error}}; }
QJsonObject done() { return {{"ok", true}}; }

void forEachItem(QQuickItem* item, const std::function<void(QQuickItem&)>& visit)
{
    if (!item) return;
    visit(*item);
    for (QQuickItem* child : item->childItems()) forEachItem(child, visit);
}

void sendKey(QWindow& window, int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QGuiApplication::sendEvent(&window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QGuiApplication::sendEvent(&window, &release);
}

} // namespace

AutomationChannel::AutomationChannel(QQuickWindow& window, QObject* parent)
    : QObject(parent), _window(window), _server(new QLocalServer(this))
{
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(_server, &QLocalServer::newConnection, this, &AutomationChannel::accept);
}

AutomationChannel::~AutomationChannel() = default;

bool AutomationChannel::listen(const QString& name)
{
    if (!_server->listen(name)) {
        log::error("Automation channel cannot listen on " + name.toStdString() + ": " +
                   _server->errorString().toStdString());
        return false;
    }
    log::info("Automation channel listening on " + _server->fullServerName().toStdString());
    return true;
}

void AutomationChannel::accept()
{
    while (QLocalSocket* client = _server->nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QLocalSocket::readyRead, this, [this, client] { readRequests(*client); });
    }
}

void AutomationChannel::readRequests(QLocalSocket& client)
{
    while (client.canReadLine()) {
        const QByteArray line = client.readLine().trimmed();
        if (line.isEmpty()) continue;
        client.write(QJsonDocument(answer(line)).toJson(QJsonDocument::Compact) + '\n');
    }
    if (client.bytesAvailable() > kMaxLineBytes) {
        log::warning("Automation channel: request line too long, client dropped");
        client.abort();
    }
}

QJsonObject AutomationChannel::answer(const QByteArray& line)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
    if (!document.isObject()) return refused(QStringLiteral("not a JSON object: ") + parseError.errorString());
    const QJsonObject request = document.object();
    const QString action = request.value("do").toString();
    const QString name = request.value("name").toString();
    if (action == "click") return click(name);
    if (action == "type") return type(name, request.value("text").toString());
    if (action == "text") return text(name);
    if (action == "visible") return visibleItems();
    return refused(QStringLiteral("unknown request: ") + action);
}

QQuickItem* AutomationChannel::shownItem(const QString& name, QString& error)
{
    QQuickItem* found = nullptr;
    bool hiddenOnly = false;
    forEachItem(_window.contentItem(), [&](QQuickItem& item) {
        if (found || item.objectName() != name) return;
        if (item.isVisible())
            found = &item;
        else
            hiddenOnly = true;
    });
    if (!found) error = hiddenOnly ? name + QStringLiteral(" is not shown") : QStringLiteral("no item ") + name;
    return found;
}

void AutomationChannel::pressAt(QQuickItem& item)
{
    const QPointF centre = item.mapToScene(QPointF(item.width() / 2, item.height() / 2));
    const QPointF global = _window.mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QGuiApplication::sendEvent(&_window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, centre, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QGuiApplication::sendEvent(&_window, &release);
}

QJsonObject AutomationChannel::click(const QString& name)
{
    QString error;
    QQuickItem* item = shownItem(name, error);
    if (!item) return refused(error);
    if (!item->isEnabled()) return refused(name + QStringLiteral(" is disabled"));
    pressAt(*item);
    return done();
}

QJsonObject AutomationChannel::type(const QString& name, const QString& text)
{
    QString error;
    QQuickItem* item = shownItem(name, error);
    if (!item) return refused(error);
    if (!item->isEnabled()) return refused(name + QStringLiteral(" is disabled"));
    pressAt(*item);
    if (!item->hasActiveFocus()) return refused(name + QStringLiteral(" does not take the keyboard"));
    sendKey(_window, Qt::Key_A, Qt::ControlModifier);
    sendKey(_window, Qt::Key_Delete, Qt::NoModifier);
    for (const QChar character : text)
        sendKey(_window, character.toUpper().unicode(), Qt::NoModifier, QString(character));
    return done();
}

QJsonObject AutomationChannel::text(const QString& name)
{
    QString error;
    QQuickItem* item = shownItem(name, error);
    if (!item) return refused(error);
    const QVariant value = item->property("text");
    if (!value.isValid()) return refused(name + QStringLiteral(" has no text"));
    return {{"ok", true}, {"text", value.toString()}};
}

QJsonObject AutomationChannel::visibleItems()
{
    QJsonArray names;
    forEachItem(_window.contentItem(), [&](QQuickItem& item) {
        if (item.isVisible() && !item.objectName().isEmpty() && !names.contains(item.objectName()))
            names.append(item.objectName());
    });
    return {{"ok", true}, {"visible", names}};
}

} // namespace quorrel::app
