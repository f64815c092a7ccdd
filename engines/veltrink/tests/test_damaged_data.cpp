// The demo game with one of its files damaged where a player's copy may be: the game stops
// with a message that names the file.

#include <gtest/gtest.h>

#include "audio/audiocd.h"
#include "common/endian.h"
#include "common/fs.h"
#include "engines/engine.h"
#include "testing/testing.h"

#include "fixtures/demo_game.h"
#include "veltrink/detection.h"
#include "veltrink/metaengine.h"

using namespace Veltrink;
using namespace VeltrinkFixtures;

namespace {

TEST(VeltrinkDamagedData, TheMessageNamesTheFile) {
	struct Case {
		const char *file;
		uint32 offset;
		Bytes bytes;
		const char *message;
	};
	const Case cases[] = {
		// An operation of the keeper's first animation command.
		{ "SP06.BIN", 88, bytesOf({ 0 }), "SP06.BIN: m_animOps(): Unknown command 100" },
		// The same command naming slot 64 for its operation 0.
		{ "SP06.BIN", 88, bytesOf({ 0, 0, 0, 0x40, 0, 0 }),
		  "SP06.BIN: m_animOps(): Slot 64 is not one of the 64 animation slots" },
		// The flag the opening script tests first, and the module its load command names.
		{ "SP06.BIN", 1, bytesOf({ 0xFF }), "SP06.BIN: getFlags(): Flag selector 0xFF07 is out of range" },
		{ "SP06.BIN", 23, bytesOf({ 0x7F }), "SP06.BIN: loadModule(): Unable to load module 127" },
		// The same naming a file of another kind: the resident block, a sound driver's file, the
		// script itself.
		{ "SP06.BIN", 23, bytesOf({ 96 }), "SP06.BIN: m_loadResource(): File 96 (SUBCODE.BIN) is not a data module" },
		{ "SP06.BIN", 23, bytesOf({ 53 }), "SP06.BIN: m_loadResource(): File 53 (FMWR_1.BIN) is not a data module" },
		{ "SP06.BIN", 23, bytesOf({ 63 }), "SP06.BIN: m_loadResource(): File 63 (SP06.BIN) is not a data module" },
		// The packed length of the keeper's room's first picture.
		{ "DATA_A0.BIN", 262, bytesOf({ 0xFF, 0xFF }), "DATA_A0.BIN: loadDataFromGfxScript(): Decode size mismatch" },
		// The address of the first resident sound, out in the resources, and before the samples.
		{ "PCMLT_01.BIN", 16406, bytesOf({ 0x00, 0x15, 0x50, 0x00 }),
		  "PCMLD_01.BIN: getSamplesStream(): Assertion failed: addr < 0x65000 || _pcmResourceNumber >= 0 (sound address "
		  "0x155010 of PCMLT_01.BIN)" },
		{ "PCMLT_01.BIN", 16406, bytesOf({ 0x00, 0x00, 0x00, 0x10 }),
		  "PCMDRMDT.BIN: getSamplesStream(): Error reading file (sound address 0x20 of PCMLT_01.BIN)" },
		// A control code's operand in the keeper's first words, which then run on into codes the
		// font has no glyph for.
		{ "SP06.BIN", 56, bytesOf({ 0x00, 0x00 }), "SP06.BIN: drawGlyph(): Invalid char 00D2" },
		// The low half of the address of the module's table of graphics scripts.
		{ "DATA_A0.BIN", 6, bytesOf({ 0xFF, 0xFF }), "DATA_A0.BIN: runScript(): Unknown opcode 0xaa" },
		// The type of the room's first palette event.
		{ "DATA_A0.BIN", 280, bytesOf({ 0x7F }), "DATA_A0.BIN: SCDPalette::processEventQueue(): Invalid opcode 0x7f" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		Testing::TestHost host;
		host.system().setKeepAllFrames(false);
		host.system().setAudioCDManager(new FakeAudioCDManager());
		Common::String events;
		ASSERT_TRUE(writeDemoGame(host, events));
		ASSERT_TRUE(host.loadEventScript(events));
		Common::String text;
		ASSERT_TRUE(Common::readNativeFile((host.gameDir() + "/" + c.file).c_str(), text));
		Bytes file((const uint8 *)text.c_str(), (const uint8 *)text.c_str() + text.size());
		ASSERT_LE(c.offset + c.bytes.size(), file.size());
		for (uint i = 0; i < c.bytes.size(); i++)
			file[c.offset + i] = c.bytes[i];
		ASSERT_TRUE(host.writeGameFile(c.file, file.data(), file.size()));
		const DetectedGames found = VeltrinkMetaEngineDetection().detectGames(host.gameDir());
		ASSERT_EQ(1u, found.size());
		VeltrinkMetaEngine meta;
		Common::ScopedPtr<Engine> engine(host.createEngine(meta, found[0].desc));
		ASSERT_TRUE(engine);
		EXPECT_TRUE(Testing::expectFatalError([&]() { host.runEngine(engine.get(), 4000); }, c.message));
	}
}

} // End of anonymous namespace
