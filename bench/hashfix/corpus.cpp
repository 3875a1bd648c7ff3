// Writes a deterministic corpus of SQR-like report sources with CR LF line
// ends:   hashfix_corpus <folder> <file count> <bytes per file> [name prefix]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A fixed linear congruential generator: the same corpus on every machine.
class Random {
public:
    // The state wraps modulo 2^64, which is well defined for an unsigned type. Shifting by 33
    // keeps the top 31 bits, since the low bits of such a generator repeat after short periods.
    std::uint32_t next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    // The result lies in 0 to n - 1; n must not be zero, as the remainder would be undefined.
    std::size_t below(std::size_t n) { return next() % n; }

private:
    std::uint64_t state_ = 20240229;
};

// Lines are picked by index modulo the size of this list, so adding, removing or reordering one
// changes the whole corpus. They carry no line end; main appends it.
const std::vector<std::string> kLines = {
    "begin-procedure Print-Totals",
    "  let #total = #total + &ORDER_AMOUNT",
    "  move &ACCOUNT# to $account_id",
    "  print 'Invoice #' (+1,1)",
    "  if #count > 0 and $STATUS# = 'OPEN'",
    "    do Get-Customer(&CUST_ID#, $name)",
    "  end-if",
    "begin-select",
    "ORDER#",
    "A.CUSTOMER_NAME     &name",
    "  from PS_ORDERS A where A.ORDER# = $order#",
    "end-select",
    "  print $name (0,10,30) edit 'XXXX#XXXX'",
    "! totals are carried over from the previous page",
    "  let $line = 'Page ' || edit(#page-count, '999')",
    "  display 'Processed rows: ' noline",
    "  display #rows",
    "end-procedure",
    "#include 'setenv.sqc'",
    "  let #rate = (#gross * 0.17) / #days",
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s folder count bytes-per-file [prefix]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const long count = std::atol(argv[2]);
    const long bytes = std::atol(argv[3]);
    const std::string prefix = argc > 4 ? argv[4] : "RPT";
    // One generator runs through all files, so they differ from each other, and a file's text
    // depends on the size of those before it.
    Random random;
    std::string block;
    for (long f = 0; f < count; ++f) {
        char name[64];
        // Every fourth file gets the other extension: 0, 1 and 2 are SQR, 3 is RPT00003.SQC.
        std::snprintf(name, sizeof name, "%s%05ld.%s", prefix.c_str(), f, f % 4 == 3 ? "SQC" : "SQR");
        const std::string path = folder + "/" + name;
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr) {
            std::perror(path.c_str());
            return 1;
        }
        long written = 0;
        while (written < bytes) {
            block.clear();
            while (block.size() < 64 * 1024) {
                block += std::string(random.below(3) * 2, ' ');
                block += kLines[random.below(kLines.size())];
                block += "\r\n";
            }
            // The last block is cut to reach the exact size, possibly in the middle of a line:
            // with 100000 bytes asked and 65550 written, 34450 are taken.
            const long take = std::min<long>(static_cast<long>(block.size()), bytes - written);
            if (std::fwrite(block.data(), 1, static_cast<std::size_t>(take), out) !=
                static_cast<std::size_t>(take)) {
                std::perror(path.c_str());
                return 1;
            }
            written += take;
        }
        // Buffered bytes may reach the disk only here, so a full disk can first show up at the
        // close.
        if (std::fclose(out) != 0) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
