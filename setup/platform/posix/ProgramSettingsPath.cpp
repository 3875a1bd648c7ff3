#include "setup/platform/ProgramSettingsFile.h"

namespace schemagen {

std::filesystem::path ProgramSettingsPath(const Environment& env) {
    if (auto explicitPath = env.GetNonEmpty("SCHEMAGEN_CONFIG")) return *explicitPath;
    std::filesystem::path configHome;
    if (auto xdg = env.GetNonEmpty("XDG_CONFIG_HOME")) {
        configHome = *xdg;
    } else if (auto home = env.GetNonEmpty("HOME")) {
        configHome = std::filesystem::path(*home) / ".config";
    } else {
        return {};
    }
    return configHome / "zentrik" / "schemagen.ini";
}

}  // namespace schemagen
