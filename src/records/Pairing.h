#pragma once
// One result of the draw: Secret gives a present to Visible.
// Plain record: not synchronised.

#include <string>

struct Pairing {
    std::string Visible; // receiver; shown in the pair's personal chat
    std::string Secret;  // giver; hidden in that chat

    bool operator==(const Pairing&) const = default;
};
