// The voice content codec: exact stream form, round trips with the surrogate rule, bad contents.
#include "voice/codec/VoiceCodec.h"
#include "common/Base64.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <bit>
#include <cstring>
#include <random>

using namespace quorrel::voice;

namespace {

float fromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }
// Results are compared as bits because some are NaN, such as 0xFFFDFFFD, and a NaN never equals
// itself as a float.
std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

// compressBound gives the worst-case size, so the output always fits. compress2 then sets `size`
// to the length really written, and the string is cut to it.
std::string zlibStream(const std::string& bytes, int level = 9)
{
    uLongf size = compressBound(bytes.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(),
              level);
    out.resize(size);
    return out;
}

// Inflates with zlib, independently of the codec, to check the stream is plain RFC 1950.
std::string inflateWithZlib(const std::string& content)
{
    auto stream = quorrel::base64::Decode(content).value();
    // Room for 1 MiB of text; anything longer makes uncompress fail and the expectation below with
    // it.
    std::string out(1 << 20, '\0');
    uLongf size = out.size();
    // EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns a string.
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size, stream.data(), stream.size()), Z_OK);
    out.resize(size);
    return out;
}

} // namespace

TEST(VoiceCodecTest, ContentIsBase64OfLevel9ZlibStreamOfUtf8Text)
{
    // 0.0f is two U+0000 units; 1.0f (0x3F800000) is U+0000 then U+3F80.
    EncodedVoice encoded = EncodeVoice(std::vector<float>{0.0f, 1.0f});
    // Each float is split into two 16-bit units, low half first.
    EXPECT_EQ(encoded.intermediateUnits, 4u);
    auto stream = quorrel::base64::Decode(encoded.content).value();
    // Stops the test here if the stream is too short for the two header bytes to be read.
    ASSERT_GE(stream.size(), 2u);
    EXPECT_EQ(stream[0], 0x78);
    EXPECT_EQ(stream[1], 0xDA); // highest compression level
    // The text has three one-byte U+0000 and then U+3F80 as E3 BE 80. The length 6 is given
    // because the literal would otherwise end at its first zero byte.
    EXPECT_EQ(inflateWithZlib(encoded.content), std::string("\0\0\0\xE3\xBE\x80", 6));
}

TEST(VoiceCodecTest, MicrophoneSamplesRoundTripExceptLowSurrogateHalves)
{
    // A fixed seed gives the same samples on every run.
    std::mt19937 engine(5);
    std::uniform_real_distribution<float> level(-1.0f, 1.0f);
    std::vector<float> samples(20000);
    for (auto& sample : samples)
        sample = level(engine);
    // The first and last surrogate values, D800 and DFFF, are put in low halves. The high half of
    // a sample between -1 and 1 is never a surrogate, and it follows each low half, so these can
    // find no partner.
    samples[0] = fromBits(0x3F00D800);
    samples[1] = fromBits(0xBF12DFFF);

    std::vector<float> decoded = DecodeVoice(EncodeVoice(samples).content);
    ASSERT_EQ(decoded.size(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        std::uint32_t bits = bitsOf(samples[i]);
        std::uint32_t low = bits & 0xFFFF;
        // A surrogate low half comes back as FFFD with the high half untouched: 0x3F00D800 becomes
        // 0x3F00FFFD.
        std::uint32_t expected = low >= 0xD800 && low <= 0xDFFF ? (bits & 0xFFFF0000) | 0xFFFD : bits;
        ASSERT_EQ(bitsOf(decoded[i]), expected) << i;
    }
}

TEST(VoiceCodecTest, SurrogatePairsAcrossUnitsSurviveAndLoneOnesAreReplaced)
{
    // Units: D800 DC00 (a pair: kept), DBFF 0041 (lone high), DC00 DC00 (lone lows), FEFF 0000 (plain).
    std::vector<float> samples = {fromBits(0xDC00D800), fromBits(0x0041DBFF), fromBits(0xDC00DC00),
                                  fromBits(0x0000FEFF)};
    std::vector<float> decoded = DecodeVoice(EncodeVoice(samples).content);
    ASSERT_EQ(decoded.size(), 4u);
    EXPECT_EQ(bitsOf(decoded[0]), 0xDC00D800u);
    EXPECT_EQ(bitsOf(decoded[1]), 0x0041FFFDu);
    EXPECT_EQ(bitsOf(decoded[2]), 0xFFFDFFFDu);
    // FEFF inside the text is an ordinary unit here and is not dropped as a byte-order mark.
    EXPECT_EQ(bitsOf(decoded[3]), 0x0000FEFFu);
}

TEST(VoiceCodecTest, ReadsStreamsOfAnyZlibWriter)
{
    std::string text("\0\0\0\xE3\xBE\x80", 6);
    // These levels write different second header bytes (01, 9C, DA), so the decoder must not
    // insist on the one that the encoder produces.
    for (int level : {1, 6, 9}) {
        auto decoded = DecodeVoice(quorrel::base64::Encode(zlibStream(text, level)));
        EXPECT_EQ(decoded, (std::vector<float>{0.0f, 1.0f}));
    }
    // No samples still make a valid stream. That differs from an empty content string, which is
    // one of the errors below.
    EXPECT_TRUE(DecodeVoice(EncodeVoice({}).content).empty());
}

struct BadContent {
    const char* name;
    std::string content;
    const char* fragment;
    // Makes googletest print the case by its name instead of dumping the object's bytes.
    friend void PrintTo(const BadContent& c, std::ostream* out) { *out << c.name; }
};

class VoiceDecodeErrorTest : public testing::TestWithParam<BadContent> {};

TEST_P(VoiceDecodeErrorTest, GivesClearError)
{
    // A try block instead of EXPECT_THROW, because the message is checked too. Of the cases below,
    // only TooLarge, with 100,000 bytes, goes past the 4096 passed here.
    try {
        (void)DecodeVoice(GetParam().content, 4096);
        FAIL();
    } catch (const VoiceDecodeError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().fragment), std::string::npos) << error.what();
    }
}

// Each case should fail at its own step, so the rest of its content is kept valid. "abcd" gives
// four units, two whole floats, so only the added "xx" is wrong; "abc" gives three units, or 6
// bytes, which is one and a half floats. Truncated keeps the stream's header but not its end. The
// names become part of the test names, so they must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Voice, VoiceDecodeErrorTest,
    testing::Values(
        BadContent{"NotBase64", "esto no es base64!", "not Base64"}, BadContent{"Empty", "", "not a zlib stream"},
        BadContent{"NotZlib", quorrel::base64::Encode("plain bytes, no stream"), "not a zlib stream"},
        BadContent{"Truncated", quorrel::base64::Encode(zlibStream(std::string(100, 'a')).substr(0, 8)),
                   "not a zlib stream"},
        BadContent{"TrailingBytes", quorrel::base64::Encode(zlibStream("abcd") + "xx"), "after its zlib stream"},
        BadContent{"OddByteCount", quorrel::base64::Encode(zlibStream("abc")), "not a whole number"},
        BadContent{"TooLarge", quorrel::base64::Encode(zlibStream(std::string(100000, '\0'))), "inflates beyond"}),
    [](const auto& info) { return std::string(info.param.name); });
