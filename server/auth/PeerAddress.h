#pragma once
// The key a peer address is throttled under: an IPv4 address as itself (also when it arrives
// IPv4-mapped, "::ffff:a.b.c.d", from a dual-stack socket), an IPv6 address by its /64, the block
// one subscriber usually holds, so that stepping through it gives no fresh budget.
//
// Pure; thread-safe.

#include <string>
#include <string_view>

namespace quorrel::server::auth {

// "a.b.c.d" or "x:x:x:x::/64"; text that is no address is returned as it is.
[[nodiscard]] std::string throttleKeyForAddress(std::string_view address);

} // namespace quorrel::server::auth
