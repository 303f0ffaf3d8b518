/*
 * Rebuilds messages from incoming text frames and cuts outgoing ones into frames. feed() is a
 * small state machine driven by _segmentsLeft: at zero a frame is a count or a whole message,
 * otherwise it is the next segment.
 */
#include "server/net/Framing.h"

#include <charconv>

namespace quorrel::server::net {

namespace {

// The client treats a short, all-digit frame as a segment count.
bool parseCount(std::string_view frame, std::size_t& count)
{
    // Six digits at most keeps the count at 999999 or below. The end check rejects a partly
    // numeric frame such as "12a", which is then an ordinary message.
    if (frame.empty() || frame.size() > 6) {
        return false;
    }
    auto [end, error] = std::from_chars(frame.data(), frame.data() + frame.size(), count);
    return error == std::errc() && end == frame.data() + frame.size();
}

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

} // namespace

FrameAssembler::FrameAssembler(std::size_t maxMessageBytes) : _maxMessageBytes(maxMessageBytes) {}

// The frames "2", "ab", "cd" give Pending, Pending and Message, with "abcd" in message(). While
// segments are due, an all-digit frame is content and not a new count.
FrameAssembler::Outcome FrameAssembler::feed(std::string_view frame)
{
    if (_segmentsLeft == 0) {
        std::size_t count = 0;
        if (parseCount(frame, count)) {
            if (count == 0) {
                return Outcome::KeepAlive;
            }
            // Each segment holds at least one character, so a larger count cannot fit.
            if (count > _maxMessageBytes) {
                return Outcome::TooLarge;
            }
            _segmentsLeft = count;
            _message.clear();
            return Outcome::Pending;
        }
        if (frame.size() > _maxMessageBytes) {
            return Outcome::TooLarge;
        }
        _message.assign(frame);
        return Outcome::Message;
    }
    if (_message.size() + frame.size() > _maxMessageBytes) {
        _segmentsLeft = 0;
        _message.clear();
        return Outcome::TooLarge;
    }
    _message.append(frame);
    return --_segmentsLeft == 0 ? Outcome::Message : Outcome::Pending;
}

std::vector<std::string> splitOutgoing(std::string message, std::size_t maxFrameBytes)
{
    std::vector<std::string> frames;
    if (message.size() <= maxFrameBytes) {
        frames.push_back(std::move(message));
        return frames;
    }
    std::vector<std::string> segments;
    std::size_t begin = 0;
    while (begin < message.size()) {
        // With a limit of 4, "abc€d" takes 7 bytes and the first cut would fall inside the
        // three-byte "€". Stepping back gives "abc" and "€d", sent after the count frame "2". The
        // end > begin + 1 condition keeps at least one byte in the segment, so malformed text
        // cannot stall the loop.
        std::size_t end = std::min(begin + maxFrameBytes, message.size());
        // Step back to the start of a code point so no character is cut in two.
        while (end < message.size() && end > begin + 1 && isContinuationByte(message[end])) {
            --end;
        }
        segments.push_back(message.substr(begin, end - begin));
        begin = end;
    }
    frames.reserve(segments.size() + 1);
    frames.push_back(std::to_string(segments.size()));
    for (auto& segment : segments) {
        frames.push_back(std::move(segment));
    }
    return frames;
}

} // namespace quorrel::server::net
