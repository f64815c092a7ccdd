#include <gtest/gtest.h>
#include <unistd.h>

#include "audio/mididrv.h"
#include "audio/softsynth/softsynth.h"
#include "common/memstream.h"
#include "testing/byte_writer.h"
#include "common/textconsole.h"
#include "testing/testing.h"

#include "fixtures/game_folder.h"
#include "fixtures/media_writers.h"
#include "frellington/detection.h"
#include "frellington/frellington.h"
#include "frellington/logic.h"
#include "frellington/metaengine.h"
#include "frellington/music.h"
#include "frellington/sound.h"

using namespace Frellington;
using namespace FrellingtonFixtures;

namespace {

Common::Array<byte> decode(const Bytes &file, uint32 &count, uint32 &rate) {
	Testing::TestHost host;
	FrellingtonEngine engine(g_system, frellingtonGameDescription());
	SoundManager sound(&engine, nullptr);
	Common::MemoryReadStream s(file.data(), file.size());
	return sound.abtDecomp(s, count, rate);
}

TEST(FrellingtonSound, CompressedSamplesDecodeByCommand) {
	struct Case {
		const char *what;
		uint16 count;
		byte blockLength;
		byte first;
		Bytes commands;
		Bytes expect;
	};
	const Case cases[] = {
		{ "one sample: the first only", 1, 8, 77, Bytes(3, 0x85), Bytes(1, 77) },
		{ "literal 0x85 gives 10", 2, 8, 77, Bytes(1, 0x85), Bytes({ 77, 10 }) },
		{ "literal 0xFF gives 254", 2, 8, 0, Bytes(1, 0xFF), Bytes({ 0, 254 }) },
		{ "run 0x43 repeats three times", 5, 8, 50, Bytes({ 0x43, 0x80 }), Bytes({ 50, 50, 50, 50, 0 }) },
		{ "0x12 with L = 8: type 1, step 3", 9, 8, 100, Bytes({ 0x12, 0xF0 }),
		  Bytes({ 100, 103, 106, 109, 112, 109, 106, 103, 100 }) },
		{ "deltas clamp at 255", 9, 8, 254, Bytes({ 0x12, 0xF0 }), Bytes({ 254, 255, 255, 255, 255, 252, 249, 246, 243 }) },
		{ "deltas clamp at 0", 5, 8, 4, Bytes({ 0x12, 0x00 }), Bytes({ 4, 1, 0, 0, 0 }) },
		{ "type 2: -2s, -s, +s, +2s", 5, 4, 100, Bytes({ 0x21, 0x1B }), Bytes({ 100, 96, 94, 96, 100 }) },
		{ "type 0: -8s .. +8s", 3, 2, 100, Bytes({ 0x00, 0x0F }), Bytes({ 100, 92, 100 }) },
		{ "type 3 as type 0, step 2", 3, 2, 100, Bytes({ 0x31, 0x7F }), Bytes({ 100, 98, 114 }) },
		{ "a block leaves its last sample current", 4, 8, 100, Bytes({ 0x10, 0xFF, 0x41 }), Bytes({ 100, 101, 102, 103 }) },
		{ "commands end early", 4, 8, 60, Bytes({ 0x41 }), Bytes({ 60, 60, 60, 60 }) },
	};
	for (const Case &c : cases) {
		uint32 count = 0, rate = 0;
		const Common::Array<byte> out = decode(writeAbt(c.count, 11025, c.blockLength, c.first, c.commands), count, rate);
		EXPECT_EQ(count, c.count) << c.what;
		EXPECT_EQ(rate, 11025u) << c.what;
		ASSERT_EQ(out.size(), c.expect.size()) << c.what;
		for (uint32 i = 0; i < out.size(); i++)
			EXPECT_EQ(out[i], c.expect[i]) << c.what << " sample " << i;
	}
	uint32 count = 1, rate = 1;
	EXPECT_TRUE(decode(Bytes(5, 1), count, rate).empty());
	EXPECT_EQ(count, 0u);
}

class FrellingtonSounds : public ::testing::Test {
protected:
	void SetUp() override {
		host.reset(new Testing::TestHost());
		engine.reset(new FrellingtonEngine(g_system, frellingtonGameDescription()));
		engine->_introRunning = false;
		engine->_sound.reset(new SoundManager(engine.get(), host->mixer()));
	}
	Common::ScopedPtr<Testing::TestHost> host;
	Common::ScopedPtr<FrellingtonEngine> engine;
};

// A sound that cannot be played is left out, and told once, naming its file.
TEST_F(FrellingtonSounds, ASoundThatCannotBePlayedIsToldOnceNamingItsFile) {
	struct Case {
		const char *file;
		Bytes bytes;
		const char *told;
		uint32 extendTo = 0; // the file then made this long without its bytes written
	};
	const Bytes abt = writeAbt(4410, 22050, 8, 128, Bytes({ 0x7F, 0x7F }));
	const Case cases[] = {
		{ "hush.ABT", writeAbt(4410, 0, 8, 128, Bytes({ 0x7F, 0x7F })),
		  "hush.ABT: a sound at 0 Hz, a rate no sound device plays; it is left out" },
		{ "stub.ABT", Bytes(5, 1), "stub.ABT: a compressed sound of 5 bytes is shorter than its 9-byte header; it is left out" },
		// Files far larger than any of the game's sounds are left out before they are read.
		{ "huge.ABT", abt, "huge.ABT: a sound of 1073741824 bytes is larger than any of the game's (16777216); it is left out",
		  1u << 30 },
		{ "huge.snd", Bytes(9000, 0x90),
		  "huge.snd: a sound of 4294967295 bytes is larger than any of the game's (16777216); it is left out", 0xFFFFFFFFu },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.file);
		ASSERT_TRUE(host->writeGameFile(c.file, c.bytes.data(), c.bytes.size()));
		if (c.extendTo) {
			ASSERT_EQ(0, truncate((host->gameDir() + "/" + c.file).c_str(), c.extendTo));
		}
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		engine->playSound(c.file, 0);
		engine->playSound(c.file, 1);
		EXPECT_TRUE(host->playedSounds().empty());
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_EQ(c.told, log.messages[0]);
	}
	Common::forgetFileWarnings();
}

TEST_F(FrellingtonSounds, PlaysRawAndCompressedFilesOneAtATime) {
	const Bytes raw(9000, 0x90); // one second at 9000 Hz
	ASSERT_TRUE(host->writeGameFile("door.snd", raw.data(), raw.size()));
	const Bytes abt = writeAbt(4410, 22050, 8, 128, Bytes({ 0x7F, 0x7F }));
	ASSERT_TRUE(host->writeGameFile("bell.ABT", abt.data(), abt.size()));

	engine->playSound("door.snd", 0);
	ASSERT_EQ(host->playedSounds().size(), 1u);
	EXPECT_EQ(host->playedSounds()[0].streamRate, 9000);
	EXPECT_EQ(host->playedSounds()[0].channelVolume, 255);
	EXPECT_EQ(host->playedSounds()[0].type, (int)Audio::Mixer::kSFXSoundType);
	EXPECT_TRUE(engine->_sound->isSFXPlaying());

	// The next sound waits for the first to end, then plays and is waited for.
	const uint32 start = host->millis();
	engine->playSound("bell.ABT", 1);
	ASSERT_EQ(host->playedSounds().size(), 2u);
	EXPECT_GE(host->playedSounds()[1].atMillis - start, 990u);
	EXPECT_EQ(host->playedSounds()[1].streamRate, 22050);
	EXPECT_FALSE(engine->_sound->isSFXPlaying());
	EXPECT_GE(host->millis() - host->playedSounds()[1].atMillis, 190u);
	EXPECT_EQ(engine->_sound->lastFilename(), "bell.ABT");

	engine->_soundEnabled = false;
	engine->playSound("door.snd", 0);
	EXPECT_EQ(host->playedSounds().size(), 2u);
	engine->_soundEnabled = true;
	EXPECT_TRUE(Testing::expectFatalError([&] { engine->playSound("none.snd", 0); }, "playSound : Enable to open none.snd"));
}

MidiDriver_Recording *g_recorder = nullptr;
MidiDriver *makeRecorder() {
	return g_recorder = new MidiDriver_Recording(1000);
}

class FrellingtonMusicPlayer : public ::testing::Test {
protected:
	void SetUp() override {
		host.reset(new Testing::TestHost());
		g_recorder = nullptr;
		MidiDriver::setTestFactory(&makeRecorder, MT_ADLIB);
		ASSERT_TRUE(writeStartupFiles(*host));
		engine.reset(new FrellingtonEngine(g_system, frellingtonGameDescription()));
		engine->_music.reset(new MusicManager(engine.get()));
	}
	void TearDown() override {
		engine.reset();
		MidiDriver::setTestFactory(nullptr);
	}
	// Programme changes and note-ons in the order the driver got them.
	Common::Array<uint32> songMessages() {
		Common::Array<uint32> out;
		for (const MidiDriver_Recording::Message &m : g_recorder->shortMessages(0xC0, 0xC0))
			out.push_back(m.data);
		return out;
	}
	Common::ScopedPtr<Testing::TestHost> host;
	Common::ScopedPtr<FrellingtonEngine> engine;
};

TEST_F(FrellingtonMusicPlayer, AnXmidiSongReachesTheDriverInOrderAndLoops) {
	ASSERT_NE(g_recorder, nullptr);
	ASSERT_TRUE(engine->_music->hasDriver());
	g_recorder->clearMessages();
	engine->_music->playMusic("pop-a.xmi", true);
	EXPECT_FALSE(engine->_music->checkMidiDone());
	g_recorder->advance(200000);
	const Common::Array<MidiDriver_Recording::Message> notes = g_recorder->shortMessages(0x80, 0x9F);
	ASSERT_GE(notes.size(), 2u);
	EXPECT_EQ(notes[0].data, 0x403C90u);       // the note starts ...
	EXPECT_EQ(notes[1].data & 0xFFFF, 0x3C80u); // ... and ends after its duration
	EXPECT_LT(notes[0].time, notes[1].time);
	// Looping: the programme change comes again.
	g_recorder->advance(2000000);
	const Common::Array<uint32> programmes = songMessages();
	ASSERT_GE(programmes.size(), 2u);
	EXPECT_EQ(programmes[0], 0x05C0u);
	EXPECT_EQ(programmes[1], 0x05C0u);
	EXPECT_FALSE(engine->_music->checkMidiDone());

	engine->_music->stopSong();
	EXPECT_TRUE(engine->_music->checkMidiDone());
}

// The music volume is applied once. On a synthesizer the mixer plays as music the mixer applies
// it: a song started at half volume is given no channel volumes of the player's (the songs send
// none of their own). On a device the mixer does not reach each of the sixteen channels is given
// half its volume, on its own channel.
class MixedRecorder : public MidiDriver_Recording {
public:
	MixedRecorder() : MidiDriver_Recording(1000) {}
	uint32 property(int prop, uint32 param) override {
		return prop == MidiDriver::PROP_MIXED_AS_MUSIC ? 1 : MidiDriver_Recording::property(prop, param);
	}
};

TEST(FrellingtonMusic, TheMusicVolumeIsAppliedOnce) {
	struct Case {
		const char *name;
		MidiDriver::TestFactory factory;
		bool mixed;
	} cases[] = {
		{ "mixed as music", []() -> MidiDriver * { return g_recorder = new MixedRecorder(); }, true },
		{ "not reached by the mixer", &makeRecorder, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Testing::TestHost host;
		g_recorder = nullptr;
		MidiDriver::setTestFactory(c.factory, MT_ADLIB);
		ASSERT_TRUE(writeStartupFiles(host));
		{
			FrellingtonEngine engine(g_system, frellingtonGameDescription());
			MusicManager music(&engine);
			ASSERT_NE(g_recorder, nullptr);
			host.mixer()->setVolumeForSoundType(Audio::Mixer::kMusicSoundType, 128);
			g_recorder->clearMessages();
			music.playMusic("pop-a.xmi", false);
			g_recorder->advance(100000);
			music.playMusic("metal1.xmi", false); // the next song, at the same volume
			g_recorder->advance(100000);
			int volume[16];
			for (int &v : volume)
				v = -1;
			for (const MidiDriver_Recording::Message &m : g_recorder->shortMessages(0xB0, 0xBF))
				if (((m.data >> 8) & 0x7F) == 7)
					volume[m.data & 0x0F] = (int)(m.data >> 16) & 0x7F;
			for (int ch = 0; ch < 16; ++ch)
				EXPECT_EQ(c.mixed ? -1 : 127 * 128 / 255, volume[ch]) << "channel " << ch;
			music.stopSong();
		}
		MidiDriver::setTestFactory(nullptr);
		g_recorder = nullptr;
	}
}

// A load stops the song that plays; a save made with music on starts its own song again, one
// made with music off leaves the music stopped (and off).
TEST_F(FrellingtonMusicPlayer, LoadingASaveRestartsItsSongOrLeavesTheMusicOff) {
	// metal1.xmi is told apart by its programme, 9 instead of 5.
	const byte metal[] = { 0xC0, 0x09, 0x90, 0x3C, 0x40, 0x10, 0x20, 0xFF, 0x2F, 0x00 };
	const Bytes song = writeXmidi(Bytes(metal, ARRAYSIZE(metal)));
	ASSERT_TRUE(host->writeGameFile("metal1.xmi", song.data(), song.size()));
	GameLogic logic(engine.get());
	auto saveWithMusic = [&](int slot, bool music, byte index) {
		PayloadFields f;
		f.music = music;
		Bytes payload = writePayload(f);
		payload[29] = index;
		ASSERT_TRUE(writeSaveFile(*host, savegameFileName(slot), payload));
	};
	saveWithMusic(4, false, 1);
	saveWithMusic(5, true, 1);
	saveWithMusic(6, true, 0);

	engine->_musicEnabled = true;
	engine->_musicIndex = 2;
	engine->changeMusic();
	ASSERT_FALSE(engine->_music->checkMidiDone());
	ASSERT_TRUE(logic.loadSavegame(4, false));
	EXPECT_FALSE(engine->_musicEnabled);
	EXPECT_TRUE(engine->_music->checkMidiDone());

	struct Case {
		int slot;
		uint32 programme;
	};
	// From the music off, then from another song playing.
	const Case cases[] = { { 5, 0x09C0u }, { 6, 0x05C0u } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.slot);
		g_recorder->clearMessages();
		ASSERT_TRUE(logic.loadSavegame(c.slot, false));
		EXPECT_TRUE(engine->_musicEnabled);
		EXPECT_FALSE(engine->_music->checkMidiDone());
		g_recorder->advance(100000);
		const Common::Array<uint32> programmes = songMessages();
		ASSERT_FALSE(programmes.empty());
		EXPECT_EQ(c.programme, programmes[0]);
	}
}

TEST_F(FrellingtonMusicPlayer, TheSongFollowsTheMusicIndexAndTheMusicSwitch) {
	EXPECT_STREQ(songFileName(0), "pop-a.xmi");
	EXPECT_STREQ(songFileName(1), "metal1.xmi");
	EXPECT_STREQ(songFileName(2), "metal2.xmi");
	EXPECT_STREQ(songFileName(3), "metal3.xmi");
	EXPECT_STREQ(songFileName(-1), "metal3.xmi");

	engine->_musicIndex = 2;
	engine->changeMusic();
	EXPECT_FALSE(engine->_music->checkMidiDone());
	// Without looping the song ends by itself.
	g_recorder->advance(3000000);
	EXPECT_TRUE(engine->_music->checkMidiDone());
	engine->_music->midiRepeat();
	EXPECT_FALSE(engine->_music->checkMidiDone());

	engine->_musicEnabled = false;
	engine->_music->stopSong();
	engine->changeMusic();
	EXPECT_TRUE(engine->_music->checkMidiDone());

	// A song that cannot be played stops the music, and the player is told once per song file,
	// naming it; the game goes on.
	ASSERT_TRUE(host->writeGameFile("odd.xmi", "RIFFdata", 8));
	ASSERT_TRUE(host->writeGameFile("tiny.xmi", "FOR", 3));
	ASSERT_TRUE(host->writeGameFile("bad.xmi", "FORMjunkjunk", 12));
	struct Case {
		const char *what;
		const char *file;
		uint32 at; // where the damage goes in a song of pop-a.xmi's; the song is cut there when cut is set
		uint32 value;
		bool cut;
		const char *told;
		uint32 extendTo = 0; // the song then made this long without its bytes written
	};
	const Case cases[] = {
		{ "a file that is not XMIDI", "odd.xmi", 0, 0, false, "odd.xmi: unexpected signature 0x52494646, expected 'FORM'" },
		{ "a song of 3 bytes", "tiny.xmi", 0, 0, false, "tiny.xmi: a song of 3 bytes is too short" },
		{ "a FORM of junk", "bad.xmi", 0, 0, false, "bad.xmi: the song is not an XMIDI song" },
		{ "a song the game lacks", "none.xmi", 0, 0, false, "none.xmi: the song cannot be opened" },
		{ "a damaged XMID tag", "pop-a.xmi", 8, 0x584D4944 ^ 0x01000000, false, "pop-a.xmi: the song is not an XMIDI song" },
		{ "an EVNT size of 0xFFFFFFFF", "pop-a.xmi", 16, 0xFFFFFFFF, false, "pop-a.xmi: the song is not an XMIDI song" },
		{ "a FORM size of 0", "pop-a.xmi", 4, 0, false, "pop-a.xmi: the song is not an XMIDI song" },
		{ "a song cut to 4 bytes", "pop-a.xmi", 4, 0, true, "pop-a.xmi: the song is not an XMIDI song" },
		// A song far larger than any of the game's is refused before it is read.
		{ "a song of 1 GiB", "pop-a.xmi", 0, 0, false, "pop-a.xmi: a song of 1073741824 bytes is larger than any of the game's",
		  1u << 30 },
		{ "a song of 4 GiB less a byte", "pop-a.xmi", 0, 0, false,
		  "pop-a.xmi: a song of 4294967295 bytes is larger than any of the game's", 0xFFFFFFFFu },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		if (c.at) {
			Bytes song = writeXmidi(Bytes{ 0x90, 60, 100, 10 });
			if (c.cut)
				song.resize(c.at);
			else
				Testing::writeBE32(song, c.at, c.value);
			ASSERT_TRUE(host->writeGameFile("pop-a.xmi", song.data(), song.size()));
		}
		if (c.extendTo) {
			const Bytes song = writeXmidi(Bytes{ 0x90, 60, 100, 10 });
			ASSERT_TRUE(host->writeGameFile("pop-a.xmi", song.data(), song.size()));
			ASSERT_EQ(0, truncate((host->gameDir() + "/pop-a.xmi").c_str(), c.extendTo));
		}
		engine->_music->playMusic("metal2.xmi", true);
		ASSERT_FALSE(engine->_music->checkMidiDone());
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		engine->_music->playMusic(c.file, false);
		EXPECT_TRUE(engine->_music->checkMidiDone());
		engine->_music->playMusic(c.file, true);
		EXPECT_TRUE(engine->_music->checkMidiDone());
		ASSERT_EQ(log.messages.size(), 1u);
		EXPECT_TRUE(log.messages[0].hasPrefix(c.told)) << log.messages[0].c_str();
		EXPECT_TRUE(log.messages[0].contains("the game goes on without music")) << log.messages[0].c_str();
	}
	Common::forgetFileWarnings();
}

// A save made with music off may name a song this copy of the game lacks: switching the music
// on then leaves the game silent, saying so once, and the game goes on.
TEST_F(FrellingtonMusicPlayer, SwitchingOnASongTheGameLacksLeavesItSilent) {
	ASSERT_EQ(0, remove((host->gameDir() + "/metal3.xmi").c_str()));
	GameLogic logic(engine.get());
	Bytes payload = writePayload(PayloadFields());
	payload[29] = 3;
	ASSERT_TRUE(writeSaveFile(*host, savegameFileName(4), payload));
	ASSERT_TRUE(logic.loadSavegame(4, false));
	EXPECT_FALSE(engine->_musicEnabled);
	Common::forgetFileWarnings();
	Testing::WarningLog log;
	for (int i = 0; i < 4; i++)
		logic.toggleMusicEnabled();
	EXPECT_TRUE(engine->_music->checkMidiDone());
	ASSERT_EQ(log.messages.size(), 1u);
	EXPECT_EQ("metal3.xmi: the song cannot be opened; the game goes on without music", log.messages[0]);
	// Another song plays as before.
	engine->_musicEnabled = true;
	engine->_musicIndex = 0;
	engine->changeMusic();
	EXPECT_FALSE(engine->_music->checkMidiDone());
	Common::forgetFileWarnings();
}

TEST(FrellingtonMusic, OtherDevicesPlayNothing) {
	Testing::TestHost host;
	g_recorder = nullptr;
	MidiDriver::setTestFactory(&makeRecorder, MT_GM);
	FrellingtonEngine engine(g_system, frellingtonGameDescription());
	{
		MusicManager music(&engine);
		EXPECT_FALSE(music.hasDriver());
		music.playMusic("pop-a.xmi", true); // no driver: not even opened
		EXPECT_TRUE(music.checkMidiDone());
	}
	MidiDriver::setTestFactory(nullptr);
}

} // End of anonymous namespace
