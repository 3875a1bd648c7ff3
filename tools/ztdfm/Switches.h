/*
 * Gathers the test settings from environment variables into one plain struct, and supplies the
 * case-blind comparison that matches member names and command-line modes.
 */
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

// The stand-in's test switches, environment variables read once at its start
// (the list is in each system's main.cpp).
namespace ztdfm {

// Unset and set-but-empty variables both give empty text, so callers cannot tell them apart.
inline std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

inline bool SameSwitch(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char above 127 may have,
               // hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

inline bool IsOn(const char* name) {
    const std::string value = Env(name);
    // Only the exact text "0" turns a switch off: "false" or "00" turns it on.
    return !value.empty() && value != "0";
}

struct Switches {
    long delayMs = 0;
    std::string fail;
    std::string hang;
    std::string crash;
    bool neverComplete = false;
    bool noMerge = false;
    long clicks = 1;

    static Switches FromEnvironment() {
        Switches s;
        const std::string delay = Env("ZTDFM_DELAY_MS");
        if (!delay.empty()) s.delayMs = std::max(0L, std::strtol(delay.c_str(), nullptr, 10));
        s.fail = Env("ZTDFM_FAIL");
        s.hang = Env("ZTDFM_HANG");
        s.crash = Env("ZTDFM_CRASH");
        s.neverComplete = IsOn("ZTDFM_NEVER_COMPLETE");
        s.noMerge = IsOn("ZTDFM_NO_MERGE");
        const std::string clicks = Env("ZTDFM_CLICKS");
        // Text without a leading number parses as 0, so "abc" means no clicks rather than the
        // default 1; "250" becomes 100.
        if (!clicks.empty()) s.clicks = std::clamp(std::strtol(clicks.c_str(), nullptr, 10), 0L, 100L);
        return s;
    }
};

}  // namespace ztdfm
