#pragma once
// A raw client of the database WebSocket protocol for tests and benchmarks: sends frames and
// messages exactly as given and reads what the server sends, frame by frame or reassembled, with
// timeouts. No protocol logic of its own, so tests see the server's bytes as they are.
//
// Not thread-safe: one thread per client. Beast stays in the .cpp.

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorrel::test {

class RawDatabaseClient {
public:
    // Connects to ws://127.0.0.1:PORT/.ws?v=5&ns=quorrel (plus `extraHeaders`, "Name: value").
    // Throws std::runtime_error when the upgrade fails.
    explicit RawDatabaseClient(std::uint16_t port, const std::string& target = "/.ws?v=5&ns=quorrel",
                               const std::vector<std::string>& extraHeaders = {});
    ~RawDatabaseClient();

    void sendFrame(const std::string& text);
    // Serializes and sends as one frame (no splitting).
    void sendMessage(const nlohmann::json& message);
    // Sends a data request {"t":"d","d":{"r":r,"a":action,"b":body}} and returns r.
    int request(const std::string& action, const nlohmann::json& body);

    // The next text frame; nullopt on timeout, after which the client can only be closed (Beast
    // cannot resume a cancelled read). Throws when the connection is closed.
    std::optional<std::string> readFrame(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // The next whole message, reassembling a count frame and its segments.
    std::optional<nlohmann::json> readMessage(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Reads messages until the reply to request `r` and returns it; `before` receives the pushes
    // that came first, in order.
    nlohmann::json readReply(int r, std::vector<nlohmann::json>* before = nullptr,
                             std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Reads data-layer messages until one is a push (no "r"), skipping nothing else: fails the
    // read when a reply comes instead. Nullopt on timeout.
    std::optional<nlohmann::json> readPush(std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // The hello is read on connect.
    [[nodiscard]] const nlohmann::json& hello() const { return _hello; }
    // True once the server closed the connection (after a read saw it).
    [[nodiscard]] bool closed() const { return _closed; }
    // Waits until the server closes the connection; false on timeout.
    bool waitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Authenticates with `token` and returns the reply body {"s":..., "d":...}.
    nlohmann::json authenticate(const std::string& token);
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    nlohmann::json _hello;
    int _nextRequest = 1;
    bool _closed = false;
};

} // namespace quorrel::test
