#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "setup/platform/BoundedFile.h"
#include "setup/platform/IniFile.h"
#include "setup/platform/ProgramSettingsFile.h"
#include "setup/platform/RegistryFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/WithinSeconds.h"

namespace schemagen {
namespace {

namespace fs = std::filesystem;

using testing::WithinSeconds;

std::string Reason(const fs::path& path, std::size_t limit = 1024) {
    std::string error;
    const std::optional<std::string> bytes = ReadBoundedFile(path, limit, &error);
    return bytes ? "read " + std::to_string(bytes->size()) + " bytes" : error;
}

class BoundedFileTest : public ::testing::Test {
protected:
    BoundedFileTest() {
        fifo = dir.path() / "fifo";
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        socket = dir.path() / "socket";
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
        folder = dir.path() / "folder";
        fs::create_directory(folder);
    }

    testing::TempDir dir;
    fs::path fifo, socket, folder;
};

// What is no regular file is refused at once, said in the words of a message.
TEST_F(BoundedFileTest, RefusesWhatIsNoRegularFileAtOnceAndSaysWhatItIs) {
    const std::pair<fs::path, std::string> cases[] = {
        {fifo, "it is a FIFO, not a regular file"},
        {"/dev/zero", "it is a character device, not a regular file"},
        {"/dev/null", "it is a character device, not a regular file"},
        {folder, "it is a folder, not a regular file"},
        {socket, "it is a socket, not a regular file"},
        {dir.path() / "missing", "No such file or directory"},
    };
    for (const auto& [path, reason] : cases) {
        EXPECT_EQ(WithinSeconds(3, [&] { return Reason(path); }), reason) << path;
    }
}

TEST(BoundedFileReadTest, ReadsARegularFileUpToItsLimitAndRefusesOneByteMore) {
    const testing::TempDir dir;
    EXPECT_EQ(Reason(dir.Write("empty", "")), "read 0 bytes");
    const fs::path exact = dir.Write("exact", std::string(1024, 'x'));
    EXPECT_EQ(Reason(exact), "read 1024 bytes");
    EXPECT_EQ(Reason(exact, 1023), "it is larger than 1023 bytes");
    // Sparse, so the test stays small on disk.
    const fs::path large = dir.Write("large", "");
    fs::resize_file(large, 64u * 1024 * 1024 + 1);
    EXPECT_EQ(Reason(large, 64u * 1024 * 1024), "it is larger than 64 MiB");
    // A link to a regular file is read like the file.
    fs::create_symlink(exact, dir.path() / "link");
    EXPECT_EQ(Reason(dir.path() / "link"), "read 1024 bytes");
    EXPECT_EQ(SizeText(1024 * 1024), "1 MiB");
    EXPECT_EQ(SizeText(16 * 1024), "16 KiB");
}

// The readers of INI files, the program settings and the registry all take
// their files through it.
TEST_F(BoundedFileTest, TheFileReadersRefuseAFifoOrADeviceAtOnce) {
    for (const fs::path& path : {fifo, fs::path("/dev/zero")}) {
        EXPECT_EQ(WithinSeconds(3,
                                [&] {
                                    std::string error;
                                    return IniFile::Load(path, &error) ? std::string("loaded") : error;
                                }),
                  std::string(path == fifo ? "it is a FIFO" : "it is a character device") + ", not a regular file");
        EXPECT_EQ(WithinSeconds(3,
                                [&] {
                                    const LoadedSettings loaded = LoadProgramSettings(path);
                                    return loaded.problems.empty() ? std::string("no problem")
                                                                   : loaded.problems.front() + " " +
                                                                         loaded.settings.operatorPasswordValue;
                                }),
                  "Cannot read the settings file " + path.string() + ": " +
                      (path == fifo ? "it is a FIFO" : "it is a character device") +
                      ", not a regular file; the built-in settings are used. 7391739173917391");
        EXPECT_EQ(WithinSeconds(3, [&] { return LoadRegistryHive(path) ? "loaded" : "refused"; }), "refused");
    }
    const fs::path big = dir.Write("big.ini", "[s]\nk=v\n");
    fs::resize_file(big, kMaxIniFileSize + 1);
    std::string error;
    EXPECT_FALSE(IniFile::Load(big, &error));
    EXPECT_EQ(error, "it is larger than 64 MiB");
}

}  // namespace
}  // namespace schemagen
