/*
 * Splits path text into keys, checks them, and derives new paths from existing ones. parse runs
 * keyError on the non-empty segments and stops at the first problem, so a path it returns holds
 * valid keys within the depth limit. The other operations work on whole keys and build new values
 * without checking again, which leaves validity to their callers. The UTF-8 helpers decide what
 * counts as a valid key and how much of a bad one may be quoted in an error text.
 */
#include "common/TreePath.h"

#include <algorithm>
#include <cstdint>

namespace quorrel::common {

namespace {

// Length of the longest valid UTF-8 prefix of `text`.
std::size_t validUtf8Length(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The number of continuation bytes that must follow; 4 marks a byte that cannot start a
        // character, such as a stray continuation byte.
        const std::size_t extra = lead < 0x80 ? 0
            : (lead & 0xE0) == 0xC0           ? 1
            : (lead & 0xF0) == 0xE0           ? 2
            : (lead & 0xF8) == 0xF0           ? 3
                                              : 4;
        // A sequence cut off by the end of the text is not counted: a lone 0xC3 as the last byte
        // ends the valid prefix before it.
        if (extra == 4 || i + extra >= text.size())
            return i;
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
        // three extra bytes. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
        std::uint32_t cp = extra == 0 ? lead : lead & (0x3Fu >> extra);
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto byte = static_cast<unsigned char>(text[i + k]);
            if ((byte & 0xC0) != 0x80)
                return i;
            cp = (cp << 6) | (byte & 0x3Fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        // The smallest value per length catches overlong forms: C0 80 decodes to 0, below 0x80.
        if (cp < kSmallest[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return i;
        i += extra + 1;
    }
    return i;
}

// At most `maxBytes` of `text`, cut at a character boundary, for quoting in messages (which
// travel as JSON and so must stay valid UTF-8).
std::string quotable(std::string_view text, std::size_t maxBytes)
{
    std::size_t end = std::min(text.size(), maxBytes);
    // text[end] is the first byte left out; while it continues a character, the cut moves back.
    // With three-byte characters and a limit of 64, the cut lands at 63.
    while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end));
}

} // namespace

std::string keyError(std::string_view key)
{
    const auto quoted = [&] { return "key \"" + quotable(key, 64) + "\""; };
    if (key.empty())
        return "empty key";
    // Keys travel in JSON, which cannot carry broken UTF-8; such a key is never echoed back.
    if (validUtf8Length(key) != key.size())
        return "a key is not valid UTF-8";
    if (key.size() > kMaxKeyBytes)
        return quoted() + " is longer than 768 bytes";
    // A byte scan is enough, because the bytes of multi-byte characters are all 0x80 or above and
    // cannot match a forbidden one. The unsigned cast keeps them from comparing as negative, below
    // 0x20.
    for (char c : key) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return quoted() + " contains a control character";
        switch (c) {
        case '.':
        case '$':
        case '#':
        case '[':
        case ']':
        case '/': return quoted() + " contains '" + std::string(1, c) + "'";
        default: break;
        }
    }
    return {};
}

std::optional<TreePath> TreePath::parse(std::string_view text, std::string* error)
{
    std::vector<std::string> keys;
    std::size_t start = 0;
    // The <= lets the segment after the last slash be looked at too; "/a//b/" yields "", "a", "",
    // "b", "" and keeps two keys. After the final segment, start is size + 1 and the loop ends.
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view key = text.substr(start, end - start);
        if (!key.empty()) {
            if (std::string problem = keyError(key); !problem.empty()) {
                // The whole text is tested, not just this key, because a later segment may hold
                // broken UTF-8 that must not be quoted.
                if (error)
                    *error = validUtf8Length(text) == text.size()
                        ? "invalid path \"" + quotable(text, 200) + "\": " + problem
                        : "invalid path: " + problem;
                return std::nullopt;
            }
            keys.emplace_back(key);
            // Tested after adding, so 32 keys pass and the 33rd fails.
            if (keys.size() > kMaxTreeDepth) {
                if (error)
                    *error = "path is deeper than 32 keys";
                return std::nullopt;
            }
        }
        start = end + 1;
    }
    return TreePath(std::move(keys));
}

TreePath TreePath::parent() const
{
    if (_keys.empty())
        return {};
    return TreePath(std::vector<std::string>(_keys.begin(), _keys.end() - 1));
}

TreePath TreePath::child(std::string_view key) const
{
    auto keys = _keys;
    keys.emplace_back(key);
    return TreePath(std::move(keys));
}

TreePath TreePath::concat(const TreePath& relative) const
{
    auto keys = _keys;
    keys.insert(keys.end(), relative._keys.begin(), relative._keys.end());
    return TreePath(std::move(keys));
}

// Compares key by key, so "/a/b" is not above "/a/bc" although its text is a prefix.
bool TreePath::isAncestorOrSelf(const TreePath& other) const
{
    if (_keys.size() > other._keys.size())
        return false;
    for (std::size_t i = 0; i < _keys.size(); ++i)
        if (_keys[i] != other._keys[i])
            return false;
    return true;
}

// The argument is the longer path: "/a" with "/a/b/c" gives "/b/c", and equal paths give the root.
// A shorter argument would start the range past its end.
TreePath TreePath::relativeTo(const TreePath& descendant) const
{
    return TreePath(std::vector<std::string>(descendant._keys.begin() + static_cast<std::ptrdiff_t>(_keys.size()),
                                             descendant._keys.end()));
}

std::string TreePath::toString() const
{
    if (_keys.empty())
        return "/";
    std::string text;
    for (const auto& key : _keys) {
        text += '/';
        text += key;
    }
    return text;
}

} // namespace quorrel::common
