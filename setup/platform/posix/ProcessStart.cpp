#include "setup/platform/ProcessStart.h"

#include <csignal>

namespace schemagen {

std::vector<std::string> ProcessArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void PrepareConsoleProcess() {
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace schemagen
