// The database protocol's message handler (framing, then DatabaseConnection) fed one client's text
// frames: the input is split at newlines, each line one frame. Every reply is serialized and
// dropped; the connection is closed at the end of each input and its onDisconnect operations run.

#include "fuzz/FuzzServer.h"
#include "server/net/DatabaseConnection.h"
#include "server/net/Framing.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

using namespace quorrel;

namespace {

class DroppingChannel : public server::net::OutgoingChannel {
public:
    void send(std::string message) override { _bytes += message.size(); }
    void close() override { _closed = true; }
    [[nodiscard]] bool closed() const { return _closed; }

private:
    // Write completions send from the storage thread.
    std::atomic<std::size_t> _bytes{0};
    std::atomic<bool> _closed{false};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::FuzzServer server;
    auto& state = server.state();

    auto channel = std::make_shared<DroppingChannel>();
    std::deque<std::function<void()>> strand;
    auto connection = server::net::DatabaseConnection::create(
        state, channel, {"192.0.2.1", "fuzz.invalid", ""},
        [&strand](std::function<void()> call) { strand.push_back(std::move(call)); });
    connection->start();

    server::net::FrameAssembler assembler(state.limits().maxMessageBytes);
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!channel->closed()) {
        const auto end = input.find('\n');
        const std::string_view frame = input.substr(0, end);
        switch (assembler.feed(frame)) {
        case server::net::FrameAssembler::Outcome::Message:
            connection->onMessage(std::move(assembler.message()));
            break;
        case server::net::FrameAssembler::Outcome::TooLarge: channel->close(); break;
        case server::net::FrameAssembler::Outcome::Pending:
        case server::net::FrameAssembler::Outcome::KeepAlive: break;
        }
        while (!strand.empty()) {
            auto call = std::move(strand.front());
            strand.pop_front();
            call();
        }
        if (end == std::string_view::npos) {
            break;
        }
        input.remove_prefix(end + 1);
    }
    // Completions of writes arrive from the storage thread; let them all land before closing.
    server.engine().flush();
    while (connection->onClosed([] {})) {}
    server.engine().flush();
    strand.clear();
    connection.reset();
    server.clearTreeEvery(256);
    return 0;
}
