#pragma once
// Which group a gift exchange repeats: stored under history/{IdGroup}, apart from the group record.
// Plain record: not synchronised.

#include <string>

struct GroupHistory {
    std::string Previous; // the id of last edition's group

    bool operator==(const GroupHistory&) const = default;
};
