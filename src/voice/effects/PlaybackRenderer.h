#pragma once
// One voice playback as a stream of output blocks: the clip read at the pitch's rate (libsoxr;
// speed and pitch change together, as a playback-rate factor does), then the effect chain, then
// the second source mixed in without effects. Mono float at 44,100 Hz.
//
// After the clip ends, a chain with an echo or a reverb sounds on for up to `TailSeconds` so the
// effect is not cut off; the second source, once started, plays its clip to its end.
// Not thread-safe: the player guards it with one mutex, shared by its audio thread and its commands.

#include "voice/effects/EffectChain.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct soxr;

namespace quorrel::voice {

using SharedSamples = std::shared_ptr<const std::vector<float>>;

class PlaybackRenderer {
public:
    static constexpr double TailSeconds = 1.5;

    explicit PlaybackRenderer(SharedSamples secondSourceClip = {}, float secondSourceVolume = 0.5f,
                              EffectSettings settings = {});
    ~PlaybackRenderer();
    PlaybackRenderer(const PlaybackRenderer&) = delete;
    PlaybackRenderer& operator=(const PlaybackRenderer&) = delete;

    // Starts `clip` from its beginning at `pitch` (already a valid rate factor, see PlaybackPitch),
    // dropping whatever sounded before; the second source stops too.
    void start(SharedSamples clip, float pitch, const EffectUnits& units);
    // Changes the units while playing, as the shared player's units are changed by later playbacks.
    void setUnits(const EffectUnits& units) { _chain.setUnits(units); }
    // Silence from now on.
    void stop();
    // Starts the second source's clip from its beginning, mixed into the output.
    void startSecondSource();

    // Fills `out`; silence where nothing sounds.
    void render(std::span<float> out);

    // The clip still has samples to give (what a player reports as playing).
    [[nodiscard]] bool sourcePlaying() const { return _sourcePlaying; }
    // Anything still sounds: the clip, an effect tail or the second source.
    [[nodiscard]] bool sounding() const { return _sourcePlaying || _tailFrames > 0 || secondSourcePlaying(); }
    [[nodiscard]] bool secondSourcePlaying() const { return _secondClip && _secondIndex < _secondClip->size(); }
    // Output frames rendered since the playback started.
    [[nodiscard]] std::uint64_t renderedFrames() const { return _rendered; }
    // Seconds of the clip that `outputFrames` output frames have played (capped at its length).
    [[nodiscard]] double clipTimeAt(std::uint64_t outputFrames) const;
    [[nodiscard]] double clipLength() const;

private:
    void renderSource(std::span<float> out, std::size_t& written);

    SharedSamples _clip;
    float _pitch = 1;
    std::size_t _sourceIndex = 0; // next clip sample to read
    bool _sourcePlaying = false;
    bool _flushed = false; // the resampler was told the input ended
    std::uint64_t _tailFrames = 0;
    std::uint64_t _rendered = 0;
    soxr* _resampler = nullptr; // null at pitch 1: the clip is copied as it is

    SharedSamples _secondClip;
    std::size_t _secondIndex = 0;
    bool _secondStarted = false;
    float _secondVolume;

    EffectChain _chain;
};

} // namespace quorrel::voice
