/*
 * Checks how messages are cut into frames on the way out and put together on the way in.
 * splitOutgoing gives either the message alone or a count followed by that many segments, which
 * must join to the same bytes. FrameAssembler takes one frame per feed() call and keeps its
 * progress between calls; message() is read once feed() has answered Message.
 */
#include "server/net/Framing.h"

#include <gtest/gtest.h>

using namespace quorrel::server::net;

namespace {

// Walks back over the trailing continuation bytes to the lead byte and compares their number with
// what that lead calls for. "a\xE2\x82" has one continuation byte after the lead 0xE2, which needs
// two, so it fails.
bool isValidUtf8Boundary(const std::string& frame)
{
    // A frame must neither start with a continuation byte nor end inside a multi-byte character.
    if (!frame.empty() && (static_cast<unsigned char>(frame.front()) & 0xC0) == 0x80) {
        return false;
    }
    std::size_t i = frame.size();
    int continuation = 0;
    while (i > 0 && (static_cast<unsigned char>(frame[i - 1]) & 0xC0) == 0x80) {
        --i;
        ++continuation;
    }
    // Just an empty frame gets here, since one made up of continuation bytes was refused by the
    // first check.
    if (i == 0) {
        return continuation == 0;
    }
    unsigned char lead = static_cast<unsigned char>(frame[i - 1]);
    int expected = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    return expected == continuation;
}

} // namespace

TEST(OutgoingFraming, ShortMessageGoesAsOneFrameWithoutCount)
{
    auto frames = splitOutgoing(R"({"t":"d"})");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], R"({"t":"d"})");
}

TEST(OutgoingFraming, LongMultiByteMessageSplitsAtCodePointsBehindACount)
{
    // 3-byte and 4-byte characters placed so that fixed 16,384-byte cuts would land inside them.
    std::string message = "{\"d\":\"";
    // Each round adds 1 + 3 + 4 = 8 bytes after a 6-byte opening. Byte 16,384 is then 2 bytes into
    // a group, inside the euro sign.
    while (message.size() < 40000) {
        message += "a\xE2\x82\xAC\xF0\x9F\x8E\x81"; // a € 🎁
    }
    message += "\"}";
    auto frames = splitOutgoing(message);
    // The message has 40,008 bytes, so it needs three segments of up to 16,384 bytes, plus the
    // count frame.
    ASSERT_GE(frames.size(), 4u);
    EXPECT_EQ(frames[0], std::to_string(frames.size() - 1));
    std::string joined;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_LE(frames[i].size(), kMaxFrameChars);
        EXPECT_TRUE(isValidUtf8Boundary(frames[i])) << "segment " << i;
        joined += frames[i];
    }
    EXPECT_EQ(joined, message);
}

TEST(IncomingFraming, ReassemblesCountedSegmentsAndTakesZeroAsKeepAlive)
{
    FrameAssembler assembler(1 << 20);
    EXPECT_EQ(assembler.feed("0"), FrameAssembler::Outcome::KeepAlive);
    EXPECT_EQ(assembler.feed("3"), FrameAssembler::Outcome::Pending);
    EXPECT_EQ(assembler.feed("{\"a\":"), FrameAssembler::Outcome::Pending);
    EXPECT_EQ(assembler.feed("12"), FrameAssembler::Outcome::Pending); // a segment, not a count
    EXPECT_EQ(assembler.feed("3}"), FrameAssembler::Outcome::Message);
    EXPECT_EQ(assembler.message(), "{\"a\":123}");
    // After a counted message the assembler starts afresh, so a message without a count is
    // complete in one frame.
    EXPECT_EQ(assembler.feed("{\"b\":1}"), FrameAssembler::Outcome::Message);
    EXPECT_EQ(assembler.message(), "{\"b\":1}");
}

TEST(IncomingFraming, RefusesMessagesOverTheLimit)
{
    FrameAssembler assembler(10);
    EXPECT_EQ(assembler.feed(std::string(11, 'x')), FrameAssembler::Outcome::TooLarge);
    EXPECT_EQ(assembler.feed("999999"), FrameAssembler::Outcome::TooLarge); // count beyond any fit
    // The refusals above leave no state behind: the same assembler takes a new count. The segments
    // then add up to 6 + 5 = 11 bytes, one over the limit of 10, and the second is refused.
    EXPECT_EQ(assembler.feed("2"), FrameAssembler::Outcome::Pending);
    EXPECT_EQ(assembler.feed("123456"), FrameAssembler::Outcome::Pending);
    EXPECT_EQ(assembler.feed("78901"), FrameAssembler::Outcome::TooLarge);
}
