// The restored scrapbook panels shown after a solved case.

#include "zub/zub.h"

#include "common/config-manager.h"
#include "common/endian.h"
#include "common/file.h"
#include "common/system.h"
#include "common/textconsole.h"

namespace Zub {

namespace {

const char *const kExtraFile = "SCRAPBK_EXTRA.ANI";
// The fixed part of a panel; its two texts follow it, with their lengths at bytes 16 and 18.
const uint kPanelFixedSize = 20;
const uint kPracticeRecordSize = 62;

} // End of anonymous namespace

void ZUBEngine::displayScrapbookExtra(uint number) {
	if (isFloppy() || !ConfMan.getBool("restored_content") || number >= kMysteryCount || !mainFont.isLoaded())
		return;
	// This comes before the restoredContentLoaded test because the practice panels are taken from
	// the mystery's own solved-clue block, not from the extras file.
	if (isMacCD() && number == 0) {
		displayMacPracticeScrapbook();
		return;
	}
	if (!restoredContentLoaded)
		return;
	const bool mac = isMacCD();
	const ZUBFont &font = mac && macFont.isLoaded() ? macFont : mainFont;
	const MacColourMap map = mac ? getMacSpritePaletteMap() : MacColourMap();

	Common::File f;
	if (!f.open(Common::Path(kExtraFile))) {
		warning("ZUB restored content unavailable: %s missing", kExtraFile);
		return;
	}
	// A file that is not one, or a table or panel that does not fit, shows nothing more and is
	// told once; a mystery the file has no panels for is no damage.
	const int64 fileSize = f.size();
	byte magic[8];
	if (f.read(magic, 8) != 8 || memcmp(magic, "ZUBSBX02", 8) != 0) {
		Common::fileWarning(f, "not a scrapbook extras file");
		return;
	}
	byte head[4];
	if (f.read(head, 4) != 4 || READ_LE_UINT16(head) != 2) {
		Common::fileWarning(f, "cut short or of a version other than 2");
		return;
	}
	const uint entries = READ_LE_UINT16(head + 2);
	if (entries > kMysteryCount) {
		Common::fileWarning(f, "%u entries, more than the %u mysteries", entries, kMysteryCount);
		return;
	}
	if (number >= entries)
		return;
	byte entry[8];
	// The header takes 12 bytes (8 of magic, 2 of version, 2 of entry count), so the entry of
	// mystery 3 starts at 12 + 8 * 3 = 36.
	if (!f.seek(12 + 8 * number) || f.read(entry, 8) != 8) {
		Common::fileWarning(f, "the entry of mystery %u lies past the end", number);
		return;
	}
	const uint32 offset = READ_LE_UINT32(entry);
	const uint panels = READ_LE_UINT16(entry + 4);
	if (offset == 0)
		return;
	// The seek in this test also puts the stream on the first panel; from there the loop only
	// reads forward.
	if (panels < 1 || panels > 16 || offset >= fileSize || !f.seek(offset)) {
		Common::fileWarning(f, "mystery %u has %u panels at %u, not 1 to 16 within the file", number, panels, offset);
		return;
	}

	// Each panel is drawn on a fresh copy of the screen as it was on entry, so no panel shows
	// through in the next.
	Graphics::ManagedSurface base;
	grabScreen(base);
	const int W = screenWidth(), H = screenHeight();
	for (uint panel = 0; panel < panels && !shouldQuit(); panel++) {
		byte rec[kPanelFixedSize];
		Common::String first, second;
		// Both texts are read whichever partner plays, and before a panel with an empty text is
		// skipped, so that the stream stands at the next record when the loop goes round.
		if (f.read(rec, kPanelFixedSize) != kPanelFixedSize || f.err() ||
		    !readScrapbookExtraText(f, READ_LE_UINT16(rec + 16), first) ||
		    !readScrapbookExtraText(f, READ_LE_UINT16(rec + 18), second)) {
			Common::fileWarning(f, "panel %u of mystery %u is cut short", panel + 1, number);
			break;
		}
		const Common::String text = parseString(partner ? second : first, playerName, partner, f.getStreamName());
		if (text.empty())
			continue;

		Graphics::ManagedSurface scene(base);
		const uint16 pictureNumber = READ_LE_UINT16(rec);
		const Common::Point at = scrapbookExtraPosition(READ_LE_UINT16(rec + 2), rec[4], mac);
		Picture p;
		if (pictureNumber != 0 && pictureNumber != 0xFFFF && pictures.getPicture(pictureNumber, p) && at.x < W && at.y < H) {
			if (mac)
				blitMacMaskedSurface(scene, p, at.x, at.y, false, map);
			else
				blitKeyed(scene, p, at.x, at.y);
		}

		// The low seven bits pick the balloon and bit 7 goes to the blit as a flag: 133 loads
		// entry 5 with the flag set. The test for 255 (no balloon) looks at the record's byte, not
		// at the fitted number.
		const uint fitted = fitBalloonToText(rec[5], text);
		const Common::Point bAt = scrapbookExtraPosition(READ_LE_UINT16(rec + 6), rec[8], mac);
		// These values serve a panel without a balloon, and also one for which getBalloonInsets()
		// returns false, since it then leaves them alone.
		int left = 5, top = 4, width = 155;
		bool balloonDrawn = false;
		if (rec[5] != 255 && balloons.loadEntry(fitted & 127, p)) {
			if (mac)
				blitMacMaskedSurface(scene, p, bAt.x, bAt.y, (fitted & 128) != 0, map);
			else
				blitKeyed(scene, p, bAt.x, bAt.y, (fitted & 128) != 0);
			getBalloonInsets(fitted, left, top, width);
			balloonDrawn = true;
		}
		if (mac)
			font.drawMacWordWrapped(scene, bAt.x + left, bAt.y + top, MAX(8, width), text, map.black, 16);
		else
			font.drawWordWrapped(scene, bAt.x + left, bAt.y + top, MAX(8, width), text, balloonDrawn ? 0 : 15);
		copyToScreen(scene);

		if (audio && restoredContentVoiceAppliesTo(number)) {
			// 0xFFFF means silence. With an opening sound, partner 0 hears opening, A, B, B and so
			// on, partner 1 opening, B, A, A. `panel` also counts the records skipped for an empty
			// text, so a skip does not shift the choice for later panels.
			const uint16 soundA = READ_LE_UINT16(rec + 10), soundB = READ_LE_UINT16(rec + 12);
			const uint16 opening = READ_LE_UINT16(rec + 14);
			uint16 sound;
			if (panel == 0 && opening != 0xFFFF)
				sound = opening;
			else if (panel == 1)
				sound = partner ? soundB : soundA;
			else
				sound = partner ? soundA : soundB;
			if (sound != 0xFFFF)
				audio->spoolSound(sound);
		}
		const bool stop = floppyDialogWaitForClick();
		// Stopped before the loop can be left, so that the sound does not run on past its panel
		// after Escape or a quit.
		stopSpool();
		if (stop)
			break;
	}
}

// Hands the last three records of the solved-clue chain to displayClue() as a block of their own.
// Their fields are rewritten in a local copy, so the mystery's data stays as loaded. A chain of
// fewer than 4 or more than 32 records shows nothing.
void ZUBEngine::displayMacPracticeScrapbook() {
	const byte *block = mystery.solvedClueBlock();
	const uint32 blockOffset = mystery.solvedClueBlockOffset();
	uint count = 0;
	const uint32 blockEnd = mystery.blockEnd(blockOffset);
	if (block && blockOffset + 2 <= blockEnd)
		count = READ_LE_UINT16(block);
	if (count < 4 || count > 32)
		return;
	// With 5 records the first two are passed over: the copy starts at 4 + 62 * 2 = 128, and the
	// block must hold 128 + 186 = 314 bytes.
	const uint32 from = 4 + kPracticeRecordSize * (count - 3);
	if ((uint64)blockOffset + from + 3 * kPracticeRecordSize > blockEnd)
		return;
	byte practice[4 + 3 * kPracticeRecordSize];
	WRITE_LE_UINT16(practice, 3);
	WRITE_LE_UINT16(practice + 2, 0);
	memcpy(practice + 4, block + from, 3 * kPracticeRecordSize);
	const int16 x = partner ? 135 : 31, y = partner ? 28 : 32;
	for (uint r = 0; r < 3; r++) {
		byte *rec = practice + 4 + kPracticeRecordSize * r;
		WRITE_LE_UINT16(rec + 12, 152);
		WRITE_LE_UINT16(rec + 14, 152);
		for (uint at = 16; at <= 20; at += 4) {
			WRITE_LE_UINT16(rec + at, (uint16)x);
			WRITE_LE_UINT16(rec + at + 2, (uint16)y);
		}
		WRITE_LE_UINT16(rec + 58, 0xFFFF);
		WRITE_LE_UINT16(rec + 60, 0);
	}
	displayClue(practice, 32);
}

} // End of namespace Zub
