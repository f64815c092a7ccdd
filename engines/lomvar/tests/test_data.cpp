#include <gtest/gtest.h>

#include "common/ptr.h"
#include "common/stream.h"
#include "graphics/screen.h"
#include "gui/message.h"
#include "testing/testing.h"

#include "fixtures/game_files.h"
#include "lomvar/lomvar.h"
#include "screen_fixture.h"

using namespace Lomvar;
using namespace LomvarFixtures;

namespace {

class LomvarData : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		GameOptions options;
		options.screens = false;
		options.computer = false;
		options.uiSound = false;
		options.system = false;
		ASSERT_TRUE(writeGame(host(), options));
		engine.reset(new QEXEngine(&host().system(), lomvarGameDescription(0)));
		ASSERT_TRUE(engine->initializeSearchPaths());
	}
	void TearDown() override {
		engine.reset();
		Testing::HostFixture::TearDown();
	}

	// Writes a one-byte file whose byte tells which copy was found.
	void put(const Common::String &name, char tag) {
		ASSERT_TRUE(host().writeGameFile(name, Common::String(tag)));
	}

	// The tag of the stream found for a disc picture, and the name it was found under.
	Common::String find(int disc, const Common::String &path, bool anyDisc, Common::String *found = nullptr) {
		Common::String name;
		Common::ScopedPtr<Common::SeekableReadStream> s(engine->createDiscImageReadStream(disc, path, name, anyDisc));
		if (found)
			*found = name;
		if (!s)
			return "-";
		return Common::String((char)s->readByte());
	}

	Common::ScopedPtr<QEXEngine> engine;
};

} // End of anonymous namespace

// Picture paths: the name asked for, then the picture folder's ".pic", then the 256-colour
// variant; a "/16m/" path on every disc from the given one on (wrapping from 5 to 1).
TEST_F(LomvarData, DiscPictureFallbacks) {
	// Disc 5 comes before disc 1 when disc 4 is asked for.
	put("qex1/bmp/still/16m/pgood.bmp", '1');
	put("qex5/bmp/still/16m/pgood.bmp", '5');
	Common::String found;
	EXPECT_EQ("5", find(4, "bmp/still/16m/pgood.bmp", false, &found));
	EXPECT_EQ("bmp/still/16m/pgood.bmp", found);
	EXPECT_EQ("1", find(1, "bmp/still/16m/pgood.bmp", false));

	// The picture folder's name, on disc 2, before the 256-colour picture on disc 4.
	put("qex2/pict/still/pbad.pic", 'p');
	put("qex4/bmp/still/256/pbad.bmp", 'b');
	EXPECT_EQ("p", find(4, "bmp/still/16m/pbad.bmp", false, &found));
	EXPECT_EQ("pict/still/pbad.pic", found);
	put("qex4/bmp/still/256/pstaff.bmp", 's');
	EXPECT_EQ("s", find(4, "BMP/still/16m/pstaff.bmp", false, &found));
	EXPECT_EQ("bmp/still/256/pstaff.bmp", found);
	// Nothing found: the last candidate tried.
	EXPECT_EQ("-", find(4, "bmp/still/16m/none.bmp", false, &found));
	EXPECT_EQ("bmp/still/256/none.bmp", found);

	// Without "/16m/": the path and the ".pic", on the given disc only unless any disc is asked for.
	put("qex2/bmp/select/sel001.bmp", 'x');
	put("qex1/pict/select/sel002.pic", 'y');
	EXPECT_EQ("-", find(1, "bmp/select/sel001.bmp", false));
	EXPECT_EQ("x", find(1, "bmp/select/sel001.bmp", true));
	EXPECT_EQ("y", find(1, "bmp/select/sel002.bmp", false, &found));
	EXPECT_EQ("pict/select/sel002.pic", found);

	// Not a picture path: the path itself, on the given disc or on all five.
	put("qex2/movie/mov0007.avi", 'm');
	EXPECT_EQ("-", find(1, "movie/mov0007.avi", false));
	EXPECT_EQ("m", find(5, "movie/mov0007.avi", true));
	EXPECT_EQ("-", find(6, "movie/mov0007.avi", true));
	EXPECT_EQ("-", find(0, "movie/mov0007.avi", true));
}

// Program files come from the game folder and its program and picture folders; disc files
// by their path inside the disc folder, whatever the case of the folder names.
TEST_F(LomvarData, ProgramAndDiscStreams) {
	put("Program/se.wav", 'w');
	put("QEX2/Movie/MOV0012.AVI", 'v');
	engine.reset(new QEXEngine(&host().system(), lomvarGameDescription(0)));
	ASSERT_TRUE(engine->initializeSearchPaths());
	Common::ScopedPtr<Common::SeekableReadStream> s(engine->createProgramReadStream("se.wav"));
	ASSERT_TRUE(s);
	EXPECT_EQ('w', s->readByte());
	s.reset(engine->createDiscReadStream(2, "movie/mov0012.avi"));
	ASSERT_TRUE(s);
	EXPECT_EQ('v', s->readByte());
	s.reset(engine->createMovieReadStream(12));
	EXPECT_FALSE(s);
	ASSERT_TRUE(engine->switchActiveMediaDisc(2));
	s.reset(engine->createMovieReadStream(12));
	EXPECT_TRUE(s);
	s.reset(engine->createDiscReadStream(6, "movie/mov0012.avi"));
	EXPECT_FALSE(s);
}

// A disc folder without a file counts as missing.
TEST_F(LomvarData, SwitchingDiscs) {
	EXPECT_FALSE(engine->switchActiveMediaDisc(3));
	EXPECT_EQ(1, engine->getActiveMediaDisc());
	EXPECT_FALSE(engine->switchActiveMediaDisc(0));
	EXPECT_FALSE(engine->switchActiveMediaDisc(6));
	EXPECT_TRUE(engine->switchActiveMediaDisc(5));
	EXPECT_EQ(5, engine->getActiveMediaDisc());
}

// The dispatcher's disc check follows state word 2 (the zero-based disc index).
TEST_F(LomvarData, RequiredDisc) {
	struct Case {
		uint32 index;
		int disc;
		bool fault;
		const char *warning;
	} cases[] = {
		{ 0, 1, false, nullptr },
		{ 1, 2, false, nullptr },
		{ 2, 1, true, "QEXEngine::checkCurrentMediaPathReady(): Missing installed media directory qex3" },
		{ 5, 1, true, "QEXEngine::checkCurrentMediaPathReady(): Invalid required media index 6 from script state 5" },
		{ 0xFFFFFFFF, 1, true, "QEXEngine::checkCurrentMediaPathReady(): Invalid required media index 0 from script state 4294967295" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.index);
		engine->resetGameState();
		engine->switchActiveMediaDisc(1);
		engine->scriptFault = false;
		engine->gameState[2] = c.index;
		engine->gameState[34] = 7;
		Testing::WarningLog log;
		engine->checkCurrentMediaPathReady();
		EXPECT_EQ(c.disc, engine->getActiveMediaDisc());
		EXPECT_EQ(c.fault, engine->scriptFault);
		// A change of disc empties the replay history.
		EXPECT_EQ(c.index == 1 ? 0u : 7u, engine->gameState[34]);
		if (c.warning) {
			ASSERT_EQ(1u, log.messages.size());
			EXPECT_EQ(Common::String(c.warning), log.messages[0]);
		} else {
			EXPECT_TRUE(log.messages.empty());
		}
	}
	// The plain-presentation flag blanks the screen and resets the disc index.
	engine->scriptFault = false;
	engine->switchActiveMediaDisc(2);
	engine->gameState[2] = 1;
	engine->gameState[5] = 1;
	engine->checkCurrentMediaPathReady();
	EXPECT_EQ(0u, engine->gameState[2]);
	EXPECT_EQ(1, engine->getActiveMediaDisc());
	EXPECT_EQ(kScreenModeNone, engine->getScreenMode());
}

// Each sheet picture is read once and kept in a slot of its own: reading another does not put
// it out, so a screen that comes back reads none again; a missing picture is looked for again.
TEST_F(LomvarData, PictureCache) {
	const Bytes main = writeSolidBmp(8, 4, 0x102030);
	const Bytes chip = writeSolidBmp(4, 4, 0x405060);
	const Bytes sys = writeSolidBmp(4, 2, 0x708090);
	ASSERT_TRUE(host().writeGameFile("16mmain.bmp", main.data(), main.size()));
	ASSERT_TRUE(host().writeGameFile("pict/16mchip.bmp", chip.data(), chip.size()));
	ASSERT_TRUE(host().writeGameFile("16msys.bmp", sys.data(), sys.size()));
	engine.reset(new QEXEngine(&host().system(), lomvarGameDescription(0)));
	ASSERT_TRUE(engine->initializeSearchPaths());
	uint8 r, g, b;

	const Graphics::Surface *first = engine->getUiBitmap("16mmain.bmp");
	ASSERT_TRUE(first);
	EXPECT_EQ(8, first->w);
	const Graphics::Surface *chipPicture = engine->getUiBitmap("16mchip.bmp");
	ASSERT_TRUE(chipPicture);
	EXPECT_FALSE(engine->getUiBitmap("16mmap.bmp"));
	const Graphics::Surface *sysPicture = engine->getUiBitmap("16msys.bmp");
	ASSERT_TRUE(sysPicture);
	EXPECT_EQ(4, sysPicture->w);

	// The main picture changed on disk is not read again: the one kept is still shown.
	const Bytes changed = writeSolidBmp(8, 4, 0xA0B0C0);
	ASSERT_TRUE(host().writeGameFile("16mmain.bmp", changed.data(), changed.size()));
	const Graphics::Surface *again = engine->getUiBitmap("16mmain.bmp");
	ASSERT_TRUE(again);
	again->format.colorToRGB(again->getPixel(7, 3), r, g, b);
	EXPECT_EQ(0x102030u, (uint32)r << 16 | (uint32)g << 8 | b);
	EXPECT_EQ(first, again);
	EXPECT_EQ(chipPicture, engine->getUiBitmap("16mchip.bmp"));
	EXPECT_EQ(sysPicture, engine->getUiBitmap("16msys.bmp"));
	// The missing map, once it is there, is found.
	const Bytes map = writeSolidBmp(6, 2, 0x112233);
	ASSERT_TRUE(host().writeGameFile("16mmap.bmp", map.data(), map.size()));
	const Graphics::Surface *mapPicture = engine->getUiBitmap("16mmap.bmp");
	ASSERT_TRUE(mapPicture);
	EXPECT_EQ(6, mapPicture->w);

	// Pictures to draw on are copies; the kept one stays as it was.
	SurfacePtr copy(engine->loadBitmap("16mmain.bmp"));
	ASSERT_TRUE(copy);
	EXPECT_NE(engine->getUiBitmap("16mmain.bmp"), copy.get());
	const Graphics::PixelFormat &f = copy->format;
	f.colorToRGB(copy->getPixel(7, 3), r, g, b);
	EXPECT_EQ(0x10, r);
	EXPECT_EQ(0x20, g);
	EXPECT_EQ(0x30, b);
}

namespace {

uint32 threeColours(int x, int y) {
	static const uint32 kColours[3] = { 0x102030, 0xF08040, 0x01FE7F };
	return kColours[(x + y) % 3];
}

} // End of anonymous namespace

// Pictures come in the screen's format whatever it is: each colour channel in its place, alpha
// kept where both have it and opaque where only the screen has it.
TEST_F(LomvarData, PicturesInTheScreenFormat) {
	const Bytes bmp = writeBmp(5, 3, &threeColours);
	ASSERT_TRUE(host().writeGameFile("qex1/pict/p.bmp", bmp.data(), bmp.size()));
	// A PNG with a half-transparent pixel.
	Graphics::Surface source;
	source.create(2, 1, Graphics::PixelFormat::createFormatRGBA32());
	source.setPixel(0, 0, source.format.ARGBToColor(0x80, 0x11, 0x22, 0x33));
	source.setPixel(1, 0, source.format.ARGBToColor(0xFF, 0xC0, 0x80, 0x40));
	const Bytes png = writePng(source);
	source.free();
	ASSERT_TRUE(host().writeGameFile("qex1/pict/p.png", png.data(), png.size()));
	engine.reset(new QEXEngine(&host().system(), lomvarGameDescription(0)));
	ASSERT_TRUE(engine->initializeSearchPaths());

	const struct Case {
		const char *name;
		Graphics::PixelFormat format;
	} cases[] = {
		{"alpha, red, green, blue", Graphics::PixelFormat::createFormatARGB32()},
		{"red, green, blue, alpha", Graphics::PixelFormat::createFormatRGBA32()},
		{"blue, green, red, alpha", Graphics::PixelFormat::createFormatBGRA32()},
		{"alpha, blue, green, red", Graphics::PixelFormat::createFormatABGR32()},
		{"no alpha, red, green, blue", Graphics::PixelFormat(4, 8, 8, 8, 0, 16, 8, 0, 0)},
		{"16-bit 5-6-5", Graphics::PixelFormat(2, 5, 6, 5, 0, 11, 5, 0, 0)},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		engine->screen.reset(new Graphics::Screen(8, 8, c.format));
		SurfacePtr picture(engine->loadImageFromStream(engine->createDiscReadStream(1, "pict/p.bmp"), "pict/p.bmp"));
		ASSERT_TRUE(picture);
		ASSERT_EQ(c.format, picture->format);
		ASSERT_EQ(5, picture->w);
		ASSERT_EQ(3, picture->h);
		for (int y = 0; y < 3; y++) {
			for (int x = 0; x < 5; x++) {
				const uint32 rgb = threeColours(x, y);
				EXPECT_EQ(c.format.ARGBToColor(0xFF, (uint8)(rgb >> 16), (uint8)(rgb >> 8), (uint8)rgb), picture->getPixel(x, y))
				    << x << ", " << y;
			}
		}
		SurfacePtr translucent(engine->loadImageFromStream(engine->createDiscReadStream(1, "pict/p.png"), "pict/p.png"));
		ASSERT_TRUE(translucent);
		ASSERT_EQ(c.format, translucent->format);
		EXPECT_EQ(c.format.ARGBToColor(0x80, 0x11, 0x22, 0x33), translucent->getPixel(0, 0));
		EXPECT_EQ(c.format.ARGBToColor(0xFF, 0xC0, 0x80, 0x40), translucent->getPixel(1, 0));
	}
	engine->screen.reset();
}

// A picture that is not what its name says is refused with a warning.
TEST_F(LomvarData, UndecodablePicture) {
	ASSERT_TRUE(host().writeGameFile("qex1/bmp/still/16m/pstill_1.bmp", "not a picture"));
	engine.reset(new QEXEngine(&host().system(), lomvarGameDescription(0)));
	ASSERT_TRUE(engine->initializeSearchPaths());
	Common::forgetFileWarnings();
	Testing::WarningLog log;
	EXPECT_FALSE(engine->loadDiscBitmap("bmp/still/16m/pstill_1.bmp"));
	// Told once, by the decoder, naming the file; the game's own line about the same file is
	// not told again.
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_TRUE(log.messages[0].hasPrefix("bmp/still/16m/pstill_1.bmp: BMP: ")) << log.messages[0].c_str();
}

// A picture wider or taller than any the game shows is refused by the decoder from its header,
// before its pixels are set aside, naming the file.
TEST_F(LomvarData, PictureLargerThanTheGameShows) {
	const char *const kRefusal = "bmp/still/16m/pstill_1.bmp: BMP: picture too large";
	struct Case {
		const char *name;
		int w, h;
		const char *refusal; // null: shown
	} cases[] = {
		{"2048 x 8", 2048, 8, nullptr},
		{"2049 x 8", 2049, 8, kRefusal},
		{"8 x 2049", 8, 2049, kRefusal},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const Bytes picture = writeSolidBmp(c.w, c.h, 0x102030);
		ASSERT_TRUE(host().writeGameFile("qex1/bmp/still/16m/pstill_1.bmp", picture.data(), picture.size()));
		engine.reset(new QEXEngine(&host().system(), lomvarGameDescription(0)));
		ASSERT_TRUE(engine->initializeSearchPaths());
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		SurfacePtr shown(engine->loadDiscBitmap("bmp/still/16m/pstill_1.bmp"));
		EXPECT_EQ(shown != nullptr, c.refusal == nullptr);
		if (c.refusal) {
			ASSERT_EQ(1u, log.messages.size());
			EXPECT_EQ(Common::String(c.refusal), log.messages[0]);
		}
	}
}

namespace {

class LomvarScreenPictures : public LomvarTests::ScreenFixture {};

Bytes readGameFile(const Common::String &path) {
	Bytes b;
	FILE *in = fopen(path.c_str(), "rb");
	if (!in)
		return b;
	b.resize(1 << 22);
	b.resize(fread(b.data(), 1, b.size(), in));
	fclose(in);
	return b;
}

} // End of anonymous namespace

// A picture that a screen is drawn from, of the game folder or of a disc, missing or cut short,
// leaves that part of the screen undrawn: the player is told which file it is, once however
// often it is asked for, and the game goes on.
TEST_F(LomvarScreenPictures, AScreensMissingOrDamagedPictureIsToldOnceByItsFile) {
	struct Case {
		const char *file; // in the game folder
		const char *told;
		bool (*show)(QEXEngine &); // whether something was shown
	};
	const Case cases[] = {
		{ "256com.bmp", "256com.bmp", [](QEXEngine &e) { return e.showComputerScreen(); } },
		{ "16msys.bmp", "16msys.bmp", [](QEXEngine &e) { return e.showSystemScreen(); } },
		{ "16mtitle.bmp", "16mtitle.bmp", [](QEXEngine &e) { return e.showTitleScreen(); } },
		{ "16mmap.bmp", "16mmap.bmp", [](QEXEngine &e) { return e.showMapScreen(); } },
		{ "16mmain.bmp", "16mmain.bmp", [](QEXEngine &e) { return e.showMainSceneScreen(); } },
		{ "qex1/bmp/select/16m/sel001.bmp", "bmp/select/16m/sel001.bmp",
		  [](QEXEngine &e) { return SurfacePtr(e.loadDiscBitmap("bmp/select/16m/sel001.bmp")) != nullptr; } },
		{ "qex1/bmp/comp/pcom_22a.bmp", "bmp/comp/pcom_22a.bmp",
		  [](QEXEngine &e) { return SurfacePtr(e.loadDiscBitmapFromAnyDisc("bmp/comp/pcom_22a.bmp")) != nullptr; } },
	};
	for (const Case &c : cases) {
		const Common::String path = host().gameDir() + "/" + c.file;
		const Bytes good = readGameFile(path);
		ASSERT_FALSE(good.empty()) << c.file;
		for (bool cut : { false, true }) {
			SCOPED_TRACE(Common::String::format("%s %s", c.file, cut ? "cut at half" : "missing").c_str());
			if (cut)
				ASSERT_TRUE(host().writeGameFile(c.file, good.data(), good.size() / 2));
			else
				ASSERT_EQ(0, remove(path.c_str()));
			start();
			GUI::MessageDialog::setHeadlessAnswer(0);
			GUI::MessageDialog(Common::U32String("none")).runModal();
			EXPECT_FALSE(c.show(*engine));
			EXPECT_TRUE(GUI::MessageDialog::lastMessage().encode().contains(Common::String("The picture ") + c.told + " "))
			    << GUI::MessageDialog::lastMessage().encode().c_str();
			GUI::MessageDialog(Common::U32String("none")).runModal();
			EXPECT_FALSE(c.show(*engine));
			EXPECT_EQ("none", GUI::MessageDialog::lastMessage().encode());
			GUI::MessageDialog::setHeadlessAnswer(-1);
			ASSERT_TRUE(host().writeGameFile(c.file, good.data(), good.size()));
		}
	}
}
