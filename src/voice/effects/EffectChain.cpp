/*
 * Runs a mono block sample by sample through up to four STK units in series, each taking the
 * output of the one before. The STK objects hold the sound state (delay lines, filter memory),
 * while `_units` says which of them run. setUnits() compares the new units with the old ones to
 * decide what to clear, and reset() clears the lot for a new playback.
 */
#include "voice/effects/EffectChain.h"

#include <stk/BiQuad.h>
#include <stk/Delay.h>
#include <stk/FreeVerb.h>
#include <stk/NRev.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorrel::voice {

namespace {

constexpr unsigned long MaxEchoFrames = 2 * VoiceRate; // two seconds of delay line

// Rounds to whole frames: 500 ms gives 22,050 and 15 ms gives 661.5, so 662. The upper clamp
// matches the length the delay line is built with, which setDelay() must not exceed.
unsigned long echoFrames(float delayMs)
{
    double frames = std::round(double(delayMs) * VoiceRate / 1000.0);
    return static_cast<unsigned long>(std::clamp(frames, 1.0, double(MaxEchoFrames)));
}

// RBJ cookbook low-pass coefficients, normalised by a0.
void setLowPass(stk::BiQuad& filter, double cutoffHz, double q)
{
    double w0 = 2.0 * std::numbers::pi * cutoffHz / VoiceRate;
    double alpha = std::sin(w0) / (2.0 * q);
    double cosW0 = std::cos(w0);
    double a0 = 1.0 + alpha;
    double b0 = (1.0 - cosW0) / 2.0 / a0;
    // These coefficients pass a constant signal at gain 1, and the final `true` also clears the
    // filter's memory.
    filter.setCoefficients(b0, 2.0 * b0, b0, -2.0 * cosW0 / a0, (1.0 - alpha) / a0, true);
}

} // namespace

struct EffectChain::Units {
    stk::Delay echo{echoFrames(EchoDelayMs), MaxEchoFrames};
    stk::FreeVerb reverb;
    stk::NRev zone;
    stk::BiQuad lowPass;
};

EffectChain::EffectChain(EffectSettings settings) : _settings(settings), _stk(std::make_unique<Units>())
{
    _stk->reverb.setRoomSize(_settings.reverbRoomSize);
    _stk->reverb.setDamping(_settings.reverbDamping);
    _stk->reverb.setEffectMix(_settings.reverbMix);
    _stk->zone.setT60(_settings.zoneT60Seconds);
    _stk->zone.setEffectMix(_settings.zoneMix);
    setLowPass(_stk->lowPass, _settings.lowPassHz, _settings.lowPassQ);
    reset();
}

// Defined here because deleting `_stk` needs the full type of Units, which the header only
// declares.
EffectChain::~EffectChain() = default;

void EffectChain::setUnits(const EffectUnits& units)
{
    // A new delay also clears the line, as the old samples would come out at the wrong distance. A
    // change of decay alone keeps the running echo.
    if (units.echo.enabled && (!_units.echo.enabled || units.echo.delayMs != _units.echo.delayMs)) {
        _stk->echo.clear();
        _stk->echo.setDelay(echoFrames(units.echo.delayMs));
    }
    if (units.reverb && !_units.reverb)
        _stk->reverb.clear();
    if (units.reverbZone && !_units.reverbZone)
        _stk->zone.clear();
    if (units.lowPass && !_units.lowPass)
        _stk->lowPass.clear();
    // Stored last, since the tests above need the previous units.
    _units = units;
}

void EffectChain::reset()
{
    _stk->echo.clear();
    _stk->echo.setDelay(echoFrames(_units.echo.delayMs));
    _stk->reverb.clear();
    _stk->zone.clear();
    _stk->lowPass.clear();
}

bool EffectChain::hasTail() const { return _units.echo.enabled || _units.reverb || _units.reverbZone; }

void EffectChain::process(std::span<float> block)
{
    const double decay = _units.echo.decay;
    for (float& sample : block) {
        double x = sample;
        if (_units.echo.enabled) {
            // Reads the sample about to leave the line before tick() writes, so it can be fed
            // back. At decay 0.6 and wet 0.7 a single 1.0 returns as 0.7, 0.42, 0.252.
            double delayed = _stk->echo.nextOut();
            _stk->echo.tick(x + decay * delayed);
            x = _settings.echoDry * x + _settings.echoWet * delayed;
        }
        if (_units.reverb)
            x = _stk->reverb.tick(x, x);
        if (_units.reverbZone)
            x = _stk->zone.tick(x);
        if (_units.lowPass)
            x = _stk->lowPass.tick(x);
        sample = static_cast<float>(std::clamp(x, -1.0, 1.0));
    }
}

} // namespace quorrel::voice
