#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/platform/Automation.h"

// The POSIX half of automation (setup/platform/Automation.h).
//
// Registration. A server registers its classes when run with "/RegisterOnly":
// one file per class, <class name>.ini, in $XDG_DATA_HOME/zentrik/automation/
// (~/.local/share/zentrik/automation/ when XDG_DATA_HOME is unset, empty or
// not absolute):
//
//     [Automation]
//     Class=ZTDFM.Document
//     Server="/absolute/path/of/the/server"
//
// Class names compare without regard to ASCII case, as the file name is found.
//
// Conversation. Creating an object starts the registered server with the one
// argument "/Automation", XDG_DATA_HOME set to the folder the registration was
// found under. Its standard input carries requests, its standard output
// replies, descriptor 3 notifications; its standard error is this program's.
// Every message is one line ending in LF:
//
//     server, once started:   READY <class name>
//     request:                <id> CALL <member> [<value> ...]
//                             <id> SET <member> <value>
//     reply:                  <id> OK [<value>]
//                             <id> ERR <number> <text value>
//     notification (fd 3):    EVENT <name> [<value> ...]     e.g. EVENT Click 1234
//
// Ids count up from 1; a reply carries the id of its request, so a late reply
// to a request that ran out of time is recognised and dropped. Values are
// separated by one blank: true, false, a decimal 32-bit integer, or a text in
// double quotes in which \\ \" \r \n \t and \xHH (two hex digits) stand for
// themselves and every other byte stands as it is. Member and event names are
// letters, digits and "_", beginning with a letter or "_". A server ends when
// its standard input ends: that is how an object is released.
namespace schemagen {

// The wire form of values, as described above.
std::string FormatAutomationValue(const AutomationValue& value);
// Reads blank-separated values from `text`; nullopt when one is malformed.
std::optional<std::vector<AutomationValue>> ParseAutomationValues(std::string_view text);
// Whether `name` may be a member or event name.
bool IsAutomationName(std::string_view name);

}  // namespace schemagen
