/*
 * Splits form bodies into decoded fields and escapes single values for URLs, with libcurl doing
 * the percent coding. Splitting comes before decoding, so an escaped %26 or %3D inside a value is
 * not taken for a separator.
 */
#include "server/auth/FormBody.h"

#include <curl/curl.h>

#include <algorithm>

namespace quorrel::server::auth {

namespace {

std::string decode(std::string_view piece)
{
    std::string text(piece);
    // Has to precede the unescaping: "a+b%2Bc" becomes "a b+c", while the other order would turn
    // the escaped plus into a space too.
    std::replace(text.begin(), text.end(), '+', ' ');
    int length = 0;
    char* decoded = curl_easy_unescape(nullptr, text.data(), static_cast<int>(text.size()), &length);
    if (decoded == nullptr)
        return {};
    // Built from the reported length, so a decoded %00 does not cut the text short.
    std::string out(decoded, static_cast<size_t>(length));
    curl_free(decoded);
    return out;
}

} // namespace

std::map<std::string, std::string> parseFormBody(std::string_view body)
{
    std::map<std::string, std::string> fields;
    while (!body.empty()) {
        auto end = body.find('&');
        std::string_view pair = body.substr(0, end);
        body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
        if (pair.empty())
            continue;
        // Only the first '=' separates: "a=b=c" gives a the value "b=c", and a bare "a" gets an
        // empty value.
        auto equals = pair.find('=');
        std::string name = decode(pair.substr(0, equals));
        std::string value = equals == std::string_view::npos ? std::string() : decode(pair.substr(equals + 1));
        fields.emplace(std::move(name), std::move(value));
    }
    return fields;
}

std::string urlEncode(std::string_view value)
{
    char* encoded = curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size()));
    std::string out = encoded ? encoded : "";
    curl_free(encoded);
    return out;
}

} // namespace quorrel::server::auth
