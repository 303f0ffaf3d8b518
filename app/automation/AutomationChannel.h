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
// An item list is the shown QML list (ListView or Repeater) of that objectName whose model is an
// ItemList. An item's texts are its text fields in declaration order; its covering button is its
// first button. A click on a row first scrolls a ListView so that the row is in view.
// Items are found by their objectName (the element names of the main screen). Every answer has
// "ok"; a refused request has "error" too (unknown item, hidden or disabled item, bad JSON).
//
// Main thread only; requests run on the main loop between frames.

#include <QJsonObject>
#include <QObject>
#include <QString>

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

    // Listens on the local socket `name`; false (logged) when it cannot.
    [[nodiscard]] bool listen(const QString& name);
    // Runs one request line and gives its answer, as the socket does (tests call it directly, so
    // that no frame is rendered between a change and the request).
    [[nodiscard]] QJsonObject answer(const QByteArray& line);

private:
    void accept();
    void readRequests(QLocalSocket& client);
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
};

} // namespace quorrel::app
