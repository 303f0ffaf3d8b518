#pragma once
// Text-frame framing of the realtime database protocol.
//
// A message longer than one frame travels as a frame holding only the decimal segment count,
// followed by that many segments. The single frame "0" is the client's keep-alive. Outgoing messages
// are split at UTF-8 code-point boundaries, so each frame is valid UTF-8, and the server never sends
// "0" (the client would read it as "zero segments follow" and stall).
//
// Not thread-safe: one FrameAssembler per connection, used from that connection's strand.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel::server::net {

inline constexpr std::size_t kMaxFrameChars = 16384;

class FrameAssembler {
public:
    enum class Outcome {
        Message,   // `message()` holds one whole message
        Pending,   // a segment or count frame was taken; more frames are needed
        KeepAlive, // the client's "0"
        TooLarge,  // the message would exceed the size limit
    };

    explicit FrameAssembler(std::size_t maxMessageBytes);

    Outcome feed(std::string_view frame);
    // The completed message after `Outcome::Message`; moved out by the caller.
    [[nodiscard]] std::string& message() { return _message; }

private:
    std::size_t _maxMessageBytes;
    std::size_t _segmentsLeft = 0;
    std::string _message;
};

// Splits one serialized message into the frames to send: the message itself when it fits,
// otherwise a count frame followed by segments of at most `maxFrameBytes` bytes each.
[[nodiscard]] std::vector<std::string> splitOutgoing(std::string message, std::size_t maxFrameBytes = kMaxFrameChars);

} // namespace quorrel::server::net
