#include "setup/platform/LocalClock.h"

#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace schemagen {

std::string LocalDateTimeText(std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    std::ostringstream text;
    try {
        text.imbue(std::locale(""));
    } catch (const std::runtime_error&) {
        // An unknown locale in the environment: the classic one is still a general form.
    }
    text << std::put_time(&local, "%x %X");
    return text.str();
}

}  // namespace schemagen
