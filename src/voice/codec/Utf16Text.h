#pragma once
// The text steps of the voice content: raw bytes read as UTF-16LE and written as UTF-8, and back,
// with the standard replacement rules (U+FFFD for a lone surrogate unit, and for each maximal
// invalid UTF-8 subsequence). Pure functions, thread-safe.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace quorrel::voice {

// `bytes` read as UTF-16LE code units (an odd last byte is ignored) and encoded as UTF-8.
[[nodiscard]] std::string Utf16LeBytesToUtf8(std::span<const unsigned char> bytes);

// `text` decoded as UTF-8 and written as UTF-16LE code units, two bytes each.
[[nodiscard]] std::vector<unsigned char> Utf8ToUtf16LeBytes(std::span<const unsigned char> text);

} // namespace quorrel::voice
