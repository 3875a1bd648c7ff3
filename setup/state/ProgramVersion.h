#pragma once

namespace schemagen {

// The program's version record: 7.0.0.17.
struct ProgramVersion {
    int major;
    int minor;
    int revision;
};
inline constexpr ProgramVersion kProgramVersion{7, 0, 17};
// The record's legal notice, shown in the about box.
inline constexpr const char* kLegalCopyright = "Copyright (C) Zentrik Software. All rights reserved.";

}  // namespace schemagen
