#pragma once

#include <ctime>
#include <string>

namespace schemagen {

// The local date and time as the user's settings show them in short form
// (the locale's date and time on POSIX, the regional settings' short date
// and time on Windows), as a setup script's header carries them.
std::string LocalDateTimeText(std::time_t when);

}  // namespace schemagen
