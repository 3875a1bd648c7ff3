// ztdfm.exe for Windows: the stand-in for the outside data file merge program
// as an out-of-process automation server of the class "ZTDFM.Document":
//
//   ztdfm.exe /RegisterOnly   registers the class: its ProgID, its class id and
//                             this program as its local server
//   ztdfm.exe /Automation     serves the object (also -Embedding, as the system
//                             starts a local server)
//
// The members are those of the POSIX stand-in (tools/ztdfm/posix/main.cpp), called
// through the dispatch interface by name: SetVisible(Boolean) method;
// ParamFileName (text), WindowHandle and ButtonHandle (32-bit integers)
// properties, put only; RunMerge() method, which returns at once. The merge
// then runs on a thread of its own and, when it is over, posts BM_CLICK to
// the button whose handle it was given. A merge that fails is written to the
// log and ends the program.
//
// Test switches (environment variables), as the POSIX stand-in's:
//   ZTDFM_DELAY_MS=<n>        wait n ms after RunMerge before merging
//   ZTDFM_FAIL=<step>         that member fails (an exception of the dispatch
//                             interface); "Merge" makes the merge fail,
//                             "RegisterOnly" the registration
//   ZTDFM_CRASH=<member>      end the program inside that member
//   ZTDFM_NEVER_COMPLETE=1    merge, but never click the completion button
//   ZTDFM_NO_MERGE=1          click the completion button without merging anything
//   ZTDFM_CLICKS=<n>          click the completion button n times at once (default 1)
//   ZTDFM_REGISTRY_ROOT=HKCU  register per user instead of for the machine

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>

#include "tools/ztdfm/MergeJob.h"
#include "tools/ztdfm/Switches.h"

namespace ztdfm {
namespace {

constexpr const wchar_t* kProgId = L"ZTDFM.Document";
constexpr const wchar_t* kClassIdText = L"{96DDB222-C335-462D-98DC-9D8CDDD520E9}";
constexpr CLSID kClassId = {0x96ddb222, 0xc335, 0x462d, {0x98, 0xdc, 0x9d, 0x8c, 0xdd, 0xd5, 0x20, 0xe9}};
// The server's own failures, as the POSIX stand-in numbers them.
constexpr WORD kServerFailure = 1005;
constexpr UINT kAnsweredMessage = WM_APP + 1;

std::wstring Widen(std::string_view text) {
    if (text.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

// The parameter file's paths are in the system's 8-bit code page, as the
// run-time library's file calls take them.
std::string ToSystemCodePage(const wchar_t* text, UINT length) {
    if (length == 0) return {};
    const int n =
        ::WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), narrow.data(), n, nullptr, nullptr);
    return narrow;
}

// ---------------------------------------------------------------- registration

bool SetKeyValue(HKEY root, const std::wstring& subKey, const std::wstring& value) {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(root, subKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        return false;
    }
    const LONG result =
        ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

std::wstring OwnPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// The machine-wide classes key, where every client finds the class (Wine's
// reads no other); a user without the right to write there gets the per-user
// one, which Windows merges over it. ZTDFM_REGISTRY_ROOT=HKCU asks for that
// one only.
int Register(const Switches& switches) {
    if (SameSwitch(switches.fail, "RegisterOnly")) {
        std::cerr << "ztdfm: the registration fails as ZTDFM_FAIL asks.\n";
        return 1;
    }
    const std::wstring server = OwnPath();
    if (server.empty()) {
        std::cerr << "ztdfm: the program's own path is not known.\n";
        return 1;
    }
    const std::wstring classes = L"Software\\Classes\\";
    const std::wstring classKey = classes + L"CLSID\\" + kClassIdText;
    const bool perUserOnly = SameSwitch(Env("ZTDFM_REGISTRY_ROOT"), "HKCU");
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        if (perUserOnly && root == HKEY_LOCAL_MACHINE) continue;
        if (SetKeyValue(root, classes + kProgId, L"ZTDFM Document") &&
            SetKeyValue(root, classes + kProgId + L"\\CLSID", kClassIdText) &&
            SetKeyValue(root, classKey, L"ZTDFM Document") &&
            SetKeyValue(root, classKey + L"\\ProgID", kProgId) &&
            SetKeyValue(root, classKey + L"\\LocalServer32", L"\"" + server + L"\"")) {
            return 0;
        }
    }
    std::cerr << "ztdfm: cannot write the registration of ZTDFM.Document (error " << ::GetLastError()
              << ").\n";
    return 1;
}

// ---------------------------------------------------------------- the merge

// The end of a merge: BM_CLICK posted to the button it was given, a handle of
// another process's window, of which 32 bits are all there is.
void ClickButton(std::int32_t buttonHandle, long clicks) {
    const HWND button = reinterpret_cast<HWND>(static_cast<std::intptr_t>(buttonHandle));
    for (long i = 0; i < clicks; ++i) ::PostMessageW(button, BM_CLICK, 0, 0);
}

// ---------------------------------------------------------------- the object

enum Member : DISPID { kSetVisible = 1, kParamFileName, kWindowHandle, kButtonHandle, kRunMerge };

struct MemberName {
    const wchar_t* name;
    Member id;
};
constexpr MemberName kMembers[] = {{L"SetVisible", kSetVisible},
                                   {L"ParamFileName", kParamFileName},
                                   {L"WindowHandle", kWindowHandle},
                                   {L"ButtonHandle", kButtonHandle},
                                   {L"RunMerge", kRunMerge}};

std::string NameOf(DISPID id) {
    for (const MemberName& m : kMembers) {
        if (m.id == id) {
            const std::wstring name = m.name;
            return std::string(name.begin(), name.end());
        }
    }
    return "member " + std::to_string(id);
}

// The process's one object. It ends the server's message loop when its last
// reference goes.
class Document final : public IDispatch {
public:
    Document(const Switches& switches, DWORD threadId)
        : switches_(switches), threadId_(threadId), merger_(switches, &ClickButton) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            merger_.Stop();
            ::PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        }
        return left;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info) *info = nullptr;
        return DISP_E_BADINDEX;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (names == nullptr || ids == nullptr || count == 0) return E_INVALIDARG;
        HRESULT result = S_OK;
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        // Only the member's own name is looked up; it has no named arguments.
        for (const MemberName& m : kMembers) {
            if (::lstrcmpiW(names[0], m.name) == 0) ids[0] = m.id;
        }
        if (ids[0] == DISPID_UNKNOWN || count > 1) result = DISP_E_UNKNOWNNAME;
        return result;
    }

    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* exception, UINT* argumentError) override {
        if (params == nullptr) return E_INVALIDARG;
        if (result) ::VariantInit(result);
        const std::string name = NameOf(id);
        if (SameSwitch(switches_.crash, name)) ::ExitProcess(3);
        const bool isMethod = id == kSetVisible || id == kRunMerge;
        const bool isProperty = id == kParamFileName || id == kWindowHandle || id == kButtonHandle;
        if (!isMethod && !isProperty) return DISP_E_MEMBERNOTFOUND;
        if (isMethod && (flags & DISPATCH_METHOD) == 0) return DISP_E_MEMBERNOTFOUND;
        if (isProperty) {
            // Put only, with the one named argument a put carries.
            if ((flags & DISPATCH_PROPERTYPUT) == 0) return DISP_E_MEMBERNOTFOUND;
            if (params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
                return DISP_E_PARAMNOTOPTIONAL;
        } else if (params->cNamedArgs != 0) {
            return DISP_E_NONAMEDARGS;
        }
        const UINT wanted = id == kRunMerge ? 0 : 1;
        if (params->cArgs != wanted) return DISP_E_BADPARAMCOUNT;
        if (SameSwitch(switches_.fail, name))
            return Exception(exception, name + " fails as the test switch ZTDFM_FAIL asks.");

        if (id == kRunMerge) return RunMerge(exception);
        const VARTYPE type = id == kSetVisible ? VT_BOOL : id == kParamFileName ? VT_BSTR : VT_I4;
        VARIANT value;
        ::VariantInit(&value);
        if (FAILED(::VariantChangeType(&value, &params->rgvarg[0], 0, type))) {
            if (argumentError) *argumentError = 0;
            return DISP_E_TYPEMISMATCH;
        }
        HRESULT answer = S_OK;
        switch (id) {
            case kSetVisible:
                visible_ =
                    value.boolVal != VARIANT_FALSE;  // there is no window to show; the value is only kept
                break;
            case kParamFileName:
                if (value.bstrVal == nullptr || ::SysStringLen(value.bstrVal) == 0) {
                    answer = Exception(exception, "ParamFileName takes the path of the parameter file.");
                } else {
                    paramFile_ = ToSystemCodePage(value.bstrVal, ::SysStringLen(value.bstrVal));
                }
                break;
            case kWindowHandle:
                windowHandle_ = value.lVal;
                break;
            default:
                buttonHandle_ = value.lVal;
                break;
        }
        ::VariantClear(&value);
        return answer;
    }

    // RunMerge's answer has gone to the client: the merge may go on.
    void Answered() { merger_.Answered(); }

private:
    HRESULT RunMerge(EXCEPINFO* exception) {
        if (paramFile_.empty()) return Exception(exception, "Set ParamFileName before RunMerge.");
        if (!buttonHandle_)
            return Exception(
                exception,
                "Set ButtonHandle before RunMerge: the end of the merge is reported by its click.");
        if (merger_.Running()) return Exception(exception, "A merge is already running.");
        merger_.Start(paramFile_, windowHandle_.value_or(0), *buttonHandle_);
        // Comes after the answer, which goes out when this call returns.
        ::PostThreadMessageW(threadId_, kAnsweredMessage, 0, 0);
        return S_OK;
    }

    static HRESULT Exception(EXCEPINFO* exception, const std::string& text) {
        if (exception) {
            *exception = EXCEPINFO{};
            exception->wCode = kServerFailure;
            exception->bstrSource = ::SysAllocString(kProgId);
            exception->bstrDescription = ::SysAllocString(Widen(text).c_str());
        }
        return DISP_E_EXCEPTION;
    }

    const Switches& switches_;
    DWORD threadId_;
    std::atomic<ULONG> references_{0};
    bool visible_ = false;
    std::string paramFile_;
    std::optional<std::int32_t> windowHandle_;
    std::optional<std::int32_t> buttonHandle_;
    MergeRun merger_;
};

class Factory final : public IClassFactory {
public:
    explicit Factory(Document& document) : document_(document) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The factory lives on the server's stack for the whole run.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        // One object per server, as one merge per program.
        if (created_) return E_FAIL;
        created_ = true;
        return document_.QueryInterface(iid, object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    Document& document_;
    bool created_ = false;
};

int Serve(const Switches& switches) {
    if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    MSG message;
    // The thread's message queue exists before anyone can post to it.
    ::PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    int status = 0;
    {
        Document document(switches, ::GetCurrentThreadId());
        Factory factory(document);
        DWORD cookie = 0;
        if (FAILED(::CoRegisterClassObject(kClassId, &factory, CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE,
                                           &cookie))) {
            std::cerr << "ztdfm: cannot offer the class ZTDFM.Document.\n";
            status = 1;
        } else {
            while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
                if (message.hwnd == nullptr && message.message == kAnsweredMessage) {
                    document.Answered();
                    continue;
                }
                ::TranslateMessage(&message);
                ::DispatchMessageW(&message);
            }
            ::CoRevokeClassObject(cookie);
        }
    }
    ::CoUninitialize();
    return status;
}

}  // namespace
}  // namespace ztdfm

int main(int argc, char** argv) {
    const ztdfm::Switches switches = ztdfm::Switches::FromEnvironment();
    // The system adds -Embedding to the registered command when it starts the server.
    bool registerOnly = false, serve = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        registerOnly = registerOnly || ztdfm::SameSwitch(arg, "/RegisterOnly") ||
                       ztdfm::SameSwitch(arg, "-RegisterOnly");
        serve = serve || ztdfm::SameSwitch(arg, "/Automation") || ztdfm::SameSwitch(arg, "-Automation") ||
                ztdfm::SameSwitch(arg, "-Embedding") || ztdfm::SameSwitch(arg, "/Embedding");
    }
    if (registerOnly && !serve) return ztdfm::Register(switches);
    if (serve && !registerOnly) return ztdfm::Serve(switches);
    std::cerr << "usage: ztdfm.exe /RegisterOnly | /Automation\n"
                 "  /RegisterOnly  registers the automation class ZTDFM.Document and ends\n"
                 "  /Automation    serves one ZTDFM.Document object to the program that creates it\n";
    return 2;
}
