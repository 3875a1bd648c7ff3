/*
 * Fills each password slot from its row's default access ID, placed by PlatformIndex, the same
 * index SetPlatform reads.
 */
#include "setup/state/ProgramSettings.h"

namespace schemagen {

std::array<std::string, kPlatformCount> ProgramSettings::BuiltInAccessPasswords() {
    std::array<std::string, kPlatformCount> passwords;
    for (const PlatformProfile& row : PlatformTable()) {
        passwords[PlatformIndex(row)] = std::string(row.defaultAccessId);
    }
    return passwords;
}

}  // namespace schemagen
