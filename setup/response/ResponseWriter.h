#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/platform/FdStreams.h"
#include "setup/response/ResponseFile.h"

namespace schemagen {

// The answers of one response file, as Save Answers writes them for the
// response-file mode to read back.
struct ResponseAnswers {
    std::string cdFolder;  // named in the file's first comment
    std::string platform;  // a DBType value
    bool system = false;
    std::vector<std::string> applications;  // in the order a replay adds them
    bool mergeDbFiles = false;
    std::string outputDir;
    std::string logDir;
    // Indexed by ResponseParameter; a key without a value is left out, so the
    // replay keeps what its window shows. AccessPassword is never written.
    std::optional<std::string> parameters[kResponseParameterCount];
    // The comment that stands for AccessPassword; empty: the usual one, to
    // give it with --password-stdin.
    std::string passwordNote;
    // A comment line written above a key (by its name), saying why the key
    // is as it is or left out.
    std::multimap<std::string, std::string, std::less<>> notes;
};

// The text behind "=" that ReadResponseFile takes back as exactly `value`:
// the value itself, or the value in double quotes when it has blanks at an
// end, a semicolon, or a double quote in front. nullopt when no text does: a
// control character or invalid UTF-8 (which the reader refuses), or a value
// that needs the quotes and holds a double quote (which would end them).
std::optional<std::string> ResponseValueText(std::string_view value);

// The whole response file, with LF line ends: a comment naming the program's
// version and the CD, [Setup] and [Parameters]. A value that cannot be
// written (see ResponseValueText) leaves its key out, with a comment.
std::string ResponseFileText(const ResponseAnswers& answers);

// Writes the text under a temporary name beside `path` and renames it into
// place; the previous file stays whole when anything fails. The error, or
// nullopt when the file is written.
std::optional<FileError> WriteResponseFile(const std::string& path, std::string_view text);

}  // namespace schemagen
