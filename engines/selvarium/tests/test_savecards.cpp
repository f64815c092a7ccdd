#include <gtest/gtest.h>

#include "common/memstream.h"
#include "common/ptr.h"
#include "common/savefile.h"
#include "common/system.h"
#include "engines/savecontainer.h"
#include "graphics/screen.h"
#include "testing/testing.h"

#include "fixtures/game_builder.h"
#include "fixtures/script_writer.h"
#include "selvarium/savegame.h"
#include "selvarium/selvarium.h"

using namespace Selvarium;
using namespace SelvariumTest;

namespace {

const uint32 kWhite = 0xFFFF;

// A started game showing a 360-degree save screen, with a white thumbnail saved in slot 1.
class SelvariumSaveCards : public ::testing::Test {
protected:
	void start(const char *gameId, const char *scriptName) {
		GameBuilder game(host);
		game.text(scriptName, "[bool]=a\n[warp]=saves.vr\n[test]=-1\nset a=1\n");
		game.cubePicture("saves.vr", 60);
		engine.reset(game.engine(gameId));
		ASSERT_TRUE(engine);
		ASSERT_EQ(Common::kNoError, engine->startUp().getCode());
		engine->tick(0.0f);
		ASSERT_TRUE(engine->vr().isVR());
		Graphics::ManagedSurface &thumb = engine->thumbnail();
		thumb.fillRect(Common::Rect(thumb.w, thumb.h), kWhite);
		engine->setContextLabel("Hall");
		engine->captureContext();
		ASSERT_EQ(Common::kNoError, engine->saveGameState(1, "one").getCode());
		ASSERT_EQ(Common::kNoError, engine->saveGameState(3, "three").getCode());
		ASSERT_EQ(Common::kNoError, engine->saveGameState(4, "four").getCode());
	}

	const Graphics::Surface &picture() {
		return const_cast<VR &>(engine->vr()).getSurface();
	}

	Testing::TestHost host;
	Common::ScopedPtr<SelvariumEngine> engine;
};

TEST_F(SelvariumSaveCards, ACardAcrossTheSeamSplits56And47Rows) {
	start("virrowen", "first.lst");
	engine->drawSlot(1, 0, 10, 200);
	// 56 rows in the top-left quadrant (200..255), the other 47 in the bottom-left one,
	// stored from row 768 on; the top-right quadrant below the place is untouched.
	const struct {
		int x, y;
		bool white;
	} cases[] = { { 10, 200, true }, { 148, 255, true }, { 149, 255, false }, { 10, 199, false }, { 10, 256, false },
		          { 10, 768, true }, { 10, 814, true }, { 10, 815, false }, { 9, 768, false } };
	for (const auto &c : cases)
		EXPECT_EQ(c.white, picture().getPixel(c.x, c.y) == kWhite) << c.x << "," << c.y;

	// In the right half the place moves to the top-right quadrant and runs on unsplit.
	engine->drawSlot(1, 0, 300, 200);
	EXPECT_EQ(kWhite, picture().getPixel(44, 456));
	EXPECT_EQ(kWhite, picture().getPixel(44, 558));
	EXPECT_NE(kWhite, picture().getPixel(44, 559));
}

TEST_F(SelvariumSaveCards, CardsOfTheFixedPlaces) {
	start("virrowen", "first.lst");
	// Slot 3 lies on face 3, in the left half.
	engine->drawSaveCard(3);
	EXPECT_EQ(kWhite, picture().getPixel(97, 1024 * 3 + 200));
	// Slot 2 would lie on face 4, in the right half: its top-right quadrant.
	const uint32 before = picture().getPixel(19, 1024 * 4 + 456);
	for (int slot : { 0, 9, -1, 1000 }) {
		WarningLog warnings;
		engine->drawSaveCard(slot);
		EXPECT_TRUE(warnings.contains(Common::String::format("save card %d out of range", slot).c_str())) << slot;
	}
	engine->drawSaveCard(2); // no save: nothing is drawn
	EXPECT_EQ(before, picture().getPixel(19, 1024 * 4 + 456));
}

// Game tessany draws its cards tilted onto their face: slot 3 and slot 4 share face 3, turned
// opposite ways, and nothing else changes.
TEST_F(SelvariumSaveCards, TiltedCardsOnTheirFace) {
	start("tessany", "intro.lst");
	const Graphics::Surface &pic = picture();
	Common::Array<uint32> original;
	for (int y = 0; y < pic.h; y++)
		for (int x = 0; x < pic.w; x++)
			original.push_back(pic.getPixel(x, y));
	auto changedRows = [&](int fromRow, int toRow) {
		int n = 0;
		for (int y = fromRow; y < toRow; y++)
			for (int x = 0; x < pic.w; x++)
				n += pic.getPixel(x, y) != original[y * pic.w + x];
		return n;
	};
	engine->drawSaveCard(3);
	const int onFace = changedRows(1024 * 3, 1024 * 4);
	EXPECT_GT(onFace, 1000);
	EXPECT_EQ(0, changedRows(0, 1024 * 3) + changedRows(1024 * 4, pic.h));
	// Slot 4 shares the face, turned the other way: it changes pixels slot 3 left alone.
	for (int y = 0; y < pic.h; y++)
		for (int x = 0; x < pic.w; x++)
			original[y * pic.w + x] = pic.getPixel(x, y);
	engine->drawSaveCard(4);
	EXPECT_GT(changedRows(1024 * 3, 1024 * 4), 0);
	EXPECT_EQ(0, changedRows(0, 1024 * 3) + changedRows(1024 * 4, pic.h));
}

// A card's place off the six faces of the picture draws nothing and is told once, naming
// the script.
TEST_F(SelvariumSaveCards, APlaceOffTheFacesDrawsNothing) {
	start("virrowen", "first.lst");
	const Graphics::Surface &pic = picture();
	Common::Array<uint32> original;
	for (int y = 0; y < pic.h; y++)
		for (int x = 0; x < pic.w; x++)
			original.push_back(pic.getPixel(x, y));
	const struct {
		int32 face, x, y;
	} cases[] = { { 6, 10, 200 }, { -1, 10, 200 }, { 3000000, 10, 200 }, { (int32)0x80000000, 10, 200 },
		          { 0, -1, 200 }, { 0, 512, 200 }, { 0, 0x7fffffff, 200 }, { 0, 10, -1 }, { 0, 10, 512 },
		          { 0, 10, 0x7fffffff } };
	WarningLog warnings;
	for (const auto &c : cases) {
		engine->drawSlot(1, c.face, c.x, c.y);
		int changed = 0;
		for (int y = 0; y < pic.h; y++)
			for (int x = 0; x < pic.w; x++)
				changed += pic.getPixel(x, y) != original[y * pic.w + x];
		EXPECT_EQ(0, changed) << c.face << " " << c.x << " " << c.y;
	}
	uint told = 0;
	for (const Common::String &m : warnings.messages())
		told += m.contains("first.lst: the save card of slot 1");
	EXPECT_EQ(1u, told);
	// The last place of a face still draws.
	engine->drawSlot(1, 5, 511, 511);
	EXPECT_EQ(kWhite, pic.getPixel(255, 1024 * 5 + 256 + 511));
}

// A save whose thumbnail is not of the game's size, or whose bitmap header is not the one the
// game writes, shows no card, and the save is told once, naming it.
TEST_F(SelvariumSaveCards, ADamagedSaveShowsNoCardAndIsToldOnce) {
	start("virrowen", "first.lst");
	const Common::String name = engine->getSaveStateName(1);
	Common::Array<byte> file;
	{
		Common::ScopedPtr<Common::InSaveFile> in(g_system->getSavefileManager()->openForLoading(name));
		ASSERT_TRUE(in);
		file.resize((uint32)in->size());
		in->read(file.data(), file.size());
	}
	Common::MemoryReadStream in(file.data(), file.size());
	ExtendedSavegameHeader header;
	ASSERT_TRUE(SaveContainer::readHeader(in, header));
	const uint32 headerSize = (uint32)in.pos();
	GameState record;
	ASSERT_TRUE(record.load(in));
	auto writeWith = [&](int16 w, int16 h, uint32 at, uint32 value) {
		GameState s = record;
		s.dibHeader = GameState::makeDibHeader(w, h);
		if (at)
			WRITE_LE_UINT32(&s.dibHeader[at], value);
		s.pixels.assign((uint32)(2 * w * h), 0xff);
		Common::ScopedPtr<Common::OutSaveFile> out(g_system->getSavefileManager()->openForSaving(name));
		ASSERT_TRUE(out);
		out->write(file.data(), headerSize);
		ASSERT_TRUE(s.save(*out));
		out->finalize();
	};
	const struct {
		const char *what;
		int16 w, h;
		uint32 at, value;
	} cases[] = {
		{ "a thumbnail wider than the game's", 300, 103, 0, 0 },
		{ "a thumbnail taller than the game's", 139, 2000, 0, 0 },
		{ "two planes", 139, 103, 12, 0x00100002 },
		{ "8 bits a pixel", 139, 103, 12, 0x00080001 },
		{ "another red mask", 139, 103, 40, 0x7c00 },
	};
	WarningLog warnings;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		writeWith(c.w, c.h, c.at, c.value);
		const uint32 before = picture().getPixel(200, 200), below = picture().getPixel(10, 1024 + 10);
		engine->drawSlot(1, 0, 10, 200);
		engine->drawSlot(1, 0, 10, 200);
		EXPECT_EQ(before, picture().getPixel(200, 200));
		EXPECT_EQ(below, picture().getPixel(10, 1024 + 10));
	}
	uint told = 0;
	for (const Common::String &m : warnings.messages())
		told += m.contains(name.c_str());
	EXPECT_EQ(1u, told);
}

TEST(SelvariumThumbnails, UprightScaledAndDamaged) {
	GameState s;
	s.width = 2;
	s.height = 2;
	// Rows bottom-up: the bottom row 1, 2, the top row 3, 4.
	s.pixels = { 1, 0, 2, 0, 3, 0, 4, 0 };
	const Graphics::PixelFormat rgb565 = Graphics::PixelFormat::createFormatRGB565();
	Common::ScopedPtr<Graphics::ManagedSurface> upright(s.getThumbnail(rgb565, 0));
	ASSERT_TRUE(upright);
	EXPECT_EQ(3u, upright->getPixel(0, 0));
	EXPECT_EQ(4u, upright->getPixel(1, 0));
	EXPECT_EQ(1u, upright->getPixel(0, 1));
	Common::ScopedPtr<Graphics::ManagedSurface> scaled(s.getThumbnail(rgb565, 4));
	ASSERT_TRUE(scaled);
	EXPECT_EQ(4, scaled->w);
	EXPECT_EQ(4, scaled->h);
	EXPECT_EQ(3u, scaled->getPixel(0, 0));
	EXPECT_EQ(1u, scaled->getPixel(0, 3));

	s.pixels.resize(6); // fewer pixels than the picture needs
	EXPECT_FALSE(Common::ScopedPtr<Graphics::ManagedSurface>(s.getThumbnail(rgb565, 0)));
	s.height = 0;
	EXPECT_FALSE(Common::ScopedPtr<Graphics::ManagedSurface>(s.getThumbnail(rgb565, 0)));
}

TEST_F(SelvariumSaveCards, TheThumbnailIsTheScreenBottomRowFirst) {
	start("virrowen", "first.lst");
	Graphics::Screen &screen = *engine->screen();
	const uint32 red = screen.format.RGBToColor(255, 0, 0), blue = screen.format.RGBToColor(0, 0, 255);
	screen.fillRect(Common::Rect(0, 0, screen.w, screen.h / 2), red);
	screen.fillRect(Common::Rect(0, screen.h / 2, screen.w, screen.h), blue);
	engine->saveThumbnail();
	const Graphics::ManagedSurface &thumb = engine->thumbnail();
	EXPECT_EQ(0xF800u, thumb.getPixel(0, thumb.h - 1));
	EXPECT_EQ(0x001Fu, thumb.getPixel(0, 0));
}

} // End of anonymous namespace

// Cards drawn into a warp's picture are gone when the game comes back to that warp: the
// picture is the one its file gives, however recently it was shown.
TEST(SelvariumWarpPictures, AWarpEnteredAgainShowsItsFilesPicture) {
	Testing::TestHost host;
	GameBuilder game(host);
	game.text("first.lst", "[bool]=a\n[warp]=saves.vr\n[test]=-1\nset a=1\n[warp]=hall.vr\n[test]=-1\nset a=2\n");
	game.cubePicture("saves.vr", 60);
	game.flatPicture("hall.vr", -60);
	Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
	ASSERT_TRUE(engine);
	ASSERT_EQ(Common::kNoError, engine->startUp().getCode());
	engine->tick(0.0f);
	Graphics::ManagedSurface &thumb = engine->thumbnail();
	thumb.fillRect(Common::Rect(thumb.w, thumb.h), kWhite);
	engine->captureContext();
	ASSERT_EQ(Common::kNoError, engine->saveGameState(1, "one").getCode());
	const uint32 asLoaded = engine->vr().getSurface().getPixel(10, 200);
	ASSERT_NE(kWhite, asLoaded);
	for (int visit = 0; visit < 2; visit++) {
		engine->drawSlot(1, 0, 10, 200);
		ASSERT_EQ(kWhite, engine->vr().getSurface().getPixel(10, 200));
		ASSERT_TRUE(engine->goToWarp("hall.vr", false));
		engine->tick(0.0f);
		EXPECT_FALSE(engine->vr().isVR());
		ASSERT_TRUE(engine->goToWarp("saves.vr", false));
		engine->tick(0.0f);
		ASSERT_TRUE(engine->vr().isVR());
		EXPECT_EQ(asLoaded, engine->vr().getSurface().getPixel(10, 200)) << "visit " << visit;
	}
}

namespace {

Common::Array<byte> picturePixels(const VR &vr) {
	return pixelBytes(vr.getSurface());
}

} // End of anonymous namespace

// Every pixel of a picture that cards were drawn into is as its file gave it when its warp is
// entered again, wherever the cards lay and whatever else was done to the picture.
TEST(SelvariumWarpPictures, EveryPixelIsAsLoadedAfterCardsWereDrawn) {
	const struct {
		const char *name;
		const char *gameId, *scriptName;
		void (*change)(SelvariumEngine &);
		const char *label;
	} cases[] = {
		{"a card across the seam", "virrowen", "first.lst", [](SelvariumEngine &e) { e.drawSlot(1, 0, 10, 200); }, "Hall"},
		{"a card low, then one higher up", "virrowen", "first.lst", [](SelvariumEngine &e) {
			e.drawSlot(1, 4, 300, 200);
			e.drawSlot(3, 1, 10, 100);
		}, "Hall"},
		{"tilted cards", "tessany", "intro.lst", [](SelvariumEngine &e) {
			e.drawSaveCard(3);
			e.drawSaveCard(4);
		}, "Hall"},
		{"waves, then a card", "virrowen", "first.lst", [](SelvariumEngine &e) {
			e.showWaves();
			e.drawSlot(1, 2, 10, 100);
		}, "Hall"},
		{"a card of thirty lines of text", "virrowen", "first.lst", [](SelvariumEngine &e) { e.drawSlot(1, 1, 300, 0); },
		 "A\nB\nC\nD\nE\nF\nG\nH\nI\nJ\nK\nL\nM\nN\nO\nP\nQ\nR\nS\nT\nU\nV\nW\nX\nY\nZ\nA\nB\nC\nD"},
	};
	// Blocks of many levels, so that a row put back in another place shows.
	Common::Array<BlockCoefs> blocks = uniformBlocks(true, 0, 0, 0);
	for (uint i = 0; i < blocks.size(); i++)
		blocks[i].coef[0][0] = (int16)((i * 37) % 160 - 80);
	VRFileWriter w(false);
	w.addPicture(true, 100, blocks);
	const Common::Array<byte> file = w.finish();
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Testing::TestHost host;
		GameBuilder game(host);
		game.text(c.scriptName, "[bool]=a\n[warp]=saves.vr\n[test]=-1\nset a=1\n[warp]=hall.vr\n[test]=-1\nset a=2\n");
		game.bytes("saves.vr", file);
		game.flatPicture("hall.vr", -60);
		Common::ScopedPtr<SelvariumEngine> engine(game.engine(c.gameId));
		ASSERT_TRUE(engine);
		ASSERT_EQ(Common::kNoError, engine->startUp().getCode());
		engine->tick(0.0f);
		ASSERT_TRUE(engine->vr().isVR());
		Graphics::ManagedSurface &thumb = engine->thumbnail();
		thumb.fillRect(Common::Rect(thumb.w, thumb.h), kWhite);
		engine->setContextLabel(c.label);
		engine->captureContext();
		for (int slot : { 1, 3, 4 })
			ASSERT_EQ(Common::kNoError, engine->saveGameState(slot, "a save").getCode());
		const Common::Array<byte> loaded = picturePixels(engine->vr());
		for (int visit = 0; visit < 2; visit++) {
			SCOPED_TRACE(visit);
			c.change(*engine);
			ASSERT_FALSE(picturePixels(engine->vr()) == loaded) << "no card was drawn";
			ASSERT_TRUE(engine->goToWarp("hall.vr", false));
			engine->tick(0.0f);
			ASSERT_TRUE(engine->goToWarp("saves.vr", false));
			engine->tick(0.0f);
			EXPECT_TRUE(picturePixels(engine->vr()) == loaded) << "the picture entered again is not as loaded";
			EXPECT_FALSE(engine->vr().waves);
		}
	}
}

// Past the pictures kept, each warp entered shows its own file's picture, flat or 360-degree,
// whichever picture's pixels it is decoded into.
TEST(SelvariumWarpPictures, PicturesPastTheKeptOnesShowTheirFiles) {
	const int kWarps = 9;
	Testing::TestHost host;
	GameBuilder game(host);
	Common::String script = "[bool]=a\n";
	Common::Array<Common::Array<byte> > files;
	for (int i = 0; i < kWarps; i++) {
		// Flat and 360-degree pictures in turn, each of its own levels.
		const bool cube = i % 3 != 1;
		Common::Array<BlockCoefs> blocks = uniformBlocks(cube, 0, 0, 0);
		for (uint k = 0; k < blocks.size(); k++)
			blocks[k].coef[0][0] = (int16)((k * (29 + 2 * i)) % 160 - 80);
		VRFileWriter w(false);
		w.addPicture(cube, 100, blocks);
		files.push_back(w.finish());
		const Common::String name = Common::String::format("p%d.vr", i);
		game.bytes(name, files.back());
		script += Common::String::format("[warp]=%s\n[test]=-1\n", name.c_str());
	}
	game.text("first.lst", script);
	Common::ScopedPtr<SelvariumEngine> engine(game.engine("virrowen"));
	ASSERT_TRUE(engine);
	ASSERT_EQ(Common::kNoError, engine->startUp().getCode());
	engine->tick(0.0f);
	const Graphics::PixelFormat format = engine->vr().getSurface().format;
	const int order[] = { 1, 2, 3, 4, 5, 6, 7, 8, 0, 4, 1, 7 };
	for (int i : order) {
		SCOPED_TRACE(i);
		ASSERT_TRUE(engine->goToWarp(Common::String::format("p%d.vr", i), false));
		engine->tick(0.0f);
		Common::MemoryReadStream in(files[i].data(), files[i].size());
		const VR file = format == Graphics::PixelFormat::createFormatRGB565() ? VR::loadStatic(format, in)
		                                                                     : VR::loadDeferredFrom565(format, in);
		EXPECT_EQ(file.getSurface().w, engine->vr().getSurface().w);
		EXPECT_EQ(file.getSurface().h, engine->vr().getSurface().h);
		EXPECT_TRUE(picturePixels(engine->vr()) == picturePixels(file));
	}
}
