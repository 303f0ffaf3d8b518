/*
 * Orders string keys with those that read as 32-bit integers first, by value, and the rest after
 * them by UTF-16 code units, so "2" < "10" < "a". Each key is parsed once into an optional
 * integer, and one shared comparison uses that result both for a single pair and for sorting a
 * whole list. Text is compared straight from its UTF-8 bytes, without building UTF-16 strings.
 */
#include "common/KeyOrder.h"

#include <algorithm>
#include <limits>

namespace quorrel::common {

std::optional<std::int32_t> int32Key(std::string_view key)
{
    std::string_view digits = key;
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative)
        digits.remove_prefix(1);
    // Covers both the empty key and a lone "-", which count as text.
    if (digits.empty())
        return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    // Leading zeros are allowed; at most ten significant digits, as the client SDK accepts.
    std::string_view significant = digits;
    // Stops at the last digit, so "000" still parses as 0.
    while (significant.size() > 1 && significant.front() == '0')
        significant.remove_prefix(1);
    // Ten digits reach at most 9,999,999,999, so the 64-bit sum below cannot overflow before the
    // range check.
    if (significant.size() > 10)
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : significant)
        value = value * 10 + (c - '0');
    // Negating before the range check lets "-2147483648" through, while "2147483648" is rejected.
    if (negative)
        value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

namespace {

// Decodes one UTF-8 code point at `i` (advancing it); malformed bytes count as themselves.
char32_t nextCodePoint(std::string_view s, std::size_t& i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    // A sequence cut off by the end of the text yields its lead byte alone, so no read passes the
    // end.
    if (extra > 0 && i + extra >= s.size()) {
        ++i;
        return lead;
    }
    // The mask keeps the lead's payload bits: C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k)
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    i += extra + 1;
    return cp;
}

// The first UTF-16 unit of a code point; enough to order, since the second unit only matters
// between two supplementary characters, which order the same by code point.
char32_t utf16Lead(char32_t cp) { return cp > 0xFFFF ? 0xD800 + ((cp - 0x10000) >> 10) : cp; }

} // namespace

int compareUtf16(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (static_cast<unsigned char>(a[i]) < 0x80 && static_cast<unsigned char>(b[j]) < 0x80) {
            if (a[i] != b[j])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
            ++i, ++j;
            continue;
        }
        const char32_t ca = nextCodePoint(a, i);
        const char32_t cb = nextCodePoint(b, j);
        if (ca == cb)
            continue;
        // Surrogates sort below U+E000..U+FFFF: U+1F600 leads with 0xD83D and so comes before
        // U+FF5E, despite its larger code point.
        const char32_t ua = utf16Lead(ca), ub = utf16Lead(cb);
        if (ua != ub)
            return ua < ub ? -1 : 1;
        return ca < cb ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

namespace {

int compareParsedKeys(std::string_view a, std::optional<std::int32_t> ia, std::string_view b,
                      std::optional<std::int32_t> ib)
{
    if (ia && ib) {
        if (*ia != *ib)
            return *ia < *ib ? -1 : 1;
        // Equal values with different spellings stay distinct: "7" comes before "07".
        if (a.size() != b.size())
            return a.size() < b.size() ? -1 : 1;
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    }
    if (ia)
        return -1;
    if (ib)
        return 1;
    return compareUtf16(a, b);
}

} // namespace

int compareKeys(std::string_view a, std::string_view b) { return compareParsedKeys(a, int32Key(a), b, int32Key(b)); }

// Returns positions into `keys`, in sorted order: {"b", "10", "2"} gives {2, 1, 0}. Identical keys
// may come out in either order, as std::sort is not stable.
std::vector<std::size_t> keyOrder(const std::vector<std::string_view>& keys)
{
    std::vector<std::optional<std::int32_t>> numbers;
    numbers.reserve(keys.size());
    for (std::string_view key : keys)
        numbers.push_back(int32Key(key));
    std::vector<std::size_t> order(keys.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return compareParsedKeys(keys[a], numbers[a], keys[b], numbers[b]) < 0;
    });
    return order;
}

} // namespace quorrel::common
