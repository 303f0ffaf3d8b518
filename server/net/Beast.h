#pragma once
// Boost.Beast and Asio for the network layer's own .cpp files only (compiling them is slow, so
// no header that other areas include may pull this in).

#include <utility> // g++ 12 with Boost 1.74: Beast needs std::exchange declared first

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

namespace quorrel::server::net {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
using BeastRequest = bhttp::request<bhttp::string_body>;
} // namespace quorrel::server::net
