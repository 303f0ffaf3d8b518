#pragma once
// Ends the app like closing its window when the terminal or the system asks it to stop (SIGINT,
// SIGTERM), so the embedded server stops gracefully and the backend closes its connection.
//
// Create once, on the main thread, after the QGuiApplication; the handlers stay for the process.

#include <QObject>

class QSocketNotifier;

namespace quorrel::app {

class ShutdownSignals : public QObject {
    Q_OBJECT
public:
    explicit ShutdownSignals(QObject* parent = nullptr);
    ~ShutdownSignals() override;

private:
    QSocketNotifier* _notifier = nullptr;
};

} // namespace quorrel::app
