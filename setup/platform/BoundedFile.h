#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace schemagen {

// Reads the whole of a file named by path, as every file the programs read
// by path is read: opened without waiting, so that a FIFO or a device
// named by mistake (or on purpose) cannot stall the run; and refused when it
// holds more than maxBytes, so that /dev/zero or a runaway file cannot fill
// the memory.
// nullopt when it cannot be read, with the reason in *error as a phrase for a
// message ("No such file or directory", "it is a FIFO, not a regular file",
// "it is larger than 1 MiB").
std::optional<std::string> ReadBoundedFile(const std::filesystem::path& path, std::size_t maxBytes,
                                           std::string* error = nullptr);

// A file read by path that may rightly be absent (a settings file, the
// product code file): only nothing under the name is absence; anything else
// that keeps it from being read (no permission, a folder or a FIFO in its
// place, over the limit, an I/O error) is a failure the caller reports, never
// an empty file.
struct FileIfPresent {
    std::optional<std::string> bytes;  // the content, when it was read
    bool missing = false;              // nothing is there (ENOENT or ENOTDIR; a dangling link too)
    std::string reason;                // otherwise why it cannot be read, as ReadBoundedFile says it
};
FileIfPresent ReadFileIfPresent(const std::filesystem::path& path, std::size_t maxBytes);

// A size as messages give it: "64 MiB", "16 KiB", "100 bytes".
std::string SizeText(std::size_t bytes);

}  // namespace schemagen
