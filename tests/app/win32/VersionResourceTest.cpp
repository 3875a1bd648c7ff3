/*
 * Checks that both built programs carry a version resource that agrees with kProgramVersion. The
 * reader loads a program's whole resource block once, in its constructor, and the later lookups
 * search that block, so a caller asks found() before them. The test compares the binary record and
 * the strings separately, because a resource stores the two independently and one can be right
 * while the other is not.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/platform/win32/Utf16.h"
#include "setup/state/ProgramVersion.h"

namespace schemagen {
namespace {

using win32::Narrow;
using win32::Widen;

// What Windows shows in a program's properties: its version resource, read
// as the shell reads it.
class VersionResource {
public:
    explicit VersionResource(const std::string& program) {
        const std::wstring path = Widen(program);
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
        // Size 0 means there is no version resource to read, or no such file. The block then stays
        // empty, and found() answers false.
        if (size == 0) return;
        data_.resize(size);
        if (!GetFileVersionInfoW(path.c_str(), 0, size, data_.data())) data_.clear();
    }

    bool found() const { return !data_.empty(); }

    VS_FIXEDFILEINFO Fixed() const {
        void* value = nullptr;
        UINT length = 0;
        VS_FIXEDFILEINFO info{};
        // The value found points into data_, so the record is copied out. When the lookup fails,
        // the caller gets a record of zeros.
        if (VerQueryValueW(data_.data(), L"\\", &value, &length) && length >= sizeof info)
            info = *static_cast<const VS_FIXEDFILEINFO*>(value);
        return info;
    }

    std::string Text(const char* name) const {
        // Strings are looked up under this one language and code page key. A string filed under
        // another key comes back as "(none)".
        const std::wstring key = L"\\StringFileInfo\\040904B0\\" + Widen(name);
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(data_.data(), key.c_str(), &value, &length) || length == 0) return "(none)";
        return Narrow(static_cast<const wchar_t*>(value));
    }

private:
    std::vector<char> data_;
};

TEST(VersionResource, EachProgramCarriesTheVersionRecord) {
    for (const auto& [program, file] : {std::pair{SCHEMAGEN_PATH, "schemagen.exe"},
                                        std::pair{HASHFIX_PATH, "hashfix.exe"}}) {
        SCOPED_TRACE(file);
        const VersionResource resource(program);
        ASSERT_TRUE(resource.found());
        const VS_FIXEDFILEINFO fixed = resource.Fixed();
        // The major number fills the upper 16 bits and the minor the lower, so 2.5 would be
        // 0x00020005.
        const DWORD high = static_cast<DWORD>(kProgramVersion.major) << 16 | static_cast<DWORD>(kProgramVersion.minor);
        const DWORD low = static_cast<DWORD>(kProgramVersion.revision);
        EXPECT_EQ(fixed.dwFileVersionMS, high);
        EXPECT_EQ(fixed.dwFileVersionLS, low);
        EXPECT_EQ(fixed.dwProductVersionMS, high);
        EXPECT_EQ(fixed.dwProductVersionLS, low);
        EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_APP));

        const std::string version = std::to_string(kProgramVersion.major) + "." +
                                    std::to_string(kProgramVersion.minor) + ".0." +
                                    std::to_string(kProgramVersion.revision);
        EXPECT_EQ(resource.Text("FileVersion"), version);
        EXPECT_EQ(resource.Text("ProductVersion"), version);
        EXPECT_EQ(resource.Text("LegalCopyright"), kLegalCopyright);
        EXPECT_EQ(resource.Text("OriginalFilename"), file);
        EXPECT_EQ(resource.Text("CompanyName"), "Zentrik Software");
        EXPECT_NE(resource.Text("FileDescription"), "(none)");
    }
}

}  // namespace
}  // namespace schemagen
