/*
 * Checks the savegame header from both ends. One test has the engine write a payload and a header
 * through the save manager, then compares raw bytes at fixed offsets and parses the same bytes
 * back. The other feeds the reader files built by the fixtures, whole and spoiled, and checks
 * which it accepts. Both read through one helper, which wants the identifier before the header.
 */
#include <gtest/gtest.h>

#include "backends/graphics-init.h"
#include "common/memstream.h"
#include "common/savefile.h"
#include "common/system.h"
#include "graphics/palette.h"
#include "testing/testing.h"

#include "fixtures/media_writers.h"
#include "frellington/detection.h"
#include "frellington/frellington.h"
#include "frellington/savegame_header.h"
#include "frellington/screen.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

// Reads a header the way the launcher does: the identifier at 1135, the header from 1150.
bool readFromFile(const Bytes &file, SavegameHeader &header, bool skipThumbnail) {
	Common::MemoryReadStream in(file.data(), file.size());
	in.seek(kSavegameHeaderOffset);
	// The order matters, as each read goes on from where the last one stopped: 14 characters and
	// their terminator take the stream from 1135 to 1150, and after a wrong identifier the header
	// is not read at all.
	return readSavegameIdentifier(&in) && in.pos() == 1150 && FrellingtonEngine::readSavegameHeader(&in, header, skipThumbnail);
}

TEST(FrellingtonSavegameHeader, WriterPutsTheHeaderAfterThePayloadAndTheReaderGetsItBack) {
	Testing::TestHost host;
	host.system().setDateBase(1798566300); // 2026-12-29 17:45 UTC
	initGraphics(320, 200);
	FrellingtonEngine engine(g_system, frellingtonGameDescription());
	engine._screen.reset(new Screen());
	engine._screen->fillRect(0, 0, 320, 200, 7);
	const Bytes pal = testPalette();
	g_system->getPaletteManager()->setPalette(pal.data(), 0, 256);

	{
		// The end of this block destroys the stream, so the file is closed before it is opened for
		// loading below.
		Common::ScopedPtr<Common::OutSaveFile> out(g_system->getSavefileManager()->openForSaving("qj05.sav", false));
		ASSERT_TRUE((bool)out);
		const Bytes payload(kSavegamePayloadSize, 0x11);
		out->write(payload.data(), payload.size());
		SavegameHeader header;
		header.description = "In the basement";
		engine.writeSavegameHeader(out.get(), header);
		out->finalize();
		EXPECT_FALSE(out->err());
	}
	Common::ScopedPtr<Common::InSaveFile> in(g_system->getSavefileManager()->openForLoading("qj05.sav"));
	ASSERT_TRUE((bool)in);
	Bytes file((uint32)in->size());
	in->read(file.data(), file.size());
	EXPECT_EQ(memcmp(&file[1135], "TAVRINO_BEXELS\0", 15), 0);
	EXPECT_EQ(file[1150], 1);
	EXPECT_EQ(memcmp(&file[1151], "In the basement\0", 16), 0);

	SavegameHeader back;
	ASSERT_TRUE(readFromFile(file, back, false));
	EXPECT_EQ(back.version, 1);
	EXPECT_EQ(back.description, "In the basement");
	ASSERT_TRUE((bool)back.thumbnail);
	EXPECT_EQ(back.thumbnail->w, 160);
	EXPECT_EQ(back.saveYear, 2026);
	EXPECT_EQ(back.saveMonth, 12);
	EXPECT_EQ(back.saveDay, 29);
	EXPECT_EQ(back.saveHour, 17);
	EXPECT_EQ(back.saveMinutes, 45);
	// The header keeps whole seconds and the engine milliseconds, so 1999 would be kept as 1.
	EXPECT_EQ(back.playTime, engine.getTotalPlayTime() / 1000);
}

TEST(FrellingtonSavegameHeader, ReaderCases) {
	struct Case {
		const char *what;
		Bytes file;
		bool skipThumbnail;
		bool ok;
		// This and the next field are compared only for files the reader accepts.
		uint32 playTime;
		bool thumbnail;
	};
	Bytes cut = writeSave("Cut", 77);
	// The play time is the file's last four bytes, so two of them are left and the read runs out
	// inside it.
	cut.resize(cut.size() - 2);
	const Case cases[] = {
		{ "with thumbnail", writeSave("Room", 3600), false, true, 3600, true },
		{ "thumbnail skipped", writeSave("Room", 3600), true, true, 3600, false },
		{ "play time 0", writeSave("Zero", 0), false, true, 0, true },
		{ "version 2", writeSave("Later", 1, true, 1135, "TAVRINO_BEXELS", 2), false, false, 0, false },
		{ "no thumbnail data", writeSave("Bare", 1, false), false, false, 0, false },
		{ "play time cut short", cut, true, false, 0, false },
		{ "other identifier", writeSave("Other", 1, true, 1135, "TAVRINO_OTHERS"), false, false, 0, false },
	};
	for (const Case &c : cases) {
		SavegameHeader h;
		EXPECT_EQ(readFromFile(c.file, h, c.skipThumbnail), c.ok) << c.what;
		if (!c.ok)
			continue;
		EXPECT_EQ(h.playTime, c.playTime) << c.what;
		EXPECT_EQ((bool)h.thumbnail, c.thumbnail) << c.what;
		// The cases hold no date, so these are the values writeSave puts in its files.
		EXPECT_EQ(h.saveYear, 2026) << c.what;
		EXPECT_EQ(h.saveMinutes, 45) << c.what;
	}
}

} // End of anonymous namespace
