#pragma once

#include <ostream>
#include <string_view>

#include "setup/scripts/ScriptText.h"

namespace schemagen {

struct GrantValues {
    std::string_view logPrefix;        // log folder with its trailing separator
    std::string_view platformCode;
    std::string_view lastProductCode;  // product code the last element of the work list used
    std::string_view productLine;      // as the last lookup left it
};

// The last section of the setup script: its own log, grant_user, password
// encryption and, on the DB family, read access for the connect user.
void WriteGrants(std::ostream& out, const GrantValues& values, const ParameterValues& params);

}  // namespace schemagen
