/*
 * Translates between platform ids and their texts by linear search over one constant table.
 * parsePlatform() goes from text to id, and the three getters go from id to text through
 * findPlatform(). Both searches stop at the entry whose code is null, so that entry has to stay
 * last.
 */
#include "common/platform.h"

namespace Common {

// The extern declaration in the header gives this const array external linkage; without it the
// table would be local to this source file. Each row before the terminator needs all three short
// texts, since the parser compares each of them without a null test.
const PlatformDescription g_platforms[] = {
	{ "pc", "dos", "dos", "DOS", kPlatformDOS },
	{ "acorn", "archimedes", "acorn", "Acorn", kPlatformAcorn },
	{ "cpc", "amstradcpc", "cpc", "Amstrad CPC", kPlatformAmstradCPC },
	{ "apple2", "apple2gs", "a2", "Apple II", kPlatformApple2 },
	{ "amiga", "amiga", "amiga", "Amiga", kPlatformAmiga },
	{ "atari8", "atari8bit", "a8", "Atari 8-bit", kPlatformAtari8Bit },
	{ "atari", "atarist", "st", "Atari ST", kPlatformAtariST },
	{ "c64", "c64", "c64", "Commodore 64", kPlatformC64 },
	{ "fmtowns", "towns", "fmt", "FM Towns", kPlatformFMTowns },
	{ "windows", "win", "win", "Windows", kPlatformWindows },
	{ "macintosh", "mac", "mac", "Macintosh", kPlatformMacintosh },
	{ "linux", "linux", "linux", "Linux", kPlatformLinux },
	{ "nes", "nes", "nes", "NES", kPlatformNES },
	{ "pc98", "pc98", "pc98", "PC-98", kPlatformPC98 },
	{ "3do", "3do", "3do", "3DO", kPlatform3DO },
	{ "playstation", "psx", "psx", "PlayStation", kPlatformPSX },
	{ "playstation2", "ps2", "ps2", "PlayStation 2", kPlatformPS2 },
	{ "saturn", "saturn", "sat", "Saturn", kPlatformSaturn },
	{ "zx", "zxspectrum", "zx", "ZX Spectrum", kPlatformZX },
	{ "consolecd", "consolecd", "ccd", "Console CD", kPlatformConsoleCD },
	{ "cdi", "cdi", "cdi", "CD-i", kPlatformCDi },
	{ "pce", "pcengine", "pce", "PC Engine", kPlatformPCEngine },
	{ "msx", "msx", "msx", "MSX", kPlatformMSX },
	{ "trs80", "coco3", "trs", "TRS-80", kPlatformTRS80 },
	{ "ios", "iphone", "ios", "iOS", kPlatformIOS },
	{ "android", "android", "andr", "Android", kPlatformAndroid },
	{ "os2", "os2", "os2", "OS/2", kPlatformOS2 },
	{ "beos", "beos", "beos", "BeOS", kPlatformBeOS },
	{ "pippin", "pippin", "pip", "Pippin", kPlatformPippin },
	{ "macintosh2", "mac2", "mac2", "Macintosh II", kPlatformMacintoshII },
	{ "shockwave", "shockwave", "shock", "Shockwave", kPlatformShockwave },
	{ "coco", "coco", "coco", "Color Computer", kPlatformCoCo },
	{ "consolecart", "consolecartridge", "cart", "Console cartridge", kPlatformConsoleCartridge },
	{ nullptr, nullptr, nullptr, nullptr, kPlatformUnknown }
};

// Matches on the id field, not on the row position, so rows may be reordered. kPlatformUnknown
// gives null because the loop ends before it compares the terminator's id.
static const PlatformDescription *findPlatform(Platform id) {
	for (const PlatformDescription *p = g_platforms; p->code; ++p)
		if (p->id == id)
			return p;
	return nullptr;
}

Platform parsePlatform(const String &str) {
	if (str.empty())
		return kPlatformUnknown;
	// Whole texts are compared and the first matching row wins, so "coco3" gives the TRS-80 and
	// "coco" the Color Computer. A text repeated in a later row would still return the earlier
	// platform.
	for (const PlatformDescription *p = g_platforms; p->code; ++p)
		if (str.equalsIgnoreCase(p->code) || str.equalsIgnoreCase(p->code2) || str.equalsIgnoreCase(p->abbrev))
			return p->id;
	return kPlatformUnknown;
}

// The result points to a string literal in the table, so the caller must not free it. Check for
// null before building a String or printing.
const char *getPlatformCode(Platform id) {
	const PlatformDescription *p = findPlatform(id);
	return p ? p->code : nullptr;
}

// Null for an id without a row, as with the code.
const char *getPlatformAbbrev(Platform id) {
	const PlatformDescription *p = findPlatform(id);
	return p ? p->abbrev : nullptr;
}

const char *getPlatformDescription(Platform id) {
	const PlatformDescription *p = findPlatform(id);
	return p ? p->description : nullptr;
}

} // End of namespace Common
