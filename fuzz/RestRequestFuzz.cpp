// The REST front: raw bytes through Beast's request parser (pipelined requests, as one socket
// would deliver them), the conversion to our request value, the router and the database REST API,
// and the response back to the wire. Each request must be answered exactly once.

#include "fuzz/FuzzServer.h"
#include "server/net/Beast.h"
#include "server/net/HttpConversion.h"
#include "server/net/Router.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <sstream>
#include <string>

using namespace quorrel;
using namespace quorrel::server::net;
namespace http = quorrel::server::http;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::FuzzServer server;
    auto& state = server.state();

    asio::const_buffer input(data, size);
    for (int requests = 0; requests < 8 && input.size() > 0; ++requests) {
        bhttp::request_parser<bhttp::string_body> parser;
        parser.body_limit(state.limits().maxHttpBodyBytes);
        parser.eager(true);
        beast::error_code error;
        std::size_t used = 0;
        // As the read loop does: feed what has arrived; `need_more` means the rest is not here yet,
        // and since nothing more arrives, the peer has ended the stream.
        while (!parser.is_done() && input.size() > 0) {
            const std::size_t n = parser.put(input, error);
            input += n;
            used += n;
            if (error) {
                break;
            }
        }
        if (!parser.is_done()) {
            if (error && error != bhttp::error::need_more) {
                break; // refused: the session answers 400 or closes
            }
            error = {};
            if (used > 0 || parser.got_some()) {
                parser.put_eof(error);
            }
            if (!parser.is_done()) {
                break;
            }
        }
        BeastRequest request = parser.release();
        auto plain = toHttpRequest(request, "192.0.2.1");
        if (!plain || wantsEventStream(*plain) || websocket::is_upgrade(request)) {
            continue;
        }
        auto answered = std::make_shared<std::promise<http::HttpResponse>>();
        auto future = answered->get_future();
        route(state, std::move(*plain),
              [answered](http::HttpResponse response) { answered->set_value(std::move(response)); });
        if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            std::fprintf(stderr, "a REST request was never answered\n");
            std::abort();
        }
        std::ostringstream wire;
        wire << toBeastResponse(future.get(), request.version(), request.keep_alive());
    }
    server.clearTreeEvery(256);
    return 0;
}
