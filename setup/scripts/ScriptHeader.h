#pragma once

#include <ctime>
#include <ostream>
#include <string>
#include <string_view>

#include "setup/state/ProgramVersion.h"

namespace schemagen {


// "7.00.17": the minor number always has two digits.
std::string FormatVersion(const ProgramVersion& version);

// The local date and time in the locale's general form (short date, a blank,
// long time).
std::string LocaleDateTime(std::time_t when);

// productLine + dbKindSuffix + platformCode + ".LWS", upper case: HRDMOORA.LWS.
std::string SetupScriptName(std::string_view productLine, std::string_view dbKindSuffix,
                            std::string_view platformCode);

// The input script of an element, without folder: HRENGD.LWS.
std::string InputScriptName(std::string_view productCode, std::string_view languageCode,
                            std::string_view dbKindSuffix);

// The three header lines of the setup script.
void WriteHeader(std::ostream& out, std::string_view scriptName, const ProgramVersion& version,
                 std::string_view dateTime);

// The two lines that open every entry section.
void WriteEntryBanner(std::ostream& out, std::string_view displayName, std::string_view productCode,
                      std::string_view dbKindSuffix, std::string_view languageName);

}  // namespace schemagen
