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

// A size as messages give it: "64 MiB", "16 KiB", "100 bytes".
std::string SizeText(std::size_t bytes);

}  // namespace schemagen
