/*
 * Translates requests from Beast's types into plain values and responses back again. A request
 * target is split at its separators first and decoded afterwards, so an escaped separator stays
 * part of the name or value it appears in.
 */
#include "server/net/HttpConversion.h"

#include <algorithm>
#include <cctype>

namespace quorrel::server::net {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    // The cast to unsigned char matters because tolower() is undefined for negative values, which
    // bytes above 0x7F have where char is signed.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

} // namespace

// With plusIsSpace set, "a%2Fb+c" becomes "a/b c"; without it the plus sign stays.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Both digits must exist: "%41" has its last one at index 2 of 3 and passes, while
            // "%4" is refused.
            if (i + 2 >= text.size()) {
                return std::nullopt;
            }
            int high = hexValue(text[i + 1]);
            int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::optional<http::HttpRequest> toHttpRequest(const BeastRequest& request, std::string remoteAddress)
{
    http::HttpRequest out;
    out.method = std::string(request.method_string());
    std::string_view target(request.target().data(), request.target().size());
    auto question = target.find('?');
    // Without a question mark, find() returns npos and substr() takes the whole target. A plus
    // sign is literal in a path, hence the false.
    auto path = percentDecode(target.substr(0, question), false);
    if (!path) {
        return std::nullopt;
    }
    out.path = std::move(*path);
    if (question != std::string_view::npos) {
        std::string_view query = target.substr(question + 1);
        // Takes one pair per round. "a=1&&b" yields a with "1", skips the empty pair, and yields b
        // with an empty value. Only the first equals sign separates, so "q=a=b" gives q the value
        // "a=b".
        while (!query.empty()) {
            auto amp = query.find('&');
            auto pair = query.substr(0, amp);
            query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
            if (pair.empty()) {
                continue;
            }
            auto equals = pair.find('=');
            auto name = percentDecode(pair.substr(0, equals), true);
            auto value = percentDecode(equals == std::string_view::npos ? "" : pair.substr(equals + 1), true);
            if (!name || !value) {
                return std::nullopt;
            }
            out.query.emplace(std::move(*name), std::move(*value));
        }
    }
    for (const auto& field : request) {
        // Names are stored in lower case because HTTP header names ignore case, so lookups must
        // use lower case too. When a header is repeated, the last value replaces the earlier ones.
        out.headers[lowerCase(std::string_view(field.name_string().data(), field.name_string().size()))] =
            std::string(field.value());
    }
    out.body = request.body();
    out.remoteAddress = std::move(remoteAddress);
    return out;
}

bhttp::response<bhttp::string_body> toBeastResponse(const http::HttpResponse& response, unsigned version,
                                                    bool keepAlive)
{
    bhttp::response<bhttp::string_body> out{static_cast<bhttp::status>(response.status), version};
    out.set(bhttp::field::server, "quorrel-server");
    if (!response.contentType.empty()) {
        out.set(bhttp::field::content_type, response.contentType);
    }
    // Applied after the defaults, so a response can override the server name or content type set
    // above.
    for (const auto& [name, value] : response.headers) {
        out.set(name, value);
    }
    out.body() = response.body;
    out.keep_alive(keepAlive);
    // Derives Content-Length from the body, so it has to come after the body is set.
    out.prepare_payload();
    return out;
}

} // namespace quorrel::server::net
