#pragma once

// Fixtures of the filter tests: a scratch folder, file helpers and a runner
// for the built program. The filter shares nothing with the rest of the
// project, its tests included.

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace hashfix::testing {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with its contents.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (fs::temp_directory_path() / "hashfix-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        // Give back what a test took away, so that everything can be removed.
        for (auto it = fs::recursive_directory_iterator(path_, ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored)) {
            if (!it->is_symlink())
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        fs::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

inline void WriteFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The names in a folder, sorted.
inline std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct RunOptions {
    fs::path workingFolder = {};
    std::map<std::string, std::string> environment = {};
    std::optional<rlim_t> fileSizeLimit = {};  // RLIMIT_FSIZE for the run, SIGXFSZ ignored
    std::optional<uid_t> user = {};            // run as this user (and its group) when root
};

struct RunResult {
    std::string screen;  // standard output
    int status = -1;     // exit status, or -1 when the program did not exit normally
};

// Runs the built hashfix with the arguments, in a child of its own.
inline RunResult RunHashfix(const std::vector<std::string>& arguments, const RunOptions& options) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> args{HASHFIX_PATH};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env;
    for (const auto& [name, value] : options.environment) env.push_back(name + "=" + value);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        if (!options.workingFolder.empty() && ::chdir(options.workingFolder.c_str()) != 0) ::_exit(126);
        if (options.fileSizeLimit) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
        }
        if (options.user) {
            const passwd* account = ::getpwuid(*options.user);
            const gid_t group = account != nullptr ? account->pw_gid : *options.user;
            if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(*options.user) != 0)
                ::_exit(126);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    RunResult result;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(pipeFds[0], chunk, sizeof chunk);
        if (got > 0) {
            result.screen.append(chunk, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The documented models the fast code is held against.

struct Filtered {
    std::string text;
    bool changed = false;
};

// The hash-sign rule for one piece, one character after the other.
inline Filtered ReferenceFilter(std::string_view in) {
    const std::string_view delimiters(" ()-+=></*:\t,!");
    Filtered result{std::string(in), false};
    int quoteCount = 0;
    bool previousWasDelimiter = true;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '\'') ++quoteCount;
        if (c == '#' && !previousWasDelimiter && quoteCount % 2 == 0) {
            result.text[i] = 'N';
            result.changed = true;
        }
        previousWasDelimiter = delimiters.find(c) != std::string_view::npos;
    }
    return result;
}

// The pieces as the original platform's text mode and a 1024-byte line
// buffer make them: at most 1023 characters, a CR LF pair read as one line
// feed, the text ending at a Ctrl-Z.
inline std::vector<std::string> ReferencePieces(const std::string& raw) {
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\x1A') break;
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        text += raw[i];
    }
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        piece += c;
        if (c == '\n' || piece.size() == 1023) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty()) pieces.push_back(piece);
    return pieces;
}

// What the program writes for a file: each piece filtered, every line feed as CR LF.
inline Filtered ReferenceOutput(const std::string& raw) {
    Filtered out;
    for (const std::string& piece : ReferencePieces(raw)) {
        const Filtered filtered = ReferenceFilter(piece);
        out.changed |= filtered.changed;
        for (char c : filtered.text) {
            if (c == '\n') out.text += '\r';
            out.text += c;
        }
    }
    return out;
}

// Text that the filter and the reader find hard: dense with '#', quotes,
// delimiters, CRs and line ends, with a long line now and then.
inline std::string RandomReportText(std::mt19937& random, std::size_t size) {
    static const std::string alphabet = "##''##aZ9. (:,\t\n\r\n\r\0\x80";
    std::string text;
    while (text.size() < size) {
        const auto pick = random() % 200;
        if (pick < 2) {
            // A long line, with a '#' or a quote here and there.
            const std::size_t length = random() % 3000;
            for (std::size_t i = 0; i < length; ++i) text += "a#'b "[random() % 5 == 0 ? random() % 5 : 0];
        } else if (pick < 3) {
            text += std::string(random() % 2, '\x1A');
        } else {
            text += alphabet[random() % alphabet.size()];
        }
    }
    return text;
}

}  // namespace hashfix::testing
