/*
 * Maps between effect toggles, effect numbers and unit settings, and turns slider and stored
 * pitches into playable rates. ApplyEffectNumber() rewrites the flags for any number, so nothing
 * of the previous playback's choice stays on.
 */
#include "voice/effects/EffectUnits.h"

#include <cmath>

namespace quorrel::voice {

std::int32_t EffectNumber(bool echo, bool reverb, bool reverbZone, bool deepVoice)
{
    if (deepVoice)
        return DeepVoiceNumber;
    return (echo ? 1 : 0) + (reverb ? 10 : 0) + (reverbZone ? 100 : 0);
}

bool ApplyEffectNumber(EffectUnits& units, std::int32_t filters)
{
    units.echo.enabled = false;
    units.reverb = false;
    units.reverbZone = false;
    if (filters == DeepVoiceNumber) {
        units.lowPass = true;
        units.echo = {true, DeepVoiceEchoDelayMs, DeepVoiceEchoDecay};
        units.secondSource = true;
        return true;
    }
    units.lowPass = false;
    units.secondSource = false;
    // Negative odd numbers count too, as -3 % 2 is -1. 111 gives echo, reverb and zone.
    if (filters % 2 != 0)
        units.echo = {true, EchoDelayMs, EchoDecay};
    if ((filters >= 10 && filters <= 19) || (filters >= 110 && filters <= 119))
        units.reverb = true;
    if (filters >= 100 && filters <= 199)
        units.reverbZone = true;
    return false;
}

float PitchForSlider(double sliderValue)
{
    if (sliderValue == 0)
        return 0.7f;
    if (sliderValue == 1)
        return 1.3f;
    if (sliderValue == 2)
        return 1.7f;
    if (sliderValue == 3)
        return 2.2f;
    return 0.0f;
}

float PlaybackPitch(float pitch)
{
    // NaN fails both comparisons, so it needs the isfinite() test.
    if (!std::isfinite(pitch) || pitch <= 0.0f || pitch > 4.0f)
        return 1.0f;
    return pitch;
}

double SecondSourceDelay(double clipLength)
{
    // A 10 s clip gives 7.5; a 1 s clip is raised to 2.5 first and gives 0, not a negative wait.
    return (clipLength < DeepVoiceLeadSeconds ? DeepVoiceLeadSeconds : clipLength) - DeepVoiceLeadSeconds;
}

} // namespace quorrel::voice
