#pragma once
// A loopback TCP proxy in front of the test server. Everything is forwarded unchanged (the
// database's WebSocket and the sign-in service's HTTP requests alike), and:
// - on a connection upgraded to the database's WebSocket, each client frame that is a read once
//   (`"a":"g"`) is counted under its path, so a test counts what reaches the server rather than
//   what the code under test says it did;
// - an HTTP request whose head contains a given text can be cut off before it reaches the server,
//   as a dropped network connection at that moment would;
// - the server's answers on a connection whose request contains a given text can be held back
//   until the test lets them through, so replies arrive in the order a test chooses;
// - on the database's WebSocket, the answers to the reads of one path can be withheld, as a server
//   that never answers one request, while every other frame goes through (answers that the
//   server splits over several frames, beyond 16,384 characters, are not recognised).
//
// Runs on the Qt event loop of the thread that made it (the test's waits run it).

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quorrel::test {

class ServerProxy : public QObject {
    Q_OBJECT
public:
    explicit ServerProxy(std::uint16_t serverPort);

    [[nodiscard]] std::string url() const; // "http://127.0.0.1:PORT"
    // Reads of this path that reached the server ("messages/-Abc"; a leading "/" is ignored).
    [[nodiscard]] int reads(const std::string& path) const;
    // From now on, closes the connection of every HTTP request whose head contains `text`
    // ("accounts:update") instead of passing it on.
    void cutOffRequestsContaining(QByteArray text) { _cutOff = std::move(text); }
    // From now on, holds back the server's answers on every connection whose request (head or
    // body) contains `text`, until releaseHeld().
    void holdRepliesToRequestsContaining(QByteArray text) { _hold = std::move(text); }
    // Connections whose answers are held back now.
    [[nodiscard]] int held() const { return static_cast<int>(_held.size()); }
    // Passes on what was held back and stops holding.
    void releaseHeld();
    // From now on, withholds the server's answers to reads of `path` ("messages/-Abc"), every
    // asking of them, until releaseWithheld().
    void withholdRepliesToReadsOf(std::string path) { _withholdPath = std::move(path); }
    // Answers withheld now.
    [[nodiscard]] int withheld() const { return static_cast<int>(_withheld.size()); }
    // Passes on the withheld answers, in the order they came, and stops withholding.
    void releaseWithheld();

private:
    void accept();
    void countFrom(const QByteArray& payload);

    QTcpServer _listener;
    std::uint16_t _serverPort;
    std::map<std::string, int> _reads;
    QByteArray _cutOff;
    QByteArray _hold;
    std::vector<std::function<void()>> _held; // each passes one connection's answers on
    std::string _withholdPath;
    std::vector<std::function<void()>> _withheld; // each passes one withheld answer on
};

} // namespace quorrel::test
