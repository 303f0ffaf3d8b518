// Standard Base64 as the stored forms use it.
#include "common/Base64.h"

#include <gtest/gtest.h>

using namespace quorrel::base64;

TEST(Base64Test, KnownVectors)
{
    EXPECT_EQ(Encode(""), "");
    EXPECT_EQ(Encode("f"), "Zg==");
    EXPECT_EQ(Encode("fo"), "Zm8=");
    EXPECT_EQ(Encode("foobar"), "Zm9vYmFy");
    // The bits 111110 111111 111100 give 62, 63 and 60, so this short input covers '+' and '/',
    // the two characters in which the standard and URL-safe alphabets differ.
    EXPECT_EQ(Encode(std::string("\xfb\xff", 2)), "+/8=");
    auto bytes = Decode("+/8=");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, (std::vector<unsigned char>{0xfb, 0xff}));
    EXPECT_EQ(Decode("Zm9vYmFy")->size(), 6u);
}

TEST(Base64Test, LongInputHasNoLineBreaks)
{
    std::string text = Encode(std::string(1000, 'z'));
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(Decode(text)->size(), 1000u);
}

TEST(Base64Test, RejectsWhatIsNotPaddedStandardBase64)
{
    // Decoding is strict: missing or misplaced padding, spaces, line breaks and the URL-safe '-'
    // and '_' are refused, not skipped or translated.
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zm9v YmFy", " Zm9v", "Zm9v\n", "Zm=v", "Zm9-", "Zm9_", "****"})
        EXPECT_FALSE(Decode(bad)) << bad;
}
