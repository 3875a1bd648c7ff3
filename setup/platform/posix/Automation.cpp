#include "setup/platform/posix/AutomationProtocol.h"

#include <poll.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <system_error>
#include <thread>

#include "setup/platform/FileSearch.h"
#include "setup/platform/IniFile.h"
#include "setup/platform/StagedFile.h"
#include "setup/platform/posix/PosixPipes.h"

namespace schemagen {
namespace {

constexpr std::string_view kRegistrationSection = "Automation";

AutomationError MakeError(AutomationErrorCode code, std::string text) {
    return AutomationError{static_cast<int>(code), std::move(text)};
}

std::string Duration(std::chrono::milliseconds limit) {
    const auto ms = limit.count();
    if (ms % 1000 == 0) return std::to_string(ms / 1000) + (ms == 1000 ? " second" : " seconds");
    return std::to_string(ms) + " ms";
}

std::string Quoted(std::string_view text) {
    std::string quoted(1, '"');
    quoted += text;
    quoted += '"';
    return quoted;
}

// A class name is also a file name: letters, digits, ".", "_" and "-", not starting with ".".
bool IsClassName(std::string_view name) {
    if (name.empty() || name.size() > 200 || name.front() == '.') return false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

void AppendEscaped(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    out += "\\x";
                    out += kHex[byte >> 4];
                    out += kHex[byte & 0x0F];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One quoted text starting at text[pos] == '"'; pos ends behind the closing quote.
std::optional<std::string> ParseText(std::string_view text, std::size_t& pos) {
    std::string out;
    for (++pos; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++pos >= text.size()) return std::nullopt;
        switch (text[pos]) {
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            case 'r':
                out += '\r';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'x': {
                if (pos + 2 >= text.size()) return std::nullopt;
                const int high = HexDigit(text[pos + 1]);
                const int low = HexDigit(text[pos + 2]);
                if (high < 0 || low < 0) return std::nullopt;
                out += static_cast<char>(high * 16 + low);
                pos += 2;
                break;
            }
            default:
                return std::nullopt;
        }
    }
    return std::nullopt;  // no closing quote
}

std::optional<std::int32_t> ParseInteger(std::string_view word) {
    std::int32_t value = 0;
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, value);
    if (ec != std::errc() || ptr != end || word.empty() || word.front() == '+') return std::nullopt;
    return value;
}

// Splits "<first> <rest>" at the first blank.
std::pair<std::string_view, std::string_view> SplitWord(std::string_view text) {
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) return {text, {}};
    return {text.substr(0, blank), text.substr(blank + 1)};
}

std::string ServerName(const std::string& className, int pid) {
    return "The server of " + Quoted(className) + " (process " + std::to_string(pid) + ")";
}

// An object of a server spoken to over three pipes, as described in
// AutomationProtocol.h.
class PipeAutomationObject final : public AutomationObject, private Watchable {
public:
    PipeAutomationObject(std::string className, int pid, posix::UniqueFd requests, posix::UniqueFd replies,
                         posix::UniqueFd notifications, const AutomationContext& context);
    ~PipeAutomationObject() override;
    PipeAutomationObject(const PipeAutomationObject&) = delete;
    PipeAutomationObject& operator=(const PipeAutomationObject&) = delete;

    const std::string& ClassName() const override { return className_; }
    int ProcessId() const override { return pid_; }
    using AutomationObject::Call;
    AutomationReply Call(std::string_view method, const std::vector<AutomationValue>& arguments) override;
    std::optional<AutomationError> SetProperty(std::string_view property,
                                               const AutomationValue& value) override;
    Watchable* NotificationSource() override { return notifications_ ? this : nullptr; }
    Notifications ReadNotifications() override;
    bool ServerGone() const override { return gone_; }

    // The first line of the server, which says whether it speaks for the class.
    posix::LineReader::Status ReadReady(std::string& line, std::chrono::milliseconds limit, int* error);

private:
    bool WaitForNews(std::chrono::milliseconds limit) override;
    std::intptr_t SystemWaitHandle() const override {
        return notifications_ ? notifications_.Get() : Watchable::kNoSystemWait;
    }

    AutomationReply Request(std::string_view verb, std::string_view member,
                            const std::vector<AutomationValue>& values);
    AutomationError Gone(std::string_view member) const;
    void NoteGone();

    std::string className_;
    int pid_;
    bool reaped_ = false;
    bool gone_ = false;
    posix::UniqueFd requests_;
    posix::UniqueFd replies_;
    posix::UniqueFd notifications_;
    posix::LineReader replyReader_;
    posix::LineReader notificationReader_;
    std::int64_t nextId_ = 1;
    std::chrono::milliseconds callLimit_;
    std::chrono::milliseconds releaseLimit_;
};

}  // namespace

AutomationContext AutomationContext::FromEnvironment(const Environment& environment) {
    AutomationContext context;
    if (auto data = environment.GetNonEmpty("XDG_DATA_HOME"); data && data->front() == '/') {
        context.dataHome = *data;
    } else if (auto home = environment.GetNonEmpty("HOME")) {
        context.dataHome = *home + "/.local/share";
    }
    return context;
}

std::string AutomationContext::RegistrationFolder() const {
    if (dataHome.empty()) return {};
    return dataHome + "/zentrik/automation";
}

std::vector<EnvironmentSetting> AutomationContext::ServerEnvironment() const {
    std::vector<EnvironmentSetting> settings;
    if (!dataHome.empty()) settings.emplace_back("XDG_DATA_HOME", dataHome);
    settings.insert(settings.end(), serverEnvironment.begin(), serverEnvironment.end());
    return settings;
}

std::optional<AutomationRegistration> FindAutomationRegistration(const AutomationContext& context,
                                                                 std::string_view className,
                                                                 AutomationError* error) {
    const auto fail = [&](std::string text) {
        if (error) *error = MakeError(AutomationErrorCode::ClassNotRegistered, std::move(text));
        return std::nullopt;
    };
    if (!IsClassName(className)) {
        return fail(Quoted(className) + " is not a valid automation class name.");
    }
    const std::string folder = context.RegistrationFolder();
    if (folder.empty()) {
        return fail("The automation class " + Quoted(className) +
                    " cannot be looked up: neither XDG_DATA_HOME nor HOME is set. Set one of them and "
                    "register the class again.");
    }
    // The exact name, else one that differs only in case; whatever holds
    // the name is read, so that a folder or a FIFO there is named as such.
    const NamedFileRead read =
        ReadFileCaseInsensitive(folder, std::string(className) + ".ini", kMaxIniFileSize);
    if (read.missing) {
        return fail("The automation class " + Quoted(className) + " is not registered: there is no file " +
                    std::string(className) + ".ini in " + folder +
                    ". Run its server once with /RegisterOnly to register it.");
    }
    if (!read.bytes) return fail("The registration " + read.path + " cannot be read: " + read.reason + ".");
    const IniFile ini = IniFile::Parse(*read.bytes);
    const std::optional<std::string> registeredClass = ini.Get(kRegistrationSection, "Class");
    const std::optional<std::string> server = ini.Get(kRegistrationSection, "Server");
    if (!registeredClass || !EqualsIgnoreCase(*registeredClass, className) || !server || server->empty() ||
        server->front() != '/') {
        return fail("The registration " + read.path + " of " + Quoted(className) +
                    " is damaged: it needs [Automation] with Class=" + std::string(className) +
                    " and the absolute path of the server in Server=. Run the server with /RegisterOnly "
                    "to register it again.");
    }
    return AutomationRegistration{std::string(className), *server};
}

std::optional<AutomationError> RegisterAutomationClass(const AutomationContext& context,
                                                       const AutomationRegistration& registration) {
    namespace fs = std::filesystem;
    const auto fail = [&](std::string text) {
        return MakeError(AutomationErrorCode::ClassNotRegistered, std::move(text));
    };
    if (!IsClassName(registration.className)) {
        return fail(Quoted(registration.className) + " is not a valid automation class name.");
    }
    if (registration.serverPath.empty() || registration.serverPath.front() != '/' ||
        registration.serverPath.find_first_of("\r\n") != std::string::npos) {
        return fail("The server path " + Quoted(registration.serverPath) +
                    " cannot be registered: it must be absolute and on one line.");
    }
    const std::string folder = context.RegistrationFolder();
    if (folder.empty())
        return fail("Neither XDG_DATA_HOME nor HOME is set: there is no place for registrations.");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fail("Cannot create the folder " + folder + ": " + ec.message() + ".");
    const fs::path target = fs::path(folder) / (registration.className + ".ini");
    const auto cannotWrite = [&](const std::string& reason) {
        return fail("Cannot write the registration " + target.string() + reason + ".");
    };
    // Staged, so that a reader sees the old file or the new one, never half of one.
    StagedFile file;
    if (!file.Create(target.string(), StagedFileMode::Default)) return cannotWrite(": " + file.error().text);
    std::ostream out(&file.buffer());
    out << "; Automation class registration\n[Automation]\nClass=" << registration.className << "\nServer=\""
        << registration.serverPath << "\"\n";
    // Flushed before the commit, so that a write that fails is told apart from a commit that fails.
    if (!out.flush()) return cannotWrite("");
    if (!file.Commit()) return cannotWrite(": " + file.error().text);
    return std::nullopt;
}

PipeAutomationObject::PipeAutomationObject(std::string className, int pid, posix::UniqueFd requests,
                                           posix::UniqueFd replies, posix::UniqueFd notifications,
                                           const AutomationContext& context)
    : className_(std::move(className)),
      pid_(pid),
      requests_(std::move(requests)),
      replies_(std::move(replies)),
      notifications_(std::move(notifications)),
      callLimit_(context.callLimit),
      releaseLimit_(context.releaseLimit) {}

PipeAutomationObject::~PipeAutomationObject() {
    // The end of its input tells the server that it has been released.
    requests_.Reset();
    replies_.Reset();
    notifications_.Reset();
    if (!reaped_) posix::ReapChild(pid_, releaseLimit_);
}

void PipeAutomationObject::NoteGone() {
    gone_ = true;
    // A server whose pipes have ended is ending; it is reaped now rather than
    // at its release, which may be a long time off. It is not killed here.
    const posix::Clock::time_point deadline = posix::Clock::now() + std::chrono::milliseconds(200);
    while (!reaped_) {
        reaped_ = posix::TryReapChild(pid_);
        if (reaped_ || posix::Clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

AutomationError PipeAutomationObject::Gone(std::string_view member) const {
    return MakeError(AutomationErrorCode::ServerGone, ServerName(className_, pid_) + " has ended, so " +
                                                          std::string(member) +
                                                          " could not be called. Create the object again.");
}

AutomationReply PipeAutomationObject::Call(std::string_view method,
                                           const std::vector<AutomationValue>& arguments) {
    return Request("CALL", method, arguments);
}

std::optional<AutomationError> PipeAutomationObject::SetProperty(std::string_view property,
                                                                 const AutomationValue& value) {
    return Request("SET", property, {value}).error;
}

AutomationReply PipeAutomationObject::Request(std::string_view verb, std::string_view member,
                                              const std::vector<AutomationValue>& values) {
    AutomationReply reply;
    if (!IsAutomationName(member)) {
        reply.error = MakeError(AutomationErrorCode::UnknownMember,
                                Quoted(member) + " is not a member name: use letters, digits and \"_\".");
        return reply;
    }
    if (gone_) {
        reply.error = Gone(member);
        return reply;
    }
    const std::int64_t id = nextId_++;
    std::string line = std::to_string(id) + " " + std::string(verb) + " " + std::string(member);
    for (const AutomationValue& value : values) {
        line += ' ';
        line += FormatAutomationValue(value);
    }
    line += '\n';

    const posix::Clock::time_point deadline = posix::Clock::now() + callLimit_;
    const auto notAnswering = [&] {
        return MakeError(AutomationErrorCode::ServerNotAnswering,
                         ServerName(className_, pid_) + " did not answer " + std::string(member) +
                             " within " + Duration(callLimit_) + ". It may hang: end it and try again.");
    };
    int error = 0;
    if (!posix::WriteAll(requests_.Get(), line, deadline, &error)) {
        if (error == ETIMEDOUT) {
            reply.error = notAnswering();
        } else {
            NoteGone();
            reply.error = Gone(member);
        }
        return reply;
    }
    std::string text;
    for (;;) {
        switch (replyReader_.ReadLine(replies_.Get(), text, deadline, &error)) {
            case posix::LineReader::Status::Line:
                break;
            case posix::LineReader::Status::Timeout:
                reply.error = notAnswering();
                return reply;
            case posix::LineReader::Status::End:
            case posix::LineReader::Status::Error:
                NoteGone();
                reply.error = Gone(member);
                return reply;
            case posix::LineReader::Status::TooLong:
                reply.error = MakeError(AutomationErrorCode::ProtocolError,
                                        ServerName(className_, pid_) + " sent an overlong reply to " +
                                            std::string(member) + ". Check the server.");
                return reply;
        }
        const auto [idWord, rest] = SplitWord(text);
        std::int64_t replyId = 0;
        const auto [ptr, ec] = std::from_chars(idWord.data(), idWord.data() + idWord.size(), replyId);
        const bool idOk = ec == std::errc() && ptr == idWord.data() + idWord.size() && !idWord.empty();
        if (idOk && replyId < id) continue;  // the late reply to a request that ran out of time
        const auto protocolError = [&] {
            return MakeError(AutomationErrorCode::ProtocolError,
                             ServerName(className_, pid_) + " answered " + std::string(member) +
                                 " with a line this program cannot read: " + text + ". Check the server.");
        };
        if (!idOk || replyId != id) {
            reply.error = protocolError();
            return reply;
        }
        const auto [status, payload] = SplitWord(rest);
        const std::optional<std::vector<AutomationValue>> parsed = ParseAutomationValues(payload);
        if (status == "OK" && parsed && parsed->size() <= 1) {
            if (!parsed->empty()) reply.value = parsed->front();
            return reply;
        }
        if (status == "ERR" && parsed && parsed->size() == 2 &&
            std::holds_alternative<std::int32_t>((*parsed)[0]) &&
            std::holds_alternative<std::string>((*parsed)[1])) {
            reply.error =
                AutomationError{std::get<std::int32_t>((*parsed)[0]), std::get<std::string>((*parsed)[1])};
            return reply;
        }
        reply.error = protocolError();
        return reply;
    }
}

AutomationObject::Notifications PipeAutomationObject::ReadNotifications() {
    Notifications out;
    if (!notifications_) {
        out.ended = true;
        return out;
    }
    const posix::Clock::time_point now = posix::Clock::now();
    std::string line;
    int error = 0;
    for (;;) {
        const posix::LineReader::Status status =
            notificationReader_.ReadLine(notifications_.Get(), line, now, &error);
        if (status == posix::LineReader::Status::Timeout) break;
        if (status == posix::LineReader::Status::TooLong) continue;
        if (status != posix::LineReader::Status::Line) {
            notifications_.Reset();
            NoteGone();
            out.ended = true;
            break;
        }
        const auto [word, rest] = SplitWord(line);
        if (word != "EVENT") continue;
        const auto [name, arguments] = SplitWord(rest);
        std::optional<std::vector<AutomationValue>> values = ParseAutomationValues(arguments);
        if (!IsAutomationName(name) || !values) continue;
        out.received.push_back(AutomationNotification{std::string(name), std::move(*values)});
    }
    return out;
}

bool PipeAutomationObject::WaitForNews(std::chrono::milliseconds limit) {
    if (!notifications_) return true;
    const posix::Clock::time_point deadline = posix::Clock::now() + limit;
    for (;;) {
        pollfd watched{notifications_.Get(), POLLIN, 0};
        const int ready = ::poll(&watched, 1, posix::MillisecondsUntil(deadline));
        if (ready > 0 || (ready < 0 && errno != EINTR)) return true;
        if (posix::Clock::now() >= deadline) return false;
    }
}

posix::LineReader::Status PipeAutomationObject::ReadReady(std::string& line, std::chrono::milliseconds limit,
                                                          int* error) {
    return replyReader_.ReadLine(replies_.Get(), line, posix::Clock::now() + limit, error);
}

namespace {

// Starts the server and waits, at most startLimit, for it to report ready.
AutomationCreation CreateObjectOfServer(const AutomationRegistration& registration,
                                        const AutomationContext& context) {
    AutomationCreation result;
    const std::string& name = registration.className;
    const auto cannotStart = [&](const std::string& why) {
        return MakeError(AutomationErrorCode::ServerCannotStart,
                         "The server of " + Quoted(name) + ", " + registration.serverPath + ", " + why +
                             " Check that it is installed and can be run, and register it again.");
    };
    int systemError = 0;
    std::optional<posix::Pipe> requests = posix::MakePipe(&systemError);
    std::optional<posix::Pipe> replies = requests ? posix::MakePipe(&systemError) : std::nullopt;
    std::optional<posix::Pipe> notifications = replies ? posix::MakePipe(&systemError) : std::nullopt;
    if (!notifications) {
        result.error = cannotStart(std::string("cannot be started: ") + std::strerror(systemError) + ".");
        return result;
    }
    posix::SpawnRequest spawn;
    spawn.program = registration.serverPath;
    spawn.arguments = {"/Automation"};
    spawn.environment = context.ServerEnvironment();
    spawn.descriptors = {
        {requests->read.Get(), 0}, {replies->write.Get(), 1}, {notifications->write.Get(), 3}};
    const posix::SpawnResult spawned = posix::Spawn(spawn);
    requests->read.Reset();
    replies->write.Reset();
    notifications->write.Reset();
    if (spawned.error != 0) {
        result.error = cannotStart(std::string("cannot be started: ") + std::strerror(spawned.error) + ".");
        return result;
    }
    posix::SetNonBlocking(requests->write.Get());
    posix::SetNonBlocking(replies->read.Get());
    posix::SetNonBlocking(notifications->read.Get());

    auto object = std::make_shared<PipeAutomationObject>(name, spawned.pid, std::move(requests->write),
                                                         std::move(replies->read),
                                                         std::move(notifications->read), context);
    // The first line tells whether the server speaks the protocol for this class.
    std::string line;
    const auto status = object->ReadReady(line, context.startLimit, &systemError);
    if (status == posix::LineReader::Status::Line) {
        const auto [word, readyClass] = SplitWord(line);
        if (word == "READY" && EqualsIgnoreCase(readyClass, name)) {
            result.object = std::move(object);
            return result;
        }
        result.error = cannotStart("answered " + Quoted(line) + " instead of READY " + name + ".");
    } else if (status == posix::LineReader::Status::Timeout) {
        result.error = cannotStart("did not report ready within " + Duration(context.startLimit) + ".");
    } else {
        result.error = cannotStart("ended before it was ready.");
    }
    return result;  // releasing the object ends and reaps the server
}

}  // namespace

AutomationCreation CreateAutomationObject(std::string_view className, const AutomationContext& context) {
    AutomationError error;
    const std::optional<AutomationRegistration> registration =
        FindAutomationRegistration(context, className, &error);
    if (!registration) return AutomationCreation{nullptr, error};
    return CreateObjectOfServer(AutomationRegistration{std::string(className), registration->serverPath},
                                context);
}

// A server known by its path is started under an in-memory registration:
// no file of the registrations is read or written.
AutomationTrial TryAutomationServer(const AutomationRegistration& server, const AutomationContext& context) {
    // The object goes, and its server with it.
    return AutomationTrial::Of(CreateObjectOfServer(server, context));
}

std::string FormatAutomationValue(const AutomationValue& value) {
    if (const bool* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    if (const std::int32_t* i = std::get_if<std::int32_t>(&value)) return std::to_string(*i);
    std::string out;
    AppendEscaped(out, std::get<std::string>(value));
    return out;
}

std::optional<std::vector<AutomationValue>> ParseAutomationValues(std::string_view text) {
    std::vector<AutomationValue> values;
    std::size_t pos = 0;
    for (;;) {
        while (pos < text.size() && text[pos] == ' ') ++pos;
        if (pos >= text.size()) return values;
        if (text[pos] == '"') {
            std::optional<std::string> parsed = ParseText(text, pos);
            if (!parsed || (pos < text.size() && text[pos] != ' ')) return std::nullopt;
            values.emplace_back(std::move(*parsed));
            continue;
        }
        std::size_t end = text.find(' ', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(pos, end - pos);
        pos = end;
        if (word == "true") {
            values.emplace_back(true);
        } else if (word == "false") {
            values.emplace_back(false);
        } else if (const std::optional<std::int32_t> number = ParseInteger(word)) {
            values.emplace_back(*number);
        } else {
            return std::nullopt;
        }
    }
}

bool IsAutomationName(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0)) return false;
    }
    return true;
}

}  // namespace schemagen
