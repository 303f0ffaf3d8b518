#pragma once
// Phone numbers as users and contacts carry them: the international form, "+" and the country
// code with the subscriber number, 8 to 15 digits in all (ITU-T E.164), without separators.
// Stored this way, the exact-match lookup by number finds a person however they typed it.

#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace quorrel::records {

[[nodiscard]] inline bool IsInternationalPhoneNumber(std::string_view number)
{
    if (number.size() < 9 || number.size() > 16 || number.front() != '+' || number[1] == '0')
        return false;
    for (char c : number.substr(1))
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// The stored form of what a person typed: spaces, dots, dashes and brackets between digits are
// dropped, a leading "00" becomes "+". None when the result is not an international number.
[[nodiscard]] inline std::optional<std::string> NormalisePhoneNumber(std::string_view typed)
{
    std::string number;
    for (char c : typed) {
        if (c == ' ' || c == '.' || c == '-' || c == '(' || c == ')' || c == '\t')
            continue;
        number += c;
    }
    if (number.starts_with("00"))
        number = "+" + number.substr(2);
    if (!IsInternationalPhoneNumber(number))
        return std::nullopt;
    return number;
}

} // namespace quorrel::records
