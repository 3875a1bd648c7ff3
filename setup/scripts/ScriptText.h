#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace schemagen {

// Every line of a setup script ends in CR LF, whatever the platform.
inline void WriteLine(std::ostream& out, std::string_view line) {
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out.write("\r\n", 2);
}

// The value as an SQL string literal's content: each apostrophe doubled, so a
// value such as ab'c cannot end the literal it stands in.
std::string SqlQuoted(std::string_view value);

// The database parameters as the main window's text fields hold them when the
// Create Scripts command runs; one set serves every entry section.
struct ParameterValues {
    std::string dbName;             // txtDBname
    std::string accessId;           // txtAccessID
    std::string accessPassword;     // txtAccessPW
    std::string connectId;          // txtConnectID
    std::string tableStorageGroup;  // txtTableSto
    std::string indexStorageGroup;  // txtIndexSto
    std::string tableOwner;         // txtRecowner
};

}  // namespace schemagen
