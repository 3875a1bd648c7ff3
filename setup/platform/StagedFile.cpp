#include "setup/platform/StagedFile.h"

#include <cerrno>

#include "setup/platform/PathStyle.h"
#include "setup/platform/SystemFiles.h"

namespace schemagen {
namespace {

constexpr int kNameAttempts = 100;
// Room for the dot, the dash and the six characters within a name's 255 bytes.
constexpr std::size_t kLongestNamePart = 200;

}  // namespace

bool StagedFile::Fail() {
    error_ = LastFileError();
    return false;
}

std::optional<FileError> StagedFile::RefusalAt(const std::string& finalPath) {
    return system::ReplaceRefusal(finalPath);
}

bool StagedFile::Create(const std::string& finalPath, StagedFileMode mode) {
    Abandon();
    error_ = {};
    finalPath_ = finalPath;
    if (const std::optional<FileError> refusal = RefusalAt(finalPath)) {
        error_ = *refusal;
        return false;
    }

    const PathStyle& style = PathStyle::Native();
    std::size_t separator = std::string::npos;
    for (std::size_t i = finalPath.size(); i-- > 0;) {
        if (style.IsSeparator(finalPath[i])) {
            separator = i;
            break;
        }
    }
    const std::string folder = separator == std::string::npos ? "" : finalPath.substr(0, separator + 1);
    std::string name = separator == std::string::npos ? finalPath : finalPath.substr(separator + 1);
    if (name.size() > kLongestNamePart) name.resize(kLongestNamePart);
    int fd = -1;
    FileError error;
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        std::string candidate = folder + "." + name + "-" + system::RandomNameLetters(6);
        fd = system::CreatePendingFile(candidate, mode == StagedFileMode::OwnerOnly, pending_, error);
        if (fd >= 0) {
            temporaryPath_ = std::move(candidate);
        } else if (error.number != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        error_ = error;
        return false;
    }
    buffer_.Attach(fd);
    return true;
}

bool StagedFile::Commit() {
    if (temporaryPath_.empty()) {
        if (failed()) return false;
        errno = EBADF;
        return Fail();
    }
    // On the disk before the rename, so that a power cut leaves the old file or the new one.
    if (!buffer_.SyncToDisk() || !buffer_.Close()) {
        Abandon();
        return false;
    }
    if (!system::MoveIntoPlace(temporaryPath_, finalPath_, error_)) {
        Abandon();
        return false;
    }
    pending_.Forget();
    temporaryPath_.clear();
    return true;
}

void StagedFile::Abandon() {
    if (temporaryPath_.empty()) return;
    buffer_.Discard();
    system::RemoveFile(temporaryPath_);
    pending_.Forget();
    temporaryPath_.clear();
}

}  // namespace schemagen
