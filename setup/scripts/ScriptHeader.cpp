#include "setup/scripts/ScriptHeader.h"

#include <cstdio>

#include "setup/platform/LocalClock.h"
#include "setup/platform/TextRules.h"
#include "setup/scripts/ScriptText.h"

namespace schemagen {

std::string FormatVersion(const ProgramVersion& version) {
    // Three ints of up to 11 characters, two points and the terminating null need 36 bytes, so 48
    // cannot overflow.
    char text[48];
    std::snprintf(text, sizeof text, "%d.%02d.%d", version.major, version.minor, version.revision);
    return text;
}

std::string LocaleDateTime(std::time_t when) {
    return LocalDateTimeText(when);
}

std::string SetupScriptName(std::string_view productLine, std::string_view dbKindSuffix,
                            std::string_view platformCode) {
    return AsciiUpper(std::string(productLine) + std::string(dbKindSuffix) + std::string(platformCode) +
                      ".LWS");
}

std::string InputScriptName(std::string_view productCode, std::string_view languageCode,
                            std::string_view dbKindSuffix) {
    std::string name(productCode);
    name += languageCode;
    // Only the first character of the suffix counts: HR, ENG and DMO give HRENGD.LWS. An empty
    // suffix adds nothing, since substr(0, 1) is valid on an empty view.
    name += dbKindSuffix.substr(0, 1);
    name += ".lws";
    return AsciiUpper(name);
}

void WriteHeader(std::ostream& out, std::string_view scriptName, const ProgramVersion& version,
                 std::string_view dateTime) {
    WriteLine(out, "REM - " + std::string(scriptName));
    WriteLine(out, "REM - Created by SCHEMAGEN " + FormatVersion(version) + "   " + std::string(dateTime));
    WriteLine(out, "/");
}

void WriteEntryBanner(std::ostream& out, std::string_view displayName, std::string_view productCode,
                      std::string_view dbKindSuffix, std::string_view languageName) {
    WriteLine(out, "REM - " + std::string(displayName) + "  " + std::string(productCode) +
                       AsciiUpper(dbKindSuffix) + " " + std::string(languageName) + " Database import");
    WriteLine(out, "/");
}

}  // namespace schemagen
