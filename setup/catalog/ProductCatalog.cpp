#include "setup/catalog/ProductCatalog.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "setup/platform/FileSearch.h"
#include "setup/platform/TextRules.h"
#include "setup/state/LanguageTable.h"

namespace schemagen {
namespace {

// Data file names: code (2), language (3), kind letter, anything, ".db".
constexpr std::size_t kPrefixLength = 5;
constexpr std::size_t kCodeLength = 2;

// The prefixes seen so far. A name prefix of five bytes packs into one number;
// the set is open addressing over a power-of-two table, so a check costs one
// or two probes however many prefixes a large data folder holds.
class PrefixSet {
public:
    // True when the prefix (at most five bytes) was not in the set yet.
    bool Insert(std::string_view prefix) {
        std::uint64_t key = kOccupied;
        for (const char c : prefix) key = (key << 8) | static_cast<unsigned char>(c);
        if ((count_ + 1) * 2 > slots_.size()) Grow();
        if (!Place(slots_, shift_, key)) return false;
        ++count_;
        return true;
    }

private:
    static constexpr std::uint64_t kOccupied = 1;  // lies above the 40 bits of the prefix

    // False when the key was there already.
    static bool Place(std::vector<std::uint64_t>& slots, int shift, std::uint64_t key) {
        const std::size_t mask = slots.size() - 1;
        // Fibonacci hashing: the top bits of the product depend on every letter.
        std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift);
        while (slots[i] != 0) {
            if (slots[i] == key) return false;
            i = (i + 1) & mask;
        }
        slots[i] = key;
        return true;
    }

    void Grow() {
        const int shift = slots_.empty() ? 64 - 8 : shift_ - 1;
        std::vector<std::uint64_t> larger(std::size_t{1} << (64 - shift), 0);
        for (const std::uint64_t key : slots_) {
            if (key != 0) Place(larger, shift, key);
        }
        slots_.swap(larger);
        shift_ = shift;
    }

    std::vector<std::uint64_t> slots_;  // 0: free
    int shift_ = 64;
    std::size_t count_ = 0;
};

}  // namespace

std::string CommaField(std::string_view text, int n) {
    if (n < 1) return "";
    std::size_t start = 0;
    for (int i = 1; i <= n; ++i) {
        const std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            if (i < n) return "";
            return std::string(TrimSpaces(text.substr(start)));
        }
        if (i == n) return std::string(TrimSpaces(text.substr(start, comma - start)));
        start = comma + 1;
    }
    return "";
}

ProductCodeFields ProductCodeFieldsOf(const ProductCodeFile& codes, std::string_view code) {
    const std::string value = codes.Value(code);
    return {CommaField(value, 1), CommaField(value, 2)};
}

std::string ProductLineOf(const ProductCodeFields& fields, std::string_view code) {
    return fields.baseProduct.empty() || fields.baseProduct == code ? std::string(code) : fields.baseProduct;
}

ProductCodeFields LookupProductCode(SetupState& state, const ProductCodeFile& codes, std::string_view code) {
    ProductCodeFields fields = ProductCodeFieldsOf(codes, code);
    state.productLine = ProductLineOf(fields, code);
    state.productLineKind = state.productLine == code ? 1 : 2;
    // A char, not a one-letter literal, which GCC 12 at -O3 flags as an overlapping copy.
    state.splitDatabaseFlag = fields.baseProduct.empty() ? 'N' : 'Y';
    return fields;
}

std::string ProductDisplayName(SetupState& state, const ProductCodeFile& codes, std::string_view code) {
    std::string name = LookupProductCode(state, codes, code).displayName;
    return name.empty() ? std::string(code) : name;
}

std::string EntryProduct(std::string_view entry) {
    return std::string(entry.substr(0, kCodeLength));
}

std::string EntryLanguage(std::string_view entry) {
    return std::string(entry.size() >= 3 ? entry.substr(entry.size() - 3) : entry);
}

std::string EntryCaption(SetupState& state, const ProductCodeFile& codes, std::string_view entry) {
    return ProductDisplayName(state, codes, EntryProduct(entry)) + " - " +
           GetLanguageName(EntryLanguage(entry));
}

bool IsPlainCode(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

bool IsProductCode(std::string_view text) {
    return text.size() == kCodeLength && IsPlainCode(text);
}

bool IsApplicationFileName(std::string_view name) {
    return name.size() >= kPrefixLength && IsPlainCode(name.substr(0, kPrefixLength));
}

std::string CatalogSearchPattern(std::string_view dbKindSuffix) {
    std::string pattern = "?????";
    pattern += dbKindSuffix.substr(0, 1);
    pattern += "*.db";
    return AsciiUpper(pattern);
}

CatalogScan BuildCatalog(SetupState& state, const ProductCodeFile& codes) {
    CatalogScan scan;
    state.catalogCount = 0;
    // The prefixes are kept in upper case, so an exact set compares them
    // without regard to case; a set also cannot mistake the end of one prefix
    // and the start of the next for a third, as a joined text could.
    PrefixSet seenPrefixes;

    const std::string pattern = CatalogSearchPattern(state.dbKindSuffix);
    // The prefixes are looked up only once the listing is whole: a listing
    // cut short leaves the state as an empty folder would.
    std::vector<std::string> prefixes;
    const std::optional<std::string> listingError =
        ForEachMatch(state.dataDir, pattern, FileSearchOptions{.ignoreCase = true},
                     [&](std::string_view name, bool /*isFolder*/, bool isFile) {
                         if (!isFile || !IsApplicationFileName(name)) return;
                         std::string prefix = AsciiUpper(name.substr(0, kPrefixLength));
                         if (seenPrefixes.Insert(prefix)) prefixes.push_back(std::move(prefix));
                     });
    if (listingError) {
        scan.failure = "The data folder " + state.dataDir + " cannot be listed: " + *listingError + ".";
        return scan;
    }
    for (const std::string& prefix : prefixes) {
        const std::string code = prefix.substr(0, kCodeLength);
        state.baseProduct = LookupProductCode(state, codes, code).baseProduct;
        if (code != state.baseProduct) scan.entries.push_back(code + "-" + prefix.substr(kCodeLength));
        ++state.catalogCount;
    }

    // The entries are upper case already, so this is the ordinal order of their
    // upper-case text that lstProduct keeps (bytes compare unsigned).
    std::sort(scan.entries.begin(), scan.entries.end());
    scan.addButtonsEnabled = state.catalogCount > 0;
    return scan;
}

}  // namespace schemagen
