#include "filter/Command.h"
#include "filter/PendingFile.h"
#include "filter/System.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

class StandardOutput : public hashfix::Screen {
public:
    void show(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stdout); }
};

}  // namespace

int main(int argc, char** argv) {
    // A write past the file size limit is then a failed write that is reported
    // and cleaned up, instead of a signal that ends the run midway.
    hashfix::prepareProcess();
    // An interrupted run leaves no half-written output behind.
    hashfix::removePendingFileOnTermination();

    std::vector<std::string> arguments(argv + 1, argv + argc);
    StandardOutput screen;
    const auto environment = [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    };
    int status = hashfix::runFilterCommand(arguments, environment, screen);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "hashfix: cannot write to standard output: %s\n", std::strerror(errno));
        status = 1;
    }
    return status;
}
