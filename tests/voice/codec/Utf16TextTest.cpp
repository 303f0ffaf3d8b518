// The text steps: replacement rules in both directions.
#include "voice/codec/Utf16Text.h"

#include <gtest/gtest.h>

using namespace quorrel::voice;

namespace {

std::vector<unsigned char> bytes(std::initializer_list<int> values)
{
    std::vector<unsigned char> out;
    for (int v : values)
        out.push_back(static_cast<unsigned char>(v));
    return out;
}

std::vector<unsigned char> fromUtf8(const std::string& text)
{
    return Utf8ToUtf16LeBytes(std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

} // namespace

TEST(Utf16TextTest, Utf16ToUtf8)
{
    EXPECT_EQ(Utf16LeBytesToUtf8(bytes({0x41, 0x00, 0xF1, 0x00, 0xAC, 0x20})), "Añ€");
    // The units D83D DE01 form a surrogate pair for U+1F601, which takes four bytes in UTF-8.
    EXPECT_EQ(Utf16LeBytesToUtf8(bytes({0x3D, 0xD8, 0x01, 0xDE})), "😁");
    EXPECT_EQ(Utf16LeBytesToUtf8(bytes({0x3D, 0xD8})), "\xEF\xBF\xBD");
    // A low surrogate before a high one is no pair, so each gets its own U+FFFD.
    EXPECT_EQ(Utf16LeBytesToUtf8(bytes({0x81, 0xDE, 0x3D, 0xD8})), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf16TextTest, Utf8ToUtf16ReplacesEachMaximalInvalidSubpart)
{
    EXPECT_EQ(fromUtf8("Añ€"), bytes({0x41, 0x00, 0xF1, 0x00, 0xAC, 0x20}));
    EXPECT_EQ(fromUtf8("😁"), bytes({0x3D, 0xD8, 0x01, 0xDE}));
    // A lone continuation, a truncated 3-byte sequence before "A", an encoded surrogate, an overlong.
    EXPECT_EQ(fromUtf8("\x80"), bytes({0xFD, 0xFF}));
    // E2 82 is a valid start of a sequence, so both bytes share one replacement. The literal is
    // split because "A" would otherwise be read as another hex digit.
    EXPECT_EQ(fromUtf8("\xE2\x82"
                       "A"),
              bytes({0xFD, 0xFF, 0x41, 0x00}));
    // ED may not be followed by A0, so no two of these bytes belong together and each is replaced
    // alone.
    EXPECT_EQ(fromUtf8("\xED\xA0\x80"), bytes({0xFD, 0xFF, 0xFD, 0xFF, 0xFD, 0xFF}));
    EXPECT_EQ(fromUtf8("\xC0\xAF"), bytes({0xFD, 0xFF, 0xFD, 0xFF}));
    // F4 90 would lie beyond U+10FFFF, so here too every byte is replaced separately.
    EXPECT_EQ(fromUtf8("\xF4\x90\x80\x80"), bytes({0xFD, 0xFF, 0xFD, 0xFF, 0xFD, 0xFF, 0xFD, 0xFF}));
}
