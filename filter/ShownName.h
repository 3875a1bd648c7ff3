#pragma once

#include <string>
#include <string_view>

namespace hashfix {

// A name or path as the screen and the log show it: one line that stands for
// exactly one name. Tab, line feed and CR are shown as \t, \n and \r; every
// other control character (0x00-0x1F, DEL, and U+0080-U+009F in UTF-8) and
// every byte that is not part of well-formed UTF-8 as \x and two hex digits,
// one escape per byte. Where a name may hold a backslash (POSIX), it is shown
// as \\, so that a name written with a backslash and one holding the
// character it escapes never look alike. On Windows, whose names are text in
// the system's code page, the bytes from 0x80 up are its characters and are
// shown as they are. Anything else is shown as it is.
std::string shownName(std::string_view name);

}  // namespace hashfix
