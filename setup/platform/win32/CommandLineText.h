#pragma once

#include <string>
#include <utility>
#include <vector>

// How a program started by this one gets its arguments and environment on
// Windows: one command line and one block of text.
namespace schemagen::win32 {

// One argument as the run-time library's parser takes it apart again: in
// double quotes when it holds a blank, a tab or a quote (or is empty), each
// quote escaped, and the backslashes before a quote or the closing one doubled.
std::wstring CommandLineArgument(const std::wstring& argument);

// This process's environment with the settings (UTF-8 names and values)
// added or replacing those of the same name, ignoring case as Windows does,
// as CreateProcessW takes it: sorted "NAME=value" texts, each ended by a NUL,
// and one NUL more.
std::wstring EnvironmentBlock(const std::vector<std::pair<std::string, std::string>>& settings);

}  // namespace schemagen::win32
