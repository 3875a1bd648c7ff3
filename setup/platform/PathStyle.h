#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace schemagen {

// The folders of a product CD, derived from the path of a file in its setup folder.
struct CdFolders {
    std::string setupDir;    // the folder of the file, its case kept
    std::string sourceRoot;  // the folder above setupDir, without a trailing separator
    std::string scriptsDir;  // sourceRoot + separator + "scripts"
    std::string dataDir;     // sourceRoot + separator + "data"
};

// How paths are cut and joined: the rules that build folder and file names are
// written once over a style, so the Windows forms can be tested here while the
// native build uses the POSIX one.
struct PathStyle {
    char separator;      // '\\' or '/'
    bool hasDrives;      // "D:" prefixes
    bool caseSensitive;  // whether the file system tells case apart

    static const PathStyle& Windows();
    static const PathStyle& Posix();
    // The style of the machine the program runs on.
    static const PathStyle& Native();

    // The two styles part at drives: what is not Windows here is POSIX.
    bool IsPosix() const { return !hasDrives; }
    bool IsSeparator(char c) const;
    // folder + separator + name. A folder that is a root keeps its own separator
    // as well ("D:\" gives "D:\\name"), which both file systems accept.
    std::string Join(std::string_view folder, std::string_view name) const;

    // Whether the path ends with this style's separator (only the separator
    // itself counts, not '/' in the Windows style).
    bool EndsWithSeparator(std::string_view path) const;
    // The path without one trailing separator.
    std::string WithoutTrailingSeparator(std::string_view path) const;
    // Adds the names of a path's text to names as a shell's cd reads them:
    // empty names and "." are dropped, ".." takes away the name before it.
    void AddNames(std::string_view text, std::vector<std::string_view>& names) const;
    // Whether two paths are the same text as the file system compares names:
    // exactly, or without regard to ASCII case where it ignores case.
    bool SamePath(std::string_view a, std::string_view b) const;

    // The folder that contains the path.
    // Windows: the path up to its last backslash at position 2 or later; a drive
    // root keeps its backslash (D:\SETUP gives D:\, D:\ gives D:\ again); a path
    // without a backslash is returned unchanged.
    // POSIX: the path up to its last slash; the parent of /cd is /, and of / is /;
    // a path without a slash is returned unchanged.
    std::string GetParentDir(std::string_view path) const;

    // Folder paths in the case the program shows and builds them from: lower case
    // where the file system ignores case (the Windows habit), unchanged where it
    // tells case apart, since lowering would name another folder there.
    std::string FolderCase(std::string_view path) const;

    // POSIX: the path from the root, a relative one taken from the current
    // folder (itself from the root), with "." and empty names dropped and each
    // ".." taking away the name before it, as a shell's cd reads them. The
    // folders are cut from the path's text, so "./setup.inf" must come to name
    // its folder, and a script run elsewhere must find what it names. nullopt
    // for a relative path when the current folder is not from the root.
    // Windows: the path unchanged, as the system takes it.
    std::optional<std::string> MadeAbsolute(std::string_view path, std::string_view currentFolder) const;

    // setupDir, sourceRoot, scriptsDir and dataDir from the start path.
    CdFolders DeriveCdFolders(std::string_view startPath) const;
};

}  // namespace schemagen
