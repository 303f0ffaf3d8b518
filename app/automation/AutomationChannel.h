#pragma once
// The automation channel: lets an end-to-end test use the running app as a person would, through
// the real window. Opened only when asked (--automation NAME or QUORREL_AUTOMATION), never in a
// normal run, on a local socket that only the same user may connect to.
//
// Protocol: one JSON object per line in, one JSON object per line out, in order.
//   {"do":"click","name":"BtLogin"}                 press and release the pointer on the item's centre
//   {"do":"type","name":"EmailText","text":"a@b"}  focus the field, clear it, type the text key by key
//   {"do":"text","name":"TextMessage"}             -> {"ok":true,"text":"..."}
//   {"do":"visible"}                                -> {"ok":true,"visible":["PanelLogin",...]}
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

private:
    void accept();
    void readRequests(QLocalSocket& client);
    [[nodiscard]] QJsonObject answer(const QByteArray& line);
    [[nodiscard]] QJsonObject click(const QString& name);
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
