#pragma once

#include <ostream>
#include <string>

#include "setup/platform/Environment.h"
#include "setup/platform/FileSystem.h"
#include "setup/platform/Registry.h"
#include "setup/window/frmDbPrompt.h"

namespace schemagen {

struct SetupState;

// What both modes start from on this machine: the process's environment,
// the file system and the registry, with the program settings loaded.
class NativeStart {
public:
    // Loads the program settings into the state; a problem with them is a
    // line on `err` ("schemagen: ..."), and the start goes on.
    NativeStart(SetupState& state, std::ostream& err);
    NativeStart(const NativeStart&) = delete;
    NativeStart& operator=(const NativeStart&) = delete;

    // The services the main window reads the world through, for a command line.
    StartupServices Services(std::string commandLine);

private:
    ProcessEnvironment env_;
    NativeFileSystem fileSystem_;
    std::unique_ptr<Registry> registry_;
};

}  // namespace schemagen
