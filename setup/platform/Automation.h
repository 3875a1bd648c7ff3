#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "setup/platform/Environment.h"
#include "setup/platform/PosixPipes.h"
#include "setup/platform/Process.h"

// Automation: objects of another program, created by class name and driven by
// calling their methods and setting their properties by name.
//
// Registration. A server registers its classes when run with "/RegisterOnly":
// one file per class, <class name>.ini, in $XDG_DATA_HOME/zentrik/automation/
// (~/.local/share/zentrik/automation/ when XDG_DATA_HOME is unset, empty or
// not absolute):
//
//     [Automation]
//     Class=ZTDFM.Document
//     Server="/absolute/path/of/the/server"
//
// Class names compare without regard to ASCII case, as the file name is found.
//
// Conversation. Creating an object starts the registered server with the one
// argument "/Automation", XDG_DATA_HOME set to the folder the registration was
// found under. Its standard input carries requests, its standard output
// replies, descriptor 3 notifications; its standard error is this program's.
// Every message is one line ending in LF:
//
//     server, once started:   READY <class name>
//     request:                <id> CALL <member> [<value> ...]
//                             <id> SET <member> <value>
//     reply:                  <id> OK [<value>]
//                             <id> ERR <number> <text value>
//     notification (fd 3):    EVENT <name> [<value> ...]     e.g. EVENT Click 1234
//
// Ids count up from 1; a reply carries the id of its request, so a late reply
// to a request that ran out of time is recognised and dropped. Values are
// separated by one blank: true, false, a decimal 32-bit integer, or a text in
// double quotes in which \\ \" \r \n \t and \xHH (two hex digits) stand for
// themselves and every other byte stands as it is. Member and event names are
// letters, digits and "_", beginning with a letter or "_". A server ends when
// its standard input ends: that is how an object is released.
namespace schemagen {

// The numbers of automation errors. A server answers with its own numbers for
// its own failures; the protocol reserves UnknownMember and BadArguments for
// the server's answers to a name or arguments it does not take.
enum class AutomationErrorCode : int {
    ClassNotRegistered = 1001,
    ServerCannotStart = 1002,
    ServerGone = 1003,
    UnknownMember = 1004,
    ServerFailure = 1005,
    ServerNotAnswering = 1006,
    ProtocolError = 1007,
    BadArguments = 1008,
};

struct AutomationError {
    int number = 0;
    std::string text;  // what went wrong and what to do
};

using AutomationValue = std::variant<bool, std::int32_t, std::string>;

struct AutomationReply {
    std::optional<AutomationError> error;
    std::optional<AutomationValue> value;  // a method's result, when it has one
};

struct AutomationNotification {
    std::string name;  // "Click"
    std::vector<AutomationValue> arguments;
};

// Where registrations are, how long to wait, and what the started servers get.
struct AutomationContext {
    // The data folder of the registrations: XDG_DATA_HOME or ~/.local/share.
    // Empty when neither is known; then no class is registered.
    std::string dataHome;
    std::chrono::milliseconds startLimit{10000};        // for a server to report ready
    std::chrono::milliseconds callLimit{10000};         // for one reply
    std::chrono::milliseconds releaseLimit{2000};       // for a released server to end before it is killed
    std::vector<EnvironmentSetting> serverEnvironment;  // more variables for every server started

    static AutomationContext FromEnvironment(const Environment& environment);

    // dataHome + "/zentrik/automation"; empty when dataHome is.
    std::string RegistrationFolder() const;
    // What a server started by this program gets: XDG_DATA_HOME = dataHome, then serverEnvironment.
    std::vector<EnvironmentSetting> ServerEnvironment() const;
};

struct AutomationRegistration {
    std::string className;
    std::string serverPath;  // absolute
};

// Reads the class's registration; an error ClassNotRegistered when there is
// none or it is unusable.
std::optional<AutomationRegistration> FindAutomationRegistration(const AutomationContext& context,
                                                                 std::string_view className,
                                                                 AutomationError* error);

// Writes a class's registration as a server does with "/RegisterOnly"
// (for servers that are this program's own, and for tests).
std::optional<AutomationError> RegisterAutomationClass(const AutomationContext& context,
                                                       const AutomationRegistration& registration);

struct AutomationCreation;

// An object of a running server. Releasing it (destroying the last reference)
// ends the conversation: the server's input is closed and the server is given
// releaseLimit to end, then killed; it is always reaped.
class AutomationObject {
public:
    AutomationObject(std::string className, int pid, posix::UniqueFd requests, posix::UniqueFd replies,
                     posix::UniqueFd notifications, const AutomationContext& context);
    ~AutomationObject();
    AutomationObject(const AutomationObject&) = delete;
    AutomationObject& operator=(const AutomationObject&) = delete;

    const std::string& ClassName() const { return className_; }
    int ProcessId() const { return pid_; }

    // Calls a method by name and waits, at most callLimit, for its reply.
    AutomationReply Call(std::string_view method, const std::vector<AutomationValue>& arguments = {});
    // Sets a property by name.
    std::optional<AutomationError> SetProperty(std::string_view property, const AutomationValue& value);

    // The descriptor a host watches for notifications: readable when some have
    // arrived or the server has gone. -1 once the server's notifications have
    // ended: a host must then stop watching.
    int NotificationDescriptor() const { return notifications_.Get(); }

    struct Notifications {
        std::vector<AutomationNotification> received;
        bool ended = false;  // the server has gone; no more will come
    };
    // The notifications that have arrived, without waiting. Lines the
    // protocol does not know are passed over.
    Notifications ReadNotifications();

    // True once a reply or the notifications found the server gone.
    bool ServerGone() const { return gone_; }

private:
    friend AutomationCreation CreateAutomationObject(const AutomationRegistration& registration,
                                                     const AutomationContext& context);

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

struct AutomationCreation {
    std::shared_ptr<AutomationObject> object;  // null on error
    std::optional<AutomationError> error;
};

// Creates an object of a registered class: starts its server and waits, at
// most startLimit, for it to report ready.
AutomationCreation CreateAutomationObject(std::string_view className, const AutomationContext& context);
// The same for a server known without its registration file, which is
// neither read nor written.
AutomationCreation CreateAutomationObject(const AutomationRegistration& registration,
                                          const AutomationContext& context);

// The wire form of values, as described above.
std::string FormatAutomationValue(const AutomationValue& value);
// Reads blank-separated values from `text`; nullopt when one is malformed.
std::optional<std::vector<AutomationValue>> ParseAutomationValues(std::string_view text);
// Whether `name` may be a member or event name.
bool IsAutomationName(std::string_view name);

}  // namespace schemagen
