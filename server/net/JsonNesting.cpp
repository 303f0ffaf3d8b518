/*
 * Counts open brackets in a single scan of raw JSON text, skipping strings, and stops at the first
 * one beyond the limit.
 */
#include "server/net/JsonNesting.h"

namespace quorrel::server::net {

bool jsonNestsDeeperThan(std::string_view text, std::size_t maxDepth)
{
    std::size_t depth = 0;
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (c == '"') {
            // Skip the string; an escaped quote does not end it.
            for (++i; i < size && text[i] != '"'; ++i) {
                if (text[i] == '\\') {
                    ++i;
                }
            }
        } else if (c == '{' || c == '[') {
            // With a limit of 2, `[[1]]` passes and `[[[` is refused at its third bracket.
            if (++depth > maxDepth) {
                return true;
            }
        } else if ((c == '}' || c == ']') && depth > 0) {
            // The `depth > 0` test keeps a stray closing bracket from wrapping the unsigned count.
            --depth;
        }
    }
    return false;
}

} // namespace quorrel::server::net
