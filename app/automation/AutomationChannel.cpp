/*
 * Lets a test drive the window over a local socket, with one JSON object per line in both
 * directions. A line goes from readRequests to answer, which either replies at once or, for a
 * settle request, hands the reply on until later frames show the item at rest. Clicks and typing
 * are sent to the window as mouse and key events, so they take the route of real input. Meanwhile
 * pages coming into view and published notices are kept as numbered events, which a client reads
 * back by number.
 */
#include "automation/AutomationChannel.h"

#include "common/Log.h"
#include "platform/clipboard/ClipboardExtension.h"
#include "platform/ui/Button.h"
#include "platform/ui/ItemList.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>

#include <functional>
#include <memory>
#include <vector>

namespace quorrel::app {

namespace {

// A request line longer than this is not a test's: drop the client.
constexpr qint64 kMaxLineBytes = 64 * 1024;
// The history keeps this many events; older ones are dropped (a test asks within seconds).
constexpr std::size_t kMaxEvents = 10000;
// An item counts as settled once it has looked the same for this many frames in a row, spanning at
// least this long (frames asked for in quick succession can all come within one animation step).
constexpr int kStillFrames = 3;
constexpr qint64 kStillMs = 60;
// Counted from the settle request and compared when a frame arrives; it bounds the wait for an
// item whose animation does not end.
constexpr qint64 kSettleLimitMs = 20000;

// Recognises pages purely by object name, so renaming one in the design can drop it from the
// events.
bool isPage(const QString& name) { return name.startsWith("Panel") || name.startsWith("_panel"); }

// The words clients see in a notice's "kind". Whatever is not success or error is reported as
// "standard".
QString kindName(Controllers::MessageController::MessageType type)
{
    using Type = Controllers::MessageController::MessageType;
    switch (type) {
    case Type::Successfully: return QStringLiteral("success");
    case Type::Error: return QStringLiteral("error");
    case Type::Standard: break;
    }
    return QStringLiteral("standard");
}

// Multiplies the opacity up the parent chain: an item at 0.5 inside a page at 0.5 gives 0.25. A
// page fading in thus counts as a change of the items inside it, whose own opacity stays the same.
double effectiveOpacity(const QQuickItem& item)
{
    double opacity = 1;
    for (const QQuickItem* at = &item; at; at = at->parentItem())
        opacity *= at->opacity();
    return opacity;
}

// The two basic reply shapes. Clients tell them apart by "ok", and answer() reads the same field
// to decide on a mark.
QJsonObject refused(const QString& error) { return {{"ok", false}, {"error", error}}; }
QJsonObject done() { return {{"ok", true}}; }

// Visits a parent before its children, depth first, and accepts null. The visitor cannot stop the
// walk, so callers that want the first match must ignore later ones.
void forEachItem(QQuickItem* item, const std::function<void(QQuickItem&)>& visit)
{
    if (!item)
        return;
    visit(*item);
    for (QQuickItem* child : item->childItems())
        forEachItem(child, visit);
}

// Sends press and release synchronously, so the window has handled both on return. The text is
// what an input field inserts; the key code serves shortcuts and editing keys.
void sendKey(QWindow& window, int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QGuiApplication::sendEvent(&window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QGuiApplication::sendEvent(&window, &release);
}

// The item list a shown QML list shows, or null.
quorrel::ui::ItemList* listModel(QQuickItem& list)
{
    return qobject_cast<quorrel::ui::ItemList*>(list.property("model").value<QObject*>());
}

// The delegate that shows `row`: a ListView's (scrolled into view first) or a Repeater's.
QQuickItem* delegateOf(QQuickItem& list, int row)
{
    // Stays null when the item is neither kind of list or has no delegate for the row; the caller
    // turns that into a refusal.
    QQuickItem* delegate = nullptr;
    const QMetaObject& meta = *list.metaObject();
    if (meta.indexOfMethod("itemAtIndex(int)") >= 0) {
        // ListView.Contain: the least scrolling that brings the whole row into view.
        constexpr int kContain = 4;
        QMetaObject::invokeMethod(&list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, kContain));
        // A ListView creates delegates just for the rows near its view. Laying out now makes the
        // row's delegate exist before itemAtIndex asks for it.
        QMetaObject::invokeMethod(&list, "forceLayout");
        QMetaObject::invokeMethod(&list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, delegate), Q_ARG(int, row));
    } else if (meta.indexOfMethod("itemAt(int)") >= 0) {
        QMetaObject::invokeMethod(&list, "itemAt", Q_RETURN_ARG(QQuickItem*, delegate), Q_ARG(int, row));
    }
    return delegate;
}

// The first match in walk order, the root included, or null.
QQuickItem* descendantNamed(QQuickItem& root, const QString& name)
{
    QQuickItem* found = nullptr;
    forEachItem(&root, [&](QQuickItem& item) {
        if (!found && item.objectName() == name)
            found = &item;
    });
    return found;
}

enum class PolishOrder { ChildrenFirst, ParentsFirst };

// ensurePolished does the layout work that is pending for one item. The order decides whether that
// happens on the way down the tree or on the way back up.
void polishTree(QQuickItem& item, PolishOrder order)
{
    if (order == PolishOrder::ParentsFirst)
        item.ensurePolished();
    for (QQuickItem* child : item.childItems())
        polishTree(*child, order);
    if (order == PolishOrder::ChildrenFirst)
        item.ensurePolished();
}

} // namespace

// The clock must run before watchPages, which may record events at once and stamps them with it.
// Access is limited to the user's account before listen() creates the socket. frameSwapped can
// come from the render thread; the default connection then queues checkSettling to this object's
// thread.
AutomationChannel::AutomationChannel(QQuickWindow& window, QObject* parent)
    : QObject(parent), _window(window), _server(new QLocalServer(this))
{
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(_server, &QLocalServer::newConnection, this, &AutomationChannel::accept);
    _started.start();
    watchPages();
    connect(&_window, &QQuickWindow::frameSwapped, this, &AutomationChannel::checkSettling);
}

// The Published callback captures this object, so it is removed here. The message controller must
// therefore outlive the channel.
AutomationChannel::~AutomationChannel()
{
    if (_notices)
        _notices->Published = nullptr;
}

// A name with a slash is used as a path unchanged; a bare one such as "quorrel-test" becomes a
// socket of that name in the runtime folder.
QString AutomationChannel::socketPath(const QString& name)
{
    if (name.contains(QLatin1Char('/')))
        return name;
    // The user's own runtime folder ($XDG_RUNTIME_DIR, else one Qt makes private to the user), never
    // the shared temporary folder, where another account could take the name first.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QLatin1Char('/') + name;
}

bool AutomationChannel::listen(const QString& name)
{
    const QString path = socketPath(name);
    if (!_server->listen(path)) {
        // A taken name has its own message because the user can act on it: end the other program
        // or remove the leftover. Nothing is removed automatically.
        if (_server->serverError() == QAbstractSocket::AddressInUseError)
            log::error("Automation channel cannot listen on " + path.toStdString()
                       + ": the name is taken (another program listens there, or one left it behind)");
        else
            log::error("Automation channel cannot listen on " + path.toStdString() + ": "
                       + _server->errorString().toStdString());
        return false;
    }
    log::info("Automation channel listening on " + _server->fullServerName().toStdString());
    return true;
}

// Takes over the controller's one Published callback, replacing whatever was set there.
void AutomationChannel::watchNotices(Controllers::MessageController& notices)
{
    _notices = &notices;
    notices.Published = [this](const QString& text, Controllers::MessageController::MessageType type) {
        record({{"notice", text}, {"kind", kindName(type)}});
    };
}

void AutomationChannel::watchPages()
{
    // The design makes every page at load; each one's coming into view is an event.
    forEachItem(_window.contentItem(), [this](QQuickItem& item) {
        if (!isPage(item.objectName()))
            return;
        // A page already showing gives no change signal, so it is recorded right away and the
        // history starts with it.
        if (item.isVisible())
            record({{"page", item.objectName()}});
        connect(&item, &QQuickItem::visibleChanged, this, [this, page = QPointer<QQuickItem>(&item)] {
            if (page && page->isVisible())
                record({{"page", page->objectName()}});
        });
    });
}

// Keeps the rule that the event at index i has number _firstSeq + i. With _firstSeq 5 and three
// events held (5, 6 and 7), the new one gets 8. The number is taken before the push, as the size
// changes with it.
void AutomationChannel::record(QJsonObject event)
{
    event.insert("seq", _firstSeq + int(_events.size()));
    event.insert("at", _started.elapsed());
    _events.push_back(std::move(event));
    // Dropping the oldest event and raising _firstSeq belong together; one without the other would
    // shift the number of every event still held.
    if (_events.size() > kMaxEvents) {
        _events.pop_front();
        ++_firstSeq;
    }
}

// Turns an event number into an index. With _firstSeq 5, since 7 starts at index 2, while since 3
// asks for dropped events and is clamped to 0. A number past the end gives an empty list. "next"
// is the number the coming event will get, ready to be sent as the next "since".
QJsonObject AutomationChannel::history(int since) const
{
    QJsonArray events;
    for (std::size_t i = std::size_t(std::max(0, since - _firstSeq)); i < _events.size(); ++i)
        events.append(_events[i]);
    return {{"ok", true}, {"events", events}, {"next", _firstSeq + int(_events.size())}};
}

// Refusals are answered at once; otherwise the reply is stored and checkSettling calls it after a
// later frame. There is room for one waiting item at a time.
void AutomationChannel::settle(const QString& name, Reply reply)
{
    QString error;
    QQuickItem* item = shownItem(name, error);
    if (!item)
        return reply(refused(error));
    if (_settling)
        return reply(refused(QStringLiteral("another item is settling")));
    // The last opacity starts at -1, which a real item cannot have, so the first frame counts as a
    // change and the still time starts there.
    _settling = Settling{item, std::move(reply), {}, -1, 0, _started.elapsed(), _started.elapsed() + kSettleLimitMs};
    _window.update(); // frames come only when asked for: one is needed to compare
}

// Runs after each frame and does nothing unless a settle request waits. The outcome stays empty
// while the item is still moving or has not been still for long enough.
void AutomationChannel::checkSettling()
{
    if (!_settling)
        return;
    Settling& settling = *_settling;
    QJsonObject outcome;
    if (!settling.item || !settling.item->isVisible()) {
        outcome = refused(QStringLiteral("the item settled on is no longer shown"));
    } else {
        // Measured in scene coordinates, so an item also counts as moving when a parent slides or
        // scales it.
        const QRectF look = settling.item->mapRectToScene(settling.item->boundingRect());
        const double opacity = effectiveOpacity(*settling.item);
        if (look != settling.lastLook || opacity != settling.lastOpacity) {
            settling.stillFrames = 0;
            settling.stillSince = _started.elapsed();
        } else {
            ++settling.stillFrames;
        }
        settling.lastLook = look;
        settling.lastOpacity = opacity;
        // Both conditions must hold. If the look last changed at 0 ms and frames follow at 16, 32,
        // 48 and 64 ms, the third still frame comes too early at 48 ms and the fourth, at 64 ms,
        // settles it.
        if (settling.stillFrames >= kStillFrames && _started.elapsed() - settling.stillSince >= kStillMs)
            outcome = done();
        else if (_started.elapsed() > settling.deadline)
            outcome = refused(settling.item->objectName() + QStringLiteral(" does not settle"));
    }
    // An unchanged scene may draw no further frame, so the next one is asked for; without it the
    // comparison and the deadline check would stop.
    if (outcome.isEmpty()) {
        _window.update();
        return;
    }
    // The reply is moved out and the request cleared before the call, so whatever the reply sets
    // off finds no item settling.
    const Reply reply = std::move(settling.reply);
    _settling.reset();
    reply(outcome);
}

// One signal can stand for several waiting connections, so the queue is emptied. A client's socket
// deletes itself once it disconnects.
void AutomationChannel::accept()
{
    while (QLocalSocket* client = _server->nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QLocalSocket::readyRead, this, [this, client] { readRequests(*client); });
    }
}

// Handles complete lines; a partial one stays in the buffer until the next readyRead.
void AutomationChannel::readRequests(QLocalSocket& client)
{
    // Answers go out in request order: while one waits for a later frame, the next lines wait too.
    while (!_clientWaits && client.canReadLine()) {
        const QByteArray line = client.readLine().trimmed();
        if (line.isEmpty())
            continue;
        // Set before answer() is called, because the reply may run inside that call and clear it
        // again.
        _clientWaits = true;
        // Shared with the reply, which can outlive this call. While true, the loop is still
        // running and will take the next line itself; once false, the reply has to start reading
        // again.
        auto inThisLoop = std::make_shared<bool>(true);
        answer(line, [this, inThisLoop, socket = QPointer<QLocalSocket>(&client)](const QJsonObject& reply) {
            _clientWaits = false;
            if (!socket)
                return;
            socket->write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
            // A late answer lets the lines that came meanwhile run.
            if (!*inThisLoop)
                QMetaObject::invokeMethod(
                    this,
                    [this, socket] {
                        // Checked again because the client may have gone between the queuing and
                        // this call.
                        if (socket)
                            readRequests(*socket);
                    },
                    Qt::QueuedConnection);
        });
        *inThisLoop = false;
    }
    // Looks at what remains unread after the loop, which includes complete lines waiting behind a
    // late answer, not just one unfinished line.
    if (client.bytesAvailable() > kMaxLineBytes) {
        log::warning("Automation channel: request line too long, client dropped");
        client.abort();
    }
}

// Calls the reply once, either here or, for "settled", through settle(). This is why that action
// is picked out before the requests that can be answered at once.
void AutomationChannel::answer(const QByteArray& line, Reply reply)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
    if (!document.isObject())
        return reply(refused(QStringLiteral("not a JSON object: ") + parseError.errorString()));
    const QJsonObject request = document.object();
    const QString action = request.value("do").toString();
    if (action == "settled")
        return settle(request.value("name").toString(), std::move(reply));
    // What follows a tap belongs to it: the mark is taken before the tap.
    const int mark = _firstSeq + int(_events.size());
    QJsonObject outcome = answerAtOnce(request);
    // With a mark of 12, a history request with since 12 returns what happened from the tap on.
    // Refused actions get no mark.
    if (outcome.value("ok").toBool() && (action == "click" || action == "type" || action == "scroll"))
        outcome.insert("mark", mark);
    reply(outcome);
}

// Maps a request to its method. Missing names and texts arrive as empty strings, and an unknown or
// missing "do" ends in the refusal at the bottom.
QJsonObject AutomationChannel::answerAtOnce(const QJsonObject& request)
{
    const QString action = request.value("do").toString();
    const QString name = request.value("name").toString();
    if (action == "history") {
        const QJsonValue since = request.value("since");
        // toInt() gives 0 for a number that is not whole, so 2.5 is compared with 0 and refused. A
        // missing "since" is allowed and becomes 0, which returns the events still held.
        if (!since.isUndefined() && (!since.isDouble() || since.toDouble() != double(since.toInt())))
            return refused(QStringLiteral("since must be a whole number"));
        return history(since.toInt());
    }
    // Must come before the plain click, which would otherwise press the middle of the whole list.
    if (action == "click" && request.contains("row")) {
        const QJsonValue row = request.value("row");
        // The same test as for "since", but a row given as text, such as "3", or as null is
        // refused.
        if (!row.isDouble() || row.toDouble() != double(row.toInt()))
            return refused(QStringLiteral("row must be a whole number"));
        return clickRow(name, row.toInt(), request.value("part").toString());
    }
    if (action == "click")
        return click(name);
    if (action == "items")
        return items(name);
    if (action == "clipboard")
        return clipboard();
    if (action == "type")
        return type(name, request.value("text").toString());
    if (action == "text")
        return text(name);
    if (action == "visible")
        return visibleItems();
    if (action == "scroll") {
        const QJsonValue y = request.value("y");
        if (!y.isDouble() || y.toDouble() < 0 || y.toDouble() > 1)
            return refused(QStringLiteral("y must be a number from 0 to 1"));
        return scroll(name, y.toDouble());
    }
    return refused(QStringLiteral("unknown request: ") + action);
}

// Finds the first visible item of that name; isVisible also takes hidden parents into account. The
// same name may exist several times, so hidden matches are merely noted, to tell "not shown" from
// "no such item". The error is written only when null is returned.
QQuickItem* AutomationChannel::shownItem(const QString& name, QString& error)
{
    QQuickItem* found = nullptr;
    bool hiddenOnly = false;
    forEachItem(_window.contentItem(), [&](QQuickItem& item) {
        if (found || item.objectName() != name)
            return;
        if (item.isVisible())
            found = &item;
        else
            hiddenOnly = true;
    });
    if (!found)
        error = hiddenOnly ? name + QStringLiteral(" is not shown") : QStringLiteral("no item ") + name;
    return found;
}

void AutomationChannel::pressAt(QQuickItem& item)
{
    // Items that have just changed are laid out at the next polish: until then geometry is stale
    // and a press could land on whichever item sits there now. A slot that has just grown moves its
    // sibling slots only once the layout above it has been polished again, so the whole window is
    // polished children first (sizes rise to the layouts), then parents first (positions go down).
    QQuickItem* root = _window.contentItem();
    polishTree(*root, PolishOrder::ChildrenFirst);
    polishTree(*root, PolishOrder::ParentsFirst);
    // Taken after both passes, when the geometry is up to date. The event goes to the window and
    // not to the item, so whatever lies on top at that point gets the press, as with a real mouse.
    const QPointF centre = item.mapToScene(QPointF(item.width() / 2, item.height() / 2));
    const QPointF global = _window.mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QGuiApplication::sendEvent(&_window, &press);
    // The button list is the state after the event: the left button is held after the press, and
    // none after the release.
    QMouseEvent release(QEvent::MouseButtonRelease, centre, centre, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QGuiApplication::sendEvent(&_window, &release);
}

QJsonObject AutomationChannel::scroll(const QString& name, double y)
{
    QString error;
    QQuickItem* item = shownItem(name, error);
    if (!item)
        return refused(error);
    // The item shows a scroll view element; its position (0 top, 1 bottom) turns the item too.
    auto* element = qobject_cast<quorrel::ui::ScrollView*>(item->property("element").value<QObject*>());
    // Also null when the item has no "element" property at all.
    if (!element)
        return refused(name + QStringLiteral(" is not a scroll view"));
    element->setPosition(y);
    return done();
}

QJsonObject AutomationChannel::click(const QString& name)
{
    QString error;
    QQuickItem* item = shownItem(name, error);
    if (!item)
        return refused(error);
    // A disabled item would ignore the press; refusing tells the client, where a plain "ok" would
    // hide it.
    if (!item->isEnabled())
        return refused(name + QStringLiteral(" is disabled"));
    pressAt(*item);
    return done();
}

// Presses one part of one row. The row is checked against the model, the part is then looked up
// inside the QML delegate, since the press needs a place on the screen.
QJsonObject AutomationChannel::clickRow(const QString& name, int row, const QString& part)
{
    QString error;
    QQuickItem* list = shownItem(name, error);
    if (!list)
        return refused(error);
    quorrel::ui::ItemList* model = listModel(*list);
    if (!model)
        return refused(name + QStringLiteral(" is not an item list"));
    if (row < 0 || row >= model->count())
        return refused(QStringLiteral("%1 has no row %2 (%3 items)").arg(name).arg(row).arg(model->count()));
    QString partName = part;
    if (partName.isEmpty()) {
        // Without a part, the row's first direct Button child is meant. Its object name links the
        // model's element to the QML item searched for below, so a button without a name counts as
        // none.
        for (QObject* child : model->at(row)->children()) {
            if (auto* button = qobject_cast<quorrel::ui::Button*>(child)) {
                partName = button->objectName();
                break;
            }
        }
        if (partName.isEmpty())
            return refused(QStringLiteral("the items of %1 have no button").arg(name));
    }
    // This may scroll the list, so it comes before the target's position is worked out in pressAt.
    QQuickItem* delegate = delegateOf(*list, row);
    if (!delegate)
        return refused(QStringLiteral("%1 shows no item for row %2").arg(name).arg(row));
    QQuickItem* target = descendantNamed(*delegate, partName);
    if (!target)
        return refused(QStringLiteral("row %1 of %2 has no %3").arg(row).arg(name, partName));
    if (!target->isVisible())
        return refused(QStringLiteral("%1 of row %2 is not shown").arg(partName).arg(row));
    if (!target->isEnabled())
        return refused(QStringLiteral("%1 of row %2 is disabled").arg(partName).arg(row));
    pressAt(*target);
    return done();
}

// Reads the model and not the delegates, so rows scrolled out of view are listed too, in the
// numbering that a click with a row uses.
QJsonObject AutomationChannel::items(const QString& name)
{
    QString error;
    QQuickItem* list = shownItem(name, error);
    if (!list)
        return refused(error);
    quorrel::ui::ItemList* model = listModel(*list);
    if (!model)
        return refused(name + QStringLiteral(" is not an item list"));
    QJsonArray rows;
    for (int row = 0; row < model->count(); ++row) {
        QObject* item = model->at(row);
        QJsonArray texts;
        // Takes direct children only; texts nested deeper in a row are not reported.
        for (QObject* child : item->children())
            if (auto* text = qobject_cast<quorrel::ui::Text*>(child))
                texts.append(text->text());
        // A row that is not an Element has no visibility of its own and is reported as visible.
        const auto* element = qobject_cast<quorrel::ui::Element*>(item);
        rows.append(QJsonObject{{"texts", texts}, {"visible", element ? element->visible() : true}});
    }
    return {{"ok", true}, {"items", rows}};
}

QJsonObject AutomationChannel::clipboard() { return {{"ok", true}, {"text", Utils::ClipboardExtension::Text()}}; }

// Replaces the field's content: it takes the focus, clears the old text and sends the new one key
// by key, so the field's own input handling runs. An empty text just clears the field.
QJsonObject AutomationChannel::type(const QString& name, const QString& text)
{
    QString error;
    QQuickItem* item = shownItem(name, error);
    if (!item)
        return refused(error);
    if (!item->isEnabled())
        return refused(name + QStringLiteral(" is disabled"));
    // Focused as the keyboard does it (Tab), not by a tap: a tap may do more than focus (a date
    // field's tap opens the date picker). A field under a modal panel does not keep the focus.
    item->forceActiveFocus(Qt::TabFocusReason);
    if (!item->hasActiveFocus())
        return refused(name + QStringLiteral(" does not take the keyboard"));
    // The keys go to the window, which passes them to the focused item; that is why the focus is
    // checked first.
    sendKey(_window, Qt::Key_A, Qt::ControlModifier);
    sendKey(_window, Qt::Key_Delete, Qt::NoModifier);
    // For Latin letters and digits, Qt's key code equals the upper-case character: "a" is sent as
    // Key_A with the text "a". The case typed comes from the text, so no Shift is needed.
    for (const QChar character : text)
        sendKey(_window, character.toUpper().unicode(), Qt::NoModifier, QString(character));
    return done();
}

QJsonObject AutomationChannel::text(const QString& name)
{
    QString error;
    QQuickItem* item = shownItem(name, error);
    if (!item)
        return refused(error);
    // An item without a "text" property gives an invalid value, which is different from an empty
    // text and is refused.
    const QVariant value = item->property("text");
    if (!value.isValid())
        return refused(name + QStringLiteral(" has no text"));
    return {{"ok", true}, {"text", value.toString()}};
}

// Lists each name once, in walk order, and leaves out unnamed items. Visible here does not mean in
// view: an item scrolled away or covered by another is still listed.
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
