#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "setup/platform/FolderAccess.h"

namespace schemagen::testing {

// This machine's folders, with the drives, the current folder and failures a
// test chooses: a drive that cannot be read, a folder that cannot be made.
class ScriptedFolders : public FolderAccess {
public:
    std::vector<std::string> Drives() const override { return drives; }
    std::string CurrentFolder() const override { return current.empty() ? native.CurrentFolder() : current; }
    bool IsFolder(const std::string& path) const override { return native.IsFolder(path); }
    FolderReadResult Read(const std::string& path) const override {
        if (const auto it = readFailures.find(path); it != readFailures.end()) return it->second;
        return native.Read(path);
    }
    std::optional<FolderError> CreateFolder(const std::string& path) override {
        creations.push_back(path);
        if (const auto it = createFailures.find(path); it != createFailures.end()) return it->second;
        return native.CreateFolder(path);
    }

    NativeFolderAccess native;
    std::vector<std::string> drives;
    std::string current;
    std::map<std::string, FolderError> readFailures;    // by normal path
    std::map<std::string, FolderError> createFailures;  // by the path as asked
    std::vector<std::string> creations;
};

}  // namespace schemagen::testing
