#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace schemagen {

// A value of the response file with the line it stands on, for messages.
template <class T>
struct ResponseValue {
    T value{};
    int line = 0;
};

// The parameter fields a response file can fill, in the order the driver types them.
enum class ResponseParameter {
    DatabaseName,
    AccessId,
    AccessPassword,
    ConnectId,
    TableOwner,
    TablespaceStorageGroup,
    IndexStorageGroup,
};
inline constexpr int kResponseParameterCount = 7;

struct ResponseSettings {
    std::filesystem::path path;
    std::optional<ResponseValue<std::string>> platform;  // a DBType value
    std::optional<ResponseValue<bool>> system;           // Kind: false Demo, true System
    bool addAll = false;                                 // Applications=*
    std::vector<ResponseValue<std::string>> applications;
    std::optional<ResponseValue<bool>> mergeDbFiles;
    std::optional<ResponseValue<std::string>> outputDir;
    std::optional<ResponseValue<std::string>> logDir;
    // Indexed by ResponseParameter; unset keys leave the field as it is.
    std::optional<ResponseValue<std::string>> parameters[kResponseParameterCount];
};

// "file:line: what is wrong", one line.
struct ResponseFileError {
    std::string message;
};

using ResponseFileResult = std::variant<ResponseSettings, ResponseFileError>;

// A response file holds a dozen keys; 1 MiB leaves room for any folder or
// parameter a field can take (a value of a million characters), and keeps a
// FIFO, a device or a runaway file from being read without end.
inline constexpr std::size_t kMaxResponseFileSize = 1024u * 1024u;

// Reads and checks a response file (a regular file of at most
// kMaxResponseFileSize, UTF-8 with or without a byte order mark):
//   [Setup]       Platform, Kind, Applications, MergeDbFiles, OutputDir, LogDir
//   [Parameters]  DatabaseName, AccessId, AccessPassword, ConnectId, TableOwner,
//                 TablespaceStorageGroup, IndexStorageGroup
// Names match without regard to case. A ";" after a blank or a tab starts a
// comment. An unknown section or key (named with the nearest valid one), a
// key given twice, a line that is no entry, or a bad value is an error.
ResponseFileResult ReadResponseFile(const std::filesystem::path& path);
ResponseFileResult ParseResponseFile(const std::filesystem::path& path, std::string_view text);

std::string_view ResponseParameterKey(ResponseParameter parameter);

// The valid name nearest to a mistyped one (edit distance, ignoring case), or
// empty when none is near enough to be meant.
std::string NearestName(std::string_view typed, const std::vector<std::string_view>& valid);

}  // namespace schemagen
