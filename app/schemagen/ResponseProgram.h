#pragma once

#include <ostream>

#include "app/schemagen/ProgramArguments.h"

namespace schemagen {

// The whole response-file mode from the program's arguments: reads the
// response file and the password (from stdinFd), loads the program settings,
// and runs the window through the batch host. Returns the exit status.
int RunResponseMode(const ProgramArguments& arguments, std::ostream& out, std::ostream& err, int stdinFd);

}  // namespace schemagen
