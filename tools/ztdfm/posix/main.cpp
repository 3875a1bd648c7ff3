// ztdfm: the stand-in for the outside data file merge program. It offers the
// automation class "ZTDFM.Document" that schemagen drives, so that the merge
// path runs end to end:
//
//   ztdfm.exe /RegisterOnly   registers the class (XDG_DATA_HOME/zentrik/automation/ZTDFM.Document.ini)
//   ztdfm.exe /Automation     serves one object over standard input and output, notifications on fd 3
//
// Members: SetVisible(Boolean) method; ParamFileName (text), WindowHandle and
// ButtonHandle (32-bit integers) properties, set only; RunMerge() method,
// which returns at once. The merge then reads the parameter file, writes each
// group's merged file into the target folder, writes its log (line 3 of the
// parameter file) and clicks the completion button: EVENT Click <ButtonHandle>.
// A merge that fails is written to the log and ends the program.
//
// Test switches (environment variables):
//   ZTDFM_DELAY_MS=<n>        wait n ms after RunMerge before merging
//   ZTDFM_FAIL=<step>         that member answers with a failure; "Merge" makes the merge fail,
//                             "RegisterOnly" the registration
//   ZTDFM_HANG=<member>       stop answering from that member on (the client's time limit shows)
//   ZTDFM_CRASH=<member>      end the program at that member without an answer
//   ZTDFM_NEVER_COMPLETE=1    merge, but never click the completion button
//   ZTDFM_NO_MERGE=1          click the completion button without merging anything
//   ZTDFM_CLICKS=<n>          click the completion button n times at once (default 1)

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "tools/ztdfm/MergeJob.h"
#include "tools/ztdfm/Switches.h"
#include "tools/ztdfm/Wire.h"

namespace ztdfm {
namespace {

constexpr const char* kClassName = "ZTDFM.Document";
constexpr int kNotificationFd = 3;

bool WriteAllTo(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// ---------------------------------------------------------------- registration

std::string OwnPath(const char* argv0) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && self.is_absolute()) return self.string();
    const std::filesystem::path fallback = std::filesystem::absolute(argv0, ec);
    return ec ? std::string(argv0) : fallback.lexically_normal().string();
}

int Register(const char* argv0, const Switches& switches) {
    if (SameSwitch(switches.fail, "RegisterOnly")) {
        std::cerr << "ztdfm: the registration fails as ZTDFM_FAIL asks.\n";
        return 1;
    }
    std::string dataHome = Env("XDG_DATA_HOME");
    if (dataHome.empty() || dataHome.front() != '/') {
        const std::string home = Env("HOME");
        if (home.empty()) {
            std::cerr << "ztdfm: neither XDG_DATA_HOME nor HOME is set: nowhere to register " << kClassName
                      << ".\n";
            return 1;
        }
        dataHome = home + "/.local/share";
    }
    const std::string server = OwnPath(argv0);
    if (server.find_first_of("\r\n") != std::string::npos) {
        std::cerr << "ztdfm: the program's path holds a line break and cannot be registered.\n";
        return 1;
    }
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(dataHome) / "zentrik" / "automation";
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path target = folder / (std::string(kClassName) + ".ini");
    // Built by appending, which GCC's -O3 does not mistake for an overlapping copy.
    std::string partialName = ".";
    partialName.append(kClassName).append(".ini.").append(std::to_string(getpid()));
    const fs::path partial = folder / partialName;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << "; Automation class registration\n[Automation]\nClass=" << kClassName << "\nServer=\""
            << server << "\"\n";
        out.close();
        if (!out) {
            fs::remove(partial, ec);
            std::cerr << "ztdfm: cannot write " << partial << ".\n";
            return 1;
        }
    }
    fs::rename(partial, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        std::cerr << "ztdfm: cannot write " << target << ": " << ec.message() << ".\n";
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- the merge

// The end of a merge: the clicks as notification lines, several in one write
// so that the client reads them together.
MergeRun::Completion ClickThrough(int notifications) {
    return [notifications](std::int32_t buttonHandle, long clicks) {
        if (notifications < 0) return;
        std::string lines;
        for (long i = 0; i < clicks; ++i) lines += "EVENT Click " + std::to_string(buttonHandle) + "\n";
        WriteAllTo(notifications, lines);
    };
}

// ---------------------------------------------------------------- the object

class Document {
public:
    Document(const Switches& switches, int notifications)
        : switches_(switches), merger_(switches, ClickThrough(notifications)) {}

    // The reply line to a request, without its line end.
    std::string Answer(const Request& request) {
        const std::string& m = request.member;
        if (SameSwitch(switches_.fail, m)) {
            return Error(request, kServerFailure, m + " fails as the test switch ZTDFM_FAIL asks.");
        }
        if (m == "SetVisible" || m == "RunMerge") {
            if (request.verb != "CALL") return Error(request, kUnknownMember, m + " is a method: call it.");
            if (m == "SetVisible") {
                if (request.values.size() != 1 || !std::holds_alternative<bool>(request.values[0]))
                    return Error(request, kBadArguments, "SetVisible takes one Boolean.");
                visible_ = std::get<bool>(request.values[0]);
                return Ok(request);
            }
            if (!request.values.empty()) return Error(request, kBadArguments, "RunMerge takes no arguments.");
            return RunMerge(request);
        }
        if (m == "ParamFileName" || m == "WindowHandle" || m == "ButtonHandle") {
            if (request.verb != "SET") return Error(request, kUnknownMember, m + " is a property: set it.");
            if (request.values.size() != 1) return Error(request, kBadArguments, m + " takes one value.");
            const Value& v = request.values[0];
            if (m == "ParamFileName") {
                if (!std::holds_alternative<std::string>(v) || std::get<std::string>(v).empty())
                    return Error(request, kBadArguments,
                                 "ParamFileName takes the path of the parameter file.");
                paramFile_ = std::get<std::string>(v);
            } else {
                if (!std::holds_alternative<std::int32_t>(v))
                    return Error(request, kBadArguments, m + " takes a 32-bit integer.");
                (m == "WindowHandle" ? windowHandle_ : buttonHandle_) = std::get<std::int32_t>(v);
            }
            return Ok(request);
        }
        return Error(request, kUnknownMember, std::string(kClassName) + " has no member " + m + ".");
    }

    // The answer to the last request is written.
    void Answered() {
        if (merger_.Running()) merger_.Answered();
    }
    void Release() { merger_.Stop(); }

private:
    std::string RunMerge(const Request& request) {
        if (paramFile_.empty()) return Error(request, kServerFailure, "Set ParamFileName before RunMerge.");
        if (!buttonHandle_) {
            return Error(request, kServerFailure,
                         "Set ButtonHandle before RunMerge: the end of the merge is reported by its click.");
        }
        if (merger_.Running()) return Error(request, kServerFailure, "A merge is already running.");
        merger_.Start(paramFile_, windowHandle_.value_or(0), *buttonHandle_);
        return Ok(request);
    }

    static std::string Ok(const Request& request) { return request.id + " OK"; }
    static std::string Error(const Request& request, int number, const std::string& text) {
        return request.id + " ERR " + std::to_string(number) + " " + Format(Value(text));
    }

    const Switches& switches_;
    bool visible_ = false;  // there is no window to show; the value is only kept
    std::string paramFile_;
    std::optional<std::int32_t> windowHandle_;
    std::optional<std::int32_t> buttonHandle_;
    MergeRun merger_;
};

int Serve(const Switches& switches) {
    // A client that has gone must not kill the merge half way through a write.
    signal(SIGPIPE, SIG_IGN);
    const int notifications = fcntl(kNotificationFd, F_GETFD) >= 0 ? kNotificationFd : -1;
    if (notifications < 0) std::cerr << "ztdfm: no descriptor 3: the end of a merge cannot be reported.\n";
    if (!WriteAllTo(1, std::string("READY ") + kClassName + "\n")) return 1;
    Document document(switches, notifications);
    bool hung = false;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string id;
        const std::optional<Request> request = ParseRequest(line, id);
        if (request && SameSwitch(switches.crash, request->member)) _exit(3);
        if (request && SameSwitch(switches.hang, request->member)) hung = true;
        if (hung) continue;  // keeps reading, so that the end of the input still ends the program
        std::string reply;
        if (!request) {
            // A char, not a one-letter literal, which GCC 12 at -O3 flags as an overlapping copy.
            if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) id = '0';
            reply = id + " ERR " + std::to_string(kProtocolError) + " " +
                    Format(Value("Cannot read the request: " + line));
        } else {
            reply = document.Answer(*request);
        }
        if (!WriteAllTo(1, reply + "\n")) break;
        document.Answered();
    }
    document.Release();
    return 0;
}

}  // namespace
}  // namespace ztdfm

int main(int argc, char** argv) {
    const ztdfm::Switches switches = ztdfm::Switches::FromEnvironment();
    const std::string mode = argc == 2 ? argv[1] : "";
    if (ztdfm::SameSwitch(mode, "/RegisterOnly") || ztdfm::SameSwitch(mode, "-RegisterOnly"))
        return ztdfm::Register(argv[0], switches);
    if (ztdfm::SameSwitch(mode, "/Automation") || ztdfm::SameSwitch(mode, "-Automation"))
        return ztdfm::Serve(switches);
    std::cerr << "usage: ztdfm.exe /RegisterOnly | /Automation\n"
                 "  /RegisterOnly  registers the automation class ZTDFM.Document and ends\n"
                 "  /Automation    serves one ZTDFM.Document object to the program that started it\n";
    return 2;
}
