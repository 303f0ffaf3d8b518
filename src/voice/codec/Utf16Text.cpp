/*
 * Converts between UTF-16LE bytes and UTF-8 in both directions, replacing malformed input instead
 * of failing. Each direction decodes one code point at a time and hands it to an append helper
 * that writes the other encoding. The helpers check nothing, so the decoding loops must pass on
 * valid code points or the replacement.
 */
#include "voice/codec/Utf16Text.h"

#include <cstdint>

namespace quorrel::voice {
namespace {

constexpr char32_t Replacement = 0xFFFD;

// Picks the length by the size of the code point and spreads its bits, six per trailing byte:
// U+20AC gives E2 82 AC.
void appendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void appendUnit(std::vector<unsigned char>& out, std::uint16_t unit)
{
    out.push_back(static_cast<unsigned char>(unit & 0xFF));
    out.push_back(static_cast<unsigned char>(unit >> 8));
}

// Above the 16-bit range, the offset from 0x10000 is split into two ten-bit halves: U+1F600 leaves
// 0xF600, which gives D83D and DE00.
void appendUtf16(std::vector<unsigned char>& out, char32_t code)
{
    if (code < 0x10000) {
        appendUnit(out, static_cast<std::uint16_t>(code));
    } else {
        code -= 0x10000;
        appendUnit(out, static_cast<std::uint16_t>(0xD800 | (code >> 10)));
        appendUnit(out, static_cast<std::uint16_t>(0xDC00 | (code & 0x3FF)));
    }
}

bool isHigh(std::uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLow(std::uint16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

} // namespace

std::string Utf16LeBytesToUtf8(std::span<const unsigned char> bytes)
{
    std::size_t units = bytes.size() / 2;
    auto unitAt = [&](std::size_t i) { return static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); };
    std::string out;
    out.reserve(units * 3);
    for (std::size_t i = 0; i < units; ++i) {
        std::uint16_t unit = unitAt(i);
        // A high unit forms a pair only with a low unit right after it, and the extra step of i
        // skips that second unit. A high unit at the end of the input becomes U+FFFD.
        if (isHigh(unit) && i + 1 < units && isLow(unitAt(i + 1))) {
            appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00));
            ++i;
        } else if (isHigh(unit) || isLow(unit)) {
            appendUtf8(out, Replacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::vector<unsigned char> Utf8ToUtf16LeBytes(std::span<const unsigned char> text)
{
    std::vector<unsigned char> out;
    // Enough in the worst case, since an input byte yields at most one two-byte unit.
    out.reserve(text.size() * 2);
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char lead = text[i];
        if (lead < 0x80) {
            appendUnit(out, lead);
            ++i;
            continue;
        }
        // Length and the allowed range of the second byte (excludes overlongs and surrogates).
        std::size_t length = 0;
        // E0 and F0 raise the lower bound against overlong forms, ED lowers the upper one against
        // surrogates, and F4 lowers it to stop at U+10FFFF. Bytes that cannot lead, such as C0 or
        // F5, keep length 0 and become one U+FFFD.
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead == 0xE0) {
            length = 3;
            low = 0xA0;
        } else if (lead == 0xED) {
            length = 3;
            high = 0x9F;
        } else if (lead >= 0xE1 && lead <= 0xEF)
            length = 3;
        else if (lead == 0xF0) {
            length = 4;
            low = 0x90;
        } else if (lead == 0xF4) {
            length = 4;
            high = 0x8F;
        } else if (lead >= 0xF1 && lead <= 0xF3)
            length = 4;

        char32_t code = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        std::size_t taken = 1;
        // Consume the longest valid prefix; an invalid sequence yields one U+FFFD for that prefix.
        while (length != 0 && taken < length && i + taken < text.size()) {
            unsigned char next = text[i + taken];
            bool valid = taken == 1 ? (next >= low && next <= high) : isContinuation(next);
            if (!valid)
                break;
            code = (code << 6) | (next & 0x3F);
            ++taken;
        }
        // A broken or cut-off sequence arrives here with taken below length. E2 82 41 gives one
        // U+FFFD for E2 82, then 41 is read afresh as a letter. As taken is at least 1, the loop
        // advances each time.
        appendUtf16(out, length != 0 && taken == length ? code : Replacement);
        i += taken;
    }
    return out;
}

} // namespace quorrel::voice
