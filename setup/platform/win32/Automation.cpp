#include "setup/platform/Automation.h"

#include <windows.h>

#include <algorithm>
#include <deque>
#include <utility>

#include "setup/platform/FileStamp.h"
#include "setup/platform/win32/Utf16.h"

// The Windows client of automation classes: the class id comes from the
// class's name in the registry's classes, its object from a local server
// the system starts, and its members are called by name through the
// dispatch interface. The server reports the end of its work by clicking a
// button of ours through the window handle it was given; that click arrives
// here as the object's notification, as the POSIX server's EVENT line does.
namespace schemagen {
namespace {

using win32::Narrow;
using win32::Widen;

constexpr const wchar_t* kClassesKey = L"Software\\Classes\\";
// The button's window property that leads its window procedure to the object
// waiting for its clicks.
constexpr const wchar_t* kWatcherProperty = L"schemagen.automation.watcher";
constexpr const wchar_t* kOldProcedureProperty = L"schemagen.automation.procedure";
// How often a wait asks whether the server is still there.
constexpr DWORD kServerCheckMs = 500;

// The system's own text of a result code, without its line end.
std::string SystemText(HRESULT result) {
    wchar_t* buffer = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(result), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = n ? std::wstring(buffer, n) : std::wstring();
    if (buffer) ::LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.pop_back();
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
    return text.empty() ? std::string("system error ") + code : Narrow(text) + " (" + code + ")";
}

AutomationError Error(AutomationErrorCode code, std::string text) {
    return AutomationError{static_cast<int>(code), std::move(text)};
}

bool MeansServerGone(HRESULT result) {
    return result == RPC_E_DISCONNECTED || result == RPC_E_SERVER_DIED || result == RPC_E_SERVER_DIED_DNE ||
           result == HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE) ||
           result == HRESULT_FROM_WIN32(RPC_S_CALL_FAILED) || result == CO_E_OBJNOTCONNECTED;
}

bool MeansNotRegistered(HRESULT result) {
    return result == REGDB_E_CLASSNOTREG || result == CO_E_CLASSSTRING || result == REGDB_E_READREGDB ||
           result == CO_E_APPNOTFOUND;
}

std::optional<std::wstring> ReadDefaultValue(const std::wstring& subKey) {
    // The classes as the system merges them: the user's over the machine's.
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        wchar_t buffer[1024];
        DWORD size = sizeof buffer;
        const std::wstring path = kClassesKey + subKey;
        if (::RegGetValueW(root, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, buffer, &size) ==
            ERROR_SUCCESS) {
            return std::wstring(buffer);
        }
    }
    return std::nullopt;
}

// The program of a LocalServer32 command line: the quoted or the first word.
std::wstring ProgramOfCommandLine(const std::wstring& command) {
    if (!command.empty() && command.front() == L'"') {
        const std::size_t end = command.find(L'"', 1);
        return command.substr(1, end == std::wstring::npos ? std::wstring::npos : end - 1);
    }
    return command.substr(0, command.find(L' '));
}

bool SetDefaultValue(HKEY root, const std::wstring& subKey, const std::wstring& value) {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(root, (kClassesKey + subKey).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                          nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const LONG result =
        ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

// Whether two paths name one file, whatever their form (long or short
// names, case, a relative part): the same volume and index there.
bool SameFile(const std::string& a, const std::string& b) {
    const std::optional<FileStamp> x = StampOf(a);
    const std::optional<FileStamp> y = StampOf(b);
    return x && y && x->device == y->device && x->inode == y->inode;
}

// A VARIANT cleared when it goes.
struct Variant {
    VARIANT v;
    Variant() { ::VariantInit(&v); }
    ~Variant() { ::VariantClear(&v); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
};

void ToVariant(const AutomationValue& value, VARIANT& v) {
    if (const bool* b = std::get_if<bool>(&value)) {
        v.vt = VT_BOOL;
        v.boolVal = *b ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (const std::int32_t* i = std::get_if<std::int32_t>(&value)) {
        v.vt = VT_I4;
        v.lVal = *i;
    } else {
        v.vt = VT_BSTR;
        v.bstrVal = ::SysAllocString(Widen(std::get<std::string>(value)).c_str());
    }
}

std::optional<AutomationValue> FromVariant(const VARIANT& v) {
    Variant converted;
    switch (v.vt) {
        case VT_EMPTY:
            return std::nullopt;
        case VT_BOOL:
            return AutomationValue(v.boolVal != VARIANT_FALSE);
        case VT_BSTR:
            return AutomationValue(Narrow(std::wstring_view(v.bstrVal, ::SysStringLen(v.bstrVal))));
        default:
            if (SUCCEEDED(::VariantChangeType(&converted.v, const_cast<VARIANT*>(&v), 0, VT_I4)))
                return AutomationValue(static_cast<std::int32_t>(converted.v.lVal));
            return std::nullopt;
    }
}

// Holds COM initialised on this thread while an object lives; a thread that
// had it already keeps its own.
class ComApartment {
public:
    ComApartment() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComApartment() {
        if (SUCCEEDED(result_)) ::CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    // Usable also when another part of the thread chose the other model.
    bool Usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }
    HRESULT Result() const { return result_; }

private:
    HRESULT result_;
};

class DispatchObject final : public AutomationObject, public Watchable {
public:
    DispatchObject(std::string className, std::unique_ptr<ComApartment> apartment, IDispatch* dispatch)
        : className_(std::move(className)),
          apartment_(std::move(apartment)),
          dispatch_(dispatch),
          news_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

    ~DispatchObject() override {
        for (HWND button : watched_) StopWatching(button);
        if (dispatch_) dispatch_->Release();
        if (news_) ::CloseHandle(news_);
    }
    DispatchObject(const DispatchObject&) = delete;
    DispatchObject& operator=(const DispatchObject&) = delete;

    const std::string& ClassName() const override { return className_; }
    int ProcessId() const override { return 0; }  // the system's, not told to the client

    AutomationReply Call(std::string_view method, const std::vector<AutomationValue>& arguments) override {
        AutomationReply reply;
        std::vector<Variant> values(arguments.size());
        // The dispatch interface takes its arguments last first.
        for (std::size_t i = 0; i < arguments.size(); ++i)
            ToVariant(arguments[arguments.size() - 1 - i], values[i].v);
        std::vector<VARIANT> raw;
        for (Variant& v : values) raw.push_back(v.v);
        DISPPARAMS params{raw.empty() ? nullptr : raw.data(), nullptr, static_cast<UINT>(raw.size()), 0};
        Variant result;
        reply.error = Invoke(method, DISPATCH_METHOD, params, &result.v);
        if (!reply.error) reply.value = FromVariant(result.v);
        return reply;
    }

    std::optional<AutomationError> SetProperty(std::string_view property,
                                               const AutomationValue& value) override {
        Variant v;
        ToVariant(value, v.v);
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params{&v.v, &named, 1, 1};
        std::optional<AutomationError> error = Invoke(property, DISPATCH_PROPERTYPUT, params, nullptr);
        // The server reports the end of its work by a click on this button.
        if (!error && property == "ButtonHandle" && std::holds_alternative<std::int32_t>(value))
            Watch(reinterpret_cast<HWND>(static_cast<std::intptr_t>(std::get<std::int32_t>(value))));
        return error;
    }

    Watchable* NotificationSource() override { return gone_ ? nullptr : this; }

    Notifications ReadNotifications() override {
        PumpMessages();
        Notifications n;
        n.received.assign(received_.begin(), received_.end());
        received_.clear();
        if (news_) ::ResetEvent(news_);
        n.ended = gone_;
        return n;
    }

    bool ServerGone() const override { return gone_; }

    // Runs the thread's messages, which bring the server's click, until one
    // has come, the server has gone or the time is up.
    bool WaitForNews(std::chrono::milliseconds limit) override {
        const ULONGLONG deadline =
            ::GetTickCount64() + static_cast<ULONGLONG>(std::max<long long>(0, limit.count()));
        ULONGLONG nextCheck = ::GetTickCount64() + kServerCheckMs;
        for (;;) {
            PumpMessages();
            if (!received_.empty() || gone_) return true;
            const ULONGLONG now = ::GetTickCount64();
            if (now >= nextCheck) {
                CheckServer();
                if (gone_) return true;
                nextCheck = now + kServerCheckMs;
            }
            if (now >= deadline) return false;
            const DWORD wait = static_cast<DWORD>(std::min(deadline, nextCheck) - now);
            ::MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        }
    }

    std::intptr_t SystemWaitHandle() const override {
        return news_ ? reinterpret_cast<std::intptr_t>(news_) : kNoSystemWait;
    }

private:
    std::optional<AutomationError> Invoke(std::string_view member, WORD flags, DISPPARAMS& params,
                                          VARIANT* result) {
        if (gone_)
            return Error(AutomationErrorCode::ServerGone,
                         "The automation server of " + className_ + " has ended.");
        std::wstring name = Widen(member);
        LPOLESTR names[] = {name.data()};
        DISPID id = DISPID_UNKNOWN;
        HRESULT hr = dispatch_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(hr)) return Failure(hr, member, nullptr);
        EXCEPINFO exception{};
        UINT argumentError = 0;
        hr = dispatch_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, &exception,
                               &argumentError);
        if (SUCCEEDED(hr)) return std::nullopt;
        return Failure(hr, member, &exception);
    }

    AutomationError Failure(HRESULT hr, std::string_view member, EXCEPINFO* exception) {
        const std::string what = std::string(member) + " of " + className_;
        if (MeansServerGone(hr)) {
            gone_ = true;
            return Error(AutomationErrorCode::ServerGone, "The automation server of " + className_ +
                                                              " ended while " + std::string(member) +
                                                              " was called: " + SystemText(hr));
        }
        if (hr == DISP_E_UNKNOWNNAME || hr == DISP_E_MEMBERNOTFOUND)
            return Error(
                AutomationErrorCode::UnknownMember,
                className_ + " has no member " + std::string(member) + " called this way: " + SystemText(hr));
        if (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_BADPARAMCOUNT || hr == DISP_E_PARAMNOTOPTIONAL ||
            hr == DISP_E_NONAMEDARGS || hr == DISP_E_BADVARTYPE) {
            return Error(AutomationErrorCode::BadArguments,
                         what + " does not take these arguments: " + SystemText(hr));
        }
        if (hr == DISP_E_EXCEPTION && exception) {
            if (exception->pfnDeferredFillIn) exception->pfnDeferredFillIn(exception);
            int number = exception->wCode != 0 ? exception->wCode
                                               : static_cast<int>(AutomationErrorCode::ServerFailure);
            std::string text = exception->bstrDescription
                                   ? Narrow(std::wstring_view(exception->bstrDescription,
                                                              ::SysStringLen(exception->bstrDescription)))
                                   : what + " failed: " + SystemText(exception->scode);
            ::SysFreeString(exception->bstrSource);
            ::SysFreeString(exception->bstrDescription);
            ::SysFreeString(exception->bstrHelpFile);
            return AutomationError{number, std::move(text)};
        }
        return Error(AutomationErrorCode::ServerFailure, what + " failed: " + SystemText(hr));
    }

    // A call the server answers without doing anything: its failure shows
    // that the server has gone.
    void CheckServer() {
        UINT count = 0;
        if (MeansServerGone(dispatch_->GetTypeInfoCount(&count))) gone_ = true;
    }

    void PumpMessages() {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // Left for the loop that asked for it.
                ::PostQuitMessage(static_cast<int>(message.wParam));
                return;
            }
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }

    // Only a button of this thread can be watched: its window procedure is
    // taken over for the clicks and given back when the object goes.
    void Watch(HWND button) {
        DWORD process = 0;
        if (!::IsWindow(button) || ::GetWindowThreadProcessId(button, &process) != ::GetCurrentThreadId() ||
            std::find(watched_.begin(), watched_.end(), button) != watched_.end() ||
            ::GetPropW(button, kWatcherProperty) != nullptr) {
            return;
        }
        const LONG_PTR old = ::GetWindowLongPtrW(button, GWLP_WNDPROC);
        ::SetPropW(button, kWatcherProperty, this);
        ::SetPropW(button, kOldProcedureProperty, reinterpret_cast<HANDLE>(old));
        ::SetWindowLongPtrW(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ButtonProcedure));
        watched_.push_back(button);
    }

    static void StopWatching(HWND button) {
        if (!::IsWindow(button) || ::GetPropW(button, kWatcherProperty) == nullptr) return;
        const LONG_PTR old = reinterpret_cast<LONG_PTR>(::GetPropW(button, kOldProcedureProperty));
        ::SetWindowLongPtrW(button, GWLP_WNDPROC, old);
        ::RemovePropW(button, kWatcherProperty);
        ::RemovePropW(button, kOldProcedureProperty);
    }

    void Clicked(HWND button) {
        received_.push_back(AutomationNotification{
            "Click", {AutomationValue(static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(button)))}});
        if (news_) ::SetEvent(news_);
    }

    // The click comes only as the object's notification: the button's own
    // handling would hand the window the same click a second time.
    static LRESULT CALLBACK ButtonProcedure(HWND button, UINT message, WPARAM w, LPARAM l) {
        auto* watcher = static_cast<DispatchObject*>(::GetPropW(button, kWatcherProperty));
        const auto old = reinterpret_cast<WNDPROC>(::GetPropW(button, kOldProcedureProperty));
        if (watcher && message == BM_CLICK) {
            watcher->Clicked(button);
            return 0;
        }
        if (message == WM_NCDESTROY && watcher) {
            watcher->watched_.erase(std::remove(watcher->watched_.begin(), watcher->watched_.end(), button),
                                    watcher->watched_.end());
            StopWatching(button);
        }
        return old ? ::CallWindowProcW(old, button, message, w, l) : ::DefWindowProcW(button, message, w, l);
    }

    std::string className_;
    std::unique_ptr<ComApartment> apartment_;
    IDispatch* dispatch_;
    HANDLE news_;
    std::deque<AutomationNotification> received_;
    std::vector<HWND> watched_;
    bool gone_ = false;
};

}  // namespace

AutomationContext AutomationContext::FromEnvironment(const Environment&) {
    return AutomationContext{};
}

// The registrations are the registry's classes, not a folder.
std::string AutomationContext::RegistrationFolder() const {
    return {};
}

// A server the system starts gets the environment the system gives it;
// this is for the "/RegisterOnly" run this program starts itself.
std::vector<EnvironmentSetting> AutomationContext::ServerEnvironment() const {
    return serverEnvironment;
}

std::optional<AutomationRegistration> FindAutomationRegistration(const AutomationContext&,
                                                                 std::string_view className,
                                                                 AutomationError* error) {
    const std::wstring name = Widen(className);
    const auto notRegistered = [&](const std::string& why) {
        if (error)
            *error = Error(AutomationErrorCode::ClassNotRegistered,
                           "The automation class " + std::string(className) + " is not registered: " + why);
        return std::nullopt;
    };
    const std::optional<std::wstring> classId = ReadDefaultValue(name + L"\\CLSID");
    if (!classId) return notRegistered("its name has no class id.");
    const std::optional<std::wstring> server = ReadDefaultValue(L"CLSID\\" + *classId + L"\\LocalServer32");
    if (!server || server->empty()) return notRegistered("its class has no local server.");
    return AutomationRegistration{std::string(className), Narrow(ProgramOfCommandLine(*server))};
}

// Machine-wide, where every client finds it; a user without the right to
// write there gets it in the per-user classes instead.
std::optional<AutomationError> RegisterAutomationClass(const AutomationContext&,
                                                       const AutomationRegistration& registration) {
    const std::wstring name = Widen(registration.className);
    // A class id the name has already is kept: a server offers its objects
    // under its own, which a new one would no longer lead to.
    std::wstring classId = ReadDefaultValue(name + L"\\CLSID").value_or(L"");
    if (classId.empty()) {
        GUID guid{};
        if (FAILED(::CoCreateGuid(&guid)))
            return Error(AutomationErrorCode::ServerFailure,
                         "No class id could be made for " + registration.className);
        wchar_t text[64];
        ::StringFromGUID2(guid, text, 64);
        classId = text;
    }
    const std::wstring server = L"\"" + Widen(registration.serverPath) + L"\"";
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        if (SetDefaultValue(root, name + L"\\CLSID", classId) &&
            SetDefaultValue(root, L"CLSID\\" + classId + L"\\ProgID", name) &&
            SetDefaultValue(root, L"CLSID\\" + classId + L"\\LocalServer32", server)) {
            return std::nullopt;
        }
    }
    return Error(AutomationErrorCode::ServerFailure,
                 "The automation class " + registration.className +
                     " could not be registered: " + SystemText(HRESULT_FROM_WIN32(::GetLastError())));
}

AutomationCreation CreateAutomationObject(std::string_view className, const AutomationContext&) {
    AutomationCreation creation;
    auto apartment = std::make_unique<ComApartment>();
    if (!apartment->Usable()) {
        creation.error =
            Error(AutomationErrorCode::ServerCannotStart,
                  "Automation is not available on this thread: " + SystemText(apartment->Result()));
        return creation;
    }
    const std::wstring name = Widen(className);
    CLSID classId{};
    HRESULT hr = ::CLSIDFromProgID(name.c_str(), &classId);
    if (FAILED(hr)) {
        creation.error =
            Error(AutomationErrorCode::ClassNotRegistered,
                  "The automation class " + std::string(className) + " is not registered: " + SystemText(hr));
        return creation;
    }
    IDispatch* dispatch = nullptr;
    hr = ::CoCreateInstance(classId, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                            reinterpret_cast<void**>(&dispatch));
    if (FAILED(hr)) {
        // A class whose registered program is missing counts as not
        // registered to the system; it is its server that cannot start.
        const std::optional<AutomationRegistration> registration =
            FindAutomationRegistration(AutomationContext{}, className, nullptr);
        const bool programMissing =
            registration &&
            ::GetFileAttributesW(Widen(registration->serverPath).c_str()) == INVALID_FILE_ATTRIBUTES;
        if (programMissing) {
            creation.error = Error(AutomationErrorCode::ServerCannotStart,
                                   "The automation server of " + std::string(className) + ", " +
                                       registration->serverPath + ", does not exist.");
        } else {
            const AutomationErrorCode code = MeansNotRegistered(hr) ? AutomationErrorCode::ClassNotRegistered
                                                                    : AutomationErrorCode::ServerCannotStart;
            creation.error = Error(code, "The automation server of " + std::string(className) +
                                             " could not be started: " + SystemText(hr));
        }
        return creation;
    }
    creation.object =
        std::make_shared<DispatchObject>(std::string(className), std::move(apartment), dispatch);
    return creation;
}

// The object comes only through the registry's classes, which a dry run
// must not write: it is created when they name this server already.
AutomationTrial TryAutomationServer(const AutomationRegistration& server, const AutomationContext& context) {
    AutomationTrial trial;
    std::optional<AutomationRegistration> registered =
        FindAutomationRegistration(context, server.className, nullptr);
    if (!registered || !SameFile(registered->serverPath, server.serverPath)) {
        trial.outcome = AutomationTrial::Outcome::NeedsRegistration;
        trial.registered = std::move(registered);
        return trial;
    }
    // The object goes, and its server with it.
    return AutomationTrial::Of(CreateAutomationObject(server.className, context));
}

}  // namespace schemagen
