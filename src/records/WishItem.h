#pragma once
// One wish of a member's wish list, stored under wishlists/{IdGroup}/{IdUser}/{key}, apart from
// the group record. Link and Price may be empty; Order places the wish in its list (ascending,
// ties by key). Plain record: not synchronised.

#include <cstdint>
#include <string>

struct WishItem {
    std::string Text;
    std::string Link;
    std::string Price;
    std::int32_t Order = 0;

    bool operator==(const WishItem&) const = default;
};
