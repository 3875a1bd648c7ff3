#pragma once

#include <optional>
#include <string>

namespace schemagen {

// Reads one line from the descriptor (standard input): the password of
// --password-stdin, without its line end. On a terminal the line is read with
// the echo off, after a prompt on standard error. nullopt, with the reason in
// *error, when the input ends before any character, cannot be read, or holds
// more than 4096 bytes before its line end (reading stops there).
std::optional<std::string> ReadPasswordLine(int fd, std::string* error);

}  // namespace schemagen
