#pragma once
// zlib streams (RFC 1950) at the highest level, and inflation with a size cap, on libdeflate
// (measured faster than zlib for both directions, see bench/foundation). Pure functions, thread-safe.

#include <cstddef>
#include <span>
#include <vector>

namespace quorrel::voice {

[[nodiscard]] std::vector<unsigned char> ZlibCompress(std::span<const unsigned char> data);

// Throws VoiceDecodeError when `stream` is not one whole zlib stream or inflates beyond `maxBytes`.
[[nodiscard]] std::vector<unsigned char> ZlibInflate(std::span<const unsigned char> stream, std::size_t maxBytes);

} // namespace quorrel::voice
