// The waveform picture, pixel by pixel: silence, a small column, a full column, the step of a
// one-second clip, and the two colours on transparent.
#include "voice/waveform/Waveform.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quorrel::voice;

namespace {

QImage paint(const std::vector<float>& samples, QColor colour = Qt::white)
{
    return PaintWaveformSpectrum(samples, 0.5f, WaveformWidth, WaveformHeight, colour);
}

// Rows painted in column x, as a first and last row (-1, -1 when none), and whether they are contiguous.
std::pair<int, int> paintedRows(const QImage& image, int x)
{
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y) {
        if (qAlpha(image.pixel(x, y)) != 0) {
            if (first < 0)
                first = y;
            EXPECT_TRUE(last < 0 || last == y - 1) << "column " << x << " has a gap at row " << y;
            last = y;
        }
    }
    return {first, last};
}

} // namespace

TEST(WaveformTest, SilenceDrawsOnlyTheCentreRow)
{
    QImage image = paint(std::vector<float>(44100, 0.0f));
    ASSERT_EQ(image.size(), QSize(500, 100));
    EXPECT_EQ(image.format(), QImage::Format_RGBA8888);
    for (int x = 0; x < 500; ++x)
        ASSERT_EQ(paintedRows(image, x), std::make_pair(50, 50)) << x;
    EXPECT_EQ(image.pixel(0, 0), qRgba(0, 0, 0, 0)) << "transparent background";
}

TEST(WaveformTest, ColumnReachIsHeightTimesScaleTimesMagnitude)
{
    const std::pair<float, std::pair<int, int>> cases[] = {
        {0.02f, {29, 71}},  // reach 21.5
        {-0.02f, {29, 71}}, // magnitude
        {0.001f, {49, 51}}, // reach 1.075
        {0.0465f, {1, 99}}, // reach 49.99: row 99 is the last below, row 1 the last above
        {0.0466f, {0, 99}}, // reach 50.1: the whole height
        {0.9f, {0, 99}},    // clipped at both edges
    };
    for (auto [value, rows] : cases) {
        QImage image = paint(std::vector<float>(500, value));
        EXPECT_EQ(paintedRows(image, 0), rows) << value;
        EXPECT_EQ(paintedRows(image, 249), rows) << value << ": step 2, the last sampled column";
        EXPECT_EQ(paintedRows(image, 250), std::make_pair(50, 50)) << value << ": columns past the samples";
    }
}

TEST(WaveformTest, OneSecondClipStepsBy89AndLeavesTheLastColumnsFlat)
{
    std::vector<float> second(44100, 0.0f);
    for (std::size_t i = 0; i < second.size(); i += 89)
        second[i] = 0.02f; // only the sampled positions carry sound
    QImage image = paint(second);
    EXPECT_EQ(paintedRows(image, 0), std::make_pair(29, 71));
    EXPECT_EQ(paintedRows(image, 495), std::make_pair(29, 71)) << "495 × 89 = 44,055 is still a sample";
    for (int x = 496; x < 500; ++x)
        EXPECT_EQ(paintedRows(image, x), std::make_pair(50, 50)) << x;
}

TEST(WaveformTest, PaintsInTheColourGiven)
{
    std::vector<float> samples(1000, 0.02f);
    EXPECT_EQ(paint(samples, QColor::fromRgbF(1, 1, 1, 1)).pixel(10, 50), qRgba(255, 255, 255, 255));
    EXPECT_EQ(paint(samples, QColor::fromRgbF(0, 1, 0, 1)).pixel(10, 40), qRgba(0, 255, 0, 255));
    EXPECT_EQ(paint({}, Qt::green).pixel(0, 50), qRgba(0, 255, 0, 255)) << "an empty clip: centre row only";
    EXPECT_EQ(paint({}, Qt::green).pixel(0, 49), qRgba(0, 0, 0, 0));
}
