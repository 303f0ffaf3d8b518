#pragma once
// The automation channel: lets an end-to-end test use the running app as a person would, through
// the real window. Opened only when asked (--automation NAME or QUORREL_AUTOMATION), never in a
// normal run, on a local socket that only the same user may connect to.
//
// Protocol: one JSON object per line in, one JSON object per line out, in order.
//   {"do":"click","name":"BtLogin"}                 press and release the pointer on the item's centre
//   {"do":"type","name":"EmailText","text":"a@b"}  focus the field (as Tab does), clear it, type the text key by key
//   {"do":"text","name":"TextMessage"}             -> {"ok":true,"text":"..."}
//   {"do":"visible"}                                -> {"ok":true,"visible":["PanelLogin",...]}
//   {"do":"items","name":"GridGroups"}             -> {"ok":true,"items":[{"texts":[...],"visible":true},...]}
//   {"do":"click","name":"GridGroups","row":2}     press the covering button of the list's third item
//   {"do":"click","name":"GridPlayers","row":1,"part":"_btDelete"}   press a named part of an item
//   {"do":"clipboard"}                              -> {"ok":true,"text":"..."}
//   {"do":"scroll","name":"_dayDatePicker","y":0.5} set a scroll view's position (0 top, 1 bottom)
//   {"do":"history","since":12}                     -> {"ok":true,"events":[...],"next":15}
//   {"do":"settled","name":"BtRegister"}           answered once the item has stood still for a few frames
// The history holds what the app showed, in order, from the channel's start: each notice
// ({"seq":12,"at":5012,"notice":"Sorteo publicado","kind":"success"}; kinds standard, success,
// error) and each page that came into view ({"seq":13,"at":5030,"page":"PanelChats"}; the items
// named Panel... or _panel...); "at" is milliseconds since the channel started. The answer to a
// click, type or scroll has "mark": the seq of the first event that can follow it, so a test asks
// for what came since its own tap and no short-lived banner is missed between two polls.
// "settled" waits while the item moves, grows or fades (an animation, a sheet or a layout still
// settling), up to 20 s, then refuses.
// An item list is the shown QML list (ListView or Repeater) of that objectName whose model is an
// ItemList. An item's texts are its text fields in declaration order; its covering button is its
// first button. A click on a row first scrolls a ListView so that the row is in view.
// Items are found by their objectName (the element names of the main screen). Every answer has
// "ok"; a refused request has "error" too (unknown item, hidden or disabled item, bad JSON).
//
// Main thread only; requests run on the main loop between frames.

#include "presentation/MessageController.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;
class QQuickItem;
class QQuickWindow;

namespace quorrel::app {

class AutomationChannel : public QObject {
    Q_OBJECT
public:
    explicit AutomationChannel(QQuickWindow& window, QObject* parent = nullptr);
    ~AutomationChannel() override;

    using Reply = std::function<void(const QJsonObject&)>;

    // Where the socket `name` lies: a plain name in the user's runtime folder, a path as given.
    [[nodiscard]] static QString socketPath(const QString& name);
    // Listens on the local socket `name`; false (logged, saying so when the name is taken) when it cannot.
    [[nodiscard]] bool listen(const QString& name);
    // Keeps each notice `notices` publishes in the history (`notices` outlives the channel).
    void watchNotices(Controllers::MessageController& notices);
    // Runs one request line and gives its answer to `reply`, as the socket does: at once, or for
    // "settled" on a later frame (tests call it directly, so that no frame is rendered between a
    // change and the request).
    void answer(const QByteArray& line, Reply reply);

private:
    // An item that must stand still before the answer goes out.
    struct Settling {
        QPointer<QQuickItem> item;
        Reply reply;
        QRectF lastLook;
        double lastOpacity = -1;
        int stillFrames = 0;
        qint64 stillSince = 0; // ms on the channel's clock
        qint64 deadline = 0;
    };

    void accept();
    void readRequests(QLocalSocket& client);
    [[nodiscard]] QJsonObject answerAtOnce(const QJsonObject& request);
    void watchPages();
    void record(QJsonObject event);
    [[nodiscard]] QJsonObject history(int since) const;
    void settle(const QString& name, Reply reply);
    void checkSettling();
    [[nodiscard]] QJsonObject click(const QString& name);
    [[nodiscard]] QJsonObject scroll(const QString& name, double y);
    [[nodiscard]] QJsonObject clickRow(const QString& name, int row, const QString& part);
    [[nodiscard]] QJsonObject items(const QString& name);
    [[nodiscard]] QJsonObject clipboard();
    [[nodiscard]] QJsonObject type(const QString& name, const QString& text);
    [[nodiscard]] QJsonObject text(const QString& name);
    [[nodiscard]] QJsonObject visibleItems();
    // The shown item of that name, or null with `error` set.
    [[nodiscard]] QQuickItem* shownItem(const QString& name, QString& error);
    void pressAt(QQuickItem& item);

    QQuickWindow& _window;
    QLocalServer* _server;
    Controllers::MessageController* _notices = nullptr;
    QElapsedTimer _started;
    std::deque<QJsonObject> _events; // the newest kMaxEvents; seqs run on from _firstSeq
    int _firstSeq = 0;
    std::optional<Settling> _settling;
    bool _clientWaits = false; // a socket client's "settled" is pending; its next lines wait
};

} // namespace quorrel::app
