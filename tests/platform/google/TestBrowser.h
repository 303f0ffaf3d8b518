#pragma once
// The system browser, as a test drives it: opens the authorization page, follows its redirect back
// to the app's loopback address, and keeps the page the app showed there.

#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <functional>

namespace quorrel::test {

class TestBrowser {
public:
    // Starts loading `url` and returns at once, as a browser does; the app's event loop drives it.
    bool open(const QUrl& url);

    [[nodiscard]] int pagesOpened() const { return _pagesOpened; }
    // The text of the last page loaded (the app's "you may close this page").
    [[nodiscard]] const QString& lastPage() const { return _lastPage; }

    // Called when a page answers with an error instead of sending the browser on (the provider
    // refused the request), so a test can end the sign-in instead of waiting for ever.
    std::function<void()> onErrorPage;

private:
    void load(const QUrl& url);

    QNetworkAccessManager _network;
    int _pagesOpened = 0;
    QString _lastPage;
};

} // namespace quorrel::test
