// The intro film played on the synthetic world: a palette chunk, a run-coded first picture, a
// second picture of changed runs laid over it, a pause and the end; its script's subtitle, speech
// and music cues on the fake mixer and CD manager; the subtitles' pace and erasing; Escape; the
// missing files.

#include <gtest/gtest.h>

#include "audio/audiocd.h"
#include "common/config-manager.h"
#include "common/system.h"
#include "engines/engine.h"
#include "common/textconsole.h"
#include "testing/testing.h"

#include "fixtures/film_writer.h"
#include "fixtures/screens_writer.h"
#include "fixtures/world_writer.h"
#include "zandori/metaengine.h"
#include "zandori/video.h"
#include "zandori/zandori.h"

using namespace Zandori;
using namespace ZandoriFixtures;

namespace {

// What a test puts on disk: the chunks of ESCENAX.SSN, the lines of ESCENAX.SCR and the sounds of
// introsnd.dat. An empty member still gives a file, so a film without a script plays with no
// subtitles or cues.
struct FilmDef {
	ByteBuffer film;
	Common::String script;
	Common::Array<PackEntry> sounds;
};

// Picture 0: the top half colour 3, the bottom half colour 200 (runs); picture 1 changes the first
// row's first four pixels by exclusive-or and nothing else.
FilmDef smallFilm() {
	// Chunk types in order: 4 palette, 1 and 2 pictures, 6 pause, 9 without a meaning, 3 the end.
	// Only types 1 and 2 count as pictures, so the script's 0 and 1 are those two chunks, not
	// places in the file.
	FilmDef f;
	Testing::appendAll(f.film, filmChunk(4, filmPalette()));
	ByteBuffer first = filled(kFilmFrameBytes / 2, 3);
	Testing::appendAll(first, filled(kFilmFrameBytes / 2, 200));
	Testing::appendAll(f.film, filmChunk(1, rleFilmPicture(first)));
	Testing::appendAll(f.film, filmChunk(2, runsFilmPicture({ { 0, { 1, 2, 3, 3 } } })));
	Testing::appendAll(f.film, filmChunk(6, ByteBuffer()));
	Testing::appendAll(f.film, filmChunk(9, ByteBuffer())); // not played
	Testing::appendAll(f.film, filmChunk(3, ByteBuffer()));
	Testing::appendAll(f.film, filmChunk(1, rleFilmPicture(filled(100, 77)))); // after the end: never shown
	// Byte 0x08 and the byte after it set the subtitle's colour, here 5. The escape \x05 ends
	// where it does because O is no hexadecimal digit; a text beginning with a digit or A to F
	// would be read into the escape.
	f.script = subtitleLine(0, 1, 100, 150, "\x08\x05Once upon a time") + cueLine('x', 1, "VOICE1") +
	           cueLine('c', 0, "7");
	f.sounds.push_back(PackEntry{ "VOICE1", filled(5000, 0x80) });
	return f;
}

// Runs the engine once on a written world, then lets a test call its VideoManager directly.
// Members are destroyed from last to first, so the engine goes before the meta engine and the host
// it was made with.
struct ZandoriFilm : public ::testing::Test {
	Testing::TestHost host;
	ZandoriMetaEngine meta;
	Common::ScopedPtr<Engine> engine;
	FakeAudioCDManager *cd = nullptr;

	// The files must be written before the run, since VideoManager opens introsnd.dat in its
	// constructor and stops the game without it.
	void start(const FilmDef &film, const WorldDef &world = smallWorld()) {
		ASSERT_TRUE(writeWorld(host.gameDir(), world));
		ASSERT_TRUE(writeScreens(host.gameDir(), defaultScreens())); // fonts that draw
		ASSERT_TRUE(host.writeGameFile("ESCENAX.SSN", film.film.data(), film.film.size()));
		ASSERT_TRUE(host.writeGameFile("ESCENAX.SCR", film.script));
		const ByteBuffer sounds = introSoundFile(film.sounds);
		ASSERT_TRUE(host.writeGameFile("introsnd.dat", sounds.data(), sounds.size()));
		cd = new FakeAudioCDManager();
		host.system().setAudioCDManager(cd);
		host.system().setKeepAllFrames(false);
		ConfMan.setBool("launched_before", true);
		engine.reset(host.createEngine(meta, zandoriGameDescription()));
		EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 5).getCode());
		// A quit still pending from the run would make stopRequested() true, and playIntro would
		// leave before the first picture.
		Engine::resetQuitState();
		g_system->getEventManager()->resetQuit();
	}
	ZandoriEngine &z() { return *static_cast<ZandoriEngine *>(engine.get()); }
	VideoManager &video() { return *z()._videoManager; }
	byte frameAt(int x, int y) { return *(const byte *)video()._frame.getBasePtr(x, y); }
	byte overlayAt(int x, int y) { return *(const byte *)video()._overlay.getBasePtr(x, y); }
	// 255 is the overlay's transparent value, which playIntro and a finished subtitle fill it
	// with; another value means that text was drawn.
	bool overlayDrawn() {
		for (int y = 0; y < 400; y++)
			for (int x = 0; x < 640; x++)
				if (overlayAt(x, y) != 255)
					return true;
		return false;
	}
};

TEST_F(ZandoriFilm, PlaysPicturesPaletteCuesAndTheEnd) {
	start(smallFilm());
	const uint32 framesBefore = host.frameCount();
	const uint32 soundsBefore = host.playedSounds().size();
	video().playIntro();
	EXPECT_EQ(framesBefore + 2, host.frameCount()); // two pictures shown, none after the end
	// Picture 1 over picture 0.
	EXPECT_EQ(3 ^ 1, frameAt(0, 0));
	// Exclusive-or on the 3 of picture 0: 3 ^ 2 is 1, and 3 ^ 3 gives the two zeros that follow.
	// The fifth pixel lies past the run and keeps its 3.
	EXPECT_EQ(3 ^ 2, frameAt(1, 0));
	EXPECT_EQ(0, frameAt(2, 0));
	EXPECT_EQ(0, frameAt(3, 0));
	EXPECT_EQ(3, frameAt(4, 0));
	EXPECT_EQ(200, frameAt(639, 399));
	// The palette chunk's 6-bit values made 8-bit.
	EXPECT_EQ(4 * 1, host.palette()[1]);
	// The largest 6-bit value becomes 252, not 255, as the values are multiplied by 4.
	EXPECT_EQ(4 * 63, host.palette()[3 * 63]);
	// The subtitle of pictures 0 and 1 stays on the overlay, in speaker colour 5.
	bool colour5 = false;
	for (int y = 150; y < 200 && !colour5; y++)
		for (int x = 100; x < 640 && !colour5; x++)
			colour5 = overlayAt(x, y) == 5;
	EXPECT_TRUE(colour5);
	EXPECT_EQ(255, overlayAt(99, 149));
	// On screen the subtitle lies over the picture.
	EXPECT_EQ(200, *(const byte *)z()._screen->getBasePtr(10, 390));
	// Music track 7 looping from picture 0; the speech on channel 0 from picture 1.
	ASSERT_FALSE(cd->plays.empty());
	EXPECT_EQ(7, cd->plays.back().track);
	EXPECT_EQ(-1, cd->plays.back().numLoops);
	// Music goes to the CD manager, so only the speech counts as a played sound.
	ASSERT_EQ(soundsBefore + 1, host.playedSounds().size());
	EXPECT_EQ(11025, host.playedSounds().back().streamRate);
	// 5000 samples at 11025 a second last about 450 ms. Only a 20 ms pause follows picture 1 and
	// playIntro stops no sounds on leaving, so the speech is still going.
	EXPECT_TRUE(z()._soundManager->isPlaying(0));
}

TEST_F(ZandoriFilm, AFirstPictureOfChangedRunsShowsOnlyItsRuns) {
	FilmDef f;
	// Offset 1000 is row 1, column 360 (640 + 360). The run is laid over zeros, and 0 ^ 9 is 9.
	Testing::appendAll(f.film, filmChunk(2, runsFilmPicture({ { 1000, { 9, 9 } } })));
	Testing::appendAll(f.film, filmChunk(3, ByteBuffer()));
	start(f);
	// Old pixels that must not show through: the picture is built from zeros in _framePixels and
	// copied whole over _frame.
	video()._frame.clear(44);
	video().playIntro();
	EXPECT_EQ(9, frameAt(360, 1));
	EXPECT_EQ(9, frameAt(361, 1));
	EXPECT_EQ(0, frameAt(362, 1));
	EXPECT_EQ(0, frameAt(0, 0));
}

TEST_F(ZandoriFilm, EachPauseChunkWaitsTwentyMilliseconds) {
	FilmDef f;
	for (int i = 0; i < 3; i++)
		Testing::appendAll(f.film, filmChunk(6, ByteBuffer()));
	Testing::appendAll(f.film, filmChunk(9, ByteBuffer())); // a type of no meaning waits nothing
	Testing::appendAll(f.film, filmChunk(3, ByteBuffer()));
	start(f);
	// The film has no pictures, so waitForPace adds no delay and the three pauses are the whole
	// time.
	const uint32 before = host.millis();
	video().playIntro();
	EXPECT_EQ(3u * 20, host.millis() - before);
}

TEST_F(ZandoriFilm, AFilmWithoutItsEndStopsAtTheFileEnd) {
	FilmDef f;
	Testing::appendAll(f.film, filmChunk(1, rleFilmPicture(filled(50, 5))));
	f.film.resize(f.film.size() + 100, 0); // a header of no blocks
	start(f);
	const uint32 before = host.frameCount();
	video().playIntro();
	// The zeros add no picture, and playIntro returns although it read no chunk of type 3.
	EXPECT_EQ(before + 1, host.frameCount());
	EXPECT_EQ(5, frameAt(49, 0));
}

TEST_F(ZandoriFilm, SubtitlesSetThePaceAndAreErasedWhenOver) {
	FilmDef f = smallFilm();
	f.script = subtitleLine(10, 20, 50, 50, "Ten to twenty") + subtitleLine(600, 610, 50, 50, "Hidden");
	start(f);
	// Parses the new script and sets _currentSubtitle to 0. The pictures asked for below must
	// rise, since getSubtitleForFrame only moves forward.
	video().initMetadata();
	VideoManager &v = video();
	for (uint16 frame : { 0, 9 })
		EXPECT_EQ(nullptr, v.getSubtitleForFrame(frame)) << frame;
	for (uint16 frame : { 10, 15, 20 }) {
		const Subtitle *s = v.getSubtitleForFrame(frame);
		ASSERT_NE(nullptr, s) << frame;
		EXPECT_EQ(Common::String("Ten to twenty"), s->_text);
	}
	// getSubtitleForFrame draws nothing itself, so the text has to be on the overlay before its
	// erasing can be seen.
	v.drawSubtitle(v._subtitles[0]);
	EXPECT_TRUE(overlayDrawn());
	// 21 is past the end at 20, so the index moves to the second subtitle; that one starts at 600,
	// so there is still nothing to return.
	EXPECT_EQ(nullptr, v.getSubtitleForFrame(21));
	EXPECT_FALSE(overlayDrawn()); // over: erased
	EXPECT_EQ(1, v._currentSubtitle);
	EXPECT_EQ(nullptr, v.getSubtitleForFrame(599));
	// The subtitle is returned although 605 is among the pictures that never draw one: playIntro
	// asks subtitleShownAt separately, and such a picture still gets the slower pace.
	ASSERT_NE(nullptr, v.getSubtitleForFrame(605));

	// The pace: with a subtitle every fourth tick, without one every second.
	for (int interval : { 4, 2 }) {
		ASSERT_TRUE(v.waitForPace(interval));
		EXPECT_EQ(0u, z()._chrono->getFrameCount() % interval);
		EXPECT_TRUE(z()._chrono->_tickReady);
	}
}

TEST(ZandoriFilmSubtitles, PicturesWhoseSubtitlesAreNeverDrawn) {
	const struct {
		uint16 picture;
		bool shown;
	} cases[] = { { 0, true }, { 570, true }, { 571, false }, { 600, false }, { 669, false }, { 670, true } };
	for (const auto &c : cases)
		EXPECT_EQ(c.shown, VideoManager::subtitleShownAt(c.picture)) << c.picture;
}

TEST_F(ZandoriFilm, EscapeEndsTheFilmAndSpeechWaitsForSpeech) {
	FilmDef f = smallFilm();
	start(f);
	// 27 is kKeyEscape. playIntro tests it before reading the first chunk but has parsed the
	// script by then, which is why playCues(1) below finds its speech cue.
	z()._events->_lastKeyCode = 27;
	const uint32 before = host.frameCount();
	video().playIntro();
	EXPECT_EQ(before, host.frameCount());

	// Speech held back by the speech still playing: Escape leaves the wait without playing.
	z()._soundManager->playSound(filled(200000, 0x80), 0);
	ASSERT_TRUE(z()._soundManager->isPlaying(0));
	// Counted after the test's own sound, which lasts about 18 s (200000 / 11025).
	const uint32 sounds = host.playedSounds().size();
	video().playCues(1);
	EXPECT_EQ(sounds, host.playedSounds().size());
}

TEST_F(ZandoriFilm, SpeechWaitsUntilTheSpeechBeforeItEnds) {
	start(smallFilm());
	video().initMetadata();
	z()._soundManager->playSound(filled(2205, 0x80), 0); // 200 ms
	const uint32 before = host.millis();
	const uint32 sounds = host.playedSounds().size();
	video().playCues(1);
	// The wait goes in steps of 10 ms; the limit lies one step below the sound's 200 ms.
	EXPECT_GE(host.millis() - before, 190u);
	EXPECT_EQ(sounds + 1, host.playedSounds().size());
	EXPECT_TRUE(z()._soundManager->isPlaying(0));
}

TEST_F(ZandoriFilm, ACueMissingFromTheSoundFileIsSkipped) {
	FilmDef f = smallFilm();
	f.sounds.clear();
	start(f);
	video().initMetadata();
	z()._soundManager->playSound(filled(200000, 0x80), 1);
	const uint32 sounds = host.playedSounds().size();
	Common::forgetFileWarnings();
	Testing::WarningLog log("ESCENAX.SCR: the sound NOWHERE");
	// A cue for channel 1, where the long sound is already playing. playVoice looks the name up
	// before it touches the channel, so a failed lookup only warns.
	video()._soundCues[3] = AudioEffect{ 3, "NOWHERE" };
	video().playCues(3);
	EXPECT_EQ(1u, log.messages.size());
	EXPECT_EQ(sounds, host.playedSounds().size());
	EXPECT_TRUE(z()._soundManager->isPlaying(1)); // what played there goes on
	EXPECT_FALSE(video()._voiceIndex.contains("NOWHERE"));
}

TEST(ZandoriFilmFiles, MissingFilesStopTheGame) {
	ZandoriMetaEngine meta;
	struct Case {
		const char *file;
		const char *message;
	};
	// The files are opened at three stages: introsnd.dat in the constructor, ESCENAX.SCR in
	// initMetadata and then ESCENAX.SSN in playIntro, so each message names another function.
	const Case cases[] = {
		{ "introsnd.dat", "VideoManager::VideoManager(): Could not open introsnd.dat" },
		{ "ESCENAX.SCR", "VideoManager::initMetadata(): Could not open ESCENAX.SCR" },
		{ "ESCENAX.SSN", "VideoManager::playIntro(): Could not open ESCENAX.SSN" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.file);
		Testing::TestHost h;
		WorldDef w = smallWorld();
		w.omit.push_back(c.file);
		ASSERT_TRUE(writeWorld(h.gameDir(), w));
		h.system().setAudioCDManager(new FakeAudioCDManager());
		ConfMan.setBool("launched_before", false);
		Common::ScopedPtr<Engine> e(h.createEngine(meta, zandoriGameDescription()));
		EXPECT_TRUE(Testing::expectFatalError([&] { h.runEngine(e.get(), 10); }, c.message));
	}
}

TEST_F(ZandoriFilm, TheFilesAreFoundInTheDataFolderToo) {
	FilmDef f = smallFilm();
	WorldDef w = smallWorld();
	// Left out of the game folder itself, where openEither looks first, so that only the copies
	// under DATA can be found.
	for (const char *name : { "introsnd.dat", "ESCENAX.SSN", "ESCENAX.SCR" })
		w.omit.push_back(name);
	ASSERT_TRUE(writeWorld(host.gameDir(), w));
	ASSERT_TRUE(host.writeGameFile("DATA/ESCENAX.SSN", f.film.data(), f.film.size()));
	ASSERT_TRUE(host.writeGameFile("DATA/ESCENAX.SCR", f.script));
	const ByteBuffer sounds = introSoundFile(f.sounds);
	ASSERT_TRUE(host.writeGameFile("DATA/introsnd.dat", sounds.data(), sounds.size()));
	host.system().setAudioCDManager(new FakeAudioCDManager());
	ConfMan.setBool("launched_before", false);
	engine.reset(host.createEngine(meta, zandoriGameDescription()));
	EXPECT_EQ(Common::kNoError, host.runEngine(engine.get(), 10).getCode());
	EXPECT_TRUE(ConfMan.getBool("launched_before")); // the film played to its end
	EXPECT_EQ(3 ^ 1, frameAt(0, 0));
}

} // End of anonymous namespace
