#pragma once
// A pair the draw must not make: Giver never gives a present to Receiver. Stored under
// exclusions/{IdGroup}/{key}, apart from the group record; "both ways" is two records.
// Plain record: not synchronised.

#include <string>

struct Exclusion {
    std::string Giver;
    std::string Receiver;

    bool operator==(const Exclusion&) const = default;
};
