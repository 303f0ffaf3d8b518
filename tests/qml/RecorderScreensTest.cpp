// The voice recorder's design: each state of both pages in each theme (screenshots to look at),
// the waveform card that fills as the clip plays, the pitch slider's stops, and the sheet taking
// every tap over the chat below it.

#include "DesignFixture.h"

#include "voice/waveform/Waveform.h"

#include <QDir>
#include <QImage>

#include <cmath>
#include <functional>

namespace {

using quorrel::voice::AudioRecorderView;

// A spoken-like clip: syllables of a voice under a slow envelope.
std::vector<float> clip(double seconds)
{
    std::vector<float> out(std::size_t(seconds * 44100));
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / 44100;
        double syllables =
            std::max(0.0, std::sin(2 * 3.14159 * 2.2 * t)) * (0.6 + 0.4 * std::sin(2 * 3.14159 * 0.4 * t));
        out[i] = float(0.04 * syllables * std::sin(2 * 3.14159 * 180 * t));
    }
    return out;
}

// The recorder's pictures as its controller paints them after a recording.
void paintWaveform(AudioRecorderView& v)
{
    const std::vector<float> samples = clip(3.5);
    using namespace quorrel::voice;
    v.SoundWaveImage->setPicture(QUrl(WaveformSource(PaintWaveformSpectrum(samples, 0, 500, 100, Qt::white))));
    v.SoundWaveImageFilled->setPicture(QUrl(WaveformSource(PaintWaveformSpectrum(samples, 0, 500, 100, Qt::green))));
}

// Element states as AudioRecorderController leaves them.
void open(MainScreen& s)
{
    s.title->PanelTitle->setVisible(false);
    s.chat->PanelMessages->setVisible(true);
    s.recorder->PanelAudioRecorder->setVisible(true);
}

void recording(MainScreen& s)
{
    open(s);
    auto& v = *s.recorder;
    v.BtStart->setVisible(false);
    v.BtStop->setVisible(true);
    v.TextCount->setText("7");
    v.ImageAnimator->setTrigger("start");
}

void recorded(MainScreen& s)
{
    open(s);
    auto& v = *s.recorder;
    paintWaveform(v);
    v.BtPlay->setVisible(true);
    v.BtNext->setVisible(true);
    v.SoundWaveImage->setVisible(true); // playing back, 40 % through
    v.SoundWaveImageFilled->setFillAmount(0.4);
}

void effects(MainScreen& s)
{
    open(s);
    auto& v = *s.recorder;
    paintWaveform(v);
    v.Panel1->setVisible(false);
    v.Panel2->setVisible(true);
    v.Toogle1->setIsOn(true);
    v.Toogle3->setIsOn(true);
    v.SliderPitch->setValue(2);
}

void effectsPlayed(MainScreen& s)
{
    effects(s);
    auto& v = *s.recorder;
    v.BtFinish->setVisible(true);
    v.SoundWaveImage->setVisible(true);
    v.SoundWaveImageFilled->setFillAmount(0.75);
}

void deepVoice(MainScreen& s)
{
    effects(s);
    auto& v = *s.recorder;
    v.Toogle1->setIsOn(false);
    v.Toogle3->setIsOn(false);
    v.Toogle4->setIsOn(true);
    v.SliderPitch->setInteractable(false);
    v.BtFinish->setVisible(true);
}

struct View {
    const char* name;
    std::function<void(MainScreen&)> show;
};

const View views[] = {
    {"recorder", open},
    {"recorder-recording", recording},
    {"recorder-recorded", recorded},
    {"recorder-effects", effects},
    {"recorder-effects-played", effectsPlayed},
    {"recorder-deep-voice", deepVoice},
};

class RecorderScreensTest : public DesignFixture, public ::testing::WithParamInterface<const char*> {
protected:
    QImage shoot(const QString& file)
    {
        // The waveform pictures are data URLs, which the image loader reads on its own thread.
        QTest::qWait(150);
        return DesignFixture::shoot(file);
    }
};

TEST_P(RecorderScreensTest, RendersEveryState)
{
    const QString theme = GetParam();
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        load(theme);
        view.show(screen());
        shoot(QStringLiteral("%1-%2.png").arg(theme, view.name));
        shootEverySize(QStringLiteral("%1-%2").arg(theme, view.name));
    }
}

// The green copy covers the white one up to the fill amount, from the left.
TEST_F(RecorderScreensTest, ProgressPictureFillsFromTheLeft)
{
    load();
    recorded(screen());
    settle();
    QQuickItem* filled = findItem("SoundWaveImageFilled");
    QQuickItem* base = findItem("SoundWaveImage");
    ASSERT_TRUE(filled && base);
    EXPECT_NEAR(filled->width(), (base->width() - 12) * 0.4, 1.0);
    screen().recorder->SoundWaveImageFilled->setFillAmount(0.9);
    settle();
    EXPECT_NEAR(filled->width(), (base->width() - 12) * 0.9, 1.0);
    screen().recorder->SoundWaveImage->setVisible(false);
    settle();
    EXPECT_FALSE(filled->isVisible()) << "the progress picture shows only with its base";
}

// A tap on the slider's track picks the nearest whole stop; a disabled slider ignores it.
TEST_F(RecorderScreensTest, SliderStopsAreWholeValues)
{
    load();
    effects(screen());
    settle();
    QQuickItem* slider = findItem("SliderPitch");
    ASSERT_TRUE(slider);
    const QPointF left = slider->mapToScene(QPointF(14 + 2, 17));
    QTest::mouseClick(window, Qt::LeftButton, {}, left.toPoint());
    settle();
    EXPECT_EQ(screen().recorder->SliderPitch->value(), 0);
    const QPointF nearThird = slider->mapToScene(QPointF(14 + (slider->width() - 28) * 0.62, 17));
    QTest::mouseClick(window, Qt::LeftButton, {}, nearThird.toPoint());
    settle();
    EXPECT_EQ(screen().recorder->SliderPitch->value(), 2);
    screen().recorder->SliderPitch->setInteractable(false);
    settle();
    QTest::mouseClick(window, Qt::LeftButton, {}, left.toPoint());
    settle();
    EXPECT_EQ(screen().recorder->SliderPitch->value(), 2);
}

// The chat's send button under the sheet gets no tap (where the sheet shows no button of its own).
TEST_F(RecorderScreensTest, SheetTakesTheTapsOverTheChat)
{
    load();
    open(screen());
    screen().recorder->BtStart->setVisible(false);
    settle();
    int sends = 0;
    screen().chat->BtSend->addListener([&] { ++sends; });
    QQuickItem* send = findItem("BtSend");
    ASSERT_TRUE(send);
    QTest::mouseClick(window, Qt::LeftButton, {},
                      send->mapToScene(QPointF(send->width() / 2, send->height() / 2)).toPoint());
    settle();
    EXPECT_EQ(sends, 0);
}

// A tap on a button of the sheet runs that button only, not the chat's button lying beneath it.
TEST_F(RecorderScreensTest, SheetButtonTapStopsThere)
{
    load();
    open(screen());
    settle();
    int starts = 0;
    int sends = 0;
    screen().recorder->BtStart->addListener([&] { ++starts; });
    screen().chat->BtSend->addListener([&] { ++sends; });
    QQuickItem* start = findItem("BtStart");
    QQuickItem* send = findItem("BtSend");
    ASSERT_TRUE(start && send);
    const QRectF overlap =
        start->mapRectToScene(start->boundingRect()).intersected(send->mapRectToScene(send->boundingRect()));
    ASSERT_FALSE(overlap.isEmpty()) << "the test needs the two buttons to overlap";
    const QPointF centre = overlap.center();
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    settle();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(sends, 0);
}

INSTANTIATE_TEST_SUITE_P(Themes, RecorderScreensTest, ::testing::Values("christmas", "light", "dark"));

} // namespace
