/*
 * Performs one blocking HTTP exchange per call on a fresh libcurl easy handle. The request is
 * translated into curl options, two callbacks fill the response's body and headers while the
 * transfer runs, and the status is read only after it has succeeded. The handle and the header
 * list are owned locally, so each return path frees what was created.
 */
#include "server/net/client/RestClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

namespace quorrel::server::client {

namespace {

void initialiseCurlOnce()
{
    static std::once_flag once;
    // libcurl's global setup must be finished before a handle is made, and concurrent first
    // callers wait here for it.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t appendBody(char* data, size_t size, size_t count, void* out)
{
    static_cast<std::string*>(out)->append(data, size * count);
    // Returning any other count makes libcurl abort the transfer with a write error.
    return size * count;
}

size_t collectHeader(char* data, size_t size, size_t count, void* out)
{
    std::string line(data, size * count);
    auto colon = line.find(':');
    // A status line such as "HTTP/1.1 200 OK" has no colon and is skipped. When a name is
    // repeated, the last value wins.
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        std::string value = line.substr(colon + 1);
        auto first = value.find_first_not_of(" \t");
        auto last = value.find_last_not_of(" \t\r\n");
        value = first == std::string::npos ? "" : value.substr(first, last - first + 1);
        (*static_cast<std::map<std::string, std::string>*>(out))[name] = value;
    }
    return size * count;
}

} // namespace

RestResponse send(const RestRequest& request)
{
    initialiseCurlOnce();
    RestResponse response;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        response.transportError = "cannot initialise libcurl";
        return response;
    }
    curl_slist* headerList = nullptr;
    for (const auto& header : request.headers) {
        headerList = curl_slist_append(headerList, header.c_str());
    }
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(headerList, curl_slist_free_all);
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(request.timeout.count()));
    // CUSTOMREQUEST changes only the verb; without NOBODY a HEAD would wait for a body that never
    // comes.
    if (request.method == "HEAD") {
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    }
    // These methods send a body even when it is empty. libcurl does not copy the buffer, so
    // request.body must stay unchanged until the transfer ends.
    if (!request.body.empty() || request.method == "PUT" || request.method == "POST" || request.method == "PATCH") {
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
    }
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &response.body);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, collectHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &response.headers);
    CURLcode code = curl_easy_perform(handle);
    // The body may already hold part of an answer here, while status stays 0. An HTTP error such
    // as 404 is not a transport error and continues below.
    if (code != CURLE_OK) {
        response.transportError = curl_easy_strerror(code);
        return response;
    }
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
    return response;
}

std::string urlEncode(const std::string& text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            // A space (0x20) splits into the digits 2 and 0 and becomes %20. A slash becomes %2F,
            // so paths are encoded segment by segment.
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

} // namespace quorrel::server::client
