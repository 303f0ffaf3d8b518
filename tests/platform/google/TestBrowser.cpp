/*
 * Loads a page with automatic redirects off and calls itself for each hop until a reply names no
 * further target; that reply's text is kept, and a status other than 200 then triggers the error
 * callback.
 */
#include "TestBrowser.h"

#include <QNetworkReply>

namespace quorrel::test {

bool TestBrowser::open(const QUrl& url)
{
    ++_pagesOpened;
    load(url);
    return true;
}

void TestBrowser::load(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = _network.get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
        reply->deleteLater();
        const QUrl next = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (next.isValid()) {
            // Resolving also handles a relative redirect target.
            load(reply->url().resolved(next));
            return;
        }
        _lastPage = QString::fromUtf8(reply->readAll());
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200 && onErrorPage)
            onErrorPage();
    });
}

} // namespace quorrel::test
