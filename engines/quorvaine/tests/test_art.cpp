/*
 * Checks how Art loads the game's pictures and palettes through a ResourceManager and how it draws
 * the wait animation. The ArtSet fixture writes small loose files into the disc-1 folder, and a
 * test then removes, shortens or replaces one of them, or moves it into an archive, before
 * loading. Failures are judged by the return value together with the exact warnings, caught by a
 * log that must exist before the load. The pixel values are chosen so that a single pixel tells
 * which file a picture came from.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "common/system.h"
#include "common/textconsole.h"
#include "backends/graphics-init.h"
#include "graphics/screen.h"
#include "testing/testing.h"

#include "fixtures/archive_writer.h"
#include "fixtures/bitmap_writer.h"
#include "quorvaine/graphics/art.h"
#include "quorvaine/resource_manager.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// The engine's own warnings (the host's decoders add theirs about the same files).
class WarningLog : public Testing::WarningLog {
public:
	WarningLog() : Testing::WarningLog("Quorvaine: ") {}
};

// The disc-1 folder path of a set-1 resource path.
Common::String discPath(const char *setPath) {
	// Skips the three characters of the "1:/" prefix, so "1:/GRAPHIC/PAL/WAIT.PAL" becomes
	// "CD1/GRAPHIC/PAL/WAIT.PAL". The prefix is not checked, so any path passed here has to begin
	// with it.
	return Common::String("CD1/") + (setPath + 3);
}

Bytes solid(uint32 n, byte v) {
	return Bytes(n, v);
}

} // End of anonymous namespace

// Files stay on disk from one case of a test to the next, so each case first writes the full set
// again and only then takes away or damages its one file. Doing it the other way round would undo
// the damage.
class ArtSet : public Testing::HostFixture {
protected:
	void put(const char *setPath, const Bytes &bytes) {
		ASSERT_TRUE(host().writeGameFile(discPath(setPath), bytes.data(), bytes.size()));
	}
	// The C library's function is called with a leading :: because this method hides it. Its
	// result is ignored, so removing a file that is not there is no failure.
	void remove(const char *setPath) {
		::remove((host().gameDir() + "/" + discPath(setPath)).c_str());
	}
	// Everything load() reads: a wait animation whose frame 0 is a 2x2 square with one
	// transparent pixel, offset (5, -3).
	void writeStartupArt(uint32 paletteBytes = 768) {
		// The ramp is cut or padded with 0x40 to the size asked for: 767 leaves the last colour
		// without its third component, 1000 adds 232 bytes that must not be used.
		Bytes palette = rampPalette();
		palette.resize(paletteBytes, 0x40);
		put(kWaitPalettePath, palette);
		Common::Array<AbmFrameData> frames;
		frames.push_back(packedAbmFrame(2, 2, Bytes({ 7, 0, 8, 9 }), 5, -3));
		// The second frame is raw while the first is packed, so one load goes through both
		// encodings.
		frames.push_back(rawAbmFrame(1, 1, Bytes({ 3 })));
		put(kWaitAnimationPath, writeAbm(frames));
		put(kInventoryBitmapPath, writeBm(4, 3, solid(12, 2)));
		put(kLogoBitmapPath, writeBm(2, 1, Bytes({ 5, 6 })));
	}
	// Text box n holds the one pixel n and the icons hold 100 to 103 in the order of the list, so
	// a picture loaded into the wrong slot shows in its only pixel.
	void writeTextboxesAndIcons() {
		for (uint32 i = 0; i < kTextboxCount; i++)
			put(Common::String::format("1:/GRAPHIC/OTHER/TEXTBOX%u.BM", i + 1).c_str(), writeBm(1, 1, Bytes({ (byte)(i + 1) })));
		const char *icons[] = { "1:/GRAPHIC/ROOMOBJ/BULLET.BM", "1:/GRAPHIC/OTHER/SHOTSHEL.BM", "1:/GRAPHIC/ROOMOBJ/NAIL.BM",
		                        "1:/GRAPHIC/ROOMOBJ/GASCAN.BM" };
		for (uint32 i = 0; i < 4; i++)
			put(icons[i], writeBm(1, 1, Bytes({ (byte)(100 + i) })));
	}
};

TEST_F(ArtSet, LoadReadsItsFilesAndWarnsByName) {
	struct Case {
		const char *what;
		uint32 paletteBytes;
		const char *missing; // a file removed before loading
		const char *corrupt; // a file replaced by a damaged picture
		const char *warning;
	};
	// A case without a warning is one where load() has to succeed; the loop derives the expected
	// result from that. At most one file is missing or damaged in each, so the warning can be
	// traced to it.
	const Case cases[] = {
		{ "everything present", 768, nullptr, nullptr, nullptr },
		{ "a longer palette file", 1000, nullptr, nullptr, nullptr },
		{ "a 767-byte palette", 767, nullptr, nullptr, "Quorvaine: unable to load palette '1:/GRAPHIC/PAL/WAIT.PAL': 767 bytes, a palette has 768" },
		{ "no wait animation", 768, kWaitAnimationPath, nullptr,
		  "Quorvaine: unable to load animation '1:/GRAPHIC/OTHER/WAIT.ABM' (neither CD1/INDEX.001 nor CD1/QUORVAN.DAT is there)" },
		{ "damaged wait animation", 768, nullptr, kWaitAnimationPath, "Quorvaine: unable to decode animation '1:/GRAPHIC/OTHER/WAIT.ABM'" },
		{ "no logo", 768, kLogoBitmapPath, nullptr,
		  "Quorvaine: unable to load bitmap '1:/GRAPHIC/OTHER/QUORLOGO.BM' (neither CD1/INDEX.001 nor CD1/QUORVAN.DAT is there)" },
		{ "damaged inventory", 768, nullptr, kInventoryBitmapPath, "Quorvaine: invalid bitmap '1:/GRAPHIC/OTHER/INVENTRY.BM'" },
	};
	for (const Case &c : cases) {
		writeStartupArt(c.paletteBytes);
		if (c.missing)
			remove(c.missing);
		// The replacement announces 9 x 9 = 81 pixels but carries 3. The same bytes serve as the
		// damaged animation, which they do not form either.
		if (c.corrupt)
			put(c.corrupt, writeBm(9, 9, solid(3, 1)));
		ResourceManager resources;
		Art art;
		WarningLog log;
		EXPECT_EQ(c.warning == nullptr, art.load(resources)) << c.what;
		if (c.warning) {
			// Exactly one message: the failure is told once and is not followed by warnings about
			// other files.
			ASSERT_EQ(1u, log.messages.size()) << c.what;
			EXPECT_EQ(Common::String(c.warning), log.messages[0]) << c.what;
		} else {
			EXPECT_TRUE(log.messages.empty()) << c.what;
			// Only the first 768 bytes of a longer palette are used.
			EXPECT_EQ(0, memcmp(rampPalette().data(), art.getWaitPalette(), 768)) << c.what;
			EXPECT_EQ(2u, art.getWaitFrames().size());
			EXPECT_EQ(Bytes({ 5, 6 }), art.getLogoBitmap().pixels);
		}
	}

	// A missing logo fails after the palette, the animation and the inventory were loaded.
	writeStartupArt();
	// The logo is the last of the four files to be read. What was loaded before it stays in place
	// after the failure, so only the return value tells that the set is incomplete, not a filled
	// palette or a list of frames.
	remove(kLogoBitmapPath);
	ResourceManager resources;
	Art art;
	WarningLog log;
	EXPECT_FALSE(art.load(resources));
	EXPECT_EQ(0, memcmp(rampPalette().data(), art.getWaitPalette(), 768));
	EXPECT_EQ(2u, art.getWaitFrames().size());
	EXPECT_TRUE(art.getInventoryBitmap().isValid());
	EXPECT_FALSE(art.getLogoBitmap().isValid());
}

// A picture of the disc's archive that cannot be used is told with the archive's index and the
// member too: the damage may lie in the member's record (a size cut short).
TEST_F(ArtSet, AnArchivedFileThatCannotBeUsedNamesTheArchive) {
	struct Case {
		const char *what;
		const char *member;
		Bytes bytes;
		const char *warning;
	};
	const Case cases[] = {
		{ "a palette cut short", "GRAPHIC/PAL/WAIT.PAL", Bytes(6, 1),
		  "Quorvaine: unable to load palette '1:/GRAPHIC/PAL/WAIT.PAL' (CD1/INDEX.001: GRAPHIC/PAL/WAIT.PAL, stored in CD1/QUORVAN.DAT): 6 bytes, a palette has 768" },
		{ "an animation cut short", "GRAPHIC/OTHER/WAIT.ABM", Bytes(4, 1),
		  "Quorvaine: unable to load animation '1:/GRAPHIC/OTHER/WAIT.ABM' (CD1/INDEX.001: GRAPHIC/OTHER/WAIT.ABM, stored in CD1/QUORVAN.DAT)" },
		{ "a damaged bitmap", "GRAPHIC/OTHER/INVENTRY.BM", writeBm(9, 9, solid(3, 1)),
		  "Quorvaine: invalid bitmap '1:/GRAPHIC/OTHER/INVENTRY.BM' (CD1/INDEX.001: GRAPHIC/OTHER/INVENTRY.BM, stored in CD1/QUORVAN.DAT)" },
	};
	for (const Case &c : cases) {
		writeStartupArt();
		// The loose file has to go, so that the archive is the only place left to find this
		// picture. The prefix is added because remove() expects a path with it.
		remove((Common::String("1:/") + c.member).c_str());
		ArchiveMember m;
		m.name = c.member;
		m.data = c.bytes;
		// The archive holds just this one member; the other startup pictures still come from their
		// loose files. Each case writes over the pair of the one before.
		const ArchivePair pair = writeArchive({ m });
		ASSERT_TRUE(host().writeGameFile("CD1/INDEX.001", pair.index.data(), pair.index.size()));
		ASSERT_TRUE(host().writeGameFile("CD1/QUORVAN.DAT", pair.data.data(), pair.data.size()));
		ResourceManager resources;
		// The pair is already on disk when the disc is chosen, and the disc is chosen before
		// anything is loaded.
		ASSERT_TRUE(resources.setCurrentDisc(1)) << c.what;
		Art art;
		WarningLog log;
		EXPECT_FALSE(art.load(resources)) << c.what;
		ASSERT_EQ(1u, log.messages.size()) << c.what;
		EXPECT_EQ(Common::String(c.warning), log.messages[0]) << c.what;
	}
}

TEST_F(ArtSet, QuickTipsPanelChoice) {
	struct Case {
		const char *what;
		bool alternatePanel;
		bool writeTips;
		const char *removeTextbox;
		bool ok;
	};
	// The flag decides whether the tips file is needed at all. The text boxes are needed either
	// way: the alternate panel does without the tips file but still fails when text box 6 is gone.
	const Case cases[] = {
		{ "tips panel file", false, true, nullptr, true },
		{ "no tips file", false, false, nullptr, false },
		{ "header panel ignores a missing tips file", true, false, nullptr, true },
		{ "a missing text box fails before the tips file", false, true, "1:/GRAPHIC/OTHER/TEXTBOX3.BM", false },
		{ "header panel needs text box 6", true, true, "1:/GRAPHIC/OTHER/TEXTBOX6.BM", false },
	};
	for (const Case &c : cases) {
		writeStartupArt();
		writeTextboxesAndIcons();
		put(kTipsBitmapPath, writeBm(3, 1, Bytes({ 1, 2, 3 })));
		if (!c.writeTips)
			remove(kTipsBitmapPath);
		if (c.removeTextbox)
			remove(c.removeTextbox);
		ResourceManager resources;
		Art art;
		WarningLog log;
		ASSERT_TRUE(art.load(resources));
		// load() alone brings no text boxes; until the quick tips are loaded the getter gives a
		// null pointer.
		EXPECT_EQ(nullptr, art.getTextboxBitmap(0)) << c.what;
		EXPECT_EQ(c.ok, art.loadQuickTipsResources(resources, c.alternatePanel)) << c.what;
		// Nothing is promised here about the pictures after a failed load, so the rest is for
		// successful cases only.
		if (!c.ok)
			continue;
		EXPECT_TRUE(log.messages.empty()) << c.what;
		for (uint32 i = 0; i < kTextboxCount; i++) {
			ASSERT_NE(nullptr, art.getTextboxBitmap(i)) << c.what;
			EXPECT_EQ(i + 1, art.getTextboxBitmap(i)->pixels[0]) << c.what;
		}
		// Indices count from 0, while the file names count from 1. An index past the last box
		// gives a null pointer.
		EXPECT_EQ(nullptr, art.getTextboxBitmap(8));
		// TEXTBOX6 has index 5, and both getters return the very same object, not a copy.
		EXPECT_EQ(art.getTextboxBitmap(5), art.getQuickTipsTextboxBitmap());
		ASSERT_EQ(4u, art.getAmmoIcons().size());
		// The fourth icon in the fixture's list, written with 100 + 3.
		EXPECT_EQ(103, art.getAmmoIcons()[3].pixels[0]);
		EXPECT_EQ(!c.alternatePanel, art.getTipsBitmap().isValid()) << c.what;
	}
}

TEST_F(ArtSet, WaitFrameDrawing) {
	// Has to come before the screen is made, since a Graphics::Screen takes its size from the
	// current graphics mode.
	initGraphics(640, 480);
	writeStartupArt();
	ResourceManager resources;
	Art art;
	ASSERT_TRUE(art.load(resources));
	Graphics::Screen screen;
	// A background other than 0, so that the 0 found later at the corner proves that drawing the
	// frame clears the whole screen first.
	screen.clear(44);
	const uint32 framesBefore = host().frameCount();
	art.drawWaitFrame(screen);
	EXPECT_EQ(framesBefore + 1, host().frameCount());

	// Frame 0 at (250 + 5, 160 - 3), its 0 pixel left as the cleared background.
	EXPECT_EQ(7u, screen.getPixel(255, 157));
	EXPECT_EQ(0u, screen.getPixel(256, 157));
	EXPECT_EQ(8u, screen.getPixel(255, 158));
	EXPECT_EQ(9u, screen.getPixel(256, 158));
	EXPECT_EQ(0u, screen.getPixel(0, 0));

	byte expected[768];
	buildQuorvaineDisplayPalette(rampPalette().data(), 1.0f, expected);
	const Common::Array<byte> palette = host().palette();
	EXPECT_EQ(0, memcmp(expected, palette.data(), 768));
	// What was shown is the drawn screen in that palette.
	const Backends::RGBFrame &frame = host().lastFrame();
	// The pixel there has colour 7, whose components start at 7 * 3 = 21.
	EXPECT_EQ(((uint32)expected[21] << 16) | ((uint32)expected[22] << 8) | expected[23], frame.pixel(255, 157));

	// Without frames nothing is touched, not even the palette.
	Art empty;
	// An Art that never loaded anything has no frames. The screen keeps its 44, and neither the
	// palette nor the count of shown frames changes.
	Graphics::Screen other;
	other.clear(44);
	empty.drawWaitFrame(other);
	EXPECT_EQ(44u, other.getPixel(0, 0));
	EXPECT_EQ(palette, host().palette());
	EXPECT_EQ(framesBefore + 1, host().frameCount());
}

TEST_F(ArtSet, PaletteSummaryHash) {
	// FNV-1a of the empty input and of "a" as the algorithm defines them.
	EXPECT_EQ(2166136261u, hashFnv1a(nullptr, 0));
	// One byte is enough to tell the order of the two steps apart: FNV-1a mixes the byte in first
	// and multiplies afterwards.
	const byte a = 'a';
	EXPECT_EQ(0xe40c292cu, hashFnv1a(&a, 1));

	// The quiet room palette loader: no warning, and a short file fails.
	put("1:/GRAPHIC/PAL/ROOM.PAL", solid(700, 1));
	ResourceManager resources;
	byte palette[768];
	// Filled with 9 so that the check after both failures shows that neither wrote into the
	// caller's palette, not even the 700 bytes that were there.
	memset(palette, 9, sizeof(palette));
	WarningLog log;
	// The reason is handed back as text instead of being logged, so the caller decides whether and
	// how to tell it. The last call below leaves the argument out.
	Common::String shortProblem, missingProblem;
	EXPECT_FALSE(Art::loadPaletteResource(resources, "1:/GRAPHIC/PAL/ROOM.PAL", palette, &shortProblem));
	EXPECT_FALSE(Art::loadPaletteResource(resources, "1:/GRAPHIC/PAL/NONE.PAL", palette, &missingProblem));
	EXPECT_TRUE(log.messages.empty());
	EXPECT_EQ(Common::String("700 bytes, a palette has 768"), shortProblem);
	EXPECT_EQ(Common::String("the file is missing or cannot be read"), missingProblem);
	EXPECT_EQ(9, palette[0]);
	// The same manager is asked for the same path again and must deliver the new contents, not the
	// short file seen before.
	put("1:/GRAPHIC/PAL/ROOM.PAL", rampPalette());
	EXPECT_TRUE(Art::loadPaletteResource(resources, "1:/GRAPHIC/PAL/ROOM.PAL", palette));
	EXPECT_EQ(0, memcmp(rampPalette().data(), palette, 768));
}
