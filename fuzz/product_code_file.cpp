// The product code file: any bytes, then the lookups the catalog makes.
#include <cstdint>
#include <string_view>

#include "setup/catalog/ProductCatalog.h"
#include "setup/state/SetupState.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace schemagen;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ProductCodeFile codes = ProductCodeFile::Parse(text);
    SetupState state;
    for (std::string_view code : {"HR", "hr", "AA", "FK", "", "ZZ"}) {
        const std::string value = codes.Value(code);
        if (value.size() > 255) __builtin_trap();
        // Field 0 takes CommaField's early return for n below 1; field 3 lies past the two that
        // the lookup reads.
        for (int n = 0; n <= 3; ++n) (void)CommaField(value, n);
        const ProductCodeFields fields = LookupProductCode(state, codes, code);
        // The kind rests on a case-sensitive comparison: if the entry's second field is HR,
        // looking up "HR" gives 1 but "hr" gives 2, though both find the same value.
        if (state.productLineKind != 1 && state.productLineKind != 2) __builtin_trap();
        (void)fields;
        (void)EntryCaption(state, codes, std::string(code) + "-ENG");
    }
    return 0;
}
