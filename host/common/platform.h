#ifndef COMMON_PLATFORM_H
#define COMMON_PLATFORM_H

#include "common/str.h"

namespace Common {

// Platforms a game was made for. The numbers are fixed (engines store and compare them as plain
// numbers): 4 Amiga, 9 Windows, 10 Macintosh, 19 the console CD platform, 20 CD-i;
// -1 unknown.
enum Platform {
	kPlatformUnknown = -1,
	kPlatformDOS = 0,
	kPlatformAcorn = 1,
	kPlatformAmstradCPC = 2,
	kPlatformApple2 = 3,
	kPlatformAmiga = 4,
	kPlatformAtari8Bit = 5,
	kPlatformAtariST = 6,
	kPlatformC64 = 7,
	kPlatformFMTowns = 8,
	kPlatformWindows = 9,
	kPlatformMacintosh = 10,
	kPlatformLinux = 11,
	kPlatformNES = 12,
	kPlatformPC98 = 13,
	kPlatform3DO = 14,
	kPlatformPSX = 15,
	kPlatformPS2 = 16,
	kPlatformSaturn = 17,
	kPlatformZX = 18,
	kPlatformConsoleCD = 19,
	kPlatformCDi = 20,
	kPlatformPCEngine = 21,
	kPlatformMSX = 22,
	kPlatformTRS80 = 23,
	kPlatformIOS = 24,
	kPlatformAndroid = 25,
	kPlatformOS2 = 26,
	kPlatformBeOS = 27,
	kPlatformPippin = 28,
	kPlatformMacintoshII = 29,
	kPlatformShockwave = 30,
	kPlatformCoCo = 31,
	kPlatformConsoleCartridge = 32
};

struct PlatformDescription {
	const char *code;         // short code used in the configuration ("pc", "amiga", ...)
	const char *code2;        // an alternative code that parses to the same platform
	const char *abbrev;       // very short form for GUI option texts
	const char *description;  // English name
	Platform id;
};

// The table of all platforms, ended by an entry with a null code.
extern const PlatformDescription g_platforms[];

// Parses a code, an alternative code or an abbreviation, ignoring case; kPlatformUnknown when
// the text names no platform.
Platform parsePlatform(const String &str);
// The short code, or null for unknown values.
const char *getPlatformCode(Platform id);
const char *getPlatformAbbrev(Platform id);
const char *getPlatformDescription(Platform id);

} // End of namespace Common

#endif
