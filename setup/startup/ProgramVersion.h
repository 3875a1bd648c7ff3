#pragma once

namespace schemagen {

// The program's version record: 7.0.0.17.
inline constexpr int kVersionMajor = 7;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionRevision = 17;
// The record's legal notice, shown in the about box.
inline constexpr const char* kLegalCopyright = "Copyright (C) Zentrik Software. All rights reserved.";

// The about box's picture: the program's bitmap number 4. The program's icon is picture 1.
inline constexpr int kLogoPicture = 4;

}  // namespace schemagen
