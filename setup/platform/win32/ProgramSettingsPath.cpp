#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>

#include "setup/platform/ProgramSettingsFile.h"
#include "setup/platform/Utf8Paths.h"
#include "setup/platform/win32/Utf16.h"

namespace schemagen {

std::filesystem::path ProgramSettingsPath(const Environment& env) {
    if (auto explicitPath = env.GetNonEmpty("SCHEMAGEN_CONFIG")) return PathFromUtf8(*explicitPath);
    // The user's roaming application data folder, as the session names it,
    // else as the system knows it.
    std::filesystem::path appData;
    if (auto named = env.GetNonEmpty("APPDATA")) {
        appData = PathFromUtf8(*named);
    } else {
        PWSTR known = nullptr;
        if (::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known) == S_OK) appData = known;
        ::CoTaskMemFree(known);
    }
    if (appData.empty()) return {};
    return appData / "Zentrik" / "schemagen.ini";
}

}  // namespace schemagen
