#pragma once
// Paths in the JSON tree ("/users/u1/Groups/0") and the rules for keys.
//
// A key is non-empty UTF-8 of at most 768 bytes without '.', '$', '#', '[', ']', '/' or control
// characters (U+0000-U+001F, U+007F). Slashes separate keys; leading, trailing and repeated
// slashes are ignored, so "", "/" and "//" are the root. A path holds at most 32 keys.
// Plain value type; thread-safe as values are.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel::common {

inline constexpr std::size_t kMaxKeyBytes = 768;
inline constexpr std::size_t kMaxTreeDepth = 32;

// Empty when `key` is a valid key, else why not (e.g. "key \"a.b\" contains '.'").
[[nodiscard]] std::string keyError(std::string_view key);

class TreePath {
public:
    TreePath() = default; // the root
    explicit TreePath(std::vector<std::string> keys) : _keys(std::move(keys)) {}

    // Parses and validates; on failure returns nullopt and sets `error` (when given).
    [[nodiscard]] static std::optional<TreePath> parse(std::string_view text, std::string* error = nullptr);

    [[nodiscard]] const std::vector<std::string>& keys() const { return _keys; }
    [[nodiscard]] std::size_t depth() const { return _keys.size(); }
    [[nodiscard]] bool isRoot() const { return _keys.empty(); }
    [[nodiscard]] const std::string& lastKey() const { return _keys.back(); } // not on the root

    [[nodiscard]] TreePath parent() const;                    // the root's parent is the root
    [[nodiscard]] TreePath child(std::string_view key) const; // `key` must be valid
    [[nodiscard]] TreePath concat(const TreePath& relative) const;

    // True when this path equals `other` or lies above it.
    [[nodiscard]] bool isAncestorOrSelf(const TreePath& other) const;
    // `descendant` with this path's keys removed from its front; requires isAncestorOrSelf.
    [[nodiscard]] TreePath relativeTo(const TreePath& descendant) const;

    // "/a/b"; the root is "/".
    [[nodiscard]] std::string toString() const;

    friend bool operator==(const TreePath&, const TreePath&) = default;

private:
    std::vector<std::string> _keys;
};

} // namespace quorrel::common
