#include "setup/platform/win32/CommandLineText.h"

#include <windows.h>

#include <cwctype>
#include <map>

#include "setup/platform/win32/Utf16.h"

namespace schemagen::win32 {
namespace {

struct IgnoringCase {
    bool operator()(const std::wstring& a, const std::wstring& b) const {
        return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                      static_cast<int>(b.size()), TRUE) == CSTR_LESS_THAN;
    }
};

}  // namespace

std::wstring CommandLineArgument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L'"';
}

std::wstring EnvironmentBlock(const std::vector<std::pair<std::string, std::string>>& settings) {
    std::map<std::wstring, std::wstring, IgnoringCase> variables;
    if (wchar_t* own = ::GetEnvironmentStringsW()) {
        for (const wchar_t* entry = own; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
            const std::wstring_view text = entry;
            // Names of the drives' current folders ("=C:") start with "=".
            const std::size_t equals = text.find(L'=', 1);
            if (equals == std::wstring_view::npos) continue;
            variables.emplace(std::wstring(text.substr(0, equals)), std::wstring(text.substr(equals + 1)));
        }
        ::FreeEnvironmentStringsW(own);
    }
    for (const auto& [name, value] : settings) variables.insert_or_assign(Widen(name), Widen(value));
    std::wstring block;
    for (const auto& [name, value] : variables) block += name + L"=" + value + L'\0';
    block += L'\0';
    return block;
}

}  // namespace schemagen::win32
