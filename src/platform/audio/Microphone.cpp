/*
 * Fills a preallocated, silent clip while other threads may read it; one mutex guards the samples,
 * the count and the frozen flag, so nothing is added once freeze() has returned.
 */
#include "platform/audio/Microphone.h"

#include <algorithm>

namespace quorrel::audio {

std::size_t CaptureClip::captured() const
{
    std::lock_guard lock(_mutex);
    return _captured;
}

std::vector<float> CaptureClip::samples(std::size_t count) const
{
    std::lock_guard lock(_mutex);
    count = std::min(count, _samples.size());
    return {_samples.begin(), _samples.begin() + std::ptrdiff_t(count)};
}

void CaptureClip::append(std::span<const float> samples)
{
    std::lock_guard lock(_mutex);
    if (_frozen)
        return;
    // With a capacity of 100 and 90 captured, a block of 30 is cut to its first 10.
    std::size_t count = std::min(samples.size(), _samples.size() - _captured);
    std::copy_n(samples.begin(), count, _samples.begin() + std::ptrdiff_t(_captured));
    _captured += count;
}

void CaptureClip::freeze()
{
    std::lock_guard lock(_mutex);
    _frozen = true;
}

} // namespace quorrel::audio
