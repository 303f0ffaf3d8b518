#pragma once
// The content text of a voice message, as every device writes and reads it:
// samples → little-endian float32 bytes → those bytes read as UTF-16LE (a lone surrogate unit becomes
// U+FFFD) → UTF-8 → zlib stream (RFC 1950, level 9) → standard Base64 without line breaks.
// Decoding runs the steps backwards. The content is the plain form; the Message record enciphers it.
//
// Pure functions, thread-safe.

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel::voice {

// The content does not decode; the text says at which step.
class VoiceDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Upper bound on the inflated text: far above the 2.65 MB a 10-second recording can take, low enough
// that a hostile stream cannot exhaust memory.
inline constexpr std::size_t MaxInflatedBytes = 16u << 20;

struct EncodedVoice {
    std::string content;           // the content text
    std::size_t intermediateUnits; // length of the UTF-16 intermediate text (logged by the recorder)
};

[[nodiscard]] EncodedVoice EncodeVoice(std::span<const float> samples);

// Throws VoiceDecodeError for text that is not Base64, not a zlib stream, inflates beyond
// `maxInflatedBytes`, or gives a byte count that is not a multiple of 4.
[[nodiscard]] std::vector<float> DecodeVoice(std::string_view content, std::size_t maxInflatedBytes = MaxInflatedBytes);

} // namespace quorrel::voice
