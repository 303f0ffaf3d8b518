/*
 * Reduces the text of a peer address to the string its attempts are counted under. Zone and
 * brackets go first, then the text is tried as IPv4 and as IPv6; what parses as neither comes back
 * unchanged.
 */
#include "server/auth/PeerAddress.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace quorrel::server::auth {

std::string throttleKeyForAddress(std::string_view address)
{
    std::string text(address);
    // A zone ("fe80::1%eth0") names the interface, not the peer.
    if (auto zone = text.find('%'); zone != std::string::npos)
        text.resize(zone);
    if (text.size() > 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);

    in_addr v4{};
    if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        char out[INET_ADDRSTRLEN];
        return ::inet_ntop(AF_INET, &v4, out, sizeof out) ? std::string(out) : text;
    }
    std::array<unsigned char, 16> v6{};
    if (::inet_pton(AF_INET6, text.c_str(), v6.data()) != 1)
        return std::string(address);
    static constexpr unsigned char kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(v6.data(), kMappedPrefix, sizeof kMappedPrefix) == 0) {
        std::memcpy(&v4, v6.data() + 12, 4);
        char out[INET_ADDRSTRLEN];
        return ::inet_ntop(AF_INET, &v4, out, sizeof out) ? std::string(out) : text;
    }
    // Clears the lower 64 bits: 2001:db8:1:2:a:b:c:d becomes "2001:db8:1:2::/64".
    std::fill(v6.begin() + 8, v6.end(), 0);
    char out[INET6_ADDRSTRLEN];
    if (!::inet_ntop(AF_INET6, v6.data(), out, sizeof out))
        return std::string(address);
    return std::string(out) + "/64";
}

} // namespace quorrel::server::auth
