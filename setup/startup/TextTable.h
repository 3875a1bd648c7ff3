#pragma once

#include <string_view>

namespace schemagen {

// The program's numbered texts; no other number is used.
enum class TextId {
    Ok = 8,                 // "&OK"
    LoadError = 10,         // "Load Error"
    MissingParameter = 11,  // "Missing required command line parameter."
    TempNotSet = 89,        // "Error - TEMP Environment Varible not set."
    RunSetupAgain = 90,     // "Please correct this and run SETUP again."
};

// The text of a number of the table; empty for a number it does not hold.
std::string_view NumberedText(int number);
std::string_view NumberedText(TextId id);

}  // namespace schemagen
