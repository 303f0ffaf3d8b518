#pragma once
// The effect units that a voice playback runs through, on STK: an echo (a delay line whose output
// feeds back with the decay ratio), a small-room reverb (FreeVerb), a hall for the reverb zone
// (NRev, a longer and denser tail) and a low-pass (a two-pole biquad). Mono, 44,100 Hz.
//
// The settings of the reverbs, the low-pass and the echo's mix are ours; the echo's delay and decay
// come from the units. A unit that is switched on starts from silence, so no stale tail sounds.
// Not thread-safe: one thread renders at a time (the player's audio thread, or a test).

#include "voice/effects/EffectUnits.h"

#include <memory>
#include <span>

namespace quorrel::voice {

struct EffectSettings {
    float echoDry = 1.0f;
    float echoWet = 0.7f;
    float reverbRoomSize = 0.55f;
    float reverbDamping = 0.45f;
    float reverbMix = 0.35f;
    float zoneT60Seconds = 2.4f;
    float zoneMix = 0.3f;
    float lowPassHz = 1800.0f;
    float lowPassQ = 0.8f;
};

class EffectChain {
public:
    explicit EffectChain(EffectSettings settings = {});
    ~EffectChain();
    EffectChain(const EffectChain&) = delete;
    EffectChain& operator=(const EffectChain&) = delete;

    // Which units run; switching one on clears its state.
    void setUnits(const EffectUnits& units);
    [[nodiscard]] const EffectUnits& units() const { return _units; }
    // Clears every unit's state (a new playback).
    void reset();
    // True when some unit keeps sounding after its input ends (echo or a reverb).
    [[nodiscard]] bool hasTail() const;

    // Runs `block` through the enabled units in place: echo, reverb, reverb zone, low-pass.
    void process(std::span<float> block);

private:
    struct Units;
    EffectSettings _settings;
    EffectUnits _units;
    std::unique_ptr<Units> _stk;
};

} // namespace quorrel::voice
