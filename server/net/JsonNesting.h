#pragma once
// A guard for JSON text from clients, applied before it is parsed. nlohmann's parser does not
// recurse, but copying, comparing, serializing and most walks of a parsed value do, so a value
// nested tens of thousands of levels deep would overflow the stack in whatever touches it first.
// Text nested deeper than any valid request is refused here instead.
//
// Pure functions; thread-safe.

#include <cstddef>
#include <string_view>

namespace quorrel::server::net {

// Deeper than any valid message: the envelope takes four levels and a value at most 33 more (32
// keys below the root, plus an empty object or list at the bottom). Values between the tree's
// depth limit and this one are parsed and refused by the engine with an error reply.
inline constexpr std::size_t kMaxJsonNesting = 64;

// True when `text` opens objects or lists more than `maxDepth` levels deep. One pass over the
// text, with no recursion; brackets inside strings do not count. Text that is not JSON is not
// judged otherwise: the parser refuses that.
[[nodiscard]] bool jsonNestsDeeperThan(std::string_view text, std::size_t maxDepth = kMaxJsonNesting);

} // namespace quorrel::server::net
