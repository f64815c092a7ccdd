// Save-file headers, the summary of the game's four slots, and the six settings.

#include <stdio.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "common/endian.h"
#include "common/memstream.h"
#include "testing/testing.h"

#include "fixtures/builders.h"
#include "veltrink/saveload.h"
#include "veltrink/veltrink.h"

using namespace Veltrink;
using namespace VeltrinkFixtures;

namespace {

class VeltrinkSaves : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		MemMapping::initMapping(0);
		_engine.reset(new VeltrinkEngine(&host().system(), veltrinkGameDescription()->game));
		_saves.reset(new SaveLoadManager(_engine.get()));
	}
	void writeSave(int slot, const Bytes &bytes) {
		ASSERT_TRUE(Testing::writeFile(host().saveDir() + "/" + SaveLoadManager::getSavegameFilename(slot, host().target()),
		                               bytes.data(), bytes.size()));
	}
	Common::ScopedPtr<VeltrinkEngine> _engine;
	Common::ScopedPtr<SaveLoadManager> _saves;
};

TEST(VeltrinkSaveHeader, ReadsAndRefuses) {
	SaveFileSpec spec;
	spec.description = "lab";
	spec.playTime = 77;
	spec.saveMark = 0x1234;
	spec.saveCounter = 9;
	spec.platform = 19;
	spec.language = 7;
	const Bytes good = saveFile(spec);
	{
		Common::MemoryReadStream s(good.data(), good.size());
		SaveLoadManager::SaveHeader h;
		ASSERT_TRUE(SaveLoadManager::readSaveHeader(&s, h));
		EXPECT_EQ("lab", h.description);
		EXPECT_EQ(77u, h.playTime);
		EXPECT_EQ(0x1234, h.saveMark);
		EXPECT_EQ(9, h.saveCounter);
		EXPECT_EQ(19, h.platform);
		EXPECT_EQ(7, h.language);
		EXPECT_EQ(124u, h.dateTime[5]);
		ASSERT_TRUE((bool)h.thumbnail);
		EXPECT_EQ(4, h.thumbnail->w);
		EXPECT_EQ(s.size(), s.pos());
	}

	struct Case {
		const char *name;
		Bytes bytes;
	};
	SaveFileSpec version1 = spec;
	version1.version = 1;
	SaveFileSpec foreign = spec;
	foreign.magic = 0x564B5453;
	SaveFileSpec noThumb = spec;
	noThumb.thumbnail = false;
	Bytes hugeDescription = good;
	WRITE_BE_UINT32(hugeDescription.data() + 16, 0x7FFFFFF0);
	Bytes cut = good;
	cut.resize(cut.size() - 1);
	const Case cases[] = {
		{ "version 1", saveFile(version1) },
		{ "foreign magic", saveFile(foreign) },
		{ "no thumbnail", saveFile(noThumb) },
		{ "description longer than the file", hugeDescription },
		{ "cut before the counter ends", cut },
		{ "empty", Bytes() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Common::MemoryReadStream s(c.bytes.data(), c.bytes.size());
		SaveLoadManager::SaveHeader h;
		EXPECT_FALSE(SaveLoadManager::readSaveHeader(&s, h));
	}
	SaveLoadManager::SaveHeader h;
	EXPECT_FALSE(SaveLoadManager::readSaveHeader(nullptr, h));
	EXPECT_EQ("testgame.007", SaveLoadManager::getSavegameFilename(7, "testgame"));
	EXPECT_EQ("x.999", SaveLoadManager::getSavegameFilename(999, "x"));
}

TEST_F(VeltrinkSaves, SlotSummary) {
	SaveFileSpec one;
	one.description = "first";
	one.saveCounter = 0x10C; // low byte 12 shows as BCD 0x12
	one.playTime = 25 * 3600 + 3 * 60 + 59;
	one.saveMark = 0x1FF;
	writeSave(1, saveFile(one));
	SaveFileSpec four;
	four.description = "fourth";
	four.saveCounter = 3;
	writeSave(4, saveFile(four));
	SaveFileSpec damaged;
	damaged.version = 1;
	writeSave(3, saveFile(damaged));

	GameState state;
	state.saveInfo.slots[2].description = "left over";
	state.saveInfo.slots[2].saveNumber = 0x77;
	state.saveInfo.slots[1].description = "kept";
	_saves->updateSaveSlotsStatus(state);
	const SaveInfo &info = state.saveInfo;
	// Slots 1 and 4 are used; 3 has a header that does not read and shows as empty.
	EXPECT_EQ(0x9, info.usedSlots);
	EXPECT_EQ("first", info.slots[0].description);
	EXPECT_EQ(0x12, info.slots[0].saveNumber);
	EXPECT_EQ(0x0103, info.slots[0].playTime); // hours modulo 24, minutes
	EXPECT_EQ(0xFF, info.slots[0].mark);
	EXPECT_EQ("fourth", info.slots[3].description);
	EXPECT_EQ(0x03, info.slots[3].saveNumber);
	EXPECT_TRUE(info.slots[2].description.empty());
	EXPECT_EQ(0, info.slots[2].saveNumber);
	// An entry without a file keeps what it held.
	EXPECT_EQ("kept", info.slots[1].description);

	EXPECT_TRUE(_saves->isSaveSlotUsed(1));
	EXPECT_FALSE(_saves->isSaveSlotUsed(2));
	EXPECT_FALSE(_saves->isSaveSlotUsed(-1));
	EXPECT_FALSE(_saves->isSaveSlotUsed(1000));

	// A long game: play times past what 32-bit milliseconds hold (fifty days and more) show
	// their hours modulo 24 and minutes as well, and a low byte of the save counter past 99
	// shows as two decimal digits, its last two.
	const struct {
		uint32 seconds;
		uint16 counter;
		uint16 shownTime, shownNumber;
	} longGames[] = { { 50 * 86400 + 3600 + 2 * 60, 99, 0x0102, 0x99 },
		              { 0xFFFFFFFF, 100, 0x0628, 0x00 },
		              { 3600, 0x1FF, 0x0100, 0x55 } };
	for (const auto &g : longGames) {
		SaveFileSpec spec;
		spec.playTime = g.seconds;
		spec.saveCounter = g.counter;
		writeSave(2, saveFile(spec));
		_saves->updateSaveSlotsStatus(state);
		EXPECT_EQ(g.shownTime, state.saveInfo.slots[1].playTime) << g.seconds;
		EXPECT_EQ(g.shownNumber, state.saveInfo.slots[1].saveNumber) << g.counter;
	}
}

TEST_F(VeltrinkSaves, Settings) {
	Config config;
	_saves->loadSettings(config);
	// The registered defaults do not replace the record's own.
	EXPECT_EQ(0, config.lightGunBias.x);
	EXPECT_EQ(-16, config.lightGunBias.y);

	ConfMan.setBool("mouse_control", true);
	ConfMan.setInt("controller_conf", 4);
	ConfMan.setBool("disable_stereo", true);
	ConfMan.setBool("lightgun_usage", true);
	ConfMan.setInt("lightgun_biasX", -7);
	ConfMan.setInt("lightgun_biasY", 12);
	_saves->loadSettings(config);
	EXPECT_EQ(1, config.mouseControl);
	EXPECT_EQ(4, config.controllerConf);
	EXPECT_EQ(1, config.disableStereo);
	EXPECT_EQ(1, config.lightGunUsage);
	EXPECT_EQ(-7, config.lightGunBias.x);
	EXPECT_EQ(12, config.lightGunBias.y);

	Config changed;
	changed.controllerConf = 2;
	changed.lightGunBias.y = -3;
	_saves->saveSettings(changed);
	EXPECT_EQ(2, ConfMan.getInt("controller_conf"));
	EXPECT_FALSE(ConfMan.getBool("mouse_control"));
	EXPECT_FALSE(ConfMan.getBool("lightgun_usage"));
	EXPECT_EQ(0, ConfMan.getInt("lightgun_biasX"));
	EXPECT_EQ(-3, ConfMan.getInt("lightgun_biasY"));

	EXPECT_TRUE(_saves->canSaveHere());
	_saves->enableSaving(false);
	EXPECT_FALSE(_saves->canSaveHere());
}

// What the title's options screen set is in the configuration file once the title ends, so the
// next start of the game reads the player's choice, not the one before it.
TEST_F(VeltrinkSaves, SettingsTheTitleWritesBackReachTheConfigurationFile) {
	Config chosen;
	chosen.controllerConf = 4;
	chosen.disableStereo = 1;
	chosen.lightGunUsage = 1;
	chosen.lightGunBias.x = -5;
	_saves->saveSettings(chosen);

	ConfMan.loadConfigFile(host().configFile());
	ConfMan.setActiveDomain(host().target());
	Config read;
	_saves->loadSettings(read);
	EXPECT_EQ(4, read.controllerConf);
	EXPECT_EQ(1, read.disableStereo);
	EXPECT_EQ(1, read.lightGunUsage);
	EXPECT_EQ(0, read.mouseControl);
	EXPECT_EQ(-5, read.lightGunBias.x);
	EXPECT_EQ(-16, read.lightGunBias.y);

	// A title that changed nothing leaves the file alone.
	ASSERT_EQ(0, remove(host().configFile().c_str()));
	_saves->saveSettings(read);
	struct stat st;
	EXPECT_NE(0, stat(host().configFile().c_str(), &st));
}

} // End of anonymous namespace
