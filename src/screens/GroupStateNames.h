#pragma once
// The names of the group states as the screens' log lines write them.

#include "records/Group.h"

#include <string>

namespace quorrel::screens {

// "abierto", "cerrado", "publicado", "archivado"; the integer for any other value.
[[nodiscard]] inline std::string groupStateName(Group::GroupType state)
{
    switch (state) {
    case Group::GroupType::abierto: return "abierto";
    case Group::GroupType::cerrado: return "cerrado";
    case Group::GroupType::publicado: return "publicado";
    case Group::GroupType::archivado: return "archivado";
    }
    return std::to_string(static_cast<int>(state));
}

} // namespace quorrel::screens
