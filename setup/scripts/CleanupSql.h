#pragma once

#include <ostream>
#include <string_view>

#include "setup/scripts/ScriptText.h"

namespace schemagen {

struct CleanupValues {
    std::string_view platformCode;
    std::string_view platformName;
    std::string_view splitDatabaseFlag;      // "Y" or "N", from the last lookup
    std::string_view operatorPasswordValue;  // program setting
};

// The statements that follow the last entry section: owner registration, lock
// owner, security tables, options and the platform's own objects and fixes.
void WriteCleanup(std::ostream& out, const CleanupValues& values, const ParameterValues& params);

}  // namespace schemagen
