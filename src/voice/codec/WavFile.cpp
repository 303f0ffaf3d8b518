/*
 * Reads a mono sound file from bytes into float samples at a wanted rate, and writes samples as a
 * float WAV in memory. libsndfile reaches the bytes through callbacks that get the MemoryFile as
 * their user pointer, so it must outlive the open handle. On reading, soxr converts the rate when
 * it differs.
 */
#include "voice/codec/WavFile.h"

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace quorrel::voice {
namespace {

// libsndfile's virtual I/O over a growable byte buffer, so files need not touch the disk and
// WAV headers (which libsndfile rewrites at close) work on standard output too.
struct MemoryFile {
    std::vector<unsigned char> bytes;
    // Stays between 0 and bytes.size(): seek clamps it, and read stops at the end of the data.
    sf_count_t position = 0;
};

sf_count_t length(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }

sf_count_t seek(sf_count_t offset, int whence, void* user)
{
    auto* file = static_cast<MemoryFile*>(user);
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file->position : length(user);
    file->position = std::clamp<sf_count_t>(base + offset, 0, length(user));
    return file->position;
}

sf_count_t read(void* out, sf_count_t count, void* user)
{
    auto* file = static_cast<MemoryFile*>(user);
    sf_count_t available = std::min(count, length(user) - file->position);
    std::memcpy(out, file->bytes.data() + file->position, static_cast<std::size_t>(available));
    file->position += available;
    return available;
}

sf_count_t write(const void* in, sf_count_t count, void* user)
{
    auto* file = static_cast<MemoryFile*>(user);
    // Overwrites in place and grows just for the part beyond the end: 20 bytes at position 90 of
    // 100 make 110, while a header rewritten at 0 leaves the size alone.
    auto end = static_cast<std::size_t>(file->position + count);
    if (end > file->bytes.size())
        file->bytes.resize(end);
    std::memcpy(file->bytes.data() + file->position, in, static_cast<std::size_t>(count));
    file->position += count;
    return count;
}

sf_count_t tell(void* user) { return static_cast<MemoryFile*>(user)->position; }

SF_VIRTUAL_IO memoryIo() { return {length, seek, read, write, tell}; }

std::vector<float> resample(const std::vector<float>& samples, int from, int to)
{
    // The expected length plus 16 spare samples: 44100 samples taken from 44100 to 16000 Hz get
    // room for 16016. The vector is cut to the produced count afterwards.
    std::vector<float> out(static_cast<std::size_t>(double(samples.size()) * to / from + 16));
    std::size_t produced = 0;
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = soxr_oneshot(from, to, 1, samples.data(), samples.size(), nullptr, out.data(), out.size(),
                                      &produced, &io, &quality, nullptr);
    if (error)
        throw WavError(std::string("resampling failed: ") + error);
    out.resize(produced);
    return out;
}

} // namespace

std::vector<float> ReadMonoWav(std::span<const unsigned char> bytes, int rate)
{
    MemoryFile file{std::vector<unsigned char>(bytes.begin(), bytes.end())};
    SF_VIRTUAL_IO io = memoryIo();
    // For reading, libsndfile wants the format zeroed and detects it from the data.
    SF_INFO info{};
    SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (!sound)
        throw WavError(std::string("not a sound file: ") + sf_strerror(nullptr));
    if (info.channels != 1) {
        // Closed before the throw, since nothing else releases the handle.
        sf_close(sound);
        throw WavError("the sound file has " + std::to_string(info.channels) + " channels; a mono file is needed");
    }
    std::vector<float> samples(static_cast<std::size_t>(info.frames));
    sf_count_t got = sf_readf_float(sound, samples.data(), info.frames);
    sf_close(sound);
    // The read may deliver fewer frames than the header announces, so the unread tail is cut off.
    samples.resize(static_cast<std::size_t>(std::max<sf_count_t>(got, 0)));
    return info.samplerate == rate ? samples : resample(samples, info.samplerate, rate);
}

std::vector<unsigned char> WriteFloatWav(std::span<const float> samples, int rate)
{
    MemoryFile file;
    SF_VIRTUAL_IO io = memoryIo();
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* sound = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (!sound)
        throw WavError(std::string("cannot write a WAV file: ") + sf_strerror(nullptr));
    sf_writef_float(sound, samples.data(), static_cast<sf_count_t>(samples.size()));
    // Must come before file.bytes is used, because closing writes the final header through the
    // callbacks.
    sf_close(sound);
    return file.bytes;
}

} // namespace quorrel::voice
