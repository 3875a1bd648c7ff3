#pragma once

#include <array>
#include <string>

#include "setup/state/PlatformProfile.h"

namespace schemagen {

// Values the program takes from its settings file (read, never written). They
// hold passwords: nothing may log, print or show them.
struct ProgramSettings {
    // Indexed like PlatformTable().
    std::array<std::string, kPlatformCount> accessPasswords = BuiltInAccessPasswords();
    // Written into the operator table by the clean-up SQL; 16 characters.
    std::string operatorPasswordValue = "7391739173917391";

    static std::array<std::string, kPlatformCount> BuiltInAccessPasswords();
};

inline constexpr std::size_t kOperatorPasswordLength = 16;

}  // namespace schemagen
