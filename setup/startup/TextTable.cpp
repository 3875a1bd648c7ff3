/*
 * Maps text numbers to string literals, so the returned views stay valid for the whole run. The
 * TextId overload goes through the same switch, and a new enumerator without a case there yields
 * an empty text.
 */
#include "setup/startup/TextTable.h"

namespace schemagen {

std::string_view NumberedText(int number) {
    switch (number) {
        case 8:
            return "&OK";
        case 10:
            return "Load Error";
        case 11:
            return "Missing required command line parameter.";
        // The misspelling is the program's own text.
        case 89:
            return "Error - TEMP Environment Varible not set.";
        case 90:
            return "Please correct this and run SETUP again.";
        default:
            return {};
    }
}

std::string_view NumberedText(TextId id) {
    return NumberedText(static_cast<int>(id));
}

}  // namespace schemagen
