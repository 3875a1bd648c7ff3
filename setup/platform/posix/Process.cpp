#include "setup/platform/Process.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "setup/platform/FileChecks.h"
#include "setup/platform/posix/PosixPipes.h"

namespace schemagen {

void SystemHandle::Reset() {
    if (value_ != kNone) ::close(static_cast<int>(value_));
    value_ = kNone;
}

bool DetachedProcess::WaitForExit(std::chrono::milliseconds limit) {
    if (!exitWatch_) return true;
    const posix::Clock::time_point deadline = posix::Clock::now() + limit;
    for (;;) {
        const int fd = static_cast<int>(exitWatch_.Get());
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, posix::MillisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char byte;
        const ssize_t n = read(fd, &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The last writer has gone (or the watch broke): either way there is nothing left to wait for.
            exitWatch_.Reset();
            return true;
        }
        // The program wrote into the watch; only its end counts.
    }
}

DetachedStart StartDetached(const ProcessStart& start) {
    DetachedStart result;
    int error = 0;
    std::optional<posix::Pipe> watch = posix::MakePipe(&error);
    if (!watch) {
        result.error = CannotStart(start.program, error, std::strerror(error));
        return result;
    }
    posix::SpawnRequest request;
    request.program = start.program;
    request.arguments = start.arguments;
    request.environment = start.environment;
    request.descriptors = {{-1, 0}, {-1, 1}, {-1, 2}, {watch->write.Get(), 3}};
    request.detached = true;
    const posix::SpawnResult spawned = posix::Spawn(request);
    watch->write.Reset();
    if (spawned.error != 0) {
        result.error = CannotStart(start.program, spawned.error, std::strerror(spawned.error));
        return result;
    }
    result.process = DetachedProcess(spawned.pid, SystemHandle(watch->read.Release()));
    return result;
}

std::optional<ProcessError> CheckStart(const std::string& program) {
    const std::optional<FileError> refusal = StartRefusal(program);
    if (!refusal) return std::nullopt;
    return CannotStart(program, refusal->number, refusal->text);
}

}  // namespace schemagen
