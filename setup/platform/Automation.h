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
#include "setup/platform/Process.h"
#include "setup/ui/Watchable.h"

// Automation: objects of another program, created by class name and driven by
// calling their methods and setting their properties by name. How a class is
// registered and how its server is spoken to is the system's: see
// setup/platform/posix/AutomationProtocol.h for the POSIX half; the Windows
// half is the system's own, the registry's classes and local servers.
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

// An object of a running server. Releasing it (destroying the last reference)
// ends the conversation: the server is told, given releaseLimit to end, then
// ended; nothing of it stays behind.
class AutomationObject {
public:
    struct Notifications {
        std::vector<AutomationNotification> received;
        bool ended = false;  // the server has gone; no more will come
    };

    virtual ~AutomationObject() = default;

    virtual const std::string& ClassName() const = 0;
    virtual int ProcessId() const = 0;

    // Calls a method by name and waits, at most callLimit, for its reply.
    virtual AutomationReply Call(std::string_view method, const std::vector<AutomationValue>& arguments) = 0;
    AutomationReply Call(std::string_view method) { return Call(method, {}); }
    // Sets a property by name.
    virtual std::optional<AutomationError> SetProperty(std::string_view property,
                                                       const AutomationValue& value) = 0;

    // What a host watches for notifications: it has news when some have
    // arrived or the server has gone. Null once the server's notifications
    // have ended: a host must then stop watching.
    virtual Watchable* NotificationSource() = 0;
    // The notifications that have arrived, without waiting. Lines the
    // protocol does not know are passed over.
    virtual Notifications ReadNotifications() = 0;

    // True once a reply or the notifications found the server gone.
    virtual bool ServerGone() const = 0;
};

struct AutomationCreation {
    std::shared_ptr<AutomationObject> object;  // null on error
    std::optional<AutomationError> error;
};

// Creates an object of a registered class: starts its server and waits, at
// most startLimit, for it to report ready.
AutomationCreation CreateAutomationObject(std::string_view className, const AutomationContext& context);

// What a dry run learns of the server a run would register, writing no
// registration. On POSIX an object of it is created under an in-memory
// registration and released again. Windows creates objects only through the
// registry's classes: the object is created when they name this server
// already; otherwise none is, and the trial says what they name now.
struct AutomationTrial {
    enum class Outcome {
        Answered,           // an object was created, and released again
        Failed,             // the object could not be created: error
        NeedsRegistration,  // only a registration of the server would let it be created
    } outcome = Outcome::Failed;
    std::optional<AutomationError> error;
    // NeedsRegistration: the class's registration as it stands, when it has one.
    std::optional<AutomationRegistration> registered;

    // The trial of a creation that was made (its object released with it).
    static AutomationTrial Of(const AutomationCreation& created) {
        AutomationTrial trial;
        trial.outcome = created.error ? Outcome::Failed : Outcome::Answered;
        trial.error = created.error;
        return trial;
    }
};
AutomationTrial TryAutomationServer(const AutomationRegistration& server, const AutomationContext& context);

}  // namespace schemagen
