#include <windows.h>

#include <vector>

#include "setup/platform/Registry.h"
#include "setup/platform/win32/Utf16.h"

namespace schemagen {
namespace {

// A key of the registry itself, opened for reading only.
class SystemRegistryKey final : public RegistryKey {
public:
    explicit SystemRegistryKey(HKEY key) : key_(key) {}
    ~SystemRegistryKey() override { ::RegCloseKey(key_); }
    SystemRegistryKey(const SystemRegistryKey&) = delete;
    SystemRegistryKey& operator=(const SystemRegistryKey&) = delete;

    std::optional<RegistryValue> QueryValue(std::string_view name) const override {
        const std::wstring valueName = win32::Widen(name);
        // The type and the size first, then the data into a buffer of that size.
        DWORD type = 0;
        DWORD size = 0;
        if (::RegQueryValueExW(key_, valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return std::nullopt;
        if (type != REG_SZ) return RegistryValue{RegistryValueType::Other, {}};
        std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
        DWORD got = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        if (::RegQueryValueExW(key_, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                               &got) != ERROR_SUCCESS ||
            type != REG_SZ) {
            return std::nullopt;
        }
        // The data as stored, its terminating NUL (if any) included; the
        // reader takes the text up to the first NUL.
        return RegistryValue{RegistryValueType::String,
                             win32::Narrow(std::wstring_view(data.data(), got / sizeof(wchar_t)))};
    }

private:
    HKEY key_;
};

class SystemRegistry final : public Registry {
public:
    std::unique_ptr<RegistryKey> OpenCurrentUserKey(std::string_view subKey) const override {
        HKEY key = nullptr;
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, win32::Widen(subKey).c_str(), 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            return nullptr;
        return std::make_unique<SystemRegistryKey>(key);
    }
};

}  // namespace

std::unique_ptr<Registry> OpenSystemRegistry(const Environment&) {
    return std::make_unique<SystemRegistry>();
}

}  // namespace schemagen
