#pragma once
// The database's order of child keys, shared by the server and the app's client.
//
// Keys that parse as 32-bit integers (optional '-', digits, within int32) come first, in numeric
// order; two keys with the same number ("7" and "007") order the shorter first. All other keys
// follow in JavaScript string order, i.e. by UTF-16 code units (which differs from UTF-8 byte
// order only for characters above U+FFFF). Pure functions; thread-safe.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quorrel::common {

// The key's value when it is one of the integer keys, else nullopt.
[[nodiscard]] std::optional<std::int32_t> int32Key(std::string_view key);

// Compares two strings by UTF-16 code units (JavaScript's `<` on strings). Input is UTF-8.
[[nodiscard]] int compareUtf16(std::string_view a, std::string_view b);

// Negative, zero or positive as `a` orders before, equal to or after `b` among child keys.
[[nodiscard]] int compareKeys(std::string_view a, std::string_view b);

// The positions of `keys` in key order. Each key is parsed once, not at each of the n log n
// comparisons a sort makes (a long list's children are all integer keys).
[[nodiscard]] std::vector<std::size_t> keyOrder(const std::vector<std::string_view>& keys);

// Strict weak order for containers: `std::map<std::string, T, KeyLess>`.
struct KeyLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return compareKeys(a, b) < 0; }
};

} // namespace quorrel::common
