#include "tests/support/TempDir.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace schemagen::testing {

TempDir::TempDir() {
    path_ = MakeUniqueFolder("schemagen-test");
}

TempDir::~TempDir() {
    // With an error code, remove_all reports a failed removal here instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::Write(std::string_view relative, std::string_view content) const {
    const std::filesystem::path file = path_ / relative;
    WriteFile(file, content);
    return file;
}

}  // namespace schemagen::testing
