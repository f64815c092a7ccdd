#include <gtest/gtest.h>

#include "backends/graphics-init.h"
#include "common/events.h"
#include "common/ptr.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/engine.h"
#include "graphics/screen.h"
#include "testing/testing.h"

#include "fixtures/bitmap_writer.h"
#include "fixtures/fst_writer.h"
#include "fixtures/pcx_writer.h"
#include "quorvaine/detection.h"
#include "quorvaine/media/fst_player.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/media/media_manager.h"
#include "quorvaine/resource_manager.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// The engine's own warnings (the host's decoders add theirs about the same files).
class WarningLog : public Testing::WarningLog {
public:
	WarningLog() : Testing::WarningLog("Quorvaine: ") {}
};

// The engine services the player uses, recorded.
class RecordingMovieHost : public MoviePlaybackHost {
public:
	RecordingMovieHost(ResourceManager &resources, MediaManager *media) : _resources(resources), _media(media) {}

	ResourceManager *getResources() override { return &_resources; }
	int getDisplayWidth() override { return width; }
	int getDisplayHeight() override { return height; }
	void setDisplayMode(int w, int h) override {
		initGraphics(w, h);
		if (_media)
			_media->resetScreen(w, h);
		width = w;
		height = h;
		modes.push_back(Common::String::format("%dx%d", w, h));
	}
	bool isMusicPlaying() override { return musicPlaying && !musicPaused; }
	void pauseMusic(bool paused) override {
		musicPaused = paused;
		musicCalls.push_back(paused ? "pause" : "resume");
	}
	bool isGoreEnabled() override { return gore; }
	MediaManager *getMedia() override { return _media; }
	Graphics::Screen *getScreen() override { return _media ? _media->getScreen() : nullptr; }

	int width = 0;
	int height = 0;
	bool gore = true;
	bool musicPlaying = false;
	bool musicPaused = false;
	Common::StringArray modes;
	Common::StringArray musicCalls;

private:
	ResourceManager &_resources;
	MediaManager *_media;
};

// A picture whose pixel (x, y) follows a pattern that differs per seed, with some two-colour
// blocks among raw ones.
Common::Array<byte> patternPicture(uint32 w, uint32 h, uint32 seed) {
	Common::Array<byte> out(w * h, 0);
	for (uint32 y = 0; y < h; y++) {
		for (uint32 x = 0; x < w; x++) {
			const uint32 block = (y / 4) * (w / 4) + x / 4;
			if ((block + seed) % 3 == 0)
				out[y * w + x] = (byte)(((x + y) & 1) ? 10 + seed : 20 + seed); // two colours
			else
				out[y * w + x] = (byte)(1 + ((x * 7 + y * 13 + seed * 31) % 250));
		}
	}
	return out;
}

// A 6-bit palette that differs per seed.
Common::Array<byte> palette6(uint32 seed) {
	Common::Array<byte> out(768, 0);
	for (uint32 i = 0; i < 768; i++)
		out[i] = (byte)((i * 5 + seed * 11) % 64);
	return out;
}

Common::Array<byte> widened(const Common::Array<byte> &p6) {
	Common::Array<byte> out(768, 0);
	for (uint32 i = 0; i < 768; i++)
		out[i] = (byte)((p6[i] * 255 + 31) / 63);
	return out;
}

// The RGB a picture shows in a palette, over the top-left w x h of a frame.
::testing::AssertionResult frameShows(const Backends::RGBFrame &frame, const Common::Array<byte> &pixels, uint32 w, uint32 h,
                                      const Common::Array<byte> &palette) {
	for (uint32 y = 0; y < h; y++) {
		for (uint32 x = 0; x < w; x++) {
			const byte *e = &palette[pixels[y * w + x] * 3];
			const uint32 rgb = ((uint32)e[0] << 16) | ((uint32)e[1] << 8) | e[2];
			if (frame.pixel(x, y) != rgb)
				return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << std::hex << frame.pixel(x, y)
				                                     << ", expected " << rgb;
		}
	}
	if (Common::Array<byte>(frame.palette.begin(), frame.palette.begin() + 768) != palette)
		return ::testing::AssertionFailure() << "palette differs";
	return ::testing::AssertionSuccess();
}

bool frameIsBlack(const Backends::RGBFrame &frame) {
	for (uint32 p : frame.pixels) {
		if (p)
			return false;
	}
	return true;
}

// A movie of `count` frames of w x h, each a new pattern; the first frame and every frame
// listed in `paletteFrames` carry a palette. expected[n] is the picture after frame n.
struct GeneratedMovie {
	FstMovieData data;
	Common::Array<Common::Array<byte>> pictures;
	Common::Array<Common::Array<byte>> palettes; // widened, as the screen should show
};

GeneratedMovie generateMovie(uint32 w, uint32 h, uint32 count, uint32 fps = 10) {
	GeneratedMovie movie;
	movie.data.width = w;
	movie.data.height = h;
	movie.data.framesPerSecond = fps;
	FstFrameEncoder encoder(w, h);
	Common::Array<byte> currentPalette(768, 0);
	for (uint32 i = 0; i < count; i++) {
		FstFrameData frame;
		// Frame 2 changes no block and carries no palette.
		const bool still = i == 2;
		const Common::Array<byte> previous = encoder.reconstructed();
		const Common::Array<byte> p6 = palette6(i);
		const bool withPalette = i % 2 == 0 && !still;
		frame.video = encoder.encode(still ? previous : patternPicture(w, h, i), withPalette ? p6.data() : nullptr);
		if (withPalette)
			currentPalette = widened(p6);
		movie.pictures.push_back(encoder.reconstructed());
		movie.palettes.push_back(currentPalette);
		movie.data.frames.push_back(frame);
	}
	return movie;
}

} // End of anonymous namespace

class MoviePlayer : public Testing::HostFixture {
protected:
	void SetUp() override {
		Testing::HostFixture::SetUp();
		initGraphics(640, 480);
		resources.reset(new ResourceManager());
		media.reset(new MediaManager(*resources));
		media->resetScreen(640, 480);
		movieHost.reset(new RecordingMovieHost(*resources, media.get()));
		movieHost->width = 640;
		movieHost->height = 480;
	}
	void TearDown() override {
		// Each reads through the one made before it; all go before the host.
		movieHost.reset();
		media.reset();
		resources.reset();
		Testing::HostFixture::TearDown();
	}
	void writeMovie(const Common::String &name, const FstMovieData &data) {
		const Common::Array<byte> bytes = writeFst(data);
		ASSERT_TRUE(host().writeGameFile(name, bytes.data(), bytes.size()));
	}
	FstPlayOutcome play(const Common::String &name) {
		FstPlayer player(*movieHost);
		return player.playMovie(name);
	}

	Common::ScopedPtr<ResourceManager> resources;
	Common::ScopedPtr<MediaManager> media;
	Common::ScopedPtr<RecordingMovieHost> movieHost;
};

TEST_F(MoviePlayer, DecodesFrameExactInBothMagicOrders) {
	for (bool reversed : { false, true }) {
		GeneratedMovie movie = generateMovie(32, 16, 4);
		movie.data.reversedMagic = reversed;
		writeMovie("GRAPHIC/FST/GEN.FST", movie.data);
		const uint32 before = host().frameCount();
		ASSERT_EQ(kFstPlayed, play("GRAPHIC/FST/GEN.FST")) << reversed;
		ASSERT_EQ(before + 4, host().frameCount()) << reversed;
		for (uint32 n = 0; n < 4; n++)
			EXPECT_TRUE(frameShows(host().frame(before + n + 1), movie.pictures[n], 32, 16, movie.palettes[n])) << reversed << " frame " << n;
	}
	// The bottom four lines of the frame are never written.
	GeneratedMovie movie = generateMovie(32, 16, 1);
	for (uint32 y = 12; y < 16; y++) {
		for (uint32 x = 0; x < 32; x++)
			ASSERT_EQ(0, movie.pictures[0][y * 32 + x]);
	}
}

TEST(FstDecoder, DamagedAndPartialFrames) {
	byte frame[16 * 8];
	byte palette[768];
	struct Case {
		const char *what;
		Common::Array<byte> video;
		bool ok;
		bool paletteChanged;
		byte firstPixel;
	};
	// Blocks for a 16 x 8 frame: one row of four blocks.
	// Five bits (no palette; block 0 changed, two-colour; block 1 changed, two-colour), block 0
	// with only row 0 column 0 in colour B, and block 1 running past the data.
	Common::Array<byte> twoBlocks = { 5, 0, 0x78 };
	twoBlocks.push_back(Common::Array<byte>({ 1, 2, 0x00, 0x80 }));
	twoBlocks.push_back(Common::Array<byte>({ 3, 4 }));
	Common::Array<byte> paletteCut = { 1, 0, 0x80 };
	paletteCut.resize(3 + 700, 1);
	Common::Array<byte> withPalette = { 1, 0, 0x80 };
	withPalette.resize(3 + 768, 63);
	const Case cases[] = {
		{ "no bytes", {}, false, false, 9 },
		{ "one byte", { 0 }, false, false, 9 },
		{ "bit map past the data", { 16, 0, 0xFF }, false, false, 9 },
		{ "bit count 0 changes nothing", { 0, 0, 0 }, true, false, 9 },
		{ "palette cut short", paletteCut, false, false, 9 },
		{ "palette only", withPalette, true, true, 9 },
		{ "a block running past the end stops the frame", twoBlocks, true, false, 2 },
	};
	for (const Case &c : cases) {
		memset(frame, 9, sizeof(frame));
		memset(palette, 7, sizeof(palette));
		bool changed = true;
		EXPECT_EQ(c.ok, decodeFstFrame(c.video.data(), c.video.size(), 16, 8, frame, palette, &changed)) << c.what;
		EXPECT_EQ(c.paletteChanged, changed) << c.what;
		EXPECT_EQ(c.firstPixel, frame[0]) << c.what;
		EXPECT_EQ(c.paletteChanged ? 255 : 7, palette[0]) << c.what;
		if (c.ok && c.firstPixel == 2) {
			EXPECT_EQ(1, frame[1]);
			EXPECT_EQ(9, frame[4]); // block 1 untouched
		}
		bool hasPalette = true;
		byte extracted[768];
		EXPECT_EQ(c.ok, extractFstFramePalette(c.video.data(), c.video.size(), extracted, hasPalette)) << c.what;
		EXPECT_EQ(c.ok && c.paletteChanged, hasPalette) << c.what;
	}
}

TEST(FstAudio, PreRollLead) {
	struct Case {
		const char *what;
		Common::Array<uint16> audio;
		uint32 lead;
	};
	const Case cases[] = {
		{ "four times frame 1, last three equal frame 1", { 400, 100, 100, 100, 100, 100 }, 3 },
		{ "twice", { 200, 100, 100 }, 1 },
		{ "not a multiple", { 250, 100, 100, 100 }, 0 },
		{ "equal counts", { 100, 100, 100 }, 0 },
		{ "a last frame with another count", { 300, 100, 100, 50 }, 0 },
		{ "a lead as long as the movie", { 400, 100, 100 }, 0 },
		{ "frame 1 silent", { 400, 0, 0, 0, 0 }, 0 },
		{ "one frame", { 400 }, 0 },
	};
	for (const Case &c : cases) {
		Common::Array<FstFrameEntry> table;
		for (uint16 a : c.audio) {
			FstFrameEntry e;
			e.audioBytes = a;
			table.push_back(e);
		}
		EXPECT_EQ(c.lead, computeFstAudioLead(table)) << c.what;
	}
}

TEST_F(MoviePlayer, ClicksAndEscape) {
	struct Case {
		const char *what;
		int32 afterFrame; // the event becomes due once this many frames were shown
		int kind;         // 0 left click, 1 right click, 2 Escape, 3 another key, 4 Escape held from before
		uint32 framesShown;
		uint32 minMillis; // how long the movie at least ran
	};
	const Case cases[] = {
		{ "a click while frame 0 is up still shows frame 0 for its full time, then stops", 1, 0, 1, 100 },
		{ "a right click during frame 1 ends right after frame 1", 2, 1, 2, 100 },
		{ "Escape during frame 2", 3, 2, 3, 200 },
		{ "other keys do not skip", 1, 3, 5, 500 },
		// The Escape that stopped the movie before, held: its repeats stop no more.
		{ "the repeats of an Escape held do not skip", 2, 4, 5, 500 },
	};
	const GeneratedMovie movie = generateMovie(32, 16, 5, 10);
	writeMovie("GRAPHIC/FST/SKIP.FST", movie.data);
	for (const Case &c : cases) {
		const uint32 before = host().frameCount();
		const uint32 startMs = host().millis();
		Backends::ScriptEvent event;
		event.afterFrame = (int32)(before + c.afterFrame);
		if (c.kind <= 1) {
			event.type = c.kind == 0 ? Common::EVENT_LBUTTONDOWN : Common::EVENT_RBUTTONDOWN;
			event.hasMouse = true;
			event.x = 10;
			event.y = 10;
		} else {
			event.type = Common::EVENT_KEYDOWN;
			event.keycode = c.kind == 3 ? Common::KEYCODE_SPACE : Common::KEYCODE_ESCAPE;
			event.repeat = c.kind == 4;
		}
		host().events().add(event);
		ASSERT_EQ(kFstPlayed, play("GRAPHIC/FST/SKIP.FST")) << c.what;
		EXPECT_EQ(before + c.framesShown, host().frameCount()) << c.what;
		const uint32 last = c.framesShown - 1;
		EXPECT_TRUE(frameShows(host().lastFrame(), movie.pictures[last], 32, 16, movie.palettes[last])) << c.what;
		EXPECT_GE(host().millis() - startMs, c.minMillis) << c.what;
		EXPECT_LT(host().millis() - startMs, c.minMillis + 100) << c.what;
	}
}

// The host's main menu opened while a silent movie plays: the movie stands still while it is
// open and then shows its remaining frames at their pace, not all at once to catch up.
TEST_F(MoviePlayer, TheHostsMenuHoldsTheMovie) {
	// The engine owns the host's main menu while it plays a movie.
	QuorvaineEngine engine(&host().system(), quorvaineGameDescription());
	const GeneratedMovie movie = generateMovie(32, 16, 5, 10);
	writeMovie("GRAPHIC/FST/MENU.FST", movie.data);
	Backends::ScriptEvent menu;
	menu.afterFrame = (int32)(host().frameCount() + 2);
	menu.type = Common::EVENT_MAINMENU;
	host().events().add(menu);
	Testing::HeldDialogs sitting(host().system(), 3000);
	const uint32 before = host().frameCount();
	const uint32 start = host().millis();
	const FstPlayOutcome outcome = play("GRAPHIC/FST/MENU.FST");
	ASSERT_EQ(kFstPlayed, outcome);
	EXPECT_EQ(before + 5, host().frameCount());
	// Five frames at ten a second, and the three seconds in the menu.
	const uint32 elapsed = host().millis() - start;
	EXPECT_GE(elapsed, 3000u + 500u);
	EXPECT_LT(elapsed, 3000u + 600u);
}

// The whole program held up while a silent movie plays (a suspended machine, a disk that
// hangs): the frames after it follow at the movie's pace, not all at once to make up the time.
TEST_F(MoviePlayer, AStallDoesNotRushTheRestOfTheMovie) {
	const GeneratedMovie movie = generateMovie(32, 16, 20, 10);
	writeMovie("GRAPHIC/FST/STALL.FST", movie.data);
	for (uint32 stall : { 1000u, 60000u, 3600000u }) {
		host().system().addStall(host().system().playMillis() + 250, stall);
		const uint32 before = host().frameCount();
		const uint32 start = host().millis();
		ASSERT_EQ(kFstPlayed, play("GRAPHIC/FST/STALL.FST")) << stall;
		ASSERT_EQ(before + 20, host().frameCount()) << stall;
		// Twenty frames at ten a second; a few may come at once after the stall.
		const uint32 played = host().millis() - start - stall;
		EXPECT_GE(played, 1700u) << stall;
		EXPECT_LT(played, 2100u) << stall;
	}
}

TEST_F(MoviePlayer, QuitIsNotAFailure) {
	const GeneratedMovie movie = generateMovie(32, 16, 5);
	writeMovie("GRAPHIC/FST/QUIT.FST", movie.data);
	host().quitAfterFrame(host().frameCount() + 2);
	FstPlayer player(*movieHost);
	EXPECT_EQ(kFstQuit, player.playMovie("GRAPHIC/FST/QUIT.FST"));
	EXPECT_TRUE(Engine::shouldQuit());
	// A quit before the first frame: nothing is shown.
	const uint32 before = host().frameCount();
	EXPECT_TRUE(player.play("GRAPHIC/FST/QUIT.FST"));
	EXPECT_EQ(kFstQuit, player.playMovie("GRAPHIC/FST/QUIT.FST"));
	EXPECT_EQ(before, host().frameCount());
}

TEST_F(MoviePlayer, HeadersAndBrokenFiles) {
	GeneratedMovie good = generateMovie(32, 16, 3);
	struct Case {
		const char *what;
		Common::Array<byte> file;
		FstPlayOutcome outcome;
		const char *warning;
		uint32 framesShown;
	};
	auto variant = [&](void (*change)(FstMovieData &)) {
		FstMovieData d = good.data;
		change(d);
		return writeFst(d);
	};
	Common::Array<byte> badMagic = writeFst(good.data);
	badMagic[0] = 'X';
	Common::Array<byte> truncated = writeFst(good.data);
	truncated.resize(truncated.size() - 5);
	Common::Array<byte> shortHeader = writeFst(good.data);
	shortHeader.resize(20);
	const Case cases[] = {
		{ "wrong magic", badMagic, kFstFailed, "Quorvaine: invalid FST header in 'GRAPHIC/FST/CASE.FST'", 0 },
		{ "short header", shortHeader, kFstFailed, "Quorvaine: invalid FST header in 'GRAPHIC/FST/CASE.FST'", 0 },
		{ "zero width", variant([](FstMovieData &d) { d.width = 0; }), kFstFailed, "Quorvaine: invalid FST header in 'GRAPHIC/FST/CASE.FST'", 0 },
		{ "zero rate", variant([](FstMovieData &d) { d.framesPerSecond = 0; }), kFstFailed, "Quorvaine: invalid FST header in 'GRAPHIC/FST/CASE.FST'", 0 },
		{ "zero frames", variant([](FstMovieData &d) { d.frameCountOverride = 0; }), kFstFailed, "Quorvaine: invalid FST header in 'GRAPHIC/FST/CASE.FST'", 0 },
		{ "a frame size that would need gigabytes", variant([](FstMovieData &d) { d.width = 65536; d.height = 65536; }), kFstFailed, "Quorvaine: invalid FST header in 'GRAPHIC/FST/CASE.FST'", 0 },
		{ "a frame table longer than the file", variant([](FstMovieData &d) { d.frameCountOverride = 0x30000000; }), kFstFailed, "Quorvaine: invalid FST header in 'GRAPHIC/FST/CASE.FST'", 0 },
		{ "last chunk cut short", truncated, kFstPlayed, "Quorvaine: short read while decoding 'GRAPHIC/FST/CASE.FST' frame 2", 2 },
		{ "a one-byte frame is damaged", variant([](FstMovieData &d) { d.frames[1].video.resize(0); d.frames[1].video.resize(1); }), kFstPlayed, "Quorvaine: unable to decode 'GRAPHIC/FST/CASE.FST' frame 1", 1 },
	};
	for (const Case &c : cases) {
		ASSERT_TRUE(host().writeGameFile("GRAPHIC/FST/CASE.FST", c.file.data(), c.file.size()));
		const uint32 before = host().frameCount();
		WarningLog log;
		EXPECT_EQ(c.outcome, play("GRAPHIC/FST/CASE.FST")) << c.what;
		ASSERT_EQ(1u, log.messages.size()) << c.what;
		EXPECT_EQ(Common::String(c.warning), log.messages[0]) << c.what;
		EXPECT_EQ(before + c.framesShown, host().frameCount()) << c.what;
	}

	WarningLog log;
	FstPlayer player(*movieHost);
	EXPECT_FALSE(player.play("GRAPHIC/FST/NONE.FST"));
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_EQ(Common::String("Quorvaine: unable to open FST 'GRAPHIC/FST/NONE.FST'"), log.messages[0]);
}

TEST_F(MoviePlayer, ChunkSizeBeyondTheFileIsAShortRead) {
	GeneratedMovie movie = generateMovie(32, 16, 2);
	Common::Array<byte> file = writeFst(movie.data);
	// Frame 1's video count becomes 0xFFFFFFF0: no buffer of that size may be made.
	const uint32 entry = kFstHeaderSize + kFstFrameTableEntrySize;
	file[entry] = 0xF0;
	file[entry + 1] = file[entry + 2] = file[entry + 3] = 0xFF;
	ASSERT_TRUE(host().writeGameFile("GRAPHIC/FST/HUGE.FST", file.data(), file.size()));
	WarningLog log;
	EXPECT_EQ(kFstPlayed, play("GRAPHIC/FST/HUGE.FST"));
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_EQ(Common::String("Quorvaine: short read while decoding 'GRAPHIC/FST/HUGE.FST' frame 1"), log.messages[0]);
}

TEST_F(MoviePlayer, SmallMoviesSwitchTheDisplayMode) {
	const GeneratedMovie movie = generateMovie(320, 200, 2);
	writeMovie("GRAPHIC/FST/SMALL.FST", movie.data);
	movieHost->musicPlaying = true;
	ASSERT_EQ(kFstPlayed, play("GRAPHIC/FST/SMALL.FST"));
	EXPECT_EQ(Common::StringArray({ "320x200", "640x480" }), movieHost->modes);
	EXPECT_EQ(Common::StringArray({ "pause", "resume" }), movieHost->musicCalls);
	EXPECT_EQ(640, g_system->getWidth());
	EXPECT_EQ(320, host().lastFrame().width);
	EXPECT_TRUE(frameShows(host().lastFrame(), movie.pictures[1], 320, 200, movie.palettes[1]));

	// Already at 320 x 200: nothing switches.
	movieHost->modes.clear();
	movieHost->setDisplayMode(320, 200);
	movieHost->modes.clear();
	ASSERT_EQ(kFstPlayed, play("GRAPHIC/FST/SMALL.FST"));
	EXPECT_TRUE(movieHost->modes.empty());
	EXPECT_EQ(320, host().lastFrame().width);
	EXPECT_TRUE(frameShows(host().lastFrame(), movie.pictures[1], 320, 200, movie.palettes[1]));
}

TEST_F(MoviePlayer, CensorshipWithGoreOff) {
	// The censorship picture: 8 x 4 of colour 3 in a palette where 3 is pure green.
	Common::Array<byte> pcxPalette(768, 0);
	pcxPalette[3 * 3 + 1] = 255;
	const Common::Array<byte> pcxPixels(8 * 4, 3);
	const Common::Array<byte> pcx = writePcx8(8, 4, pcxPixels, pcxPalette);

	GeneratedMovie movie = generateMovie(32, 16, 4);
	movie.data.audioSampleRate = 11025;
	for (uint32 i = 0; i < movie.data.frames.size(); i++)
		movie.data.frames[i].audio = constantSamples(1102, 500);
	writeMovie("GRAPHIC/FST/C028.FST", movie.data);
	writeMovie("GRAPHIC/FST/C109.FST", movie.data); // not censored before frame 44

	struct Case {
		const char *what;
		const char *movie;
		bool gore;
		int picture; // 0 none, 1 a good PCX, 2 a PCX without its palette
		const char *warning;
		int shows;   // 0 the movie's frames, 1 the picture, 2 black
	};
	const Case cases[] = {
		{ "gore off shows the picture from frame 0 on", "c028.fst", false, 1, nullptr, 1 },
		{ "gore on plays it as it is", "C028.FST", true, 2, nullptr, 0 },
		{ "a movie censored only later plays its first frames", "C109.FST", false, 1, nullptr, 0 },
		{ "no picture: the hidden frames stay black", "C028.FST", false, 0, "Quorvaine: unable to load censorship overlay for 'GRAPHIC/FST/C028.FST'", 2 },
		{ "an unusable picture: the same", "C028.FST", false, 2, "Quorvaine: unable to load censorship overlay for 'GRAPHIC/FST/C028.FST'", 2 },
	};
	for (const Case &c : cases) {
		::remove((host().gameDir() + "/GRAPHIC/OTHER/CENSORED.PCX").c_str());
		if (c.picture == 1) {
			ASSERT_TRUE(host().writeGameFile("GRAPHIC/OTHER/CENSORED.PCX", pcx.data(), pcx.size()));
		}
		if (c.picture == 2) {
			const Common::Array<byte> noPalette = writePcx8(8, 4, pcxPixels, pcxPalette, false);
			ASSERT_TRUE(host().writeGameFile("GRAPHIC/OTHER/CENSORED.PCX", noPalette.data(), noPalette.size()));
		}
		movieHost->gore = c.gore;
		const uint32 before = host().frameCount();
		const uint32 soundsBefore = host().playedSounds().size();
		WarningLog log;
		ASSERT_EQ(kFstPlayed, play(Common::String("GRAPHIC/FST/") + c.movie)) << c.what;
		if (c.warning) {
			ASSERT_EQ(1u, log.messages.size()) << c.what;
			EXPECT_EQ(Common::String(c.warning), log.messages[0]) << c.what;
		} else {
			EXPECT_TRUE(log.messages.empty()) << c.what;
		}
		// The sound plays in every case.
		ASSERT_EQ(soundsBefore + 1, host().playedSounds().size()) << c.what;
		EXPECT_EQ(11025, host().playedSounds().back().streamRate) << c.what;
		EXPECT_EQ((int)Audio::Mixer::kSFXSoundType, host().playedSounds().back().type) << c.what;

		const uint32 shown = host().frameCount() - before;
		switch (c.shows) {
		case 0:
			ASSERT_EQ(4u, shown) << c.what;
			for (uint32 n = 0; n < 4; n++)
				EXPECT_TRUE(frameShows(host().frame(before + n + 1), movie.pictures[n], 32, 16, movie.palettes[n])) << c.what << n;
			break;
		case 1:
			ASSERT_EQ(1u, shown) << c.what;
			EXPECT_TRUE(frameShows(host().frame(before + 1), pcxPixels, 8, 4, pcxPalette)) << c.what;
			break;
		default:
			ASSERT_GE(shown, 1u) << c.what;
			for (uint32 n = 0; n < shown; n++)
				EXPECT_TRUE(frameIsBlack(host().frame(before + n + 1))) << c.what << n;
			break;
		}
	}
}

TEST_F(MoviePlayer, SoundPacingAndFormats) {
	struct Case {
		const char *what;
		uint32 rate;
		uint16 bits;
		uint32 sounds;
		const char *warning;
	};
	const Case cases[] = {
		{ "16-bit sound is queued and paces the frames", 11025, 16, 1, nullptr },
		{ "8-bit sound plays silently", 11025, 8, 0, "Quorvaine: unsupported FST audio format 8-bit in 'GRAPHIC/FST/SND.FST'" },
		{ "no sound", 0, 16, 0, nullptr },
	};
	for (const Case &c : cases) {
		GeneratedMovie movie = generateMovie(32, 16, 5);
		movie.data.audioSampleRate = c.rate;
		movie.data.audioBits = c.bits;
		// A pre-roll of two frames: frame 0 carries three frames of sound.
		movie.data.frames[0].audio = constantSamples(3 * 1102, 300);
		for (uint32 i = 1; i < 5; i++)
			movie.data.frames[i].audio = constantSamples(1102, 300);
		writeMovie("GRAPHIC/FST/SND.FST", movie.data);
		const uint32 soundsBefore = host().playedSounds().size();
		const uint32 start = host().millis();
		WarningLog log;
		ASSERT_EQ(kFstPlayed, play("GRAPHIC/FST/SND.FST")) << c.what;
		EXPECT_EQ(soundsBefore + c.sounds, host().playedSounds().size()) << c.what;
		EXPECT_EQ(c.warning ? 1u : 0u, log.messages.size()) << c.what;
		if (c.warning && !log.messages.empty()) {
			EXPECT_EQ(Common::String(c.warning), log.messages[0]) << c.what;
		}
		// Five frames at ten a second take about half a second with or without sound (the
		// mixer renders ahead of the clock by a buffer, so a paced movie may end a little early).
		const uint32 elapsed = host().millis() - start;
		EXPECT_GE(elapsed, 300u) << c.what;
		EXPECT_LE(elapsed, 700u) << c.what;
		// The movie's voice is gone afterwards.
		EXPECT_FALSE(host().mixer()->hasActiveChannelOfType(Audio::Mixer::kSFXSoundType)) << c.what;
	}
}

TEST_F(MoviePlayer, DeferredRoomFadeLeavesThePaletteBlack) {
	const GeneratedMovie movie = generateMovie(32, 16, 2);
	writeMovie("GRAPHIC/FST/FADE.FST", movie.data);
	media->requestRoomFadeAfterMovie();
	ASSERT_EQ(kFstPlayed, play("GRAPHIC/FST/FADE.FST"));
	EXPECT_TRUE(media->isRoomPaletteFadePending());
	EXPECT_EQ(Common::Array<byte>(768, 0), host().palette());
	// The next movie, without a request, clears the pending fade and keeps its palette.
	ASSERT_EQ(kFstPlayed, play("GRAPHIC/FST/FADE.FST"));
	EXPECT_FALSE(media->isRoomPaletteFadePending());
	EXPECT_EQ(movie.palettes[1], host().palette());
}

TEST_F(MoviePlayer, CensorshipEndsWithTheLastPaletteSeen) {
	// "C086.FST" is hidden for frames 48 to 64. Every frame is encoded against a black picture,
	// so each one redraws every block and shows the same whatever was decoded before it.
	const uint32 count = 70;
	FstMovieData data;
	data.width = 32;
	data.height = 16;
	data.framesPerSecond = 50;
	Common::Array<Common::Array<byte>> pictures;
	for (uint32 i = 0; i < count; i++) {
		FstFrameEncoder encoder(32, 16);
		const bool withPalette = i == 0 || i == 40 || i == 50;
		const Common::Array<byte> p6 = palette6(i);
		FstFrameData frame;
		frame.video = encoder.encode(patternPicture(32, 16, i), withPalette ? p6.data() : nullptr);
		pictures.push_back(encoder.reconstructed());
		data.frames.push_back(frame);
	}
	writeMovie("GRAPHIC/FST/C086.FST", data);
	Common::Array<byte> pcxPalette(768, 0);
	pcxPalette[5] = 200;
	const Common::Array<byte> pcx = writePcx8(4, 4, Common::Array<byte>(16, 1), pcxPalette);
	ASSERT_TRUE(host().writeGameFile("GRAPHIC/OTHER/CENSORED.PCX", pcx.data(), pcx.size()));
	movieHost->gore = false;

	const uint32 before = host().frameCount();
	ASSERT_EQ(kFstPlayed, play("GRAPHIC/FST/C086.FST"));
	ASSERT_EQ(before + 48 + 1 + 5, host().frameCount());
	EXPECT_TRUE(frameShows(host().frame(before + 48), pictures[47], 32, 16, widened(palette6(40))));
	EXPECT_TRUE(frameShows(host().frame(before + 49), Common::Array<byte>(16, 1), 4, 4, pcxPalette));
	// Frame 65 brings no palette: the one of frame 50, met while hidden, is restored.
	EXPECT_TRUE(frameShows(host().frame(before + 50), pictures[65], 32, 16, widened(palette6(50))));
	EXPECT_TRUE(frameShows(host().lastFrame(), pictures[69], 32, 16, widened(palette6(50))));
}
