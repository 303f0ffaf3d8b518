#pragma once
// A phone contact offered when members are picked for a new group. Never stored.
// Plain records: not synchronised.

#include <string>

namespace Beans {

struct PhoneContact {
    std::string Name;
    std::string PhoneNumber;
};

struct AppContact : PhoneContact {
    std::string IdUser; // the user found for PhoneNumber; empty when none was found
};

} // namespace Beans
