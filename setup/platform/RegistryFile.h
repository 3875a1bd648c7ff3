#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "setup/platform/Environment.h"
#include "setup/platform/Registry.h"

namespace schemagen {

// HKEY_CURRENT_USER as a registry export file holds it.
//
// Two formats are read:
// - the export format, headed "REGEDIT4" or "Windows Registry Editor Version
//   5.00" (the latter as UTF-16 with a byte order mark, or as 8-bit text): keys
//   "[HKEY_CURRENT_USER\Software\...]", keys of other roots are passed over;
//   strings escape only backslash and double quote;
// - Wine's own format, headed "WINE REGISTRY Version 2": keys relative to the
//   user's root, "[Software\\Zentrik\\...] 1700000000" with doubled backslashes
//   and a time stamp; strings and key names use C escapes (\\ \" \n \t \xHHHH ...).
//   A file that says its keys are relative to another root than a user's (the
//   machine's system.reg) holds no key of HKEY_CURRENT_USER.
// In both, values are "name"=data or @=data for the default value; "name"="text"
// is a plain string, any other data (dword:, hex:, hex(2):, str(2):, ...) is
// Other, and hex data may continue over lines ending in a backslash. Lines
// starting with ";" or "#" are comments or Wine's key attributes. A later key of
// the same name adds to the earlier one; "[-key]" and "name"=- delete.
//
// A broken file opens no key: a text that is not one of the formats, or a key
// holding a line that cannot be read (an unterminated string, a stray line), so
// that no value is taken from a damaged key. Any bytes are safe to parse.
class RegistryHive {
public:
    struct Key {
        bool broken = false;
        std::map<std::string, RegistryValue> values;  // by name in lower case
    };

    // nullopt when the bytes are not a registry file of either format.
    static std::optional<RegistryHive> Parse(std::string_view bytes);

    // The key below HKEY_CURRENT_USER; nullptr when it is missing or broken.
    // Leading and trailing backslashes of subKey are ignored; the folders above a
    // key exist as keys of their own.
    const Key* Find(std::string_view subKey) const;

private:
    Key& Create(std::string_view path);
    void Delete(std::string_view path);

    std::unordered_map<std::string, Key> keys_;  // by path in lower case
};

// Files larger than this are refused as unreadable.
inline constexpr std::size_t kMaxRegistryFileSize = 64u * 1024u * 1024u;

// Reads and parses a registry file; nullopt when it is missing, not a regular
// file, larger than kMaxRegistryFileSize, unreadable or not a registry file.
// When it is there but cannot be read, *unreadable gets a sentence naming it
// and the reason (a missing file or one of another format sets nothing).
std::optional<RegistryHive> LoadRegistryHive(const std::filesystem::path& path,
                                             std::string* unreadable = nullptr);

// Where HKEY_CURRENT_USER is read from: SCHEMAGEN_REGISTRY, else
// $WINEPREFIX/user.reg, else ~/.wine/user.reg; empty when none of the
// variables gives a place.
std::filesystem::path RegistryFilePath(const Environment& env);

// The registry of this run, read from a registry file each time a key is opened.
// A missing or broken file opens no key.
class RegistryFile final : public Registry {
public:
    explicit RegistryFile(std::filesystem::path path) : path_(std::move(path)) {}
    std::unique_ptr<RegistryKey> OpenCurrentUserKey(std::string_view subKey) const override;

    // A sentence naming the file and the reason when the file is there but
    // cannot be read (no permission, a folder or a FIFO in its place, over the
    // size limit, an I/O error): start-up must not take it for a machine
    // without the tool set. nullopt when it is missing or can be read.
    std::optional<std::string> ReadFailure() const override;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace schemagen
