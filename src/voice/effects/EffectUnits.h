#pragma once
// The voice effects as numbers: which effect units a playback turns on, the effect number a sender
// picks on the recorder's toggles, the pitch table of the slider and the deep-voice timing.
//
// A voice message travels as the plain recording plus two numbers (`audioFilter`, `audioPitch`);
// every device that plays it rebuilds the same units from them. Pure functions, thread-safe.

#include <cstdint>

namespace quorrel::voice {

inline constexpr int VoiceRate = 44100;

// Echo delay and decay of the echo toggle, and of the deep voice's short doubling echo.
inline constexpr float EchoDelayMs = 500.0f;
inline constexpr float EchoDecay = 0.6f;
inline constexpr float DeepVoiceEchoDelayMs = 15.0f;
inline constexpr float DeepVoiceEchoDecay = 0.6f;
inline constexpr float DeepVoicePitch = 0.8f;
// The second source (a breathing clip) starts this long before the end of a deep-voice message.
inline constexpr double DeepVoiceLeadSeconds = 2.5;

inline constexpr std::int32_t DeepVoiceNumber = 1000;

struct EchoUnit {
    bool enabled = false;
    float delayMs = EchoDelayMs;
    float decay = EchoDecay;

    bool operator==(const EchoUnit&) const = default;
};

// The four units on the shared player and its second source; all off at start.
struct EffectUnits {
    EchoUnit echo;
    bool reverb = false;
    bool reverbZone = false;
    bool lowPass = false;
    bool secondSource = false;

    bool operator==(const EffectUnits&) const = default;
};

// The effect number of the toggles: echo 1, reverb 10, reverb zone 100 (summed); the deep voice
// excludes the others and gives 1000.
[[nodiscard]] std::int32_t EffectNumber(bool echo, bool reverb, bool reverbZone, bool deepVoice);

// Sets `units` for a received effect number, as ActivateFilterSelectedFromFilters does: echo,
// reverb and zone off first; 1000 turns on the low-pass, the short echo and the second source;
// otherwise low-pass and second source off, an odd number adds the 500 ms echo, 10-19 and 110-119
// the reverb, 100-199 the reverb zone. Returns true for the deep voice (1000).
bool ApplyEffectNumber(EffectUnits& units, std::int32_t filters);

// The slider's pitch table: 0 → 0.7, 1 → 1.3, 2 → 1.7, 3 → 2.2 (exact values); anything else 0.
[[nodiscard]] float PitchForSlider(double sliderValue);

// The playback-rate factor a stored or chosen pitch plays at. A pitch of 0 (an out-of-range slider,
// or an `audioPitch` of 0) plays at 1, and so does any value the table cannot give: not finite,
// negative, or beyond 4 (a hostile record must not make the player race or stall).
[[nodiscard]] float PlaybackPitch(float pitch);

// Seconds from the start of a playback of `clipLength` seconds until the second source starts:
// 2.5 s before the end, at once for clips of 2.5 s or less.
[[nodiscard]] double SecondSourceDelay(double clipLength);

} // namespace quorrel::voice
