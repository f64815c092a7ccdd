// The memory words the scripts read and write.

#include <gtest/gtest.h>

#include "common/endian.h"
#include "common/memstream.h"
#include "testing/testing.h"

#include "fixtures/builders.h"
#include "fixtures/game_files.h"
#include "fixtures/mock_presentation.h"
#include "veltrink/memmap.h"
#include "veltrink/saveload.h"
#include "veltrink/veltrink.h"

using namespace Veltrink;
using namespace VeltrinkFixtures;

namespace {

// Runs script reads and writes of 16-bit memory words on a started engine and checks each effect
// where it lands: the game state, the recording graphics and sound provider, the interface's saved
// block, or a fatal error. SetUp starts a console CD engine on generated game files, then points
// the memory handler at the fixture's own GameState, so a test can change a setting there and read
// it back as a word.
class VeltrinkMemoryWords : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		ASSERT_TRUE(writeGameFiles(host()));
		GameDescription d = veltrinkGameDescription()->game;
		d.platform = Common::kPlatformConsoleCD;
		_engine.reset(new VeltrinkEngine(&host().system(), d));
		// The provider goes in before startUp(), so the engine starts with the recorders the tests
		// look at.
		_engine->setPresentationProvider(&provider);
		ASSERT_EQ(Common::kNoError, _engine->startUp().getCode());
		mem = _engine->memHandler();
		mem->setGameState(&state);
	}
	RecordingProvider provider;
	Common::ScopedPtr<VeltrinkEngine> _engine;
	MemAccessHandler *mem = nullptr;
	GameState state;
};

TEST_F(VeltrinkMemoryWords, SaveSlotsMarkAndSettings) {
	// With a save in slot 2, the word at 0x79E0 + 2 * 2 = 0x79E4 reads 1 and its neighbours read
	// 0.
	const Bytes save = saveFile(SaveFileSpec());
	ASSERT_TRUE(Testing::writeFile(host().saveDir() + "/" + SaveLoadManager::getSavegameFilename(2, host().target()),
	                               save.data(), save.size()));
	const struct {
		uint16 address, value;
	} reads[] = { { 0x79E0, 0 }, { 0x79E2, 0 }, { 0x79E4, 1 }, { 0x79E6, 0 }, { 0x79E8, 0 }, { 0x971A, 0 } };
	for (const auto &r : reads)
		EXPECT_EQ(r.value, mem->readWord(r.address)) << r.address;

	// The save mark keeps only the low byte: 0x1234 is stored as 0x34.
	mem->writeWord(0x79F0, 0x1234);
	EXPECT_EQ(0x34, mem->readWord(0x79F0));
	EXPECT_EQ(0x34, state.saveInfo.saveMark);

	EXPECT_EQ(0, mem->readWord(0x7972));
	state.config.lightGunUsage = 1;
	EXPECT_EQ(1, mem->readWord(0x7972));

	mem->writeWord(0x79EE, 0x1FF);
	EXPECT_EQ(0xFF, provider.gfx->vars[12]);
	// Zero and non-zero are all that counts here: 5 reaches the sound side as 1.
	mem->writeWord(0xFFFF, 5);
	EXPECT_EQ("reduceVolume2 1", provider.sound->calls.back());
	mem->writeWord(0xFFFF, 0);
	EXPECT_EQ("reduceVolume2 0", provider.sound->calls.back());
}

TEST_F(VeltrinkMemoryWords, VerbInterfaceWords) {
	mem->writeWord(0x9718, 12);
	mem->writeWord(0x971A, 2);
	mem->writeWord(0x971C, 0xFFF8);
	mem->writeWord(0x971E, 1);
	// The interpreter mode reads 0 whatever was written.
	EXPECT_EQ(0, mem->readWord(0x971A));
	// Reading 0x971A back cannot show what was written, so the values are taken from the
	// interface's saved block.
	Common::MemoryWriteStreamDynamic block(DisposeAfterUse::YES);
	_engine->ui()->saveState(&block, 0);
	const uint8 *b = block.getData();
	EXPECT_EQ(2, READ_BE_UINT16(b + 6));  // interpreter mode
	EXPECT_EQ(1, READ_BE_UINT16(b + 8));  // video phone
	EXPECT_EQ(12, READ_BE_UINT16(b + 10)); // input length
	// On the video phone the host cannot save.
	EXPECT_FALSE(_engine->ui()->canSaveHere());
	EXPECT_EQ(0, mem->readWord(0x96D6));
	EXPECT_EQ(0, mem->readWord(0x96DC));
}

TEST_F(VeltrinkMemoryWords, OtherAddressesStopTheGame) {
	const struct {
		bool write;
		uint16 address;
		const char *message;
	} cases[] = {
		{ false, 0x79E1, "readWord(): Unhandled address 0x79E1" },
		{ false, 0x0000, "readWord(): Unhandled address 0x0000" },
		{ true, 0x79E4, "writeWord(): Unhandled address 0x79E4" },
		{ true, 0x79EF, "writeWord(): Unhandled address 0x79EF" },
	};
	// Addresses match exactly, so 0x79E1 fails beside the readable 0x79E0. Reading and writing are
	// also separate: 0x79E4 can be read, as the save slot test shows, but not written.
	for (const auto &c : cases) {
		EXPECT_TRUE(Testing::expectFatalError(
			[&]() {
				if (c.write)
					mem->writeWord(c.address, 1);
				else
					mem->readWord(c.address);
			},
			c.message));
	}
}

} // End of anonymous namespace
