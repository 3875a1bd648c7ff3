#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <thread>

namespace hashfix {

class Folder;

// The output that is being written under its temporary name, kept where a
// signal handler can reach it: a signal that ends the run removes it first,
// so that an interrupted run leaves the output folder as it was.

// Longest temporary name that can be kept, its terminating NUL included.
inline constexpr std::size_t kPendingNameCapacity = 64;

// From now on every signal that can be caught and whose default action ends
// the program, with or without a core dump (those a user, a shell, a timer, a
// closed pipe, a resource limit or a fault sends, the real-time ones too),
// removes the pending file and then ends the program by the same signal, so
// that the caller sees it (a shell shows 128 + its number). Only a signal at
// its default action is taken over: one that was ignored when the program
// started, as SIGHUP under nohup, stays ignored, and a handler of the
// run-time's own (a sanitizer's) stays. On Windows, which has no such
// signals, Ctrl+C, Ctrl+Break, the closing of the console, the user's logoff
// and the system's shutdown do the same, and the program ends with the
// status the system gives a run ended by Ctrl+C.
void removePendingFileOnTermination();

// Makes every thread of the run but its main one: it runs `body` with the
// signals that end the run blocked from its first instruction on, which
// leaves them to the main thread, whose handler is the only one to touch the
// pending file and the waiting log lines. Throws as std::thread does. On
// Windows just a thread.
std::thread makeThreadLeavingTermination(std::function<void()> body);

// The file `name` (shorter than kPendingNameCapacity) in the open folder is
// the pending file. Mark it before the file is created: removing
// a name that was never created does no harm, a file created before it was
// marked could be left behind.
void setPendingFile(const Folder& folder, const char* name);

// Nothing is pending any more: the file was renamed into place or removed.
void clearPendingFile();

// The lines of the log that wait to be written, kept where the same handler
// reaches them: a signal that ends the run writes them out first, so that the
// log still names every changed file whose line the run had added (a file
// renamed into place in the instant before its line was added goes unnamed,
// as it did when each line was written at once). A run writes its log lines
// a buffer at a time rather than one write a line.
inline constexpr std::size_t kPendingLogCapacity = 4096;

// The log is the open file `fd` from now on, empty and with nothing waiting.
void setPendingLog(int fd);
// Adds as much of text (its line ends as they are to be written) as there is
// room for to what waits, and returns how much that was.
std::size_t addPendingLogText(std::string_view text);
// Some text waits to be written.
bool pendingLogWaits();
// Writes out what waits; 0 or the error number.
int writePendingLog();
// The log is about to be closed: nothing is written to it any more.
void clearPendingLog();

}  // namespace hashfix
