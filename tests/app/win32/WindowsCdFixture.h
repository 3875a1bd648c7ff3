#pragma once

// What the end-to-end tests of schemagen.exe under Windows (Wine in the
// build) share: a copy of the sample CD named by Windows paths, the tool
// set's key and the merge class's registration in the real registry, which
// the tests write and remove.

#include <windows.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "tests/support/TempDir.h"

namespace schemagen::testing {

class WindowsCdFixture {
public:
    static constexpr const wchar_t* kToolSetKey = L"Software\\Zentrik\\Framekit\\Release7\\ZTTOOLS";

    WindowsCdFixture() {
        std::filesystem::copy(std::filesystem::path(SCHEMAGEN_SOURCE_DIR) / "examples/cd", Cd(),
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(Temp());
        env = {{"TEMP", Temp().string()},
               {"TMP", Temp().string()},
               {"APPDATA", (root.path() / "appdata").string()}};
        RemoveToolSet();
    }
    ~WindowsCdFixture() { RemoveToolSet(); }
    WindowsCdFixture(const WindowsCdFixture&) = delete;
    WindowsCdFixture& operator=(const WindowsCdFixture&) = delete;

    std::filesystem::path Cd() const { return root.path() / "cd"; }
    std::filesystem::path Temp() const { return root.path() / "temp"; }
    std::filesystem::path MergeProgram() const { return Cd() / "bin" / "client" / "winx86" / "ztdfm.exe"; }

    // The installed tool set's key with values of the types given.
    static bool InstallToolSet(const std::map<std::wstring, std::pair<DWORD, std::wstring>>& values) {
        HKEY key = nullptr;
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, kToolSetKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              nullptr) != ERROR_SUCCESS) {
            return false;
        }
        bool written = true;
        for (const auto& [name, typed] : values) {
            const auto& [type, text] = typed;
            written =
                written &&
                ::RegSetValueExW(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
        }
        ::RegCloseKey(key);
        return written;
    }
    static void RemoveToolSet() { ::RegDeleteTreeW(HKEY_CURRENT_USER, kToolSetKey); }

    // No registration of the merge class, machine-wide or the user's.
    static void ForgetMergeClass() {
        for (HKEY classes : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            wchar_t classId[64] = L"";
            DWORD size = sizeof classId;
            if (::RegGetValueW(classes, L"Software\\Classes\\ZTDFM.Document\\CLSID", nullptr, RRF_RT_REG_SZ,
                               nullptr, classId, &size) == ERROR_SUCCESS) {
                ::RegDeleteTreeW(classes, (std::wstring(L"Software\\Classes\\CLSID\\") + classId).c_str());
            }
            ::RegDeleteTreeW(classes, L"Software\\Classes\\ZTDFM.Document");
        }
    }

    // ztdfm.exe where the CD has its merge program.
    void PlaceMergeProgram() const {
        std::filesystem::create_directories(MergeProgram().parent_path());
        std::filesystem::copy_file(ZTDFM_PATH, MergeProgram(),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    TempDir root;
    std::map<std::string, std::string> env;
};

}  // namespace schemagen::testing
