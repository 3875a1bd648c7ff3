// Any argument text through the command-line step and the folder derivation,
// in both path styles (chosen by the first byte), on a file system that
// creates nothing.
#include <cstdint>
#include <string_view>

#include "setup/platform/Environment.h"
#include "setup/startup/CommandLine.h"

namespace {

class InertFileSystem final : public schemagen::FileSystem {
public:
    bool FolderExists(std::string_view path) const override { return !path.empty() && path.size() % 2 == 0; }
    bool CreateFolder(std::string_view) override { return false; }
    schemagen::ShortPathResult ShortPath(std::string_view path) const override {
        // Paths of odd length have no short form; others shorten to their first half.
        if (path.size() % 2) return {"", schemagen::kErrorFileNotFound, schemagen::kErrorFileNotFoundText};
        return {std::string(path.substr(0, path.size() / 2)), 0, ""};
    }
    // Relative paths meet both: a current folder from the root and one that cannot be named.
    std::string CurrentFolder() const override { return currentFolder; }

    std::string currentFolder;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace schemagen;
    if (size == 0) return 0;
    const PathStyle& style = (data[0] & 1) ? PathStyle::Windows() : PathStyle::Posix();
    const std::string_view line(reinterpret_cast<const char*>(data + 1), size - 1);
    MapEnvironment env;
    if (data[0] & 2) env.Set("TEMP", "/nonexistent/fuzz-temp");
    InertFileSystem fileSystem;
    if (data[0] & 4) fileSystem.currentFolder = "/fuzz/./current/..";
    SetupState state;
    if (ParseCommandLine(state, line, env, fileSystem, style)) return 0;
    (void)DeriveFolders(state, fileSystem, style);
    return 0;
}
