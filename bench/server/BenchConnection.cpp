/*
 * Holds one blocking WebSocket stream over a plain TCP socket and joins segmented messages into
 * whole strings. The constructor connects and upgrades, so a constructed object is ready for send
 * and receive. Both work through the stream in Impl, which keeps the Beast types out of the
 * header.
 */
#include "BenchConnection.h"

#include <utility> // before Beast with g++ 12

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>

namespace quorrel::bench {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;

struct BenchConnection::Impl {
    explicit Impl(asio::io_context& io) : ws(io) {}
    websocket::stream<tcp::socket> ws;
    beast::flat_buffer buffer;

    std::string readFrame()
    {
        ws.read(buffer);
        std::string text = beast::buffers_to_string(buffer.data());
        // Beast appends to the buffer, so without this the next frame would start with the text of
        // this one.
        buffer.consume(buffer.size());
        return text;
    }
};

BenchConnection::BenchConnection(asio::io_context& io, std::uint16_t port, const std::string& sourceAddress)
    : _impl(std::make_unique<Impl>(io))
{
    if (!sourceAddress.empty()) {
        auto& socket = _impl->ws.next_layer();
        // bind needs an open socket; port 0 lets the system pick the local port.
        socket.open(tcp::v4());
        socket.bind(tcp::endpoint(asio::ip::make_address(sourceAddress), 0));
    }
    _impl->ws.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    _impl->ws.next_layer().set_option(tcp::no_delay(true));
    _impl->ws.handshake("127.0.0.1:" + std::to_string(port), "/.ws?v=5&ns=quorrel");
    _impl->ws.text(true);
}

// Defined here because unique_ptr needs the complete Impl to destroy it.
BenchConnection::~BenchConnection() = default;
BenchConnection::BenchConnection(BenchConnection&&) noexcept = default;
BenchConnection& BenchConnection::operator=(BenchConnection&&) noexcept = default;

void BenchConnection::send(std::string_view text) { _impl->ws.write(asio::buffer(text.data(), text.size())); }

std::string BenchConnection::receive()
{
    std::string frame = _impl->readFrame();
    // A frame of one to six digits is a segment count: "3" means three more reads, joined in
    // order. The length limit also keeps std::stoi in range.
    bool isCount = !frame.empty() && frame.size() <= 6
        && std::all_of(frame.begin(), frame.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!isCount)
        return frame;
    std::string whole;
    for (int segments = std::stoi(frame); segments > 0; --segments)
        whole += _impl->readFrame();
    return whole;
}

} // namespace quorrel::bench
