#include "setup/platform/LocalClock.h"

#include <windows.h>

#include "setup/platform/win32/Utf16.h"

namespace schemagen {

std::string LocalDateTimeText(std::time_t when) {
    std::tm local{};
    ::localtime_s(&local, &when);
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(local.tm_year + 1900);
    time.wMonth = static_cast<WORD>(local.tm_mon + 1);
    time.wDayOfWeek = static_cast<WORD>(local.tm_wday);
    time.wDay = static_cast<WORD>(local.tm_mday);
    time.wHour = static_cast<WORD>(local.tm_hour);
    time.wMinute = static_cast<WORD>(local.tm_min);
    time.wSecond = static_cast<WORD>(local.tm_sec);
    wchar_t date[128] = {};
    wchar_t clock[128] = {};
    if (::GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, date, 128, nullptr) ==
            0 ||
        ::GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &time, nullptr, clock, 128) == 0) {
        return {};
    }
    return win32::Narrow(date) + " " + win32::Narrow(clock);
}

}  // namespace schemagen
