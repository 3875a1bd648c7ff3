#pragma once

#include <ctime>
#include <span>
#include <string>
#include <string_view>

// The few things of the system that hashfix's rules need besides its files
// (filter/Folder.h): each has a POSIX half (filter/posix/) and a Win32 half
// (filter/win32/), and the build takes one.
namespace hashfix {

// The separator that joins folder and name.
char pathSeparator();
bool isPathSeparator(char c);

// How many characters of the Filespec are its drive part: 2 for "c:" where
// the system has drives, else 0.
std::size_t drivePartLength(std::string_view filespec);

// The byte starts a double-byte character of the system's code page, whose
// second byte may look like a separator or a dot. None on POSIX, where names
// are UTF-8, whose bytes from 0x80 up are never either.
bool isLeadByte(char c);

// Names are UTF-8, whose bytes from 0x80 up form its sequences or are
// malformed (POSIX); else they are text in the system's code page, every
// such byte (part of) one of its characters.
bool namesAreUtf8();

// The variables that name the temporary folder, in the order they are asked,
// and the folder taken when none is set.
std::span<const std::string_view> temporaryFolderVariables();
std::string_view lastResortTemporaryFolder();

// The current folder of the process, a full path; empty when it is unknown.
std::string currentFolder();

// The number the system gives this process.
unsigned long processNumber();

// The time as the local clock shows it.
std::tm localTime(std::time_t time);

// What the process must be set up with before the run: a file size limit
// must fail a write, which is reported, rather than end the program.
void prepareProcess();

}  // namespace hashfix
