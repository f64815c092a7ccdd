#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/memstream.h"
#include "common/ptr.h"
#include "common/savefile.h"
#include "common/system.h"
#include "engines/savecontainer.h"
#include "testing/byte_writer.h"
#include "testing/failing_saves.h"
#include "testing/heap_peak.h"
#include "testing/testing.h"

#include "fixtures/game_builder.h"
#include "fixtures/media_writers.h"
#include "fixtures/script_writer.h"
#include "selvarium/metaengine.h"
#include "selvarium/savegame.h"
#include "selvarium/selvarium.h"

using namespace Selvarium;
using namespace SelvariumTest;

namespace {

typedef Common::Array<byte> Bytes;

Bytes saveRecord(const GameState &s) {
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	EXPECT_TRUE(s.save(out));
	return Bytes(out.getData(), (uint32)out.size());
}

bool loadRecord(const Bytes &bytes, GameState &s) {
	Common::MemoryReadStream in(bytes.data(), bytes.size());
	return s.load(in);
}

GameState smallRecord() {
	GameState s;
	s.script = "level1.lst";
	s.game = "Hall";
	s.datetime = Common::String("one", 3) + '\0' + "two";
	s.dibHeader = GameState::makeDibHeader(2, 1);
	s.pixels = { 0x1f, 0x00, 0x00, 0xf8 };
	s.state = { 1, 2, 3, 4, 5 };
	return s;
}

TEST(SelvariumSaveRecord, RoundTripsWithLineFeedsForNuls) {
	Bytes bytes = saveRecord(smallRecord());
	// Each string: its length with the NUL, the characters, the NUL.
	ASSERT_GE(bytes.size(), 15u);
	EXPECT_EQ(11u, READ_LE_UINT32(bytes.data()));
	EXPECT_EQ(0, bytes[14]);
	EXPECT_EQ(4u + 11 + 4 + 5 + 4 + 8 + 52 + 4 + 4 + 5, bytes.size());

	GameState back;
	ASSERT_TRUE(loadRecord(bytes, back));
	EXPECT_EQ("level1.lst\n", back.script);
	EXPECT_EQ("Hall\n", back.game);
	EXPECT_EQ("one\ntwo\n", back.datetime);
	EXPECT_EQ(2, back.width);
	EXPECT_EQ(1, back.height);
	EXPECT_EQ(smallRecord().dibHeader, back.dibHeader);
	EXPECT_EQ(smallRecord().pixels, back.pixels);
	EXPECT_EQ(smallRecord().state, back.state);
}

TEST(SelvariumSaveRecord, DamagedRecordsAreRefused) {
	const Bytes good = saveRecord(smallRecord());
	const uint32 header = 4 + 11 + 4 + 5 + 4 + 8; // where the bitmap header starts
	auto with = [&](uint32 at, uint32 value) {
		Bytes b = good;
		Testing::writeLE32(b, at, value);
		return b;
	};
	// The record with a label of n characters (n + 1 bytes with its NUL).
	auto withLabel = [](uint32 n) {
		GameState s = smallRecord();
		const Bytes text(n, 'a');
		s.game = Common::String((const char *)text.data(), n);
		return saveRecord(s);
	};
	const struct {
		const char *what;
		Bytes bytes;
	} cases[] = {
		{ "script length past the end", with(0, 1000) },
		{ "bitmap header below 12", with(header, 8) },
		{ "bitmap header past the end", with(header, 0xfffffff0u) },
		{ "image size past the end", with(header + 20, 5000) },
		{ "thumbnail too wide", with(header + 4, 0x10000) },
		{ "state size past the end", with(header + 52 + 4, 6) },
		// The bitmap header is not the one the game writes for its pixels.
		{ "no width", with(header + 4, 0) },
		{ "twice the height the pixels fill", with(header + 8, 2) },
		{ "bitmap header of 44 bytes", with(header, 44) },
		{ "two planes", with(header + 12, 0x00100002) },
		{ "24 bits a pixel", with(header + 12, 0x00180001) },
		{ "no bit fields", with(header + 16, 0) },
		{ "a resolution", with(header + 24, 2835) },
		{ "another green mask", with(header + 44, 0x03e0) },
		{ "cut inside the strings", Bytes(good.begin(), good.begin() + 20) },
		{ "cut before the state size", Bytes(good.begin(), good.begin() + header + 52 + 4) },
		{ "empty", Bytes() },
		{ "a label longer than a record's text", withLabel(0xFFFF) },
	};
	for (const auto &c : cases) {
		GameState s;
		EXPECT_FALSE(loadRecord(c.bytes, s)) << c.what;
	}
	// The longest text a record holds.
	GameState s;
	EXPECT_TRUE(loadRecord(withLabel(0xFFFE), s));
}

TEST(SelvariumSaveRecord, DateTexts) {
	TimeDate td = {};
	td.tm_sec = 5;
	td.tm_min = 7;
	td.tm_hour = 14;
	td.tm_mday = 3;
	td.tm_mon = 1;
	td.tm_year = 126;
	td.tm_wday = 2;
	EXPECT_EQ(Common::String("Tuesday, February 3, 2026") + '\0' + "14:07:05 PM" + '\0' + "Tessany",
	          formatSaveDate(td, true, "Tessany"));
	EXPECT_EQ(Common::String("Tuesday 03 02 2026") + '\0' + "14 h 07", formatSaveDate(td, false, "ignored"));
	td.tm_hour = 0;
	EXPECT_TRUE(formatSaveDate(td, true, "").contains("00:07:05 AM"));
}

// A game of two warps (three tests) and two variables.
const char *const kSaveScript =
	"[bool]=door\n"
	"[bool]=lamp\n"
	"[warp]=hall.vr\n"
	"[test]=-1\n"
	"[test]=0\n"
	"set lamp=1\n"
	"[warp]=cellar.vr\n"
	"[test]=-1\n";

const uint32 kBlobSize = 36 + 2 * 257 + 257 * 3 + 4 * 2 + 8 + 12 * 257 + 257 + 4 + 8 * 265 + 8 * 269;
// Where the first lock key's name lies in the blob.
const uint32 kLockKeysAt = 36 + 2 * 257 + 257 * 3 + 4 * 2 + 8;

class SelvariumSaves : public ::testing::Test {
protected:
	void SetUp() override {
		GameBuilder game(host);
		game.text("first.lst", kSaveScript);
		game.flatPicture("hall.vr", 100);
		game.flatPicture("cellar.vr", 50);
		engine.reset(game.engine("virrowen"));
		ASSERT_TRUE(engine);
		ASSERT_EQ(Common::kNoError, engine->startUp().getCode());
		engine->tick(0.0f);
		ASSERT_EQ(0, engine->warpIdx());
	}

	Bytes slotBytes(int slot) {
		Common::ScopedPtr<Common::InSaveFile> in(g_system->getSavefileManager()->openForLoading(engine->getSaveStateName(slot)));
		Bytes b;
		if (!in)
			return b;
		b.resize((uint32)in->size());
		in->read(b.data(), b.size());
		return b;
	}

	// The engine's payload of a slot, after the host container's header.
	Bytes payload(int slot) {
		Bytes file = slotBytes(slot);
		Common::MemoryReadStream in(file.data(), file.size());
		ExtendedSavegameHeader h;
		EXPECT_TRUE(SaveContainer::readHeader(in, h));
		return Bytes(file.begin() + (uint32)in.pos(), file.end());
	}

	void writeSlot(int slot, const Bytes &bytes) {
		Common::ScopedPtr<Common::OutSaveFile> out(g_system->getSavefileManager()->openForSaving(engine->getSaveStateName(slot)));
		ASSERT_TRUE(out);
		out->write(bytes.data(), bytes.size());
		out->finalize();
	}

	// Saves the game in a slot, then puts that blob in place of the record's state.
	void saveWithState(int slot, const Bytes &blob) {
		ASSERT_EQ(Common::kNoError, engine->saveGameState(slot, "edited").getCode());
		const Bytes file = slotBytes(slot), record = payload(slot);
		GameState s;
		ASSERT_TRUE(loadRecord(record, s));
		s.state = blob;
		Bytes out(file.begin(), file.end() - record.size());
		const Bytes r = saveRecord(s);
		out.insert(out.end(), r.begin(), r.end());
		writeSlot(slot, out);
	}

	Testing::TestHost host;
	Common::ScopedPtr<SelvariumEngine> engine;
};

TEST_F(SelvariumSaves, TheContextComesBackAndSavesAgainToTheSameBytes) {
	engine->setVariable("door", 1);
	engine->setVariable("lamp", 0);
	engine->setCursor("hand.pcx", "cellar.vr", 0);
	engine->lockKey(3, "cellar.vr");
	engine->captureContext();
	const Bytes blob = engine->capturedContext();
	EXPECT_EQ(kBlobSize, blob.size());
	ASSERT_EQ(Common::kNoError, engine->saveGameState(1, "one").getCode());
	const Bytes first = payload(1);

	// Play on, then load: the default test of the first warp runs, the blob waits for
	// enterScript.
	engine->setVariable("door", 0);
	engine->lockKey(3, "hall.vr");
	ASSERT_EQ(Common::kNoError, engine->loadGameState(1).getCode());
	EXPECT_FALSE(engine->wasLoaded());
	EXPECT_EQ("first.lst", engine->currentScript());
	EXPECT_EQ(blob, engine->loadedContext());
	ASSERT_TRUE(engine->enterScript());
	EXPECT_FALSE(engine->enterScript()); // the pending blob is used once
	EXPECT_EQ(1, engine->getVariable("door"));
	EXPECT_EQ(0, engine->nextWarp());

	// Saved again, the record is the same bytes: the script name has lost its line feed and
	// the captured blob is kept.
	ASSERT_EQ(Common::kNoError, engine->saveGameState(2, "two").getCode());
	EXPECT_EQ(first, payload(2));

	// Captured again once the next frame has entered the loaded game's warp, everything comes
	// back as it was, the view too.
	engine->tick(0.0f);
	ASSERT_EQ(0, engine->warpIdx());
	engine->captureContext();
	EXPECT_EQ(blob, engine->capturedContext());
}

// A player saves and loads again and again: the view's angles and limits come back to the same
// units each time, so the view does not turn and its limits do not narrow a unit a load, and
// the save stays the same bytes.
TEST_F(SelvariumSaves, TheViewDoesNotDriftOverManySavesAndLoads) {
	// Looking 300 units off the horizon (4096) and 700 round, within limits of 1200 units either
	// side of the horizon and from -900 to 2500 round.
	engine->setAngle(toAngle(4096 + 300), toAngle(700));
	engine->setXMax(toAngle(1200));
	engine->setYMax(toAngle(-900), toAngle(2500));
	engine->captureContext();
	const Bytes blob = engine->capturedContext();
	ASSERT_EQ(4096 + 300, (int32)READ_LE_UINT32(&blob[0]));
	ASSERT_EQ(Common::kNoError, engine->saveGameState(1, "view").getCode());
	const Bytes first = payload(1);
	for (int cycle = 1; cycle <= 100; cycle++) {
		ASSERT_EQ(Common::kNoError, engine->loadGameState(1).getCode());
		ASSERT_TRUE(engine->enterScript());
		engine->tick(0.0f);
		engine->captureContext();
		ASSERT_EQ(blob, engine->capturedContext()) << "after " << cycle << " loads";
		ASSERT_EQ(Common::kNoError, engine->saveGameState(1, "view").getCode());
		ASSERT_EQ(first, payload(1)) << "after " << cycle << " loads";
	}
}

// The loaded state waits for the script it was saved with and checked against: a script that
// takes over before the state is entered (the first warp going on to another script) does not
// read the blob as its own variables, warps and names; it is told, naming the save. The saved
// script come back to takes it.
TEST_F(SelvariumSaves, TheLoadedStateIsEnteredOnlyIntoItsOwnScript) {
	const char *const other = "[bool]=key\n[bool]=gate\n[warp]=cellar.vr\n[test]=-1\n[test]=0\n[warp]=hall.vr\n[test]=-1\n";
	ASSERT_TRUE(host.writeGameFile("other.lst", other, strlen(other)));
	engine->setVariable("door", 1);
	engine->captureContext();
	ASSERT_EQ(Common::kNoError, engine->saveGameState(1, "one").getCode());
	const struct {
		const char *what;
		Common::StringArray scripts; // taking over in turn after the load
		bool entered;
	} cases[] = {
		{ "another script", { "other.lst" }, false },
		{ "another script, then the saved one", { "other.lst", "first.lst" }, true },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		engine->setVariable("door", 0);
		ASSERT_EQ(Common::kNoError, engine->loadGameState(1).getCode());
		for (const Common::String &script : c.scripts) {
			engine->setNextScript(script);
			engine->tick(0.0f);
		}
		Testing::WarningLog log;
		Common::forgetFileWarnings();
		EXPECT_EQ(c.entered, engine->enterScript());
		EXPECT_TRUE(engine->loadedContext().empty());
		EXPECT_EQ(0, engine->getVariable("key")) << "the saved door read as the key";
		EXPECT_EQ(c.entered ? 1 : 0, engine->getVariable("door"));
		EXPECT_EQ(c.entered ? 0u : 1u, log.messages.size());
		if (!c.entered && !log.messages.empty()) {
			EXPECT_TRUE(log.messages[0].hasPrefix(engine->getSaveStateName(1) + ": ")) << log.messages[0].c_str();
		}
	}
}

// Saves made in each script a game goes through (the first, one in a folder of its own, and one
// that script names without its folder) load back from any of them: each into its own script,
// its state entered, nothing told.
TEST_F(SelvariumSaves, SavesMadeAcrossScriptChangesLoadBackFromAnyScript) {
	const char *const second = "[bool]=door\n[bool]=lamp\n[warp]=cellar.vr\n[test]=-1\n[warp]=hall.vr\n[test]=-1\n";
	const char *const third = "[bool]=lamp\n[bool]=door\n[warp]=hall.vr\n[test]=-1\n";
	ASSERT_TRUE(host.writeGameFile("levels/second.lst", second, strlen(second)));
	ASSERT_TRUE(host.writeGameFile("levels/third.lst", third, strlen(third)));
	const struct {
		const char *script; // taken over before the save; empty: the first, as started
		int32 door;
	} moments[] = { { "", 1 }, { "levels\\second.lst", 2 }, { "third.lst", 3 } };
	int slot = 1;
	for (const auto &m : moments) {
		if (*m.script) {
			engine->setNextScript(m.script);
			engine->tick(0.0f);
		}
		engine->setVariable("door", m.door);
		engine->captureContext();
		ASSERT_EQ(Common::kNoError, engine->saveGameState(slot++, "moment").getCode()) << m.door;
	}
	// Each save loaded from the script of each other moment.
	for (int from = 0; from < 3; from++) {
		for (int to = 0; to < 3; to++) {
			SCOPED_TRACE(Common::String::format("saved at %d, loaded at %d", to, from).c_str());
			ASSERT_EQ(Common::kNoError, engine->loadGameState(from + 1).getCode());
			ASSERT_TRUE(engine->enterScript());
			engine->tick(0.0f);
			engine->setVariable("door", 0);
			Testing::WarningLog log;
			Common::forgetFileWarnings();
			ASSERT_EQ(Common::kNoError, engine->loadGameState(to + 1).getCode());
			EXPECT_TRUE(engine->enterScript());
			EXPECT_EQ(moments[to].door, engine->getVariable("door"));
			engine->tick(0.0f);
			ASSERT_TRUE(engine->currentWarp());
			for (const Common::String &w : log.messages)
				ADD_FAILURE() << w.c_str();
		}
	}
	// And in a game started again, from its first script.
	for (int to = 0; to < 3; to++) {
		SCOPED_TRACE(Common::String::format("saved at %d, loaded in a new game", to).c_str());
		engine.reset();
		engine.reset(GameBuilder(host).engine("virrowen"));
		ASSERT_TRUE(engine);
		ASSERT_EQ(Common::kNoError, engine->startUp().getCode());
		engine->tick(0.0f);
		Testing::WarningLog log;
		Common::forgetFileWarnings();
		ASSERT_EQ(Common::kNoError, engine->loadGameState(to + 1).getCode());
		EXPECT_TRUE(engine->enterScript());
		EXPECT_EQ(moments[to].door, engine->getVariable("door"));
		for (const Common::String &w : log.messages)
			ADD_FAILURE() << w.c_str();
	}
}

// A test the game had scheduled for its next frame when a save is loaded is one of the game left:
// it does not run as the test of that number in the loaded game's warp.
TEST_F(SelvariumSaves, ATestScheduledBeforeALoadDoesNotRunInTheLoadedGame) {
	engine->setVariable("lamp", 0);
	engine->captureContext();
	ASSERT_EQ(Common::kNoError, engine->saveGameState(1, "one").getCode());
	engine->scheduleTest(0); // the hall's test 0 lights the lamp
	ASSERT_EQ(Common::kNoError, engine->loadGameState(1).getCode());
	ASSERT_TRUE(engine->enterScript());
	engine->tick(0.0f);
	ASSERT_EQ(0, engine->warpIdx());
	EXPECT_EQ(0, engine->getVariable("lamp"));
}

// A record cut short, one naming a script the game does not have (in the game folder or in a
// folder of its own), or one whose state blob does not fit its script or holds what the game
// never writes, is refused with 11 before anything of the game changes.
// The list, a slot's details and the game's own save screens (which ask whether a slot holds a
// save, and draw its card) read the start of each file that describes it, however large the file
// is: a save of the game lists as it did with a large state after its record, and a large file
// that is no save, a record whose label runs to the file's end or whose state reaches past it
// lists as unreadable. The game's own save still loads.
TEST_F(SelvariumSaves, TheListReadsOnlyTheStartOfEachSave) {
	if (!Testing::HeapPeak::available())
		GTEST_SKIP() << "heap counts need the sanitizer build";
	const uint32 kLarge = 48 * 1024 * 1024;
	engine->setContextLabel("Hall");
	engine->captureContext();
	ASSERT_EQ(Common::kNoError, engine->saveGameState(1, "one").getCode());
	const Bytes file = slotBytes(1), record = payload(1);
	const Bytes header(file.begin(), file.end() - record.size());
	GameState edited;
	ASSERT_TRUE(loadRecord(record, edited));
	{
		// The same save with a large state in place of its own.
		Bytes bytes(file.begin(), file.end() - edited.state.size());
		WRITE_LE_UINT32(&bytes[bytes.size() - 4], kLarge);
		bytes.resize(bytes.size() + kLarge, 0x5A);
		writeSlot(2, bytes);
		bytes = header;
		bytes.resize(bytes.size() + kLarge, 0x5A);
		writeSlot(3, bytes);
		Bytes label(kLarge, 'a');
		GameState longLabel = edited;
		longLabel.game = Common::String((const char *)label.data(), kLarge);
		label.clear();
		bytes = header;
		const Bytes r = saveRecord(longLabel);
		bytes.insert(bytes.end(), r.begin(), r.end());
		writeSlot(4, bytes);
		// The state's size claims a byte more than the file holds.
		bytes = file;
		WRITE_LE_UINT32(&bytes[bytes.size() - edited.state.size() - 4], edited.state.size() + 1);
		writeSlot(5, bytes);
	}

	SelvariumMetaEngine meta;
	const char *target = host.target().c_str();
	SaveStateList list;
	size_t peak = Testing::heapPeakOf([&] { list = meta.listSaves(target); });
	EXPECT_LT(peak, 2u * 1024 * 1024);
	ASSERT_EQ(5u, list.size());
	const Common::String description = list[0].getDescription().encode();
	EXPECT_TRUE(description.hasPrefix("Hall ")) << description.c_str();
	for (uint i = 0; i < 5; i++) {
		SCOPED_TRACE(i);
		const int slot = (int)i + 1;
		EXPECT_EQ(slot, list[i].getSaveSlot());
		SaveStateDescriptor details;
		peak = Testing::heapPeakOf([&] { details = meta.querySaveMetaInfos(target, slot); });
		EXPECT_LT(peak, 2u * 1024 * 1024);
		EXPECT_EQ(slot, details.getSaveSlot());
		bool held = false, card = false;
		peak = Testing::heapPeakOf([&] {
			held = engine->testSaveSlot(slot);
			GameState state;
			card = engine->readSaveSlot(slot, state);
		});
		EXPECT_LT(peak, 2u * 1024 * 1024);
		EXPECT_TRUE(held);
		EXPECT_EQ(slot <= 2, card);
		const bool listed = slot <= 2;
		EXPECT_EQ(listed, (bool)list[i].getThumbnail());
		EXPECT_EQ(listed, (bool)details.getThumbnail());
		if (listed) {
			EXPECT_EQ(description, list[i].getDescription().encode());
			EXPECT_EQ(description, details.getDescription().encode());
			const Graphics::Surface &a = *list[0].getThumbnail(), &b = *list[i].getThumbnail();
			ASSERT_EQ(a.w, b.w);
			ASSERT_EQ(a.h, b.h);
			for (int y = 0; y < a.h; y++)
				ASSERT_EQ(0, memcmp(a.getBasePtr(0, y), b.getBasePtr(0, y), a.w * a.format.bytesPerPixel)) << y;
		} else {
			EXPECT_EQ(meta.getSavegameFile(slot, target) + " cannot be read", list[i].getDescription().encode());
		}
	}
	EXPECT_EQ(Common::kNoError, engine->loadGameState(1).getCode());
}

TEST_F(SelvariumSaves, ADamagedRecordIsRefusedAndTheGameGoesOn) {
	engine->setVariable("door", 1);
	engine->captureContext();
	ASSERT_EQ(Common::kNoError, engine->saveGameState(1, "one").getCode());
	const Bytes file = slotBytes(1), record = payload(1);
	const Bytes header(file.begin(), file.end() - record.size());
	auto with = [&](const char *script, const Bytes &blob) {
		GameState s;
		EXPECT_TRUE(loadRecord(record, s));
		if (script)
			s.script = script;
		if (!blob.empty())
			s.state = blob;
		Bytes out = header;
		const Bytes r = saveRecord(s);
		out.insert(out.end(), r.begin(), r.end());
		return out;
	};
	auto naming = [&](const char *script) { return with(script, Bytes()); };
	auto thumbnailOf = [&](int16 w, int16 h) {
		GameState s;
		EXPECT_TRUE(loadRecord(record, s));
		s.dibHeader = GameState::makeDibHeader(w, h);
		s.pixels.assign((uint32)(2 * w * h), 0);
		Bytes out = header;
		const Bytes r = saveRecord(s);
		out.insert(out.end(), r.begin(), r.end());
		return out;
	};
	const Bytes blob = engine->capturedContext();
	ASSERT_EQ(kBlobSize, blob.size());
	// The blob with a 32-bit field or a byte set.
	auto blobWith = [&](uint32 at, int32 value) {
		Bytes b = blob;
		Testing::writeLE32(b, at, (uint32)value);
		return with(nullptr, b);
	};
	auto blobByte = [&](uint32 at, byte value) {
		Bytes b = blob;
		b[at] = value;
		return with(nullptr, b);
	};
	Bytes longer = blob;
	longer.push_back(0);
	const uint32 cursorsAt = 36 + 2 * 257, prevWarpAt = kLockKeysAt - 4, musicAt = kLockKeysAt + 12 * 257;
	const uint32 soundsAt = musicAt + 257 + 4, positionedAt = soundsAt + 8 * 265;
	const struct {
		const char *what;
		Bytes bytes;
		const char *detail;
	} cases[] = {
		{ "the state blob reaches past the end", Bytes(file.begin(), file.end() - 3), "damaged" },
		{ "a missing script", naming("gone.lst"), "gone.lst" },
		{ "a missing script in a folder", naming("c:\\levels\\gone.lst"), "gone.lst" },
		{ "a thumbnail not of the game's size", thumbnailOf(2, 1), "thumbnail is 2x1" },
		{ "a blob a byte short of its script's", with(nullptr, Bytes(blob.begin(), blob.end() - 1)), "first.lst" },
		{ "a blob a byte over its script's", with(nullptr, longer), "first.lst" },
		{ "warp past the script's", blobWith(28, 2), "warp 2" },
		{ "warp -2", blobWith(28, -2), "warp -2" },
		{ "warp the largest", blobWith(28, 0x7fffffff), "warp" },
		{ "tests no warp has", blobWith(32, 5), "warp" },
		{ "tests -1", blobWith(32, -1), "warp" },
		{ "a sound pan", blobWith(8, 1), "pan" },
		{ "the second sound pan", blobWith(12, -1), "pan" },
		{ "an empty name field holding a name", blobByte(36, 'a'), "name" },
		{ "a cursor name without its NUL", blobByte(cursorsAt + 256, 'a'), "name" },
		{ "bytes after a cursor name's NUL", blobByte(cursorsAt + 100, 'a'), "name" },
		{ "the current subroutine", blobWith(prevWarpAt - 4, 1), "previous warp" },
		{ "previous warp past the script's", blobWith(prevWarpAt, 2), "previous warp 2" },
		{ "previous warp -2", blobWith(prevWarpAt, -2), "previous warp -2" },
		{ "a lock key without its NUL", blobByte(kLockKeysAt + 11 * 257 + 256, 'a'), "lock key" },
		{ "the music name without its NUL", blobByte(musicAt + 256, 'a'), "music" },
		{ "music volume 256", blobWith(musicAt + 257, 256), "music" },
		{ "music volume -1", blobWith(musicAt + 257, -1), "music" },
		{ "an empty sound of volume 0", blobWith(soundsAt + 257, 0), "sound 1" },
		{ "a sound of volume -1", blobWith(soundsAt + 265 * 7 + 257, -1), "sound 8" },
		{ "a sound's flags", blobWith(soundsAt + 261, 1), "sound 1" },
		{ "a sound's name without its NUL", blobByte(soundsAt + 265 + 256, 'a'), "sound 2" },
		{ "an empty positioned sound at an angle", blobWith(positionedAt + 257, 100), "sound 9" },
		{ "a positioned sound of volume 256", blobWith(positionedAt + 269 * 7 + 261, 256), "sound 16" },
		{ "a positioned sound's flags", blobWith(positionedAt + 265, -1), "sound 9" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		writeSlot(3, c.bytes);
		engine->setVariable("door", 0);
		WarningLog warnings;
		Common::Error err = engine->loadGameState(3);
		EXPECT_EQ(Common::kReadingFailed, err.getCode());
		EXPECT_TRUE(err.getDesc().contains(c.detail)) << err.getDesc().c_str();
		EXPECT_EQ(0, engine->getVariable("door"));
		EXPECT_EQ(0, engine->warpIdx());
		EXPECT_EQ(-1, engine->nextWarp());
		EXPECT_TRUE(engine->loadedContext().empty());
		EXPECT_FALSE(engine->wasLoaded());
		EXPECT_EQ("first.lst", engine->currentScript());
		EXPECT_EQ("", engine->nextScript());
		EXPECT_TRUE(engine->scriptDir().empty());
	}
}

// What the game can be in still loads: a save made before anything was captured, a blob of
// no warp (a game that has not entered a panorama yet) or of the last warp, a cursor name of
// the whole 256 characters, every sound entry filled.
TEST_F(SelvariumSaves, SavesOfWhatTheGameCanBeInLoad) {
	ASSERT_EQ(Common::kNoError, engine->saveGameState(1, "nothing captured").getCode());
	ASSERT_EQ(Common::kNoError, engine->loadGameState(1).getCode());
	EXPECT_FALSE(engine->enterScript());

	Common::String longName;
	for (int i = 0; i < 256; i++)
		longName += (char)('a' + i % 26);
	engine->setCursor(longName, "cellar.vr", 0);
	const Bytes wav = wavFile(2000);
	for (int i = 0; i < 8; i++) {
		for (const char *kind : { "flat", "pos" })
			ASSERT_TRUE(host.writeGameFile(Common::String::format("%s%d.wav", kind, i), wav.data(), wav.size()));
		engine->playSound(Common::String::format("flat%d.wav", i), Audio::Mixer::kSFXSoundType, (uint8)(i * 36), -1, false, 0);
		engine->playSound(Common::String::format("pos%d.wav", i), Audio::Mixer::kSFXSoundType, 255, -1, true, -3.0f + i);
	}
	engine->captureContext();
	const struct {
		const char *what;
		int32 warp, prevWarp;
	} cases[] = { { "no warp", -1, -1 }, { "the last warp", 1, 1 }, { "the first warp", 0, 0 } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		Bytes blob = engine->capturedContext();
		Testing::writeLE32(blob, 28, (uint32)c.warp);
		Testing::writeLE32(blob, kLockKeysAt - 4, (uint32)c.prevWarp);
		saveWithState(2, blob);
		ASSERT_EQ(Common::kNoError, engine->loadGameState(2).getCode());
		ASSERT_TRUE(engine->enterScript());
		EXPECT_EQ(c.warp, engine->nextWarp());
		EXPECT_EQ(c.prevWarp, engine->prevWarp());
		EXPECT_EQ(16u, engine->sounds().size());
	}
}

// A saved music or sound the game cannot play again is told, naming the save; the others play.
TEST_F(SelvariumSaves, ASavedSoundThatCannotBePlayedIsToldNamingTheSave) {
	const Bytes wav = wavFile(2000);
	for (const char *name : { "music.wav", "flat.wav", "pos.wav" })
		ASSERT_TRUE(host.writeGameFile(name, wav.data(), wav.size()));
	engine->playSound("music.wav", Audio::Mixer::kMusicSoundType, 100, -1, false, 0);
	engine->playSound("flat.wav", Audio::Mixer::kSFXSoundType, 90, -1, false, 0);
	engine->playSound("pos.wav", Audio::Mixer::kSFXSoundType, 80, -1, true, 1.0f);
	engine->captureContext();
	const uint32 musicAt = kLockKeysAt + 12 * 257, soundsAt = musicAt + 257 + 4, positionedAt = soundsAt + 8 * 265;
	const struct {
		const char *what;
		uint32 at;
		const char *name, *kept;
	} cases[] = {
		{ "the music", musicAt, "gonemusic.wav", "flat.wav" },
		{ "a sound", soundsAt, "gonesound.wav", "music.wav" },
		{ "a positioned sound", positionedAt, "gonepos.wav", "flat.wav" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		Bytes blob = engine->capturedContext();
		memset(&blob[c.at], 0, 257);
		memcpy(&blob[c.at], c.name, strlen(c.name));
		saveWithState(2, blob);
		WarningLog warnings;
		ASSERT_EQ(Common::kNoError, engine->loadGameState(2).getCode());
		ASSERT_TRUE(engine->enterScript());
		EXPECT_TRUE(engine->sounds().contains(c.kept));
		const Common::String told = engine->getSaveStateName(2) + ": the saved sound " + c.name + " cannot be played";
		EXPECT_TRUE(warnings.contains(told.c_str())) << told.c_str();
	}
}

// A cursor a save gives whose picture the game cannot load is told once, naming the save, and
// not tried again at every frame the pointer is over its region.
TEST(SelvariumSavedCursor, ACursorThatCannotBeLoadedIsToldOnceNamingTheSave) {
	Testing::TestHost host;
	GameBuilder game(host);
	game.text("first.lst", "[warp]=hall.vr,hall.tst\n[test]=-1\n[test]=0\n");
	game.flatPicture("hall.vr", 100);
	game.regions("hall.tst", 1, { RegionRecord{ 0, 640, 0, 480 } });
	game.pcx("Cursor1.pcx", 8, 8, 255, 255, 255);
	game.pcx("Cursor2.pcx", 8, 8, 255, 255, 255);
	Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
	ASSERT_TRUE(engine);
	ASSERT_EQ(Common::kNoError, engine->startUp().getCode());
	engine->tick(0.0f);
	ASSERT_EQ(0, engine->warpIdx());
	engine->setCursor("gone.pcx", "hall.vr", 0);
	engine->captureContext();
	ASSERT_EQ(Common::kNoError, engine->saveGameState(1, "one").getCode());
	engine->setCursor("", "hall.vr", 0);

	WarningLog warnings;
	ASSERT_EQ(Common::kNoError, engine->loadGameState(1).getCode());
	ASSERT_TRUE(engine->enterScript());
	for (int i = 0; i < 30; i++)
		engine->tick(1.0f / 60);
	uint told = 0;
	for (const Common::String &m : warnings.messages())
		told += m.contains("gone.pcx");
	EXPECT_EQ(3u, told); // the picture, the cursor and the save
	const Common::String save = engine->getSaveStateName(1);
	EXPECT_TRUE(warnings.contains((save + ": the saved cursor gone.pcx cannot be loaded").c_str()));
}

// A save the system cannot read (a failing disc or network share) shows no card, told once with
// what failed, naming it: not as a damaged save.
TEST_F(SelvariumSaves, ASaveTheSystemCannotReadIsToldAsSuch) {
	engine->captureContext();
	ASSERT_EQ(Common::kNoError, engine->saveGameState(1, "one").getCode());
	Testing::FailingSaves *failing = new Testing::FailingSaves(host.saveDir());
	host.system().setSaveFileManager(failing);
	failing->fault = Testing::FailingSaves::kReadsFail;
	WarningLog warnings;
	for (int i = 0; i < 2; i++) {
		GameState state;
		EXPECT_FALSE(engine->readSaveSlot(1, state));
	}
	ASSERT_EQ(1u, warnings.messages().size());
	const Common::String &told = warnings.messages()[0];
	EXPECT_TRUE(told.hasPrefix(engine->getSaveStateName(1) + ": the saved game cannot be read")) << told.c_str();
	EXPECT_TRUE(told.contains("Input/output error")) << told.c_str();
}

TEST_F(SelvariumSaves, AFailedWriteGives12AndKeepsTheOldSlot) {
	engine->captureContext();
	ASSERT_EQ(Common::kNoError, engine->saveGameState(1, "one").getCode());
	const Bytes old = slotBytes(1);
	// A save folder that takes no new file: the write cannot happen.
	Testing::FailingSaves *failing = new Testing::FailingSaves(host.saveDir());
	host.system().setSaveFileManager(failing);
	failing->fault = Testing::FailingSaves::kCannotOpen;
	engine->setVariable("door", 1);
	engine->captureContext();
	EXPECT_EQ(Common::kWritingFailed, engine->saveGameState(1, "again").getCode());
	EXPECT_EQ(old, slotBytes(1));

	// The record itself reports a stream that cannot take it.
	byte small[16];
	Common::MemoryWriteStream tiny(small, sizeof(small));
	EXPECT_EQ(Common::kWritingFailed, engine->saveGameStream(&tiny).getCode());
}

// A script whose first test loads a saved game as it starts loads it again from within that
// load, without end: the load made while a load runs the script's first test is refused and
// told, and the game goes on in the script the first load put in place.
TEST(SelvariumSaveLoops, ALoadWithinALoadIsRefused) {
	const struct {
		const char *gameId, *scriptFile, *picture, *script;
	} games[] = {
		{ "virrowen", "first.lst", "hall.vr", "[warp]=hall.vr\n[test]=-1\nplugin\nPreload(1)\nendplugin\n" },
		{ "quellmarsh", "level1/script.lst", "level1/hall.vr", "[warp]:hall.vr\n[test]:-1\nLoad_Slot(1)\n" },
	};
	for (const auto &g : games) {
		Testing::TestHost host;
		GameBuilder game(host);
		game.text(g.scriptFile, g.script);
		game.cubePicture(g.picture, 0);
		Common::ScopedPtr<SelvariumEngine> engine(game.engine(g.gameId));
		ASSERT_TRUE(engine) << g.gameId;
		ASSERT_EQ(Common::kNoError, engine->startUp().getCode()) << g.gameId;
		// The first frame's load finds no save yet.
		engine->tick(0.0f);
		engine->captureContext();
		ASSERT_EQ(Common::kNoError, engine->saveGameState(1, "one").getCode()) << g.gameId;
		Testing::WarningLog warnings;
		const Common::Error loaded = engine->loadGameState(1);
		EXPECT_EQ(Common::kNoError, loaded.getCode()) << g.gameId << " " << loaded.getDesc().c_str();
		bool told = false;
		for (const Common::String &m : warnings.messages)
			told = told || m.hasPrefix("loading state failed 1: ");
		EXPECT_TRUE(told) << g.gameId;
		EXPECT_FALSE(engine->wasLoaded()) << g.gameId;
		EXPECT_FALSE(engine->loadedContext().empty()) << g.gameId;
	}
}

TEST_F(SelvariumSaves, TestSaveSlot) {
	EXPECT_FALSE(engine->testSaveSlot(4));
	ASSERT_EQ(Common::kNoError, engine->saveGameState(4, "four").getCode());
	EXPECT_TRUE(engine->testSaveSlot(4));
}

// Names longer than the 256 characters of a name field are cut to fit it.
TEST_F(SelvariumSaves, LongNamesAreCutToTheirField) {
	Common::String longName;
	for (int i = 0; i < 300; i++)
		longName += (char)('a' + i % 26);
	engine->lockKey(0, longName);
	engine->captureContext();
	const Bytes &blob = engine->capturedContext();
	ASSERT_EQ(kBlobSize, blob.size());
	EXPECT_EQ(Common::String((const char *)&blob[kLockKeysAt], 256), longName.substr(0, 256));
	EXPECT_EQ(0, blob[kLockKeysAt + 256]);
	EXPECT_EQ(0, blob[kLockKeysAt + 257]); // the next slot is empty
}

TEST_F(SelvariumSaves, StoredStatesStayWithinTheirTable) {
	WarningLog warnings;
	const struct {
		int32 index;
		bool kept;
	} cases[] = { { 0, true }, { 255, true }, { 256, false }, { -1, false }, { 100000, false } };
	for (const auto &c : cases) {
		engine->storeState(c.index, 7);
		EXPECT_EQ(c.kept ? 7 : 0, engine->retrieveState(c.index)) << c.index;
	}
	EXPECT_TRUE(warnings.contains("stored state 256 out of range"));
}

// The music and the endless sounds go into the blob (eight of each kind at most) and play
// again when it is restored.
TEST_F(SelvariumSaves, EndlessSoundsAndMusicComeBack) {
	const Bytes wav = wavFile(2000);
	for (const char *name : { "x.wav", "once.wav", "pos.wav" })
		ASSERT_TRUE(host.writeGameFile(name, wav.data(), wav.size()));
	for (int i = 0; i < 9; i++)
		ASSERT_TRUE(host.writeGameFile(Common::String::format("loop%d.wav", i), wav.data(), wav.size()));
	const Audio::Mixer::SoundType music = Audio::Mixer::kMusicSoundType, sfx = Audio::Mixer::kSFXSoundType;
	engine->playSound("x.wav", music, 100, -1, false, 0);
	for (int i = 0; i < 9; i++)
		engine->playSound(Common::String::format("loop%d.wav", i), sfx, (uint8)(50 + i), -1, false, 0);
	engine->playSound("once.wav", sfx, 255, 1, false, 0);
	engine->playSound("pos.wav", sfx, 70, -1, true, 1.0f);
	engine->captureContext();
	const Bytes blob = engine->capturedContext();
	ASSERT_EQ(kBlobSize, blob.size());
	const uint32 musicAt = kLockKeysAt + 12 * 257, soundsAt = musicAt + 257 + 4, positionedAt = soundsAt + 8 * 265;
	EXPECT_STREQ("x.wav", (const char *)&blob[musicAt]);
	EXPECT_EQ(100u, READ_LE_UINT32(&blob[musicAt + 257]));
	int saved = 0;
	for (uint32 i = 0; i < 8; i++) {
		const char *name = (const char *)&blob[soundsAt + 265 * i];
		EXPECT_TRUE(Common::String(name).hasPrefix("loop")) << i;
		saved += name[0] != 0;
	}
	EXPECT_EQ(8, saved);
	EXPECT_STREQ("pos.wav", (const char *)&blob[positionedAt]);
	EXPECT_EQ(1303, (int32)READ_LE_UINT32(&blob[positionedAt + 257]));
	EXPECT_EQ(70u, READ_LE_UINT32(&blob[positionedAt + 261]));
	EXPECT_EQ(0, blob[positionedAt + 269]); // no second positioned sound
	EXPECT_EQ(255u, READ_LE_UINT32(&blob[positionedAt + 269 + 261]));

	ASSERT_EQ(Common::kNoError, engine->saveGameState(1, "one").getCode());
	engine->stopAllSounds();
	ASSERT_EQ(Common::kNoError, engine->loadGameState(1).getCode());
	ASSERT_TRUE(engine->enterScript());
	EXPECT_EQ("x.wav", engine->currentMusic());
	EXPECT_EQ(1u + 8 + 1, engine->sounds().size());
	auto pos = engine->sounds().find("pos.wav");
	ASSERT_TRUE(pos != engine->sounds().end());
	EXPECT_TRUE(pos->second.spatial);
	EXPECT_NEAR(1303 * M_PI / 4096, pos->second.angle, 1e-6);
	engine->stopSound("x.wav");
	EXPECT_EQ("", engine->currentMusic());
	EXPECT_FALSE(engine->sounds().contains("x.wav"));
}

} // End of anonymous namespace
