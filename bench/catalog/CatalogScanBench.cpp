// Times BuildCatalog over a large data folder against a bare listing of the same
// folder with std::filesystem::directory_iterator, and prints both and their
// ratio. The scan must stay within twice the listing: the seen-prefix rule may
// not grow with the number of prefixes already seen.
//
// Usage: catalog_scan_bench [files [prefixes [parent folder]]]
//        (defaults 100000 files, 20000 prefixes, the temporary folder)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "setup/catalog/ProductCatalog.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string Letters(int value, int count) {
    std::string text(static_cast<std::size_t>(count), 'A');
    for (int i = count - 1; i >= 0; --i, value /= 26)
        text[static_cast<std::size_t>(i)] = static_cast<char>('A' + value % 26);
    return text;
}

struct Folder {
    fs::path root;
    int codes = 0;
    ~Folder() {
        std::error_code ec;
        if (!root.empty()) fs::remove_all(root, ec);
    }
};

constexpr int kMaxTwoLetters = 26 * 26;

// prefixes = codes x languages (two letters each, the language behind an "L");
// the files are shared out as part files, as evenly as they go.
void Fill(Folder& folder, int files, int prefixes) {
    const int languages = std::clamp((prefixes + kMaxTwoLetters - 1) / kMaxTwoLetters, 100, kMaxTwoLetters);
    folder.codes = (prefixes + languages - 1) / languages;
    fs::create_directories(folder.root / "setup");
    fs::create_directories(folder.root / "data");
    std::ofstream codes(folder.root / "setup" / "dbcodes.inf", std::ios::binary);
    codes << "[dbcodes]\r\n";
    for (int c = 0; c < folder.codes; ++c) {
        const std::string code = Letters(c, 2);
        // A tenth are bases of their own (counted, not listed), the rest join the first.
        codes << code << "=Application " << c << "," << (c % 10 == 0 ? code : Letters(0, 2)) << "\r\n";
    }
    for (int p = 0; p < prefixes; ++p) {
        const std::string prefix = Letters(p / languages, 2) + "L" + Letters(p % languages, 2);
        const int parts = files / prefixes + (p < files % prefixes ? 1 : 0);
        for (int part = 1; part <= parts; ++part) {
            std::ofstream((folder.root / "data" / (prefix + "D" + std::to_string(part) + ".DB")).string());
        }
    }
}

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int prefixes = argc > 2 ? std::atoi(argv[2]) : 20000;
    const fs::path parent = argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path();
    if (files <= 0 || prefixes <= 0 || prefixes > files || prefixes > kMaxTwoLetters * kMaxTwoLetters) {
        std::fprintf(
            stderr,
            "catalog_scan_bench: give files >= prefixes > 0, at most %d prefixes (for example 100000 "
            "20000)\n",
            kMaxTwoLetters * kMaxTwoLetters);
        return 2;
    }

    Folder folder;
    std::string pattern = (parent / "schemagen-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "catalog_scan_bench: cannot create a folder under %s\n", parent.c_str());
        return 1;
    }
    folder.root = pattern;
    Fill(folder, files, prefixes);

    schemagen::SetupState state;
    state.setupDir = (folder.root / "setup").string();
    state.dataDir = (folder.root / "data").string();
    state.dbKindSuffix = "dmo";
    const schemagen::ProductCodeFile codes = schemagen::ProductCodeFile::Load(state.setupDir).value();

    const int rounds = 15;
    std::vector<double> listing, scanning;
    std::size_t listed = 0, entries = 0;
    for (int round = 0; round <= rounds; ++round) {  // round 0 warms the caches
        auto start = Clock::now();
        std::size_t count = 0;
        std::error_code ec;
        for (fs::directory_iterator it(state.dataDir, ec), end; !ec && it != end; it.increment(ec)) ++count;
        const auto listTime = Clock::now() - start;

        start = Clock::now();
        const schemagen::CatalogScan scan = schemagen::BuildCatalog(state, codes);
        const auto scanTime = Clock::now() - start;

        listed = count;
        entries = scan.entries.size();
        if (round == 0) continue;
        listing.push_back(Milliseconds(listTime));
        scanning.push_back(Milliseconds(scanTime));
    }

    const double list = Median(listing), scan = Median(scanning);
    std::printf("data folder: %zu files, %d distinct prefixes, %zu entries listed (%d codes)\n", listed,
                state.catalogCount, entries, folder.codes);
    std::printf("listing with directory_iterator: %8.2f ms (median of %d)\n", list, rounds);
    std::printf("BuildCatalog scan:               %8.2f ms (median of %d)\n", scan, rounds);
    std::printf("ratio scan / listing:            %8.2f (limit 2.00)\n", scan / list);
    return 0;
}
