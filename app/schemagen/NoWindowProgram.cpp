#include <iostream>

#include "app/schemagen/ProgramArguments.h"
#include "app/schemagen/WindowProgram.h"

namespace schemagen {

// A build without a window toolkit (the Windows build, until its renderer
// comes) runs the response-file mode only.
int RunWindowProgram(int&, char**, const WindowProgramOptions&) {
    std::cerr << "schemagen: this build has no window; run it with --response <file> (see --help)\n";
    return kExitLoadError;
}

}  // namespace schemagen
