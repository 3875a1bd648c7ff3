#pragma once

#include <optional>
#include <string>

#include "setup/platform/FdStreams.h"
#include "setup/platform/PendingFiles.h"

namespace schemagen {

enum class StagedFileMode {
    OwnerOnly,  // 0600 whatever the umask: the file holds a secret
    Default,    // 0666 less the umask, as any new file
};

// A whole file written under a temporary name beside its final place and
// renamed into place only when complete. Until the commit the previous file
// of that name stays as it was, and readers never see a part of the new one;
// a failure, a second run writing the same name at the same time, a kill or
// a power cut leave either the old file or the new one, whole. The temporary
// file is created new (never through a link, never into a file someone else
// made), and the rename replaces whatever has the final name, a symbolic
// link included, rather than writing through it. A file that is not
// committed is removed, also when a signal ends the program (see PendingFile).
class StagedFile {
public:
    StagedFile() = default;
    ~StagedFile() { Abandon(); }
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Creates the temporary file for `finalPath`. False, with error() set,
    // when it cannot be made, and when the final name is a folder or a file
    // its owner protected from writing (which a rename would replace with no
    // more than the folder's permission).
    bool Create(const std::string& finalPath, StagedFileMode mode);
    // The refusal Create gives for what already has the final name (a
    // folder, a file its owner protected from writing), found without
    // making anything.
    static std::optional<FileError> RefusalAt(const std::string& finalPath);
    // The stream buffer the content is written through.
    FdOutputBuffer& buffer() { return buffer_; }
    bool isOpen() const { return buffer_.isOpen(); }
    bool failed() const { return buffer_.failed() || error_.number != 0; }
    const FileError& error() const { return error_.number != 0 ? error_ : buffer_.error(); }

    // Writes what is buffered, puts the file on the disk and renames it into
    // place. False, with error() set, when any step fails; the temporary file
    // is then removed and the previous file stays.
    bool Commit();
    // Removes the temporary file; the previous file stays.
    void Abandon();

    const std::string& temporaryPath() const { return temporaryPath_; }

private:
    bool Fail();

    FdOutputBuffer buffer_;
    PendingFile pending_;
    std::string finalPath_;
    std::string temporaryPath_;
    FileError error_;
};

}  // namespace schemagen
