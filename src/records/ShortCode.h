#pragma once
// A group's short code: 8 characters that can be read aloud and typed without doubt, from an
// alphabet without the look-alikes 0/O and 1/I/L. Stored apart from the group record, as
// codes/{code} = group id; shown in two halves ("K7QM-3XPA"). The group id stays the long code.

#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace quorrel::records {

inline constexpr std::string_view kShortCodeAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
inline constexpr std::size_t kShortCodeLength = 8;

[[nodiscard]] inline bool IsShortCode(std::string_view code)
{
    return code.size() == kShortCodeLength && code.find_first_not_of(kShortCodeAlphabet) == std::string_view::npos;
}

// The short code in what a person typed, whatever its case, blanks and dashes; none when the
// text is no short code (it may be a long code).
[[nodiscard]] inline std::optional<std::string> ShortCodeFromTyped(std::string_view typed)
{
    std::string code;
    for (const char c : typed) {
        if (std::isspace(static_cast<unsigned char>(c)) || c == '-')
            continue;
        code.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    if (!IsShortCode(code))
        return std::nullopt;
    return code;
}

// "K7QM3XPA" as it is shown and shared: "K7QM-3XPA".
[[nodiscard]] inline std::string ShownShortCode(std::string_view code)
{
    const std::size_t half = code.size() / 2;
    return std::string(code.substr(0, half)) + "-" + std::string(code.substr(half));
}

} // namespace quorrel::records
