/*
 * Turns float samples into the content text and back by chaining the UTF, zlib and Base64 steps. A
 * lone surrogate unit in the samples' bytes is not restored on decoding, but its U+FFFD is also
 * one unit, so the sample count survives.
 */
#include "voice/codec/VoiceCodec.h"

#include "common/Base64.h"
#include "voice/codec/Utf16Text.h"
#include "voice/codec/ZlibStream.h"

#include <bit>
#include <cstring>

// The samples' memory is used directly as the byte stream, so the host's byte order must be that
// of the content.
static_assert(std::endian::native == std::endian::little, "the content holds little-endian floats");
static_assert(sizeof(float) == 4);

namespace quorrel::voice {

EncodedVoice EncodeVoice(std::span<const float> samples)
{
    std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(samples.data()), samples.size_bytes());
    std::string text = Utf16LeBytesToUtf8(bytes);
    std::vector<unsigned char> stream =
        ZlibCompress(std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
    // Two bytes make a unit, so 100 samples are 400 bytes and 200 units.
    return {base64::Encode(stream.data(), stream.size()), bytes.size() / 2};
}

std::vector<float> DecodeVoice(std::string_view content, std::size_t maxInflatedBytes)
{
    auto stream = base64::Decode(content);
    if (!stream)
        throw VoiceDecodeError("voice content is not Base64");
    std::vector<unsigned char> text = ZlibInflate(*stream, maxInflatedBytes);
    std::vector<unsigned char> bytes = Utf8ToUtf16LeBytes(text);
    // The bytes come in two-byte units, so a text of three units gives 6 bytes, one and a half
    // samples.
    if (bytes.size() % sizeof(float) != 0)
        throw VoiceDecodeError("voice content holds " + std::to_string(bytes.size())
                               + " bytes, not a whole number of samples");
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), bytes.size());
    return samples;
}

} // namespace quorrel::voice
