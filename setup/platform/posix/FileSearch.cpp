#include "setup/platform/FileSearch.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace schemagen {
namespace {

// Lists the folder without throwing; the name is cut from the entry's own path
// so that a large folder costs no extra allocation per name.
template <typename Visit>
void ListFolder(const std::string& folder, Visit&& visit) {
    if (folder.empty()) return;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    const fs::directory_iterator end;
    while (!ec && it != end) {
        const fs::directory_entry& entry = *it;
        std::string_view name = entry.path().native();
        if (const std::size_t slash = name.rfind(fs::path::preferred_separator);
            slash != std::string_view::npos) {
            name.remove_prefix(slash + 1);
        }
        visit(entry, name);
        it.increment(ec);
    }
}

bool IsFolder(const fs::directory_entry& entry) {
    std::error_code ec;
    return entry.is_directory(ec);
}

bool IsFile(const fs::directory_entry& entry) {
    std::error_code ec;
    return entry.is_regular_file(ec);
}

}  // namespace

void ForEachMatch(const std::string& folder, std::string_view pattern, const FileSearchOptions& options,
                  const std::function<void(std::string_view name, bool isFolder, bool isFile)>& visit) {
    ListFolder(folder, [&](const fs::directory_entry& entry, std::string_view name) {
        if (!WildcardMatch(pattern, name, options.ignoreCase)) return;
        const bool folderEntry = IsFolder(entry);
        visit(name, folderEntry, !folderEntry && IsFile(entry));
    });
}

}  // namespace schemagen
