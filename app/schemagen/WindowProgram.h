#pragma once

#include <functional>
#include <string>
#include <vector>

namespace schemagen {

struct WindowProgramOptions {
    // Called once, when the main window is first painted (for the start-up
    // benchmark).
    std::function<void()> onFirstPaint;
    // Arguments that follow "--": the window's, never shown to Qt as options.
    std::vector<std::string> argumentsAfterOptions;
};

// The window program: the command line (Qt's own options taken out), the
// host (Qt's, or Win32's in the Windows build: WindowProgram.cpp or
// Win32WindowProgram.cpp, as CMake chooses), the main window's load sequence
// and the event loop. Returns the exit status: 0 when the window closed
// normally or the user ended the program, non-zero after a load error. When
// Qt cannot start a window system, the program ends with status 1 and one
// line that says why.
int RunWindowProgram(int& argc, char** argv, const WindowProgramOptions& options = {});

}  // namespace schemagen
