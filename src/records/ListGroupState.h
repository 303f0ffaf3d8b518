#pragma once
// The group states the main screens have seen during this run. Never stored.
// Not synchronised: use it on the main loop only.

#include "records/Group.h"

#include <map>
#include <optional>
#include <string>

namespace Beans {

class ListGroupState {
public:
    // The stored state as an integer, or -1 when there is no entry for the id.
    [[nodiscard]] int GetState(const std::string& idGroup) const;
    // Adds or replaces the entry (making the map first when it is absent).
    void ChangeGroupState(const std::string& idGroup, Group::GroupType groupType);
    // Replaces the map by a new empty one.
    void SetDictionary();

private:
    std::optional<std::map<std::string, Group::GroupType>> _dictionary;
};

} // namespace Beans
