/*
 * Keeps group states in a map created on the first change; lookups give -1 both before that and
 * for an unknown id, and SetDictionary discards all entries.
 */
#include "records/ListGroupState.h"

namespace Beans {

int ListGroupState::GetState(const std::string& idGroup) const
{
    if (!_dictionary)
        return -1;
    auto found = _dictionary->find(idGroup);
    return found == _dictionary->end() ? -1 : static_cast<int>(found->second);
}

void ListGroupState::ChangeGroupState(const std::string& idGroup, Group::GroupType groupType)
{
    if (!_dictionary)
        SetDictionary();
    (*_dictionary)[idGroup] = groupType;
}

void ListGroupState::SetDictionary() { _dictionary.emplace(); }

} // namespace Beans
