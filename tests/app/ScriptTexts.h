#pragma once

// Texts of the program's runs as the end-to-end tests compare them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>

namespace schemagen::testing {

inline std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

inline std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Every occurrence of from replaced by to.
inline std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A setup script's header (or what --check prints of it) with its creation
// date and time as <date and time>, so two runs compare.
inline std::string WithoutDate(std::string text) {
    const std::string created = "REM - Created by SCHEMAGEN 7.00.17   ";
    const std::size_t line = text.find(created);
    if (line == std::string::npos) return text;
    const std::size_t from = line + created.size();
    const std::size_t end = text.find_first_of("\r\n", from);
    const std::string stamp = text.substr(from, end == std::string::npos ? end : end - from);
    EXPECT_TRUE(std::any_of(stamp.begin(), stamp.end(), [](char c) { return c >= '0' && c <= '9'; }))
        << "no date and time in the header: " << stamp;
    return text.replace(from, stamp.size(), "<date and time>");
}

// A run's standard error less the lines of its wait for a merge, which
// --check, starting none, does not wait for.
inline std::string WithoutMergeWait(const std::string& err) {
    std::istringstream in(err);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("schemagen: waiting for the DB Merger") ||
            line.starts_with("schemagen: the wait for the DB Merger"))
            continue;
        kept += line + "\n";
    }
    return kept;
}

}  // namespace schemagen::testing
