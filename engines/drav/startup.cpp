/*
 * Brings the game up for one edition, runs it and takes it down again. The program file is found
 * by name and its tables are loaded; then the version picks the string bases, puzzles file and
 * winning score, and the font families are registered before play starts. The edition must be
 * chosen before the fonts, since it decides which resource serves as the Chicago family. The small
 * helpers for pointer, sound, button and volume work through the toolbox and basic objects, which
 * exist only while run is active.
 */
#include "drav/game.h"

#include "common/endian.h"
#include "common/textconsole.h"

namespace Drav {

namespace {

const uint32 kFOND = MKTAG('F', 'O', 'N', 'D');

// First strings of the groups of routines, per edition: about box closing line and texts,
// ships, word search, (unused), polyomino, reveal, sentence, maze, metapuzzle, card game, high
// priestess and keys, humbug, hermit, justice, prologue, finale, prologue window, prologue
// click message, demo screens, demo closing message.
const int32 kStringBasesV11[21] = { 128, 59, 81, 170, 186, 188, 192, 194, 202, 239, 258,
                                    280, 315, 341, 324, 13, 21, 6, 3, 0, 0 };
const int32 kStringBasesV20[21] = { 102, 78, 103, 191, 207, 209, 213, 215, 223, 260, 279,
                                    301, 336, 362, 345, 18, 22, 6, 3, 0, 0 };
const int32 kStringBasesV201[21] = { 102, 78, 103, 184, 200, 202, 206, 208, 216, 253, 272,
                                     294, 329, 355, 338, 13, 17, 81, 3, 0, 0 };
const int32 kStringBasesV30[21] = { 97, 73, 98, 161, 177, 179, 183, 185, 193, 230, 251,
                                    273, 308, 334, 317, 8, 12, 76, 3, 0, 0 };
const int32 kStringBasesDemo[21] = { 0, 0, 0, 128, 0, 146, 150, 152, 160, 0, 198,
                                     213, 0, 246, 231, 0, 0, 0, 0, 28, 18 };

// One font family to be built in memory. Only the first count rows of fonts are used; the rest are
// zero.
struct FontImage {
	const char *name;
	int16 family;
	int count;
	int16 fonts[3][2]; // size, font resource id (all plain)
};
// For the editions kDravV11 and kDravDemo, whose families are built here instead of being read as
// resources.
const FontImage kFontImages[5] = {
	{ "Drav", 250, 2, { { 12, 32012 }, { 24, 32024 } } },
	{ "Dravish Chicago", 255, 1, { { 12, 12 } } },
	{ "Large", 254, 1, { { 24, 32536 } } },
	{ "Puzzle", 251, 3, { { 12, 32140 }, { 24, 32152 }, { 48, 32176 } } },
	{ "Small", 252, 1, { { 9, 32265 } } },
};

// A family record: the 52-byte header (flags 0x6000, the family id, version 1) and the
// association table.
Common::Array<byte> fondImage(const FontImage &f) {
	// Bytes not written below stay zero. Puzzle, with three fonts, takes 52 + 2 + 18 = 72 bytes.
	Common::Array<byte> b(52 + 2 + 6 * f.count, 0);
	WRITE_BE_UINT16(&b[0], 0x6000);
	WRITE_BE_UINT16(&b[2], (uint16)f.family);
	WRITE_BE_UINT16(&b[50], 1);
	// The table stores its entry count less one, so three fonts are written as 2.
	WRITE_BE_UINT16(&b[52], (uint16)(f.count - 1));
	for (int i = 0; i < f.count; i++) {
		WRITE_BE_UINT16(&b[54 + 6 * i], (uint16)f.fonts[i][0]);
		WRITE_BE_UINT16(&b[56 + 6 * i], 0);
		WRITE_BE_UINT16(&b[58 + 6 * i], (uint16)f.fonts[i][1]);
	}
	return b;
}

// Tried in this order, and the first one present is used. The xn-- name is in Punycode form.
const char *const kProgramNames[3] = { "The Drav's Gambol", "xn--The Drav's Gambol-306j", "Drav's DEMO" };

} // End of anonymous namespace

void DravGame::run() {
	toolbox.reset(new Graphics::MacToolbox::Toolbox());
	basic.reset(new DravBasic(toolbox.get(), g_engine->getWindowManager()));
	toolbox->setFileNameCallback(getFileNameFromModal);

	const char *program = nullptr;
	for (const char *name : kProgramNames) {
		Graphics::MacToolbox::FInfo info;
		if (toolbox->GetFInfo(name, 0, info) == 0) {
			program = name;
			break;
		}
	}
	if (!program)
		error("DravGame::run: Drav's Gambol program not found");
	// Without its tables the game would play with none of its texts.
	if (!basic->loadProgram(Common::Path(program, ':')))
		error("%s: DravGame::run: the program holds no tables", program);

	chooseEdition();
	installFonts(program);
	// Family 255 is registered by installFonts, so this comes after it.
	basic->setMenuFont(255, 12);

	dravRun();

	// basic holds a plain pointer to the toolbox and has to go first.
	basic.reset();
	toolbox.reset();
}

// Sets the common values first, so that each case names only what differs; any other version gets
// the kStringBasesV20 table.
void DravGame::chooseEdition() {
	puzzlesFileName = "Drav's Puzzles";
	cardsWinScore = 700;
	isDemo = false;
	chicagoFamilyResource = 0;
	switch (version) {
	case kDravV11:
		stringBases = kStringBasesV11;
		break;
	case kDravV201:
		stringBases = kStringBasesV201;
		break;
	case kDravV30:
		stringBases = kStringBasesV30;
		chicagoFamilyResource = 255;
		cardsWinScore = 666;
		break;
	case kDravDemo:
		stringBases = kStringBasesDemo;
		puzzlesFileName = "Demo Puzzles";
		cardsWinScore = 333;
		isDemo = true;
		break;
	default:
		stringBases = kStringBasesV20;
		break;
	}
}

void DravGame::installFonts(const char *program) {
	if (version & (kDravV11 | kDravDemo)) {
		for (const FontImage &f : kFontImages) {
			const Common::Array<byte> image = fondImage(f);
			basic->injectFOND(image.data(), image.size(), f.name);
		}
		return;
	}
	const int16 fileId = basic->getFileId();
	const struct {
		int16 resource;
		const char *name;
	} families[5] = { { 250, "Drav" }, { chicagoFamilyResource, "Dravish Chicago" }, { 254, "Large" },
	                  { 251, "Puzzle" }, { 252, "Small" } };
	for (const auto &f : families) {
		Graphics::MacToolbox::Handle res = toolbox->GetResource(kFOND, f.resource);
		// A full edition's program holds all five families; without one the game cannot draw.
		if (!res || res->size() < 4)
			error("%s: DravGame::installFonts: the program has no font family resource %d", program, f.resource);
		// Works on a copy, so the loaded resource keeps its own bytes.
		Common::Array<byte> bytes = *res;
		// Byte 3 is the low half of the big-endian family id: an id of 0 becomes 255, the number
		// the drawing code asks for.
		if (f.resource == chicagoFamilyResource)
			bytes[3] = 255;
		toolbox->_injectFOND(fileId, bytes.data(), bytes.size(), f.name);
	}
}

// The toolbox counts nested hides and shows, so it is called only on a real change; repeated calls
// would unbalance the count.
void DravGame::toggleMouseCursor(bool show) {
	if (show && !cursorVisible)
		toolbox->ShowCursor();
	else if (!show && cursorVisible)
		toolbox->HideCursor();
	cursorVisible = show;
}

// With sound off it returns at once even if wait is set, so callers can't rely on it for a pause.
void DravGame::playTone(int16 frequency, int16 milliseconds, bool wait) {
	if (!soundOn)
		return;
	basic->sound(frequency, milliseconds, 20, 0);
	if (wait) {
		while (basic->soundBusy())
			toolbox->Delay(0);
	}
}

void DravGame::drawPuzzleButton(const Common::U32String &label) {
	toolbox->PenNormal();
	puzzleButtonRect = Common::Rect(108, 295, 132, 311);
	toolbox->EraseRoundRect(puzzleButtonRect, 8, 7);
	toolbox->FrameRoundRect(puzzleButtonRect, 8, 7);
	toolbox->TextFont(255);
	toolbox->TextSize(12);
	toolbox->TextFace(0);
	toolbox->TextMode(1);
	const Common::String text = label.encode(Common::kMacRoman);
	// 120 is the middle of the button, (108 + 132) / 2; a label 14 pixels wide starts at 113.
	toolbox->MoveTo((int16)(120 - toolbox->StringWidth(text) / 2), 307);
	toolbox->DrawString(text);
}

int16 DravGame::getVolRefNum() {
	Graphics::MacToolbox::VolumeParam pb;
	toolbox->PBGetVol(pb);
	return pb.ioVRefNum;
}

// Returns the toolbox's result code, not the volume.
int16 DravGame::setVolRefNum(int16 v) {
	Graphics::MacToolbox::VolumeParam pb;
	pb.ioVRefNum = v;
	return toolbox->PBSetVol(pb);
}

} // End of namespace Drav
