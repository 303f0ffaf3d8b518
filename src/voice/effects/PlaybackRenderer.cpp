/*
 * Produces one playback block by block. render() takes clip samples through renderSource(), either
 * copied or resampled, runs the effect chain over them and over a limited silent tail, then adds
 * the second source. start() must come before a clip can sound, and it sets up the state that the
 * following render() calls advance: the read index, the resampler and the chain. The second source
 * has its own index, where the clip's size means "not playing".
 */
#include "voice/effects/PlaybackRenderer.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace quorrel::voice {

namespace {
constexpr std::size_t InputChunk = 4096;
} // namespace

PlaybackRenderer::PlaybackRenderer(SharedSamples secondSourceClip, float secondSourceVolume, EffectSettings settings)
    : _secondClip(std::move(secondSourceClip)), _secondVolume(secondSourceVolume), _chain(settings)
{
    if (_secondClip)
        _secondIndex = _secondClip->size(); // not playing until started
}

PlaybackRenderer::~PlaybackRenderer()
{
    if (_resampler)
        soxr_delete(_resampler);
}

void PlaybackRenderer::start(SharedSamples clip, float pitch, const EffectUnits& units)
{
    // Frees the old resampler too. At pitch 1 none is made below, and renderSource() takes a null
    // one as the sign to copy.
    stop();
    _clip = std::move(clip);
    _pitch = pitch;
    _sourceIndex = 0;
    _flushed = false;
    _rendered = 0;
    _sourcePlaying = _clip && !_clip->empty();
    // The units go in before the reset, because reset() takes the echo delay from them and also
    // clears units that were already on.
    _chain.setUnits(units);
    _chain.reset();
    if (_pitch != 1.0f) {
        // Reading the clip `pitch` times faster is resampling from 44,100 × pitch to 44,100.
        soxr_error_t error = nullptr;
        soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, 0);
        // At pitch 1.3 the clip is declared as 57,330 Hz, so one second of it becomes about 0.77 s
        // of output.
        _resampler = soxr_create(double(VoiceRate) * _pitch, VoiceRate, 1, &error, &io, &quality, nullptr);
        if (error)
            throw std::runtime_error(std::string("voice resampler: ") + error);
    }
}

void PlaybackRenderer::stop()
{
    _clip.reset();
    _sourcePlaying = false;
    _tailFrames = 0;
    if (_resampler) {
        soxr_delete(_resampler);
        _resampler = nullptr;
    }
    if (_secondClip)
        _secondIndex = _secondClip->size();
}

void PlaybackRenderer::startSecondSource()
{
    if (_secondClip)
        _secondIndex = 0;
}

double PlaybackRenderer::clipLength() const { return _clip ? double(_clip->size()) / VoiceRate : 0.0; }

double PlaybackRenderer::clipTimeAt(std::uint64_t outputFrames) const
{
    // 44,100 output frames at pitch 1.3 are 1.3 s of the clip. The cap matters because frames go
    // on being counted through the tail.
    return std::min(clipLength(), double(outputFrames) * _pitch / VoiceRate);
}

void PlaybackRenderer::renderSource(std::span<float> out, std::size_t& written)
{
    const std::vector<float>& clip = *_clip;
    if (!_resampler) {
        std::size_t count = std::min(out.size(), clip.size() - _sourceIndex);
        std::copy_n(clip.begin() + std::ptrdiff_t(_sourceIndex), count, out.begin());
        _sourceIndex += count;
        written = count;
        // False already in the block that gives the last sample, even when that block is exactly
        // full.
        _sourcePlaying = _sourceIndex < clip.size();
        return;
    }
    written = 0;
    // soxr may take input without giving output yet, so the loop goes on until the block is full
    // or the flush runs dry.
    while (written < out.size()) {
        std::size_t inputLeft = clip.size() - _sourceIndex;
        std::size_t chunk = std::min(inputLeft, InputChunk);
        std::size_t used = 0;
        std::size_t made = 0;
        // No input left: a null input tells soxr to flush what it holds.
        const float* input = chunk > 0 ? clip.data() + _sourceIndex : nullptr;
        soxr_process(_resampler, input, chunk, &used, out.data() + written, out.size() - written, &made);
        _sourceIndex += used;
        written += made;
        if (chunk == 0) {
            _flushed = true;
            // Reading the last clip sample is not the end: the resampler still holds some output.
            // The source is over once a flush yields nothing.
            if (made == 0) {
                _sourcePlaying = false;
                return;
            }
        }
    }
}

void PlaybackRenderer::render(std::span<float> out)
{
    std::fill(out.begin(), out.end(), 0.0f);
    std::size_t sourceFrames = 0;
    if (_sourcePlaying) {
        renderSource(out, sourceFrames);
        // Set once, in the block where the clip ends: 1.5 s is 66,150 frames.
        if (!_sourcePlaying)
            _tailFrames = _chain.hasTail() ? std::uint64_t(TailSeconds * VoiceRate) : 0;
    }
    // Effects run over the source and, once it has ended, over the silence of the tail.
    std::size_t chainFrames = sourceFrames;
    if (!_sourcePlaying && _tailFrames > 0) {
        // The tail begins right after the last source frame of the same block, so there is no gap
        // between them.
        std::size_t tail = std::min<std::uint64_t>(_tailFrames, out.size() - sourceFrames);
        _tailFrames -= tail;
        chainFrames += tail;
        // A short fade at the very end, so a reverb cut off does not click.
        constexpr std::size_t FadeFrames = 2048;
        _chain.process(out.first(chainFrames));
        for (std::size_t i = 0; i < tail; ++i) {
            // Frames left until the tail's end, counting this one; `_tailFrames` was already
            // lowered above. With 1,024 left the gain is 0.5, and the last frame gets 1/2048.
            std::uint64_t left = _tailFrames + (tail - i);
            if (left < FadeFrames)
                out[sourceFrames + i] *= float(left) / FadeFrames;
        }
    } else if (chainFrames > 0) {
        _chain.process(out.first(chainFrames));
    }
    // Added after the chain, which keeps it free of effects. The sum can pass full scale, hence
    // the clamp.
    if (secondSourcePlaying()) {
        const std::vector<float>& second = *_secondClip;
        std::size_t count = std::min(out.size(), second.size() - _secondIndex);
        for (std::size_t i = 0; i < count; ++i)
            out[i] = std::clamp(out[i] + _secondVolume * second[_secondIndex + i], -1.0f, 1.0f);
        _secondIndex += count;
    }
    _rendered += out.size();
}

} // namespace quorrel::voice
