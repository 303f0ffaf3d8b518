// The effect numbers, the units each number turns on, the pitch table and the deep-voice timing.
#include "voice/effects/EffectUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quorrel::voice;

namespace {

// One row ties a number to the toggles that produce it, and is checked in both directions.
struct NumberCase {
    std::int32_t filters;
    bool echo, reverb, zone, deep;
};

// Passing the result of an earlier call as `units` plays one message after another, which shows
// whether anything is left over from the first.
EffectUnits unitsAfter(std::int32_t filters, EffectUnits units = {})
{
    ApplyEffectNumber(units, filters);
    return units;
}

} // namespace

TEST(EffectUnitsTest, EveryToggleCombinationHasItsNumberAndPlaysBackWithTheSameUnits)
{
    // Echo adds 1, reverb 10 and zone 100, so 111 is all three. Deep voice stands alone as 1000.
    const NumberCase cases[] = {
        {0, false, false, false, false}, {1, true, false, false, false},   {10, false, true, false, false},
        {11, true, true, false, false},  {100, false, false, true, false}, {101, true, false, true, false},
        {110, false, true, true, false}, {111, true, true, true, false},   {1000, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filters);
        EXPECT_EQ(EffectNumber(c.echo, c.reverb, c.zone, c.deep), c.filters);
        EffectUnits units;
        bool deep = ApplyEffectNumber(units, c.filters);
        EXPECT_EQ(deep, c.deep);
        EXPECT_EQ(units.reverb, c.reverb);
        EXPECT_EQ(units.reverbZone, c.zone);
        EXPECT_EQ(units.lowPass, c.deep);
        EXPECT_EQ(units.secondSource, c.deep);
        // Deep voice uses the echo unit as well, but with a delay of 15 ms instead of 500, so the
        // enabled flag alone does not tell the two apart.
        EXPECT_EQ(units.echo.enabled, c.echo || c.deep);
        if (c.echo) {
            EXPECT_EQ(units.echo, (EchoUnit{true, 500.0f, 0.6f}));
        }
        if (c.deep) {
            EXPECT_EQ(units.echo, (EchoUnit{true, 15.0f, 0.6f}));
        }
    }
}

TEST(EffectUnitsTest, DeepVoiceExcludesTheOtherTogglesInItsNumber)
{
    // Not 1111: deep voice wins and the other three toggles leave no trace in the number.
    EXPECT_EQ(EffectNumber(true, true, true, true), 1000);
}

TEST(EffectUnitsTest, APlainMessageAfterADeepVoiceOnePlaysWithoutLowPassOrSecondSource)
{
    EffectUnits units = unitsAfter(1000);
    ASSERT_TRUE(units.lowPass && units.secondSource);
    units = unitsAfter(0, units);
    EXPECT_FALSE(units.echo.enabled || units.reverb || units.reverbZone || units.lowPass || units.secondSource);
    // Echo is on in both messages, so this catches a change that sets only the flag and keeps the
    // 15 ms delay.
    units = unitsAfter(101, unitsAfter(1000));
    EXPECT_EQ(units.echo, (EchoUnit{true, 500.0f, 0.6f})) << "the echo gets the plain delay back";
    EXPECT_FALSE(units.lowPass || units.secondSource || units.reverb);
}

TEST(EffectUnitsTest, NumbersOutsideTheTableFollowTheRangesOfEachUnit)
{
    // The units go by ranges, not by decimal digits: 150 has a non-zero tens digit and still gives
    // no reverb.
    EXPECT_TRUE(unitsAfter(13).reverb);
    EXPECT_TRUE(unitsAfter(13).echo.enabled);
    EXPECT_TRUE(unitsAfter(150).reverbZone);
    EXPECT_FALSE(unitsAfter(150).reverb);
    EffectUnits none = unitsAfter(-7);
    EXPECT_TRUE(none.echo.enabled) << "odd, as the rule says";
    EXPECT_FALSE(none.reverb || none.reverbZone || none.lowPass || none.secondSource);
    // Just above 1000 the low-pass is off again, so deep voice does not extend to larger numbers
    // without limit.
    EXPECT_FALSE(unitsAfter(1001).lowPass);
}

TEST(EffectUnitsTest, SliderPitchTableAndThePitchThatPlays)
{
    EXPECT_FLOAT_EQ(PitchForSlider(0), 0.7f);
    EXPECT_FLOAT_EQ(PitchForSlider(1), 1.3f);
    EXPECT_FLOAT_EQ(PitchForSlider(2), 1.7f);
    EXPECT_FLOAT_EQ(PitchForSlider(3), 2.2f);
    // Only the whole positions 0 to 3 have a pitch. Between or outside them the result is 0, with
    // no interpolation, and a stored 0 plays at normal speed, as the table below shows.
    EXPECT_EQ(PitchForSlider(1.5), 0.0f);
    EXPECT_EQ(PitchForSlider(4), 0.0f);
    EXPECT_EQ(PitchForSlider(-1), 0.0f);

    // Pairs of stored and played pitch. 0.8 is not a slider value and still plays as stored, while
    // zero, negative, too large and non-finite values fall back to 1. NaN fails every comparison,
    // so a range check has to be written so that it ends up refused.
    const std::pair<float, float> plays[] = {
        {0.0f, 1.0f},
        {0.7f, 0.7f},
        {2.2f, 2.2f},
        {0.8f, 0.8f},
        {-0.5f, 1.0f},
        {4.5f, 1.0f},
        {1e30f, 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f},
        {std::numeric_limits<float>::infinity(), 1.0f},
    };
    for (auto [stored, played] : plays)
        EXPECT_EQ(PlaybackPitch(stored), played) << stored;
}

TEST(EffectUnitsTest, SecondSourceStartsTwoAndAHalfSecondsBeforeTheEnd)
{
    EXPECT_DOUBLE_EQ(SecondSourceDelay(6.0), 3.5);
    // 2.0 - 2.5 would be negative, so a clip shorter than 2.5 seconds starts the second source at
    // once.
    EXPECT_DOUBLE_EQ(SecondSourceDelay(2.0), 0.0);
    EXPECT_DOUBLE_EQ(SecondSourceDelay(2.5), 0.0);
    EXPECT_DOUBLE_EQ(SecondSourceDelay(10.0), 7.5);
}
