#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace schemagen {

// The files the program writes (the setup script, the merge parameter file)
// are text in the system's 8-bit code page, while the program's own text is
// UTF-8. On Windows that is the ANSI code page, which holds only some
// characters (all where it is UTF-8); on POSIX the locale's, which the
// program takes to be UTF-8, so that every text is written as it is.

// The text in the system's code page; nullopt when the code page has no
// character for one of its own (never a '?' or a look-alike in its place).
std::optional<std::string> InSystemCodePage(std::string_view text);

// The same for a text the caller has checked with InSystemCodePage (a
// refusal naming the value comes first); one that cannot be held after all
// stays as it is.
std::string SystemCodePageText(std::string_view text);

}  // namespace schemagen
