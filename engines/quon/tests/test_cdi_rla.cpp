#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "common/endian.h"
#include "testing/testing.h"

#include "fixtures/cdi_game.h"
#include "fixtures/qnb_writer.h"
#include "fixtures/rla_stage.h"
#include "quon/cdi/compositor.h"
#include "quon/cdi/devices.h"
#include "quon/quon.h"

using namespace Quon;
using namespace QuonFixtures;

namespace {

const uint32 kStart = 0x40000000;
const uint32 kRunLength = 0x78000002;
const uint32 kBitmap = 0x10000000;

// What plane A and B show at each field of a play.
struct Shown {
	uint32 startA, fileA, startB, fileB, palette1;
	int32 pictures;
};
std::vector<Shown> g_fields;
RlaStage *g_stage = nullptr;
std::function<void()> g_onField;

void recordField() {
	g_fields.push_back({ g_stage->lct(0, 0), g_stage->lct(0, 3), g_stage->lct(1, 0), g_stage->lct(1, 3), g_stage->fct(21),
	                     Quon::g_engine->_rlaPictureCount });
	if (g_onField)
		g_onField();
}

// An animation on the stage, with the fields recorded.
struct Animation {
	QuonEngine &e;
	Testing::TestHost &host;
	RlaStage stage;
	IntNode node;

	Animation(QuonEngine &engine, Testing::TestHost &h, const std::vector<RlaItem> &items, byte pictureSectors = 3)
	    : e(engine), host(h), stage(engine) {
		const Bytes file = rlaFile(items, pictureSectors);
		host.writeGameFile("anim.rtf", file.data(), file.size());
		EXPECT_EQ(e.dsInit(1, 0, 1), 0);
		g_fields.clear();
		g_stage = &stage;
		g_onField = nullptr;
		node.callback = recordField;
		node.flags = IntNode::kFlagEveryField;
		e.addIntNode(&node);
	}
	~Animation() {
		e.deleteIntNode(&node);
		e.dsTerm();
		g_stage = nullptr;
		g_onField = nullptr;
	}
	int32 init(int16 mode, int16 streams = 0, const uint16 *numbers = nullptr) {
		const uint32 labels[4] = { kRlaStart, kRlaStart, kRlaStart, kRlaStart };
		return e.initRla("anim.rtf", kRlaFirstRecord, 0, streams, labels, numbers, mode);
	}
	uint32 start(const DsBuffer &b) const { return kStart | stage.busAddress(b.data); }
	uint32 startOf(const byte *pixels) const { return kStart | stage.busAddress(pixels); }
	bool allPixels(const byte *pixels, byte colour) const {
		for (uint32 i = 0; i < 384 * 240; i += 97) {
			if (pixels[i] != colour)
				return false;
		}
		return true;
	}
};

} // End of anonymous namespace

TEST(QuonRla, RefusesBadModesAndStreamCounts) {
	struct Case {
		int16 mode, streams;
		const char *warning;
	};
	const Case cases[] = {
		{ 5, 0, "The mode 5 is not valid" },
		{ -1, 0, "The mode -1 is not valid" },
		{ 0, 5, "The number of streams 5 is out of range" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.warning);
		inCDiGame([&](QuonEngine &e, Testing::TestHost &host) {
			Animation a(e, host, { rlaPicture(3) });
			Testing::WarningLog log("QuonEngine::");
			EXPECT_EQ(a.init(c.mode, c.streams), -1);
			ASSERT_EQ(log.messages.size(), 1u);
			EXPECT_NE(strstr(log.messages[0].c_str(), c.warning), nullptr);
			EXPECT_EQ(e._cdiStreamPlayer->position(CdiStreamPlayer::kFirstPath), -1) << "no file opened";
			EXPECT_EQ(e.doRla(kRlaStart, nullptr), 1) << "without a file the animation counts as interrupted";
		});
	}
}

// The player works in the drawing pages' pixels: a page whose pixels lie in a loaded member gives
// no more room than that member holds, whatever its size claims.
TEST(QuonRla, APageInAMemberGivesOnlyTheRoomItHolds) {
	inCDiGame([](QuonEngine &e, Testing::TestHost &host) {
		QnbWriter w;
		w.group().member(Bytes(64, 0), 0);
		const Bytes disc = QnbWriter::cdi(w.write());
		ASSERT_TRUE(host.writeGameFile("pages.qnb", disc.data(), disc.size()));
		e.initCallbacksCDi();
		QUONLib *lib = nullptr;
		ASSERT_TRUE(e.allocResourceIndex());
		ASSERT_TRUE(e.openQUONLib(&lib, &e._cdiCallbacks[0], "pages.qnb"));
		ASSERT_TRUE(e.getQUONGroup(lib, 0, 1));
		{
			Animation a(e, host, { rlaPalette(7), rlaPicture(3) });
			e.setResolvedPtr(a.stage.page(0, 1), 18, e.memberAddr(lib, 0));
			Common::forgetFileWarnings();
			Testing::WarningLog log("anim.rtf: QuonEngine::initRla()");
			EXPECT_EQ(a.init(0), -1);
			EXPECT_FALSE(log.messages.empty());
			e.termRla();
		}
		e.closeQUONLib(&lib);
	});
}

// A file whose background picture needs more room than its page gives is refused, told once
// naming the file.
TEST(QuonRla, ABackgroundLargerThanItsPageIsToldByItsFile) {
	inCDiGame([&](QuonEngine &e, Testing::TestHost &host) {
		// 60 sectors of 2,324 bytes: more than the 384 x 240 pixels of view port 1's page.
		Animation a(e, host, { rlaPalette(7), rlaPicture(3) }, 60);
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		const uint16 numbers[1] = { 1 };
		EXPECT_EQ(a.init(0, 1, numbers), -1);
		ASSERT_EQ(log.messages.size(), 1u);
		EXPECT_STREQ(log.messages[0].c_str(), "anim.rtf: QuonEngine::initRla(): Not enough memory for the background");
		e.termRla();
	});
}

TEST(QuonRla, PicturesGoToPlaneAWithTheirPalette) {
	inCDiGame([](QuonEngine &e, Testing::TestHost &host) {
		Animation a(e, host, { rlaPalette(40), rlaPicture(3), rlaPicture(4), rlaPicture(5) });
		ASSERT_EQ(a.init(0), 0);
		EXPECT_EQ(e.doRla(kRlaStart, nullptr), 0);
		EXPECT_EQ(e._rlaPictureCount, -1);

		// Each picture was shown from its buffer as a run-length file, the palette with the first.
		std::vector<uint32> shown;
		for (const Shown &f : g_fields) {
			if (f.pictures > 0 && (shown.empty() || shown.back() != f.startA)) {
				shown.push_back(f.startA);
				EXPECT_EQ(f.fileA, kRunLength);
				EXPECT_EQ(f.palette1, 0x8000FF00u) << "colour 0 green from the first picture on";
			}
		}
		// (The last one ends the record: the play is over before a field shows it.)
		EXPECT_EQ(shown, (std::vector<uint32>{ a.start(e._rlaPictures[0]), a.start(e._rlaPictures[1]) }));
		EXPECT_EQ(e._rlaReceived[0], &e._rlaPictures[2]);
		EXPECT_EQ(a.stage.lct(0, 0), kStart | a.stage.busAddress(a.stage.pixels(0, 0)));
		EXPECT_EQ(a.stage.fct(20), 0xC3000000u);
		EXPECT_EQ(a.stage.fct(22), 0x81000000u | rlaPaletteRgb(40, 1));
		EXPECT_EQ(a.stage.fct(85), 0xC3000001u);
		EXPECT_EQ(a.stage.fct(86), 0x80000000u | rlaPaletteRgb(40, 64));
		EXPECT_EQ(a.stage.fct(149), 0xBF000000u | rlaPaletteRgb(40, 127));
		EXPECT_EQ(e._colorTable[1], 0x8000FF00u);
		EXPECT_EQ(e._colorTable[65], 0xC3000001u);
		EXPECT_EQ(e._colorChanged & 1, 0) << "the next field took the changed colours into plane A's table";

		// The last picture stays in the displayed page, shown as a bitmap; page flipping resumes.
		EXPECT_TRUE(a.allPixels(a.stage.pixels(0, 0), 5));
		EXPECT_EQ(a.stage.lct(0, 0), a.startOf(a.stage.pixels(0, 0)));
		EXPECT_EQ(a.stage.lct(0, 3), kBitmap);
		for (int i = 0; i < 2; i++) {
			EXPECT_EQ(READ_BE_UINT16(a.stage.viewPort(i)) & 1, 1);
			EXPECT_EQ(e.getResolvedPtr(a.stage.viewPort(i), 32), a.stage.page(i, 1));
		}
		EXPECT_EQ(e.termRla(), 0);
		EXPECT_EQ(e._dsRecordCb, nullptr);
		EXPECT_EQ(e._dsPlayFlags & QuonEngine::kDsChannelZero, 0u);
	});
}

TEST(QuonRla, PressesInterruptByMode) {
	struct Case {
		const char *name;
		int16 mode, streams;
		std::vector<RlaItem> items;
		int32 pictures;  // plane-A pictures shown before the press took effect
		uint16 held;     // held pictures received
	};
	const uint16 numbers[3] = { 9, 9, 9 };
	const Case cases[] = {
		{ "mode 0 at the first pass", 0, 0, { rlaPicture(3), rlaPicture(4) }, 0, 0 },
		{ "mode 1 after the first picture", 1, 1, { rlaPicture(7), rlaPicture(3), rlaPicture(4), rlaPicture(5) }, 1, 1 },
		{ "mode 4 once three held pictures came", 4, 3,
		  { rlaPicture(7), rlaPicture(8), rlaPicture(9), rlaPicture(3), rlaPicture(4) }, 0, 3 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		inCDiGame([&](QuonEngine &e, Testing::TestHost &host) {
			Animation a(e, host, c.items);
			ASSERT_EQ(a.init(c.mode, c.streams, numbers), 0);
			ControllerRecord press;
			press.button1 = 5;
			EXPECT_EQ(e.doRla(kRlaStart, &press), 1);
			EXPECT_EQ(e._rlaFirstShown, c.pictures > 0 ? 1 : 0);
			EXPECT_EQ(e._rlaHeldCount, c.held);
			if (c.mode == 1) {
				// Interrupted in mode 1: the page is cleared, the held picture stays on plane B.
				EXPECT_TRUE(a.allPixels(a.stage.pixels(0, 0), 0));
				EXPECT_EQ(a.stage.lct(0, 0), a.startOf(a.stage.pixels(0, 0)));
				EXPECT_EQ(a.stage.lct(1, 0), kStart | a.stage.busAddress(e._rlaHeldMemory));
				EXPECT_EQ(a.stage.lct(0, 1), 0xC0041513u);
			}
			EXPECT_EQ(e.termRla(), 0);
			EXPECT_EQ(e._rlaHeldMemory != nullptr, c.mode == 1) << "mode 1 keeps its held picture";
			e.releaseRlaMemory(false);
		});
	}
}

// A player who quits while the animation's file opens gives its reads up: nothing is wrong with
// the file, and nothing is told.
TEST(QuonRla, AQuitWhileTheFileOpensIsNoFault) {
	inCDiGame([](QuonEngine &e, Testing::TestHost &host) {
		Animation a(e, host, { rlaPicture(3) });
		ASSERT_TRUE(host.loadEventScript("0 quit\n"));
		Testing::WarningLog log;
		EXPECT_EQ(a.init(0), -1);
		EXPECT_TRUE(e.shouldQuit());
		EXPECT_EQ(log.messages.size(), 0u) << (log.messages.empty() ? "" : log.messages[0].c_str());
	});
}

// A quit in the middle of a play gives it up where it is: the pictures it did not bring are no
// fault of the file, and nothing is told.
TEST(QuonRla, AQuitDuringThePlayIsNoFault) {
	for (int16 mode : { 0, 1, 2 }) {
		inCDiGame([mode](QuonEngine &e, Testing::TestHost &host) {
			Animation a(e, host, { rlaPicture(3), rlaPicture(4), rlaPicture(5), rlaPicture(6) });
			const uint16 numbers[2] = { 2, 3 };
			ASSERT_EQ(a.init(mode, mode == 2 ? 2 : 1, numbers), 0) << mode;
			g_onField = []() {
				if (Quon::g_engine->_rlaPictureCount == 1)
					Engine::quitGame();
			};
			Testing::WarningLog log;
			e.doRla(kRlaStart, nullptr);
			EXPECT_TRUE(e.shouldQuit());
			EXPECT_EQ(log.messages.size(), 0u) << mode << ": " << (log.messages.empty() ? "" : log.messages[0].c_str());
			e.termRla();
			e.releaseRlaMemory(false); // the held picture the game would free at its end
		});
	}
}

TEST(QuonRla, AStopRequestAbortsThePlay) {
	inCDiGame([](QuonEngine &e, Testing::TestHost &host) {
		Animation a(e, host, { rlaPicture(3), rlaPicture(4), rlaPicture(5), rlaPicture(6) });
		ASSERT_EQ(a.init(0), 0);
		g_onField = []() {
			if (Quon::g_engine->_rlaPictureCount == 1)
				Quon::g_engine->_streamStopRequest = 1;
		};
		EXPECT_EQ(e.doRla(kRlaStart, nullptr), 1);
		EXPECT_EQ(e._streamStopRequest, 0);
		EXPECT_TRUE(a.allPixels(a.stage.pixels(0, 0), 3)) << "the picture shown when it stopped";
		EXPECT_EQ(e.termRla(), 0);
	});
}

TEST(QuonRla, HeldPicturesComeAtTheirPictureNumber) {
	inCDiGame([](QuonEngine &e, Testing::TestHost &host) {
		Animation a(e, host, { rlaPicture(3) });
		e._rlaMode = 0;
		e._rlaPictureCount = 0;
		DsBuffer held[4], picture;
		const uint32 values[4] = { 5, 6, 7, 8 };
		for (int i = 0; i < 4; i++)
			e.dsBufferInit(&held[i], nullptr, a.stage.pixels(1, 1) + 4096 * i, 2324, rlNextCb, values[i]);
		e.dsBufferInit(&picture, nullptr, a.stage.pixels(0, 1), 2324, rlNextCb, 0);

		e.rlNext(0, &held[0]);
		const uint32 before = a.stage.lct(1, 0);
		for (int n = 1; n <= 5; n++) {
			e.rlNext(0, &picture);
			EXPECT_EQ(a.stage.lct(1, 0), n < 5 ? before : a.start(held[0])) << "picture " << n;
		}
		EXPECT_EQ(a.stage.lct(1, 3), kRunLength);
		EXPECT_EQ(e._rlaHeldShown, 1);
		EXPECT_EQ(e._rlaNextHeld, 1);

		// Three held pictures at most.
		e.rlNext(0, &held[1]);
		e.rlNext(0, &held[2]);
		Testing::WarningLog log("QuonEngine::");
		e.rlNext(0, &held[3]);
		ASSERT_EQ(log.messages.size(), 1u);
		EXPECT_NE(strstr(log.messages[0].c_str(), "Too many held pictures"), nullptr);
		EXPECT_EQ(e._rlaHeldCount, 3);
		EXPECT_EQ(e._rlaReceived[3], &held[2]);

		// A play that has ended takes nothing more.
		e._rlaPictureCount = -1;
		e.rlNext(0, &picture);
		EXPECT_EQ(e._rlaPictureCount, -1);
	});
}

TEST(QuonRla, PalettesBecomeFieldInstructions) {
	struct Case {
		int16 mode;
		uint32 value;
		int16 heldInUse;
		bool second;
	};
	const Case cases[] = {
		{ 0, 1, 0, false }, { 0, 1, 1, true }, { 0, 0, 1, false }, { 1, 1, 1, false },
		{ 2, 1, 1, true },  { 3, 1, 0, true }, { 3, 0, 1, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "mode " << c.mode << " value " << c.value << " held " << c.heldInUse);
		inCDiGame([&](QuonEngine &e, Testing::TestHost &) {
			e._rlaMode = c.mode;
			e._rlaHeldInUse = c.heldInUse;
			Bytes memory(2048, 0);
			for (int j = 0; j < 128; j++) {
				memory[3 * j] = 200;
				memory[3 * j + 1] = (byte)j;
				memory[3 * j + 2] = (byte)(255 - j);
			}
			DsBuffer palette;
			e.dsBufferInit(&palette, nullptr, memory.data(), 2048, clutNextCb, c.value);
			e.clutNext(0, &palette);
			EXPECT_EQ(c.second ? e._rlaSecondPalette : e._rlaFirstPalette, &palette);
			EXPECT_EQ(c.second ? e._rlaFirstPalette : e._rlaSecondPalette, nullptr);
			EXPECT_EQ(memory[0], 0);
			EXPECT_EQ(memory[1], 255);
			EXPECT_EQ(memory[2], 0);
			const uint32 bank = c.second ? 2 : 0;
			const byte *words = memory.data() + 1024;
			EXPECT_EQ(READ_BE_UINT32(words), 0xC3000000u | bank);
			EXPECT_EQ(READ_BE_UINT32(words + 4), 0x8000FF00u);
			EXPECT_EQ(READ_BE_UINT32(words + 4 * 64), 0xBF000000u | rlaPaletteRgb(200, 63));
			EXPECT_EQ(READ_BE_UINT32(words + 4 * 65), 0xC3000000u | (bank + 1));
			EXPECT_EQ(READ_BE_UINT32(words + 4 * 129), 0xBF000000u | rlaPaletteRgb(200, 127));
		});
	}
}

TEST(QuonRla, TheDemoCrossFadesBetweenThePlanes) {
	inCDiGame([](QuonEngine &e, Testing::TestHost &host) {
		// Pictures of 20 sectors: each outlasts the cross-fade of the one before.
		Animation a(e, host, { rlaPalette(10), rlaPicture(3), rlaPalette(20), rlaPicture(4) }, 20);
		ASSERT_EQ(a.init(3), 0);
		ASSERT_NE(e._rlaDemoMemory[0], nullptr);
		EXPECT_EQ(e.doRla(kRlaStart, nullptr), 0);
		// The first picture on plane A with the first palette, the second on plane B with the
		// second palette (colours 128 and up), each faded in.
		EXPECT_EQ(e._rlaDemoCount, 2);
		EXPECT_EQ(e._rlaLastDemoPlane, 0);
		bool sawA = false, sawB = false;
		for (const Shown &f : g_fields) {
			sawA = sawA || f.startA == kStart + a.stage.busAddress(e._rlaDemoMemory[0]);
			sawB = sawB || f.startB == kStart + a.stage.busAddress(e._rlaDemoMemory[1]);
		}
		EXPECT_TRUE(sawA);
		EXPECT_TRUE(sawB);
		EXPECT_EQ(a.stage.fct(150), 0xC3000002u);
		// At the end plane A takes plane B's picture and its colours.
		EXPECT_TRUE(a.allPixels(a.stage.pixels(0, 0), 4));
		EXPECT_EQ(e.getPackedColor(0), 0x00FF00u);
		EXPECT_EQ(e.getPackedColor(5), rlaPaletteRgb(20, 5));
		EXPECT_EQ(a.stage.fct(26), 0x85000000u | rlaPaletteRgb(20, 5));
		EXPECT_EQ(a.stage.lct(0, 0), a.startOf(a.stage.pixels(0, 0)));
		EXPECT_EQ(a.stage.lct(1, 0), a.startOf(a.stage.pixels(1, 0)));
		EXPECT_EQ(a.stage.lct(0, 3), kBitmap);
		EXPECT_EQ(a.stage.fct(4), 0xDB00003Fu);
		EXPECT_EQ(e.termRla(), 0);
		EXPECT_EQ(e._rlaDemoMemory[0], nullptr);
	});
}
