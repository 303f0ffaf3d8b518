/*
 * Sends one blocking POST to a local port and returns the status with the parsed JSON; accounts()
 * builds its path and body and goes through post(). Each call has its own io_context and
 * connection, so calls share no state. Network failures throw, while an HTTP error status comes
 * back as a normal reply.
 */
#include "BenchHttp.h"

// Boost.Asio with g++ 12 needs <utility> first.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace quorrel::bench {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;

HttpReply post(std::uint16_t port, const std::string& target, const std::string& body, const std::string& type)
{
    asio::io_context io;
    beast::tcp_stream stream(io);
    stream.connect({asio::ip::make_address("127.0.0.1"), port});
    bhttp::request<bhttp::string_body> request{bhttp::verb::post, target, 11};
    request.set(bhttp::field::host, "127.0.0.1");
    request.set(bhttp::field::content_type, type);
    request.body() = body;
    // Sets Content-Length from the body, so it must follow the assignment above.
    request.prepare_payload();
    bhttp::write(stream, request);
    beast::flat_buffer buffer;
    bhttp::response<bhttp::string_body> response;
    bhttp::read(stream, buffer, response);
    // The response is complete by now, so a failed shutdown does not matter.
    beast::error_code ignored;
    stream.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    return {static_cast<int>(response.result_int()), nlohmann::json::parse(response.body(), nullptr, false)};
}

HttpReply accounts(std::uint16_t port, const std::string& method, const nlohmann::json& body)
{
    return post(port, "/identitytoolkit.googleapis.com/v1/accounts:" + method + "?key=bench", body.dump(),
                "application/json");
}

} // namespace quorrel::bench
