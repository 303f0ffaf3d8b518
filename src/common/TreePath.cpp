#include "common/TreePath.h"

namespace quorrel::common {

std::string keyError(std::string_view key)
{
    const auto quoted = [&] { return "key \"" + std::string(key.substr(0, 64)) + "\""; };
    if (key.empty())
        return "empty key";
    if (key.size() > kMaxKeyBytes)
        return quoted() + " is longer than 768 bytes";
    for (char c : key) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return quoted() + " contains a control character";
        switch (c) {
        case '.': case '$': case '#': case '[': case ']': case '/':
            return quoted() + " contains '" + std::string(1, c) + "'";
        default:
            break;
        }
    }
    return {};
}

std::optional<TreePath> TreePath::parse(std::string_view text, std::string* error)
{
    std::vector<std::string> keys;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view key = text.substr(start, end - start);
        if (!key.empty()) {
            if (std::string problem = keyError(key); !problem.empty()) {
                if (error)
                    *error = "invalid path \"" + std::string(text.substr(0, 200)) + "\": " + problem;
                return std::nullopt;
            }
            keys.emplace_back(key);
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

bool TreePath::isAncestorOrSelf(const TreePath& other) const
{
    if (_keys.size() > other._keys.size())
        return false;
    for (std::size_t i = 0; i < _keys.size(); ++i)
        if (_keys[i] != other._keys[i])
            return false;
    return true;
}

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
