// The interpreter's sound and music opcodes: the first generation's sample and music slots
// (with errors, fades and the resume after a load), and the second generation's files played
// by name and its volume opcodes.

#include <gtest/gtest.h>

#include "audio/mixer.h"
#include "common/memstream.h"
#include "fixtures/audio_fixtures.h"
#include "fixtures/script_writer.h"
#include "testing/testing.h"
#include "tovan/music.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"
#include "tovan/view1.h"

using TovanTest::OplSongBuilder;
using TovanTest::ScriptWorld;
using TovanTest::ScriptWriter;

namespace {

// Scene resources 1.. with the given payloads, each stored as a 32-bit LE size and its bytes.
void setSceneResources(ScriptWorld &w, const Common::Array<Common::Array<byte>> &payloads) {
	// The file opens with four bytes that belong to no resource, so the first one starts at offset
	// 4. With an 802-byte sample first, the second starts at 4 + 4 + 802 = 810.
	Common::Array<byte> file(4, 0);
	Tovan::TovanEngine &e = w.engine();
	// Resource n is looked up at index n - 1, so offsets left in the list would shift the numbers.
	e._sceneDataOffsets.clear();
	for (const Common::Array<byte> &p : payloads) {
		e._sceneDataOffsets.push_back(file.size());
		// Low byte first: a size of 802 (0x322) is stored as 22 03 00 00.
		for (int i = 0; i < 4; i++)
			file.push_back((byte)(p.size() >> (8 * i)));
		file.insert(file.end(), p.begin(), p.end());
	}
	// The stream keeps a pointer to its bytes and releases them with free() when it is destroyed,
	// so it gets a malloc() copy; the local array is gone once this function returns.
	byte *copy = (byte *)malloc(file.size());
	memcpy(copy, file.data(), file.size());
	e._resourceStream.reset(new Common::MemoryReadStream(copy, file.size(), DisposeAfterUse::YES));
}

// A sample of 800 bytes (2 header bytes and 0.1 s at 8000 Hz) and a looping one-note song.
Common::Array<byte> samplePayload() {
	return Common::Array<byte>(802, 0xA0);
}

Common::Array<byte> songPayload() {
	return OplSongBuilder().instrument(0, {0x21, 0x31, 0x4A, 0x85}).event(0, {0x90, 60, 127}).build(true, 30);
}

TovanTest::RecordingOpl *giveChip(ScriptWorld &w) {
	TovanTest::RecordingOpl *chip = new TovanTest::RecordingOpl();
	w.engine().getMusic()->initWithChip(chip);
	return chip;
}

// Resources must be in place before this call, since the load opcodes read them while the pass
// runs.
void runScene(ScriptWorld &w, const ScriptWriter &s) {
	w.setSceneScript(s.bytes());
	w.se().run(false);
}

} // End of anonymous namespace

TEST(ScriptAudio, SampleOpcodesLoadPlayAndFree) {
	enum Op { kLoad1, kLoad7, kPlay, kFree, kStop };
	// The played count includes sounds stopped since, while playing is the state after the pass;
	// hence 1 and false for the stop case. The single resource is number 1, so loading 7 fails and
	// the play after it has no data. A null warning means that warnings are not checked.
	const struct Case {
		const char *name;
		bool soundOn;
		Common::Array<Op> ops;
		uint played;
		bool loaded, playing;
		const char *warning;
	} cases[] = {
		{"loads and plays", true, {kLoad1, kPlay}, 1, true, true, nullptr},
		{"stop ends it", true, {kLoad1, kPlay, kStop}, 1, true, false, nullptr},
		{"a missing resource", true, {kLoad7, kPlay}, 0, false, false, "Opcode 0x3E: failed to load PCM sound resource 7"},
		{"free drops the sample", true, {kLoad1, kFree, kPlay}, 0, false, false, "Opcode 0x40: playPcmSound with no loaded sound data"},
		{"sound off: loaded, not played", false, {kLoad1, kPlay}, 0, true, false, nullptr},
	};
	for (const Case &c : cases) {
		ScriptWorld w(1);
		setSceneResources(w, {samplePayload()});
		w.se()._soundEnabled = c.soundOn;
		ScriptWriter s(false);
		for (Op op : c.ops) {
			switch (op) {
			case kLoad1: s.emit(0x3E, s.ops().b(1)); break;
			case kLoad7: s.emit(0x3E, s.ops().b(7)); break;
			case kPlay: s.emit(0x40); break;
			case kFree: s.emit(0x3F); break;
			case kStop: s.emit(0x42); break;
			}
		}
		runScene(w, s);
		Tovan::TovanEngine &e = w.engine();
		EXPECT_EQ(c.played, w.host()->playedSounds().size()) << c.name;
		EXPECT_EQ(c.loaded, e.hasCurrentSoundData()) << c.name;
		EXPECT_EQ(c.playing, e.isSamplePlaying()) << c.name;
		// The loaded data keeps its two header bytes; offset 2 skips them, leaving 800 bytes at
		// 8000 per second, or 100 ms.
		if (c.loaded) {
			EXPECT_EQ(802u, e._currentSoundData.size()) << c.name;
			EXPECT_EQ(2, e._currentSoundOffset) << c.name;
			EXPECT_EQ(8000, e._currentSoundRate) << c.name;
		}
		if (c.warning) {
			EXPECT_TRUE(w.hasWarning(c.warning)) << c.name;
		}
		if (c.played) {
			EXPECT_EQ((int)Audio::Mixer::kSFXSoundType, w.host()->playedSounds()[0].type) << c.name;
		}
	}
}

TEST(ScriptAudio, WaitForSoundHoldsTheScriptUntilTheSampleEnds) {
	// One world at a time: they share the scene table.
	{
		ScriptWorld w(1);
		setSceneResources(w, {samplePayload()});
		Tovan::View1 &view = w.addView();
		ScriptWriter s(false);
		s.emit(0x3E, s.ops().b(1));
		s.emit(0x40);
		s.emit(0x41);
		s.setVar(100, 1);
		runScene(w, s);
		EXPECT_TRUE(w.se()._soundWait);
		EXPECT_EQ(0u, w.se().getVariableValue(100)) << "held at the wait";
		view.tick();
		EXPECT_TRUE(w.se()._soundWait) << "the sample still plays";
		w.host()->advanceTime(150);
		// 150 ms outlasts the 100 ms sample, so the following tick finds it ended and clears the
		// wait.
		EXPECT_FALSE(w.engine().isSamplePlaying());
		view.tick();
		EXPECT_FALSE(w.se()._soundWait);
	}

	// With sound switched off nothing waits.
	ScriptWorld off(1);
	off.se()._soundEnabled = false;
	ScriptWriter s2(false);
	s2.emit(0x41);
	s2.setVar(100, 1);
	runScene(off, s2);
	EXPECT_FALSE(off.se()._soundWait);
	EXPECT_EQ(1u, off.se().getVariableValue(100));
}

TEST(ScriptAudio, MusicSlotOpcodesCheckTheirSlot) {
	// Slots 1 and 2 exist; 0 and 3 give 39. Loading into the active slot gives 40, and for that it
	// is enough that _activeMusicSlot names it: no song has to be running.
	const struct Case {
		const char *name;
		byte opcode;
		uint16 slot;
		bool slotPlays;
		uint16 error;
	} cases[] = {
		{"load slot 0", 0x43, 0, false, 39},
		{"play slot 3", 0x44, 3, false, 39},
		{"stop slot 0", 0x45, 0, false, 39},
		{"free slot 3", 0x46, 3, false, 39},
		{"reload the playing slot", 0x43, 1, true, 40},
		{"load an idle slot", 0x43, 2, true, 0},
	};
	for (const Case &c : cases) {
		ScriptWorld w(1);
		setSceneResources(w, {samplePayload(), songPayload()});
		if (c.slotPlays)
			w.se()._activeMusicSlot = 1;
		ScriptWriter s(false);
		TovanTest::Operands o = s.ops();
		o.lit(c.slot);
		// The operands must match the opcode: 0x43 takes the slot and a resource number, here 2,
		// the song; 0x44 and 0x45 take two more values; 0x46 takes the slot alone.
		if (c.opcode == 0x43)
			o.b(2);
		else if (c.opcode != 0x46)
			o.lit(1).lit(4);
		s.emit(c.opcode, o);
		runScene(w, s);
		EXPECT_EQ(c.error, w.se()._errorCode) << c.name;
		// Slots count from 1, so this condition also keeps the refused slot 0 from being used as
		// index -1.
		if (c.error == 0) {
			EXPECT_EQ(songPayload().size(), w.se()._musicSlots[c.slot - 1].size()) << c.name;
		}
	}
}

TEST(ScriptAudio, MusicSlotsFadeInStopAndResume) {
	ScriptWorld w(1);
	setSceneResources(w, {samplePayload(), songPayload()});
	giveChip(w);
	Tovan::Music &music = *w.engine().getMusic();
	Tovan::Script::ScriptExecutor &se = w.se();
	Tovan::View1 &view = w.addView();

	// Load into slot 1, play with a fade-in of step 4: from 63 to full volume in 16 frames.
	ScriptWriter s(false);
	s.emit(0x43, s.ops().lit(1).b(2));
	s.emit(0x44, s.ops().lit(1).lit(0).lit(4));
	runScene(w, s);
	ASSERT_EQ(0, se._errorCode);
	EXPECT_TRUE(music.isSongPlaying());
	EXPECT_EQ(1, se._activeMusicSlot);
	EXPECT_EQ(1, se._musicFadeMode);
	EXPECT_EQ(63, se._musicAttenuation);
	EXPECT_EQ(w.engine().scaledMusicVolume(63), music.getVolume());
	// Attenuation 63 is the quiet end and 0 is full volume. Fifteen ticks of step 4 give 63 - 60 =
	// 3; the sixteenth would give -1, so it stops at 0 and ends the fade by setting mode 0.
	for (int i = 0; i < 15; i++)
		view.tick();
	EXPECT_EQ(3, se._musicAttenuation);
	view.tick();
	EXPECT_EQ(0, se._musicAttenuation);
	EXPECT_EQ(0, se._musicFadeMode);
	EXPECT_EQ(w.engine().scaledMusicVolume(0), music.getVolume());

	// Stopping the other slot changes nothing; a fade-out starts from full volume.
	ScriptWriter stop(false);
	// The operands are the slot, an at-once flag and the fade speed. Slot 2 is not active, so even
	// an at-once stop leaves the song alone. The second instruction starts fade mode 2; no tick
	// follows, so the song still plays and slot 1 stays active.
	stop.emit(0x45, stop.ops().lit(2).lit(1).lit(0));
	stop.emit(0x45, stop.ops().lit(1).lit(0).lit(8));
	runScene(w, stop);
	EXPECT_TRUE(music.isSongPlaying());
	EXPECT_EQ(2, se._musicFadeMode);
	EXPECT_EQ(8, se._musicFadeSpeed);
	EXPECT_EQ(1, se._activeMusicSlot);

	// At once: stopped and no slot active.
	ScriptWriter now(false);
	// This takes effect although the fade-out is still under way. The song data stays in slot 1,
	// so the later play needs no new load.
	now.emit(0x45, now.ops().lit(1).lit(1).lit(0));
	runScene(w, now);
	EXPECT_FALSE(music.isSongPlaying());
	EXPECT_EQ(0, se._activeMusicSlot);

	// With music switched off, playing still makes the slot active; switching music on and
	// resuming (as after a load) starts it at full volume.
	se._musicEnabled = false;
	ScriptWriter quiet(false);
	quiet.emit(0x44, quiet.ops().lit(1).lit(0).lit(4));
	runScene(w, quiet);
	EXPECT_FALSE(music.isSongPlaying());
	EXPECT_EQ(1, se._activeMusicSlot);
	EXPECT_FALSE(se.resumeActiveMusic()) << "music still off";
	se._musicEnabled = true;
	// The fade-in of step 4, requested while music was off, is not taken up again: mode and
	// attenuation are both 0 afterwards.
	EXPECT_TRUE(se.resumeActiveMusic());
	EXPECT_TRUE(music.isSongPlaying());
	EXPECT_EQ(0, se._musicFadeMode);
	EXPECT_EQ(0, se._musicAttenuation);

	// Freeing the active slot stops it and empties it.
	ScriptWriter fr(false);
	fr.emit(0x46, fr.ops().lit(1));
	runScene(w, fr);
	EXPECT_FALSE(music.isSongPlaying());
	EXPECT_EQ(0, se._activeMusicSlot);
	EXPECT_TRUE(se._musicSlots[0].empty());
	EXPECT_FALSE(se.resumeActiveMusic());
}

TEST(ScriptAudio, VolumeOpcodes) {
	// The expected values follow from rounding down. Music at 50 gives an attenuation of 63 * (100
	// - 50) / 100 = 31.5, so 31; waves at 50 give 255 * 50 / 100 = 127.5, so 127. Volumes above
	// 100 give error 48.
	const struct Case {
		const char *name;
		byte opcode;
		uint16 volume;
		uint16 error;
		int attenuation;  // music volume, -1: not checked
		int mixerVolume;  // wave volume, -1: not checked
	} cases[] = {
		{"midi 50", 0x5C, 50, 0, 31, -1},
		{"midi 100", 0x5C, 100, 0, 0, -1},
		{"midi 0", 0x5C, 0, 0, 63, -1},
		{"midi 101", 0x5C, 101, 48, 7, -1},
		{"wave 50", 0x5D, 50, 0, -1, 127},
		{"wave 100", 0x5D, 100, 0, -1, 255},
		{"wave 101", 0x5D, 101, 48, -1, -1},
	};
	for (const Case &c : cases) {
		ScriptWorld w(2);
		// No accepted volume in the table leads to 7, so finding it after 101 shows that the
		// refused value was not applied.
		w.se()._musicAttenuation = 7;
		ScriptWriter s(true);
		s.emit(c.opcode, s.ops().lit(c.volume));
		runScene(w, s);
		EXPECT_EQ(c.error, w.se()._errorCode) << c.name;
		if (c.attenuation >= 0) {
			EXPECT_EQ(c.attenuation, w.se()._musicAttenuation) << c.name;
		}
		if (c.mixerVolume >= 0) {
			Audio::Mixer *m = w.host()->mixer();
			EXPECT_EQ(c.mixerVolume, m->getVolumeForSoundType(Audio::Mixer::kSFXSoundType)) << c.name;
			EXPECT_EQ(c.mixerVolume, m->getVolumeForSoundType(Audio::Mixer::kSpeechSoundType)) << c.name;
			EXPECT_EQ(c.volume, w.engine()._waveVolume) << c.name;
		}
	}
}

TEST(ScriptAudio, EffectFilesPlayByNameFromEitherFolder) {
	// The extension in the name does not decide: "hello" finds hello.wav and "both.ogg" finds
	// both.wav. The sound type shows which folder was used, so the "both" case proves that SOUNDFX
	// goes before SPEECH.
	const struct Case {
		const char *name;
		const char *file;
		int type;  // -1: nothing plays
		const char *warning;
	} cases[] = {
		{"a sound effect", "door.wav", Audio::Mixer::kSFXSoundType, nullptr},
		{"found only among the speech", "hello", Audio::Mixer::kSpeechSoundType, nullptr},
		{"in both: the sound effect", "both.ogg", Audio::Mixer::kSFXSoundType, nullptr},
		{"missing", "none", -1, "playSfx: missing none (looked in SOUNDFX/SPEECH)"},
		{"an empty name", "", -1, nullptr},
	};
	for (const Case &c : cases) {
		ScriptWorld w(2);
		Testing::TestHost &host = *w.host();
		const Common::Array<byte> wav = TovanTest::makeWav(8000, 400);
		for (const char *f : {"SOUNDFX/door.wav", "SPEECH/hello.wav", "SPEECH/both.wav", "SOUNDFX/both.wav"})
			ASSERT_TRUE(host.writeGameFile(f, wav.data(), wav.size()));
		ScriptWriter s(true);
		TovanTest::Operands o = s.ops();
		// In a second-generation script 0x40 carries a file name, here with an extra word behind
		// it. Variable 100 is set by the next instruction, so it shows that the interpreter found
		// the right place to go on, even when nothing was played.
		s.emit(0x40, o.fileName(c.file).w(0xAAAA));
		s.setVar(100, 1);
		runScene(w, s);
		EXPECT_EQ(1u, w.se().getVariableValue(100)) << c.name << ": the rest is passed over";
		if (c.type < 0) {
			EXPECT_TRUE(host.playedSounds().empty()) << c.name;
		} else {
			ASSERT_EQ(1u, host.playedSounds().size()) << c.name;
			EXPECT_EQ(c.type, host.playedSounds()[0].type) << c.name;
		}
		if (c.warning) {
			EXPECT_TRUE(w.hasWarning(c.warning)) << c.name;
		}
	}
}

// A script asks for its sound effects on every pass: a missing one is told once per name.
TEST(ScriptAudio, AMissingEffectIsToldOncePerName) {
	ScriptWorld w(2);
	ScriptWriter s(true);
	for (const char *name : { "none", "none", "gone" })
		s.emit(0x40, s.ops().fileName(name).w(0xAAAA));
	// Installed once and then run ten times, whereas runScene would install the script again for
	// each pass. That makes 20 requests for "none" and 10 for "gone", yet one warning for each.
	w.setSceneScript(s.bytes());
	for (int pass = 0; pass < 10; pass++)
		w.se().run(false);
	for (const char *name : { "playSfx: missing none", "playSfx: missing gone" }) {
		int told = 0;
		for (const Common::String &line : w.warnings())
			told += line.contains(name) ? 1 : 0;
		EXPECT_EQ(1, told) << name;
	}
}

TEST(ScriptAudio, SongsPlayFromTheMusicFoldersAndStop) {
	const struct Case {
		const char *name;
		bool inGs, inOpl;
		const char *expected;
	} cases[] = {
		{"the first folder wins", true, true, "MUSICGS/tune.mid"},
		{"the second folder", false, true, "MUSICOPL/tune.mid"},
		{"neither", false, false, ""},
	};
	// Installed before the first world is made and removed after the last, so the songs of all
	// three cases go to the recording driver.
	TovanTest::RecordingMidiDriver::install();
	for (const Case &c : cases) {
		ScriptWorld w(2);
		const Common::Array<byte> smf = TovanTest::makeSmf({0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0});
		if (c.inGs) {
			ASSERT_TRUE(w.host()->writeGameFile("MUSICGS/tune.mid", smf.data(), smf.size()));
		}
		if (c.inOpl) {
			ASSERT_TRUE(w.host()->writeGameFile("MUSICOPL/tune.mid", smf.data(), smf.size()));
		}
		EXPECT_EQ(c.expected, w.se().resolveMidiFilePath("tune.mid")) << c.name;

		ScriptWriter s(true);
		TovanTest::Operands o = s.ops();
		s.emit(0x44, o.fileName("tune.mid"));
		runScene(w, s);
		Tovan::Music &music = *w.engine().getMusic();
		const bool found = c.expected[0] != 0;
		EXPECT_EQ(found, music.isMidiFilePlaying()) << c.name;
		// The opcode names no slot here, but a file that plays still counts as slot 1; a missing
		// one leaves 0.
		EXPECT_EQ(found ? 1 : 0, w.se()._activeMusicSlot) << c.name;
		if (!found) {
			EXPECT_TRUE(w.hasWarning("playSong: missing tune.mid (looked in MUSICGS/MUSICOPL)")) << c.name;
		}

		ScriptWriter stop(true);
		// The second-generation stop takes no operands. In the case without a file it runs with
		// nothing playing and leaves the slot at 0.
		stop.emit(0x45);
		runScene(w, stop);
		EXPECT_FALSE(music.isMidiFilePlaying()) << c.name;
		EXPECT_EQ(0, w.se()._activeMusicSlot) << c.name;
	}
	TovanTest::RecordingMidiDriver::uninstall();
}

TEST(ScriptAudio, DeltaRangeAndFrameSounds) {
	ScriptWorld w(2);
	Tovan::TovanEngine::DeltaAnimState &d = w.engine()._deltaAnim;
	ScriptWriter s(true);
	// The values are left, top, right and bottom; the word after them is passed over.
	s.emit(0x61, s.ops().lit(10).lit(20).lit(300).lit(200).w(0xAAAA));
	runScene(w, s);
	EXPECT_EQ(10, d.clipLeft);
	EXPECT_EQ(20, d.clipTop);
	EXPECT_EQ(300, d.clipRight);
	EXPECT_EQ(200, d.clipBottom);

	ScriptWriter clear(true);
	// Clearing does not empty the range but opens it to 640 by 400, with the last column and row,
	// 639 and 399, as its right and bottom edges.
	clear.emit(0x62);
	runScene(w, clear);
	EXPECT_EQ(0, d.clipLeft);
	EXPECT_EQ(0, d.clipTop);
	EXPECT_EQ(639, d.clipRight);
	EXPECT_EQ(399, d.clipBottom);

	// Thirty-two sounds fit; the thirty-third reports error 51 and is not kept.
	ScriptWriter add(true);
	// The counter serves as the frame and its lowest bit as the duck flag, so entry 31 ducks and
	// entry 30 does not. The refused instruction, frame 32, is the last one, so its error is still
	// set after the pass.
	for (uint16 i = 0; i < 33; i++) {
		TovanTest::Operands o = add.ops();
		o.lit(i);
		o.fileName("boom.wav").lit(i % 2);
		add.emit(0x63, o);
	}
	runScene(w, add);
	EXPECT_EQ(51, w.se()._errorCode);
	ASSERT_EQ(32u, d.sfxEvents.size());
	EXPECT_EQ(31, d.sfxEvents[31].frame);
	EXPECT_TRUE(d.sfxEvents[31].duck);
	EXPECT_FALSE(d.sfxEvents[30].duck);
	EXPECT_EQ("boom.wav", d.sfxEvents[31].file);

	ScriptWriter empty(true);
	empty.emit(0x64);
	runScene(w, empty);
	EXPECT_TRUE(d.sfxEvents.empty());
}
