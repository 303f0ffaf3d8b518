// Font sizes by view width, at the band edges.

#include "presentation/TextBestFit.h"
#include "common/Log.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

using TextType = TextBestFit::TextType;

namespace {

// Runs TextBestFit on a bare Text and compares the font size it sets for each type across three
// width bands: below 720, 720 to 1079, and 1080 upwards.
TEST(TextBestFit, SizesByTypeAndWidthBand)
{
    struct Case {
        TextType type;
        int width;
        int size;
    };
    // The header rows pin both edges: 719 gives 30, 720 and 1079 give 40, and 1080 gives 60. Width
    // 0 belongs to the lowest band.
    const Case cases[] = {
        {TextType::Header, 719, 30},      {TextType::Header, 720, 40},     {TextType::Header, 1079, 40},
        {TextType::Header, 1080, 60},     {TextType::Data, 400, 24},       {TextType::Data, 900, 36},
        {TextType::Data, 1440, 56},       {TextType::Info, 0, 20},         {TextType::Info, 720, 30},
        {TextType::Info, 1080, 40},       {TextType::MenuOption, 719, 14}, {TextType::MenuOption, 1000, 26},
        {TextType::MenuOption, 1080, 36},
    };
    for (const Case& c : cases) {
        quorrel::ui::Text text("TextGroupName");
        TextBestFit(text, c.type).Start(c.width);
        EXPECT_EQ(text.fontSize(), c.size) << "type " << static_cast<int>(c.type) << " width " << c.width;
    }
}

TEST(TextBestFit, LogsTheWidthAndLeavesUnknownTypesAlone)
{
    quorrel::log::Capture capture;
    quorrel::ui::Text text("TextInfo");
    // 17 is none of the sizes in the table above, so finding it again shows that Start assigned
    // nothing.
    text.setFontSize(17);
    TextBestFit(text, static_cast<TextType>(9)).Start(1080);
    EXPECT_EQ(text.fontSize(), 17);
    EXPECT_TRUE(capture.has("Camera:1080"));
}

} // namespace
