/*
 * Drives one Beast websocket connection: the constructor connects, upgrades and takes the first
 * message as the hello, after which callers send and read in any order. Writes block, while
 * readFrame starts an asynchronous read and runs the private io_context just long enough to give
 * it a timeout. The other reads build on it: readMessage joins frames, readReply and readPush pick
 * messages by their "r", and waitClosed waits for its exception. A failed or timed-out read and
 * close() set `_closed`, and from then on readFrame throws at once.
 */
#include "RawDatabaseClient.h"

#include <utility> // before Beast with g++ 12

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <stdexcept>

namespace quorrel::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;

struct RawDatabaseClient::Impl {
    asio::io_context io;
    // Built from `io`, so it must stay declared after it and be destroyed before it.
    websocket::stream<beast::tcp_stream> ws{io};
    beast::flat_buffer buffer;
};

RawDatabaseClient::RawDatabaseClient(std::uint16_t port, const std::string& target,
                                     const std::vector<std::string>& extraHeaders)
    : _impl(std::make_unique<Impl>())
{
    beast::get_lowest_layer(_impl->ws).connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    // Must be set before the handshake, which runs it on the upgrade request. The stream keeps the
    // lambda, hence the header list is captured by copy.
    _impl->ws.set_option(websocket::stream_base::decorator([extraHeaders](websocket::request_type& request) {
        request.set(beast::http::field::user_agent, "Firebase/5/raw-test/linux/Node");
        for (const auto& header : extraHeaders) {
            auto colon = header.find(':');
            // For "X-Test: 1" the colon is at 6, so the name is the first six characters and the
            // value starts at 8, past the space. As set() replaces, an extra User-Agent header
            // overrides the one above.
            request.set(header.substr(0, colon), header.substr(colon + 2));
        }
    }));
    _impl->ws.handshake("127.0.0.1:" + std::to_string(port), target);
    // Beast's default limit is 16 MiB, and a longer message would fail the read and close the
    // connection.
    _impl->ws.read_message_max(256 * 1024 * 1024);
    auto hello = readMessage();
    if (!hello) {
        throw std::runtime_error("no hello from the server");
    }
    _hello = *hello;
}

// Drops the socket without a closing handshake; call close() first when the server should see a
// normal close. The error_code overload keeps the destructor from throwing.
RawDatabaseClient::~RawDatabaseClient()
{
    beast::error_code ignored;
    beast::get_lowest_layer(_impl->ws).socket().close(ignored);
}

void RawDatabaseClient::sendFrame(const std::string& text)
{
    _impl->ws.text(true);
    _impl->ws.write(asio::buffer(text));
}

void RawDatabaseClient::sendMessage(const nlohmann::json& message) { sendFrame(message.dump()); }

int RawDatabaseClient::request(const std::string& action, const nlohmann::json& body)
{
    // Numbers run 1, 2, 3 and so on per client. authenticate() draws from the same counter, so
    // callers must use the returned number instead of counting themselves.
    int r = _nextRequest++;
    sendMessage({{"t", "d"}, {"d", {{"r", r}, {"a", action}, {"b", body}}}});
    return r;
}

std::optional<std::string> RawDatabaseClient::readFrame(std::chrono::milliseconds timeout)
{
    if (_closed) {
        throw std::runtime_error("connection closed");
    }
    bool done = false;
    beast::error_code result;
    // The handler writes to locals by reference, so this method must not return before it has run.
    _impl->ws.async_read(_impl->buffer, [&](beast::error_code error, std::size_t) {
        done = true;
        result = error;
    });
    // Once it has run out of work, an io_context stays stopped; without the restart the next
    // run_for would return at once and look like a timeout.
    _impl->io.restart();
    _impl->io.run_for(timeout);
    if (!done) {
        // Abandon the read: cancel it and let its handler run before returning.
        beast::get_lowest_layer(_impl->ws).socket().cancel();
        _impl->io.restart();
        _impl->io.run();
        // operation_aborted is the result of our own cancel. Another error means the connection
        // failed just as time ran out, which is reported as closed and not as a timeout.
        if (result && result != asio::error::operation_aborted) {
            _closed = true;
        }
        // `_closed` was false on entry, so it can be true here just from the check above.
        if (_closed) {
            throw std::runtime_error("connection closed: " + result.message());
        }
        // A cancelled read leaves a Beast websocket stream unusable for further reads.
        _closed = true;
        return std::nullopt;
    }
    if (result) {
        _closed = true;
        throw std::runtime_error("connection closed: " + result.message());
    }
    std::string text = beast::buffers_to_string(_impl->buffer.data());
    // async_read appends to the buffer, so bytes left here would turn up at the front of the next
    // frame.
    _impl->buffer.consume(_impl->buffer.size());
    return text;
}

// The timeout applies to each frame, not to the message: a count frame of 3 can wait four times
// that long in total. Invalid JSON raises the parser's own exception.
std::optional<nlohmann::json> RawDatabaseClient::readMessage(std::chrono::milliseconds timeout)
{
    auto frame = readFrame(timeout);
    if (!frame) {
        return std::nullopt;
    }
    // One to six digits are taken as a segment count, which keeps std::stoi in range (at most
    // 999999). A JSON object starts with a brace and so can't be mistaken for one.
    if (frame->size() <= 6 && !frame->empty() && frame->find_first_not_of("0123456789") == std::string::npos) {
        int count = std::stoi(*frame);
        if (count == 0) {
            throw std::runtime_error("the server sent the frame \"0\"");
        }
        std::string whole;
        for (int i = 0; i < count; ++i) {
            auto segment = readFrame(timeout);
            if (!segment) {
                // A timeout in the middle drops the segments gathered so far.
                return std::nullopt;
            }
            whole += *segment;
        }
        // Parsed after joining because a cut may fall anywhere, even inside a string: one segment
        // alone need not be valid JSON.
        return nlohmann::json::parse(whole);
    }
    return nlohmann::json::parse(*frame);
}

nlohmann::json RawDatabaseClient::readReply(int r, std::vector<nlohmann::json>* before,
                                            std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Past the deadline `left` is zero or negative; the 1 ms minimum still lets a message that
        // has already arrived be picked up.
        auto message = readMessage(std::max(left, std::chrono::milliseconds(1)));
        if (!message) {
            throw std::runtime_error("no reply to request " + std::to_string(r));
        }
        const auto& d = (*message)["d"];
        // `d` is a const reference, where operator[] on an absent key is undefined, so contains
        // must be tested first.
        if ((*message)["t"] == "d" && d.contains("r") && d["r"] == r) {
            return d["b"];
        }
        // Takes whatever isn't the wanted reply, control messages and replies to other requests
        // included. With no `before` they are discarded.
        if (before) {
            before->push_back(*message);
        }
    }
}

std::optional<nlohmann::json> RawDatabaseClient::readPush(std::chrono::milliseconds timeout)
{
    auto message = readMessage(timeout);
    if (!message) {
        return std::nullopt;
    }
    // Reads a single message: a control message raises here just as a reply does.
    if ((*message)["t"] != "d" || (*message)["d"].contains("r")) {
        throw std::runtime_error("expected a push, got " + message->dump());
    }
    return (*message)["d"];
}

// Frames that arrive during the wait are thrown away. A client already marked closed, by close()
// or by an earlier timeout, gives true at once if the timeout is positive.
bool RawDatabaseClient::waitClosed(std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    try {
        while (std::chrono::steady_clock::now() < deadline) {
            if (!readFrame(std::chrono::duration_cast<std::chrono::milliseconds>(deadline
                                                                                 - std::chrono::steady_clock::now()))) {
                return false;
            }
        }
    } catch (const std::runtime_error&) {
        return true;
    }
    return false;
}

// Pushes that arrive before the reply are lost, since no `before` is passed on.
nlohmann::json RawDatabaseClient::authenticate(const std::string& token)
{
    int r = request("auth", {{"cred", token}});
    return readReply(r);
}

void RawDatabaseClient::close()
{
    beast::error_code ignored;
    // Blocks for the closing handshake and discards messages still on their way. Errors are
    // ignored because the peer may already be gone.
    _impl->ws.close(websocket::close_code::normal, ignored);
    _closed = true;
}

} // namespace quorrel::test
