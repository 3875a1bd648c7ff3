#pragma once

// The numbers of the program's resources (Win32Resources.rc): the pictures
// by the numbers the model gives them, the help topics by their contexts.
#define kProgramIconResource 1
#define kPictureResourceBase 100
#define kHelpTopicResourceBase 3000
