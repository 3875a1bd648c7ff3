#pragma once

// Fixtures of the fault-injection tests: the built programs are run in a
// child of their own, where the fault is set up just before the program
// starts (a lower file size limit, an ordinary user instead of root), and the
// files around the run are checked before and after.

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/ChildProgram.h"
#include "tests/support/ScratchFiles.h"

namespace schemagen::faults {

namespace fs = std::filesystem;

using testing::Account;
using testing::Listing;
using testing::ProgramResult;
using testing::ProgramRun;
using testing::RunProgram;
using testing::WriteFile;

// The user a run that must meet permission bits is made as. Root passes every
// permission check, so as root that is 'nobody'; anyone else is checked as
// themselves.
inline std::optional<Account> OrdinaryAccount() {
    if (::geteuid() != 0) return Account{::geteuid(), ::getegid(), false};
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) return std::nullopt;
    return Account{nobody->pw_uid, nobody->pw_gid, true};
}

// A scratch folder that the ordinary account may enter.
class ScratchFolder : public testing::ScratchFolder {
public:
    ScratchFolder() : testing::ScratchFolder("faults-test", true) {}
};

// Hands a file or folder over to the account, as its owner would have made it.
inline void GiveTo(const fs::path& path, const Account& account) {
    if (account.switchTo && ::lchown(path.c_str(), account.uid, account.gid) != 0)
        throw std::runtime_error("cannot hand " + path.string() + " over: " + std::strerror(errno));
}

// Size and content hash of a file, read a block at a time, so that a large
// input can be compared before and after a run without holding it.
struct FileFingerprint {
    std::uintmax_t size = 0;
    std::uint64_t hash = 0;
    bool operator==(const FileFingerprint&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const FileFingerprint& f) {
    return os << "{size " << f.size << ", hash " << std::hex << f.hash << std::dec << "}";
}

inline FileFingerprint Fingerprint(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    FileFingerprint result{0, 14695981039346656037ULL};  // FNV-1a
    std::vector<char> block(1 << 16);
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        for (std::size_t i = 0; i < got; ++i) {
            result.hash = (result.hash ^ static_cast<unsigned char>(block[i])) * 1099511628211ULL;
        }
        result.size += got;
    }
    return result;
}

// The fingerprints of every file below a folder, by relative path.
inline std::map<std::string, FileFingerprint> TreeFingerprints(const fs::path& folder) {
    std::map<std::string, FileFingerprint> result;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && !entry.is_symlink())
            result[fs::relative(entry.path(), folder).string()] = Fingerprint(entry.path());
    }
    return result;
}

}  // namespace schemagen::faults
