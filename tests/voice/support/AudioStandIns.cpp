/*
 * Sound moves here only when a test asks for it: feed() fills the clip that start() handed out,
 * and play() pulls blocks through the callback given to the speaker. Without a running capture
 * feed() and fail() do nothing, and a stopped speaker returns zeros. A mutex lets the test pull
 * while the audio thread starts or stops the speaker.
 */
#include "AudioStandIns.h"

namespace quorrel::voice::testing {

std::shared_ptr<audio::CaptureClip> FakeMicrophone::start(const QString& device, double seconds, int rate,
                                                          Failure onFailure)
{
    ++starts;
    if (!deviceNames.contains(device) || refuseStart)
        return nullptr;
    _clip = std::make_shared<audio::CaptureClip>(std::size_t(seconds * rate));
    _onFailure = std::move(onFailure);
    return _clip;
}

void FakeMicrophone::end(const QString& device)
{
    ++ends;
    if (_clip && deviceNames.contains(device)) {
        _clip->freeze();
        _clip.reset();
    }
}

void FakeMicrophone::feed(const std::vector<float>& samples)
{
    if (_clip)
        _clip->append(samples);
}

void FakeMicrophone::fail(const QString& reason)
{
    if (_clip && _onFailure)
        _onFailure(reason);
}

QString ManualSpeaker::start(Pull pull)
{
    if (refuse)
        return QStringLiteral("no audio output device");
    std::lock_guard lock(_mutex);
    _pull = std::move(pull);
    _played = 0;
    ++_starts;
    return {};
}

void ManualSpeaker::stop()
{
    std::lock_guard lock(_mutex);
    _pull = nullptr;
}

bool ManualSpeaker::running() const
{
    std::lock_guard lock(_mutex);
    return bool(_pull);
}

std::vector<float> ManualSpeaker::play(double seconds)
{
    std::vector<float> heard(std::size_t(seconds * 44100), 0.0f);
    std::lock_guard lock(_mutex);
    // Half a second is 22050 frames: 21 blocks of 1024 and a last one of 546. The lock is held
    // throughout, so the callback must not call start(), stop() or running().
    for (std::size_t at = 0; at < heard.size(); at += 1024) {
        std::span<float> block(heard.data() + at, std::min<std::size_t>(1024, heard.size() - at));
        if (_pull) {
            _pull(block);
            _played += block.size();
        }
    }
    return heard;
}

} // namespace quorrel::voice::testing
