#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// ReadFile, for the tests that read back what they wrote with a TempDir.
#include "tests/support/ScratchFiles.h"

namespace schemagen::testing {

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes a file below the folder (creating its folders) and returns its path.
    std::filesystem::path Write(std::string_view relative, std::string_view content) const;

private:
    std::filesystem::path path_;
};

}  // namespace schemagen::testing
