/*
 * Serves the two endpoints over plain HTTP from one thread that runs the io_context and handles
 * one connection at a time. An accepted authorization request stores a fresh code with its
 * redirect address and PKCE challenge; the token request must present that code, the same address
 * and the matching verifier to get a signed ID token. The test thread changes the user's choice,
 * the refusal flag and the claims while the server thread reads them, so a mutex guards them, and
 * the counters are atomic.
 */
#include "TestOpenIdProvider.h"

#include <utility> // before Beast (g++ 12 with Boost 1.74)

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <QCryptographicHash>
#include <QUrlQuery>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace quorrel::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr std::string_view kAuthorizationPath = "/o/oauth2/v2/auth";
constexpr std::string_view kTokenPath = "/token";

// What a token request has to match: the redirect address as text, and the challenge as the hash
// of the verifier it sends.
struct PendingCode {
    std::string redirectUri;
    std::string challenge;
};

// A missing parameter comes back as an empty string, so it fails the comparisons of the callers
// without a separate check.
QString value(const QUrlQuery& query, const char* name)
{
    return query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
}

http::response<http::string_body> reply(http::status status, std::string contentType, std::string body)
{
    http::response<http::string_body> response{status, 11};
    response.set(http::field::content_type, contentType);
    response.set(http::field::connection, "close");
    response.body() = std::move(body);
    // Sets Content-Length from the body, so it has to follow the assignment of the body.
    response.prepare_payload();
    return response;
}

http::response<http::string_body> redirect(const QUrl& target)
{
    auto response = reply(http::status::found, "text/html", "");
    response.set(http::field::location, target.toString(QUrl::FullyEncoded).toStdString());
    return response;
}

http::response<http::string_body> tokenError(const std::string& error, const std::string& description)
{
    return reply(http::status::bad_request, "application/json",
                 nlohmann::json{{"error", error}, {"error_description", description}}.dump());
}

} // namespace

struct TestOpenIdProvider::Impl {
    const GoogleTestIssuer& issuer;
    const std::string clientId;
    asio::io_context io;
    // Port 0 lets the system pick a free one. The acceptor listens as soon as it is built, so
    // url() can read the port before the thread starts. It uses io, which must stay declared above
    // it.
    tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
    std::thread thread;

    std::mutex mutex;
    UserChoice choice = UserChoice::Approve;
    bool refuseCodes = false;
    nlohmann::json claims = nlohmann::json::object();
    std::map<std::string, PendingCode> codes;
    int codeCounter = 0;
    std::atomic<int> tokenRequests{0};
    std::atomic<int> tokensIssued{0};

    Impl(const GoogleTestIssuer& issuer, std::string clientId) : issuer(issuer), clientId(std::move(clientId)) {}

    [[nodiscard]] QUrl url(std::string_view path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2")
                        .arg(acceptor.local_endpoint().port())
                        .arg(QString::fromLatin1(path.data(), static_cast<int>(path.size()))));
    }

    // The next accept is queued only after serve() has returned, which keeps requests strictly one
    // after another. An accept error ends the chain.
    void acceptNext()
    {
        acceptor.async_accept([this](beast::error_code error, tcp::socket socket) {
            if (error)
                return;
            serve(std::move(socket));
            acceptNext();
        });
    }

    // One request per connection ("Connection: close"), so a kept-alive client never blocks the
    // next one.
    void serve(tcp::socket socket)
    {
        beast::error_code error;
        beast::flat_buffer buffer;
        http::request<http::string_body> request;
        // A blocking read; on an error the socket is simply closed when it goes out of scope.
        http::read(socket, buffer, request, error);
        if (error)
            return;
        const QUrl target(QString::fromStdString(std::string(request.target())));
        auto response = reply(http::status::not_found, "text/plain", "not found");
        if (request.method() == http::verb::get && target.path().toStdString() == kAuthorizationPath)
            response = authorize(QUrlQuery(target));
        else if (request.method() == http::verb::post && target.path().toStdString() == kTokenPath)
            response = token(request.body());
        http::write(socket, response, error);
        socket.shutdown(tcp::socket::shutdown_both, error);
    }

    // The checks come before anything is stored, so a refused request leaves no code behind. The
    // length 43 follows from S256: a SHA-256 hash has 32 bytes, or 256 bits, and base64url at 6
    // bits a character needs 43 characters without padding.
    http::response<http::string_body> authorize(const QUrlQuery& query)
    {
        const QUrl redirectUri(value(query, "redirect_uri"));
        const QString state = value(query, "state");
        // Google shows an error page, and sends nothing back, for a request it does not accept.
        if (value(query, "response_type") != QLatin1String("code")
            || value(query, "client_id").toStdString() != clientId || redirectUri.host() != QLatin1String("127.0.0.1")
            || redirectUri.scheme() != QLatin1String("http")
            || value(query, "code_challenge_method") != QLatin1String("S256")
            || value(query, "code_challenge").size() != 43 || state.isEmpty()
            || !value(query, "scope").split(QLatin1Char(' ')).contains(QLatin1String("openid")))
            return reply(http::status::bad_request, "text/html", "<p>Error 400: invalid_request</p>");

        QUrlQuery answer;
        std::lock_guard lock(mutex);
        if (choice == UserChoice::Deny) {
            answer.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
        } else {
            // Real codes carry a '/', which the redirect has to percent-encode.
            const std::string code = "4/0Ab-test_" + std::to_string(++codeCounter);
            // Stored under the raw code, because the token endpoint looks it up after decoding the
            // form.
            codes[code] = {redirectUri.toString().toStdString(), value(query, "code_challenge").toStdString()};
            answer.addQueryItem(QStringLiteral("code"), QString::fromStdString(code));
        }
        answer.addQueryItem(QStringLiteral("state"), state);
        QUrl target = redirectUri;
        QString encoded;
        // Built by hand because toPercentEncoding also encodes the slash: the first code,
        // 4/0Ab-test_1, is sent as code=4%2F0Ab-test_1.
        for (const auto& [name, text] : answer.queryItems(QUrl::FullyDecoded))
            encoded += (encoded.isEmpty() ? QString() : QStringLiteral("&")) + name + QLatin1Char('=')
                + QString::fromLatin1(QUrl::toPercentEncoding(text));
        target.setQuery(encoded, QUrl::StrictMode);
        return redirect(target);
    }

    http::response<http::string_body> token(std::string body)
    {
        // Counted before the checks, so refused requests are included.
        ++tokenRequests;
        // Forms send a space as '+', which QUrlQuery does not translate. A real plus arrives as
        // %2B and is decoded later, so "a+b%2Bc" becomes "a b+c".
        std::replace(body.begin(), body.end(), '+', ' ');
        const QUrlQuery form(QString::fromStdString(body));
        std::lock_guard lock(mutex);
        if (value(form, "grant_type") != QLatin1String("authorization_code"))
            return tokenError("unsupported_grant_type", "Invalid grant_type");
        if (value(form, "client_id").toStdString() != clientId)
            return tokenError("invalid_client", "The OAuth client was not found.");
        auto pending = codes.find(value(form, "code").toStdString());
        // A code turned away by the refusal flag stays in the map, unlike one that fails a later
        // check.
        if (refuseCodes || pending == codes.end())
            return tokenError("invalid_grant", "Malformed auth code.");
        // Copied first, since erasing invalidates the iterator. The code is spent even if the
        // address or verifier then proves wrong.
        const PendingCode code = pending->second;
        codes.erase(pending); // one use only
        if (value(form, "redirect_uri").toStdString() != code.redirectUri)
            return tokenError("redirect_uri_mismatch", "Bad Request");
        const QByteArray verifier = value(form, "code_verifier").toLatin1();
        // The same unpadded base64url form as the challenge, so the two can be compared as text.
        const QByteArray challenge = QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                         .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        if (challenge.toStdString() != code.challenge)
            return tokenError("invalid_grant", "Invalid code verifier.");

        ++tokensIssued;
        return reply(http::status::ok, "application/json",
                     nlohmann::json{{"access_token", "ya29.test-access-token"},
                                    {"expires_in", 3599},
                                    {"token_type", "Bearer"},
                                    {"scope", "openid email profile"},
                                    {"id_token", issuer.idToken(clientId, claims)}}
                         .dump());
    }
};

TestOpenIdProvider::TestOpenIdProvider(const GoogleTestIssuer& issuer, std::string clientId)
    : _impl(std::make_unique<Impl>(issuer, std::move(clientId)))
{
    // The accept is queued before the thread starts; with no work pending, run() would return at
    // once and nothing would be served.
    _impl->acceptNext();
    _impl->thread = std::thread([this] { _impl->io.run(); });
}

TestOpenIdProvider::~TestOpenIdProvider()
{
    // The pending accept keeps run() busy, so joining without stopping first would wait for ever.
    // A request already being served is finished before the thread ends.
    _impl->io.stop();
    _impl->thread.join();
}

QUrl TestOpenIdProvider::authorizationUrl() const { return _impl->url(kAuthorizationPath); }
QUrl TestOpenIdProvider::tokenUrl() const { return _impl->url(kTokenPath); }

void TestOpenIdProvider::setUserChoice(UserChoice choice)
{
    // Applies to authorization requests handled from now on; codes already given out stay valid.
    std::lock_guard lock(_impl->mutex);
    _impl->choice = choice;
}

void TestOpenIdProvider::setRefuseCodes(bool refuse)
{
    std::lock_guard lock(_impl->mutex);
    _impl->refuseCodes = refuse;
}

void TestOpenIdProvider::setIdTokenClaims(const nlohmann::json& claims)
{
    // The claims are read when a token is issued, so they must be set before the code is
    // exchanged.
    std::lock_guard lock(_impl->mutex);
    _impl->claims = claims;
}

int TestOpenIdProvider::tokenRequests() const { return _impl->tokenRequests; }
int TestOpenIdProvider::tokensIssued() const { return _impl->tokensIssued; }

} // namespace quorrel::test
