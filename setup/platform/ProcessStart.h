#pragma once

#include <string>
#include <vector>

namespace schemagen {

// The program's arguments as UTF-8 text, its own name left out: argv as it
// stands on POSIX; on Windows the command line's UTF-16 text taken apart by
// the system's rules, as argv in the 8-bit code page would lose characters.
std::vector<std::string> ProcessArguments(int argc, char** argv);

// Sets the process up for a console program: on POSIX a file size limit
// fails a write, which is reported, rather than ending the program; on
// Windows a drive without its disk fails quietly rather than with a dialog,
// and text shown on the console is written as UTF-16, so that no character
// is lost to the console's code page (text sent elsewhere stays UTF-8).
void PrepareConsoleProcess();

}  // namespace schemagen
