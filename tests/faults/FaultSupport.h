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

namespace schemagen::faults {

namespace fs = std::filesystem;

using testing::Account;
using testing::ProgramResult;
using testing::ProgramRun;
using testing::RunProgram;

// The user a run that must meet permission bits is made as. Root passes every
// permission check, so as root that is 'nobody'; anyone else is checked as
// themselves.
inline std::optional<Account> OrdinaryAccount() {
    if (::geteuid() != 0) return Account{::geteuid(), ::getegid(), false};
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) return std::nullopt;
    return Account{nobody->pw_uid, nobody->pw_gid, true};
}

// A fresh folder under the system's temporary folder that another user may
// enter, removed with its contents.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "faults-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        // Give back what a test took away, so that everything can be removed.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (auto it = fs::recursive_directory_iterator(path_, ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored)) {
            if (!it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Hands a file or folder over to the account, as its owner would have made it.
inline void GiveTo(const fs::path& path, const Account& account) {
    if (account.switchTo && ::lchown(path.c_str(), account.uid, account.gid) != 0)
        throw std::runtime_error("cannot hand " + path.string() + " over: " + std::strerror(errno));
}

inline void WriteFile(const fs::path& path, std::string_view content) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The names in a folder, sorted; hidden ones (a left-over temporary file) included.
inline std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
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
