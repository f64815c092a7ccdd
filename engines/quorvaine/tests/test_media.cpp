/*
 * Checks how MediaManager turns requests into mixer channels, fade state and drawn frames. The
 * fixture first writes small sound files into the host's game folder, and the tests then build
 * their own ResourceManager and MediaManager on top. Results are read from two sides: the
 * manager's getters, and the host's record of started streams together with the mixer's list of
 * active channels. That record keeps growing through a test, so its counts are cumulative and the
 * order of calls matters.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "audio/mixer.h"
#include "common/textconsole.h"
#include "testing/byte_writer.h"
#include "testing/wav_writer.h"
#include "testing/testing.h"

#include "backends/graphics-init.h"
#include "graphics/screen.h"

#include "fixtures/bitmap_writer.h"
#include "fixtures/cft_writer.h"
#include "fixtures/text_writers.h"
#include "quorvaine/graphics/art.h"
#include "quorvaine/media/media_manager.h"
#include "quorvaine/media/text.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/script/interaction_result.h"

using namespace Quorvaine;

namespace {

// The engine's own warnings (the host's decoders add theirs about the same files).
class WarningLog : public Testing::WarningLog {
public:
	WarningLog() : Testing::WarningLog("Quorvaine: ") {}
};

// A RIFF/WAVE file of `samples` 16-bit mono samples at 22050 Hz, all of value v.
Common::Array<byte> wavFile(uint32 samples, int16 v) {
	// The length in seconds is samples / 22050, so 2205 samples last 100 ms and 220500 last 10 s.
	return Testing::writeWav16(Common::Array<int16>(samples, v), 22050);
}

} // End of anonymous namespace

class Media : public Testing::HostFixture {
protected:
	void SetUp() override {
		// The base set-up comes first because the writes below go through host().
		Testing::HostFixture::SetUp();
		// 100 ms and 10 s sounds.
		writeSound("MUSIC/THEME.WAV", 2205);
		writeSound("MUSIC/OTHER.WAV", 2205);
		// Nine effects are one more than the eight that fill the ring in EffectRing. At 10 s each,
		// none runs out by itself while a test counts channels.
		for (int i = 0; i < 9; i++)
			writeSound(Common::String::format("SOUND/FX%d.WAV", i), 220500);
		// The file exists but cannot be decoded, which lets tests tell a decoding failure from a
		// missing file.
		ASSERT_TRUE(host().writeGameFile("SOUND/BROKEN.WAV", "not a sound file at all"));
	}
	void writeSound(const Common::String &name, uint32 samples) {
		const Common::Array<byte> bytes = wavFile(samples, 1000);
		// A failed ASSERT returns only from this helper, not from SetUp. gtest still skips the
		// test body when set-up has recorded a fatal failure.
		ASSERT_TRUE(host().writeGameFile(name, bytes.data(), bytes.size()));
	}
	// Returns a snapshot by value, so a test has to call it again after advancing time or changing
	// playback. Paused channels are in the list too, which the pause test relies on.
	Common::Array<Audio::MixerImpl::ChannelInfo> channelsOf(Audio::Mixer::SoundType type) {
		Common::Array<Audio::MixerImpl::ChannelInfo> out;
		for (const Audio::MixerImpl::ChannelInfo &c : host().system().mixerImpl()->listActiveChannels()) {
			if (c.type == type)
				out.push_back(c);
		}
		return out;
	}
};

// Levels run from 0 to 9 and values outside are clamped: 12 acts as 9 and -3 as 0. The volume is
// level * 256 / 9 rounded to the nearest integer, so level 2 gives 56.9 and thus 57, and level 8
// gives 227.6 and thus 228. The gamma scale is 1 plus a tenth for each level.
TEST_F(Media, LevelsAndGamma) {
	struct Case {
		int level;
		int volume;
		float gamma;
	};
	const Case cases[] = {
		{ 0, 0, 1.0f }, { 1, 28, 1.1f }, { 2, 57, 1.2f }, { 3, 85, 1.3f }, { 4, 114, 1.4f },
		{ 5, 142, 1.5f }, { 6, 171, 1.6f }, { 7, 199, 1.7f }, { 8, 228, 1.8f }, { 9, 256, 1.9f },
		{ 12, 256, 1.9f }, { 20, 256, 1.9f }, { -3, 0, 1.0f },
	};
	ResourceManager resources;
	MediaManager media(resources);
	Audio::Mixer *mixer = host().mixer();
	// An arbitrary marker: applyMixerLevels sets effects and music only, so speech must still read
	// 77 after each case.
	mixer->setVolumeForSoundType(Audio::Mixer::kSpeechSoundType, 77);
	for (const Case &c : cases) {
		EXPECT_EQ(c.volume, MediaManager::mapLevelToMixerVolume(c.level)) << c.level;
		EXPECT_FLOAT_EQ(c.gamma, MediaManager::mapGammaLevelToBrightnessScale(c.level)) << c.level;
		// Music gets the opposite level, so swapped arguments would show: level 2 expects 57 for
		// effects and, from level 7, 199 for music. The effects level is passed unclipped to test
		// the clamping inside applyMixerLevels as well.
		media.applyMixerLevels(c.level, 9 - CLIP(c.level, 0, 9));
		EXPECT_EQ(c.volume, mixer->getVolumeForSoundType(Audio::Mixer::kSFXSoundType)) << c.level;
		EXPECT_EQ(MediaManager::mapLevelToMixerVolume(9 - CLIP(c.level, 0, 9)), mixer->getVolumeForSoundType(Audio::Mixer::kMusicSoundType));
		EXPECT_EQ(77, mixer->getVolumeForSoundType(Audio::Mixer::kSpeechSoundType));
	}
}

TEST_F(Media, MusicLoopsPausesAndResumes) {
	ResourceManager resources;
	MediaManager media(resources);
	ASSERT_TRUE(media.playMusic("MUSIC/THEME.WAV"));
	ASSERT_EQ(1u, host().playedSounds().size());
	EXPECT_EQ((int)Audio::Mixer::kMusicSoundType, host().playedSounds()[0].type);
	// The channel itself plays at full volume; the player's music level acts through the volume of
	// the sound type.
	EXPECT_EQ(255, host().playedSounds()[0].channelVolume);
	EXPECT_EQ(Common::String("MUSIC/THEME.WAV"), media.getMusicPath());

	// Five times the track's length later it still plays: it loops.
	host().advanceTime(500);
	ASSERT_TRUE(media.isMusicPlaying());
	ASSERT_EQ(1u, channelsOf(Audio::Mixer::kMusicSoundType).size());
	// Frames mixed so far show whether the channel really advances, which isMusicPlaying alone
	// does not tell, since it also stays true during a pause.
	const uint64 mixedBeforePause = channelsOf(Audio::Mixer::kMusicSoundType)[0].framesMixed;
	// Output frames: four of the track's tenths of a second at the host's rate.
	EXPECT_GT(mixedBeforePause, (uint64)host().system().outputRate() / 10 * 4);

	// Music level 0 pauses the track instead of stopping it.
	media.applyMixerLevels(9, 0);
	host().advanceTime(200);
	EXPECT_TRUE(media.isMusicPlaying());
	ASSERT_EQ(1u, channelsOf(Audio::Mixer::kMusicSoundType).size());
	EXPECT_TRUE(channelsOf(Audio::Mixer::kMusicSoundType)[0].paused);
	// The count is taken after the pause has been in force for 200 ms, so the next 200 ms must add
	// nothing at all.
	const uint64 mixedWhilePaused = channelsOf(Audio::Mixer::kMusicSoundType)[0].framesMixed;
	host().advanceTime(200);
	EXPECT_EQ(mixedWhilePaused, channelsOf(Audio::Mixer::kMusicSoundType)[0].framesMixed);

	// Level 5 resumes it where it stood, at volume 142.
	media.applyMixerLevels(9, 5);
	EXPECT_EQ(142, host().mixer()->getVolumeForSoundType(Audio::Mixer::kMusicSoundType));
	host().advanceTime(100);
	EXPECT_FALSE(channelsOf(Audio::Mixer::kMusicSoundType)[0].paused);
	EXPECT_GT(channelsOf(Audio::Mixer::kMusicSoundType)[0].framesMixed, mixedWhilePaused);
	// Still one stream in total: resuming continued the paused channel and did not start the file
	// anew.
	EXPECT_EQ(1u, host().playedSounds().size());
}

// The rows run in order on one MediaManager, so each starts from the state the row before left,
// and streamsAfter counts all streams since the test began. A refused or failed request must leave
// the current track, its path and its channel as they were.
TEST_F(Media, MusicRestartRules) {
	ResourceManager resources;
	MediaManager media(resources);
	WarningLog log;
	ASSERT_TRUE(media.playMusic("MUSIC/THEME.WAV"));

	struct Case {
		const char *what;
		const char *path;
		bool stopFirst;
		bool result;
		uint32 streamsAfter;
		const char *musicPath;
	};
	const Case cases[] = {
		{ "the same track in other case and separators keeps playing", ".\\music\\theme.wav", false, true, 1, "MUSIC/THEME.WAV" },
		{ "an undecodable track leaves the old one", "SOUND/BROKEN.WAV", false, false, 1, "MUSIC/THEME.WAV" },
		{ "a missing track leaves the old one", "MUSIC/NONE.WAV", false, false, 1, "MUSIC/THEME.WAV" },
		{ "an empty path is refused", "", false, false, 1, "MUSIC/THEME.WAV" },
		{ "another track replaces it", "MUSIC/OTHER.WAV", false, true, 2, "MUSIC/OTHER.WAV" },
		{ "after a stop the same track starts again", "MUSIC/OTHER.WAV", true, true, 3, "MUSIC/OTHER.WAV" },
	};
	for (const Case &c : cases) {
		// A stop also clears the stored path, so the same name no longer counts as the track in
		// progress and a third stream starts.
		if (c.stopFirst) {
			media.stopMusic();
			EXPECT_TRUE(media.getMusicPath().empty());
			EXPECT_FALSE(media.isMusicPlaying());
		}
		EXPECT_EQ(c.result, media.playMusic(c.path)) << c.what;
		EXPECT_EQ(c.streamsAfter, host().playedSounds().size()) << c.what;
		EXPECT_EQ(Common::String(c.musicPath), media.getMusicPath()) << c.what;
		EXPECT_TRUE(media.isMusicPlaying()) << c.what;
		// One music channel after each row shows that a replaced track was really stopped and does
		// not go on under the new one.
		EXPECT_EQ(1u, channelsOf(Audio::Mixer::kMusicSoundType).size()) << c.what;
	}
	// Three rows are refused but only two warn: the empty path is turned down silently.
	ASSERT_EQ(2u, log.messages.size());
	EXPECT_EQ(Common::String("Quorvaine: unable to decode startup music 'SOUND/BROKEN.WAV'"), log.messages[0]);
	EXPECT_EQ(Common::String("Quorvaine: unable to decode startup music 'MUSIC/NONE.WAV'"), log.messages[1]);
}

// Effects go round eight slots, 0 to 7, and getLastSoundSlot tells which one was used last. The
// ninth sound therefore lands in slot 0 again.
TEST_F(Media, EffectRing) {
	ResourceManager resources;
	MediaManager media(resources);
	for (int i = 0; i < 8; i++)
		ASSERT_TRUE(media.playSound(Common::String::format("SOUND/FX%d.WAV", i)));
	EXPECT_EQ(7, media.getLastSoundSlot());
	EXPECT_EQ(8u, channelsOf(Audio::Mixer::kSFXSoundType).size());
	// The handle of the first channel is kept because the count stays at 8 when the ring wraps;
	// only the handle shows that the oldest sound was the one cut.
	const Audio::SoundHandle first = channelsOf(Audio::Mixer::kSFXSoundType)[0].handle;

	// The ninth cuts the oldest: slot 0 is used again.
	ASSERT_TRUE(media.playSound("SOUND/FX8.WAV"));
	EXPECT_EQ(0, media.getLastSoundSlot());
	EXPECT_EQ(8u, channelsOf(Audio::Mixer::kSFXSoundType).size());
	EXPECT_FALSE(host().mixer()->isSoundHandleActive(first));
	// This loop has to stand before the music and speech below, since their streams join the same
	// record with other types.
	for (const Testing::PlayedSound &s : host().playedSounds())
		EXPECT_EQ((int)Audio::Mixer::kSFXSoundType, s.type);

	// A sound started again never overlaps itself.
	media.stopSound();
	// With the slot back at -1, the next sound goes into slot 0.
	EXPECT_EQ(-1, media.getLastSoundSlot());
	EXPECT_EQ(0u, channelsOf(Audio::Mixer::kSFXSoundType).size());
	ASSERT_TRUE(media.playSound("SOUND/FX1.WAV"));
	// The name differs only in case and still counts as the same sound. The copy in slot 0 is cut
	// and the new one takes slot 1, leaving a single channel.
	ASSERT_TRUE(media.playSound("sound/fx1.wav"));
	EXPECT_EQ(1u, channelsOf(Audio::Mixer::kSFXSoundType).size());
	EXPECT_EQ(1, media.getLastSoundSlot());

	// A failed decode still advances the ring.
	WarningLog log;
	EXPECT_FALSE(media.playSound("SOUND/BROKEN.WAV"));
	EXPECT_EQ(2, media.getLastSoundSlot());
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_EQ(Common::String("Quorvaine: unable to decode startup sound 'SOUND/BROKEN.WAV'"), log.messages[0]);

	// Music is not a sound effect: stopSound leaves it.
	ASSERT_TRUE(media.playMusic("MUSIC/THEME.WAV"));
	ASSERT_TRUE(media.playSpeech("SOUND/FX2.WAV"));
	ASSERT_TRUE(media.playSingleSound("SOUND/FX3.WAV"));
	EXPECT_TRUE(media.isSpeechPlaying());
	EXPECT_TRUE(media.isSingleSoundPlaying());
	EXPECT_EQ(1u, channelsOf(Audio::Mixer::kSpeechSoundType).size());
	// One call ends the ring's sounds, the speech and the single sound together, although speech
	// has a sound type of its own.
	media.stopSound();
	EXPECT_FALSE(media.isSpeechPlaying());
	EXPECT_FALSE(media.isSingleSoundPlaying());
	EXPECT_TRUE(media.isMusicPlaying());
}

// The rows share one manager and run in order. Slot 3 is accepted and slot 4 refused, so 3 is the
// highest number. Loading and deleting start no stream, which is why streamsAfter moves only on a
// successful play: it goes from 2 to 3 and 4 with the two plays of slot 3.
TEST_F(Media, NumberedSlotsAndAudioCommands) {
	ResourceManager resources;
	MediaManager media(resources);
	WarningLog log;

	struct Case {
		const char *what;
		int kind;
		const char *file;
		int slot;
		bool result;
		uint32 streamsAfter;
	};
	const Case cases[] = {
		{ "START_WAV", AudioCommand::kPlaySound, "SOUND/FX0.WAV", -1, true, 1 },
		{ "START_SINGLE_WAV", AudioCommand::kPlaySingleSound, "SOUND/FX1.WAV", -1, true, 2 },
		{ "LOAD_WAV into slot 4", AudioCommand::kLoadSound, "SOUND/FX2.WAV", 4, false, 2 },
		{ "LOAD_WAV into slot 3", AudioCommand::kLoadSound, "SOUND/FX2.WAV", 3, true, 2 },
		{ "PLAY_WAV slot 3", AudioCommand::kPlayLoadedSound, "", 3, true, 3 },
		{ "PLAY_WAV slot 3 again decodes afresh", AudioCommand::kPlayLoadedSound, "", 3, true, 4 },
		{ "PLAY_WAV slot -1", AudioCommand::kPlayLoadedSound, "", -1, false, 4 },
		{ "PLAY_WAV of an empty slot", AudioCommand::kPlayLoadedSound, "", 0, false, 4 },
		{ "DELETE_WAV slot 3", AudioCommand::kDeleteLoadedSound, "", 3, true, 4 },
		{ "PLAY_WAV of the emptied slot", AudioCommand::kPlayLoadedSound, "", 3, false, 4 },
		{ "DELETE_WAV slot 7", AudioCommand::kDeleteLoadedSound, "", 7, false, 4 },
		{ "an unknown kind", 9, "SOUND/FX0.WAV", 0, false, 4 },
	};
	for (const Case &c : cases) {
		// A new command for each row keeps fields of the row before from leaking in.
		AudioCommand command;
		command.kind = c.kind;
		command.fileName = c.file;
		command.slot = c.slot;
		EXPECT_EQ(c.result, media.executeAudioCommand(command)) << c.what;
		EXPECT_EQ(c.streamsAfter, host().playedSounds().size()) << c.what;
	}
	// None of the refusals above is logged.
	EXPECT_TRUE(log.messages.empty());
	// Left playing: the ring's sound and the single sound (slot 3 was stopped by its deletion).
	EXPECT_EQ(2u, channelsOf(Audio::Mixer::kSFXSoundType).size());

	// A missing file fails at load time and leaves the slot empty.
	EXPECT_FALSE(media.loadSound(1, "SOUND/NONE.WAV"));
	EXPECT_TRUE(media.getLoadedSoundPath(1).empty());
	// Loading succeeds for a file that is no sound at all: the content is decoded only on playing,
	// where the failure then appears.
	ASSERT_TRUE(media.loadSound(2, "SOUND/BROKEN.WAV"));
	EXPECT_EQ(Common::String("SOUND/BROKEN.WAV"), media.getLoadedSoundPath(2));
	EXPECT_FALSE(media.playLoadedSound(2));
	ASSERT_EQ(2u, log.messages.size());
	EXPECT_EQ(Common::String("Quorvaine: unable to load startup sound 'SOUND/NONE.WAV' into slot 1"), log.messages[0]);
	EXPECT_EQ(Common::String("Quorvaine: unable to decode startup sound slot 2 ('SOUND/BROKEN.WAV')"), log.messages[1]);
}

// A request by itself leaves nothing pending; the next finish turns it into a pending fade and
// uses it up, so a second finish gives false. Clear drops a pending fade but keeps an open
// request, so request, clear, finish ends in true. Reset drops the request too, so the finish
// after it gives false.
TEST(MediaPalette, MovieFadeHandOver) {
	struct Step {
		const char *op;
		bool pendingAfter;
	};
	const Step steps[] = {
		{ "request", false }, { "finish", true }, { "finish", false }, { "request", false },
		{ "clear", false },   { "finish", true }, { "clear", false },  { "request", false },
		{ "reset", false },   { "finish", false },
	};
	// Declared before the managers, so it is destroyed after them.
	Testing::TestHost host;
	ResourceManager resources;
	MediaManager media(resources);
	for (const Step &s : steps) {
		// Copied into a String so that == compares the text and not the pointers.
		const Common::String op = s.op;
		if (op == "request")
			media.requestRoomFadeAfterMovie();
		else if (op == "finish")
			media.finishMoviePlayback();
		else if (op == "clear")
			media.clearRoomPaletteFade();
		else
			media.resetMoviePaletteState();
		EXPECT_EQ(s.pendingAfter, media.isRoomPaletteFadePending()) << s.op;
	}
}

TEST_F(Media, ArtAndTextKeepTheLoadedObjectWhenAReloadFails) {
	using namespace QuorvaineFixtures;
	// The ASSERT needs a function returning void, and on failure it leaves only this lambda, not
	// the test.
	auto put = [this](const Common::String &name, const Common::Array<byte> &bytes) {
		ASSERT_TRUE(host().writeGameFile(name, bytes.data(), bytes.size()));
	};
	put("CD1/GRAPHIC/PAL/WAIT.PAL", rampPalette());
	Common::Array<AbmFrameData> frames;
	// A single pixel of value 6, looked for on the screen after the wait frame is drawn.
	frames.push_back(rawAbmFrame(1, 1, Bytes({ 6 })));
	put("CD1/GRAPHIC/OTHER/WAIT.ABM", writeAbm(frames));
	put("CD1/GRAPHIC/OTHER/INVENTRY.BM", writeBm(1, 1, Bytes({ 1 })));
	put("CD1/GRAPHIC/OTHER/QUORLOGO.BM", writeBm(1, 1, Bytes({ 2 })));
	put("DIALOGUE.IDX", writeDialogueIndex({ { "1", "one" } }));
	ASSERT_TRUE(host().writeGameFile("DIALOG.RSP", writeResponseFile({ "a" }, true)));
	for (uint32 i = 0; i < 6; i++)
		put(kStartupFontPaths[i], writeCft(makeDigitFont(Common::String::format("FONT%u", i))));

	initGraphics(640, 480);
	ResourceManager resources;
	MediaManager media(resources);
	media.setNativeResponseSearch(false);
	// Nothing to draw on or with yet.
	media.drawWaitFrame();
	EXPECT_FALSE(media.loadQuickTipsResources(true));
	EXPECT_EQ(0u, host().frameCount());

	media.resetScreen(640, 480);
	EXPECT_EQ(640, media.getDisplayWidth());
	ASSERT_NE(nullptr, media.getScreen());
	EXPECT_EQ(640, media.getScreen()->w);
	ASSERT_TRUE(media.loadArt());
	ASSERT_TRUE(media.loadText());
	// Both pointers are kept to show after the failed reloads that the very same objects are still
	// in place.
	Art *art = media.getArt();
	Text *text = media.getText();
	media.drawWaitFrame();
	EXPECT_EQ(1u, host().frameCount());
	EXPECT_EQ(6u, media.getScreen()->getPixel(250, 160));

	// The failing loads may warn, so warnings are silenced around them. The checks in between are
	// EXPECTs: an ASSERT could return early and leave warnings quiet for later tests.
	Common::setQuietWarnings(true);
	::remove((host().gameDir() + "/CD1/GRAPHIC/OTHER/QUORLOGO.BM").c_str());
	::remove((host().gameDir() + "/DIALOGUE.IDX").c_str());
	EXPECT_FALSE(media.loadArt());
	EXPECT_FALSE(media.loadText());
	Common::setQuietWarnings(false);
	EXPECT_EQ(art, media.getArt());
	EXPECT_EQ(text, media.getText());
	Common::String out;
	// The index file is gone from disk, so the answer has to come from the text object loaded
	// before. Equal pointers alone would not prove that its contents survived.
	EXPECT_TRUE(media.getText()->resolveDialogueSubtitle(1, out));
	EXPECT_EQ(Common::String("one"), out);
}
