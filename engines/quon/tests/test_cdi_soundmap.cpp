/*
 * Exercises the CD-i sound code of a running engine: the timed alarms, the sound map that plays
 * library members in place, and the block mixer that keeps a looping ring filled. All but one of
 * the tests hand a lambda to a common helper, which starts a fixture engine, prepares the sound
 * map and library as asked, and calls the lambda from inside the run. Time is the test host's,
 * moved by advanceTime() or by a blocking wait, so lengths can be checked in milliseconds. Alarm
 * and block callbacks are plain functions that report through globals, which a test must reset
 * before it counts on them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "audio/mixer.h"
#include "common/textconsole.h"
#include "common/endian.h"
#include "testing/testing.h"

#include "fixtures/qnb_writer.h"
#include "fixtures/quon_fixture.h"
#include "fixtures/sound_groups.h"
#include "quon/cdi/devices.h"
#include "quon/quon.h"

using namespace Quon;
using namespace QuonFixtures;

namespace {

// The references are good only while the helper's run lasts, so a body must not keep them.
typedef std::function<void(QuonEngine &engine, Testing::TestHost &host)> AudioBody;

// Runs body in the running CD-i edition, with the engine's sound map created unless told not
// to and the library "sounds.qnb" (when members are given) opened with the CD-i callbacks.
void inCDiAudio(const AudioBody &body, bool withSoundMap = true, const QnbWriter *members = nullptr,
                QUONLib **lib = nullptr) {
	QuonRig rig(kEditionFestrelCDi);
	writeCDiSet(rig.host());
	if (members) {
		Bytes disc = QnbWriter::cdi(members->write());
		ASSERT_TRUE(rig.host().writeGameFile("sounds.qnb", disc.data(), disc.size()));
	}
	bool ran = false;
	// A failing ASSERT leaves only the lambda it stands in, not the test. Setting the flag first
	// lets the check after the run tell an engine that never started from one where a step failed.
	rig.run([&](Festrel::FestrelEngine &engine) {
		ran = true;
		if (withSoundMap) {
			ASSERT_TRUE(engine.createSoundMap());
		}
		if (members) {
			ASSERT_TRUE(engine.allocResourceIndex());
			engine.initCallbacksCDi();
			// Fills the caller's own pointer. Bodies that use the library must capture that
			// pointer by reference, because it is still null when their lambda is made.
			ASSERT_TRUE(engine.openQUONLib(lib, &engine._cdiCallbacks[0], "sounds.qnb"));
		}
		body(engine, rig.host());
		// Reached even when an ASSERT in the body failed, since that returns from the body alone;
		// the library is therefore closed before the engine ends.
		if (members)
			engine.closeQUONLib(lib);
	});
	EXPECT_TRUE(ran);
}

// Matches a part of the text, and messages beyond the wanted one don't matter. Tests that must
// rule out extra warnings compare the message count instead.
bool hasWarning(const Testing::WarningLog &log, const char *text) {
	for (const Common::String &m : log.messages) {
		if (strstr(m.c_str(), text))
			return true;
	}
	return false;
}

int g_signalRuns;
// Id of the alarm that the handler deletes while it runs. Zero has to mean "none" here, because
// almDelete(0) would delete all alarms.
int32 g_deleteOnRun;
void countSignal(int32) {
	g_signalRuns++;
	if (g_deleteOnRun != 0)
		Quon::g_engine->almDelete(g_deleteOnRun);
}

TEST(QuonCDiAlarms, IntervalsIdsAndRefusals) {
	inCDiAudio([](QuonEngine &engine, Testing::TestHost &host) {
		// With the top bit clear an interval counts 10 ms ticks; with it set, the other bits count
		// 256ths of a second, rounded down: 255 * 1000 / 256 gives 996. The result must fit a
		// signed 32-bit number: 214748364 ticks are 2147483640 ms, but one more makes 2147483650,
		// past the limit of 2147483647. Likewise 0x20C49BA6 256ths come to just over 2147483648
		// ms.
		struct Case {
			const char *label;
			uint32 interval;
			uint32 ms;       // 0: refused
			const char *warning;
		} const cases[] = {
			{ "one tick is 10 ms", 1, 10, nullptr },
			{ "256 256ths are a second", 0x80000100, 1000, nullptr },
			{ "255 256ths truncate", 0x800000FF, 996, nullptr },
			{ "longest tick count", 214748364, 2147483640, nullptr },
			{ "zero", 0, 0, nullptr },
			{ "zero 256ths", 0x80000000, 0, nullptr },
			{ "one tick too many", 214748365, 0, "The interval 0xCCCCCCD is too long" },
			{ "longest count of 256ths", 0xA0000000, 2097152000, nullptr },
			{ "too many 256ths", 0xA0C49BA6, 0, "The interval 0xA0C49BA6 is too long" },
		};
		// Moves on only after an accepted call, so the next accepted case also proves that the
		// refusals in between used up no id.
		int32 lastId = 0;
		for (const Case &c : cases) {
			Testing::WarningLog log("QuonEngine::almCycle()");
			// Cleared so that an error code left by the previous case can't pass for this one's.
			engine._cdiCompositor->setErrno(0);
			int32 id = engine.almCycle(0x104, c.interval);
			if (c.ms) {
				ASSERT_EQ(id, lastId + 1) << c.label;
				lastId = id;
				// Slot 0 serves for all the accepted cases because each deletes its alarm before
				// the next one is set.
				EXPECT_EQ(engine._alarms[0].interval, c.ms) << c.label;
				EXPECT_EQ(engine._alarms[0].due, host.system().getMillis() + c.ms) << c.label;
				EXPECT_EQ(engine._alarms[0].signal, 0x104u) << c.label;
				EXPECT_EQ(engine.almDelete(id), 0) << c.label;
			} else {
				EXPECT_EQ(id, -1) << c.label;
				EXPECT_EQ(engine._cdiCompositor->getErrno(), kCdiErrBadArgument) << c.label;
			}
			// A zero interval is refused silently, with only the error code set; one that is too
			// long also warns.
			EXPECT_EQ(log.messages.size(), c.warning ? 1u : 0u) << c.label;
			if (c.warning && !log.messages.empty()) {
				EXPECT_NE(strstr(log.messages[0].c_str(), c.warning), nullptr) << log.messages[0].c_str();
			}
		}

		// Four alarms at most; ids go on counting after deletions.
		for (int i = 0; i < 4; i++)
			EXPECT_EQ(engine.almCycle(0x104, 1), lastId + 1 + i);
		EXPECT_EQ(engine.almCycle(0x104, 1), -1);
		EXPECT_EQ(engine._cdiCompositor->getErrno(), kCdiErrNoSlot);
		EXPECT_EQ(engine.almDelete(lastId + 2), 0);
		// Takes the slot just freed but not its id: the four alarms had lastId + 1 to lastId + 4,
		// and the refused fifth call took none.
		EXPECT_EQ(engine.almCycle(0x104, 1), lastId + 5);
		EXPECT_EQ(engine.almDelete(lastId + 2), -1);
		EXPECT_EQ(engine._cdiCompositor->getErrno(), kCdiErrNoFile);
		// Id 0 stands for all alarms, and succeeds even when none is left, as the second call
		// below shows.
		EXPECT_EQ(engine.almDelete(0), 0);
		for (const AlarmEntry &a : engine._alarms)
			EXPECT_EQ(a.id, 0u);
		EXPECT_EQ(engine.almDelete(0), 0);
	});
}

TEST(QuonCDiAlarms, LateAlarmFiresAtMostThreeTimes) {
	inCDiAudio([](QuonEngine &engine, Testing::TestHost &host) {
		int32 signal = engine.addSignal(countSignal, 0);
		g_signalRuns = 0;
		g_deleteOnRun = 0;
		uint32 start = host.system().getMillis();  // the game's clock, which the alarms keep
		ASSERT_EQ(engine.almCycle(signal, 1), 1);

		// Due times stay on the grid of the first one and don't restart from the moment of the
		// pump: pumped at 25, the alarm is next due at 30, not 35. After a long gap the due time
		// jumps past the present, from 30 to 110, so the dropped signals never come later.
		struct Step {
			uint32 at;   // ms after the start
			int runs;    // signals raised by the step
			uint32 due;  // next due, ms after the start
		} const steps[] = {
			{ 9, 0, 10 }, { 10, 1, 20 }, { 25, 1, 30 },
			{ 100, 3, 110 }, // seven periods late: three signals, the rest dropped
			{ 109, 0, 110 }, { 110, 1, 120 },
		};
		for (const Step &s : steps) {
			int before = g_signalRuns;
			// The time is passed in, so the host's clock stands still during these steps.
			engine.pumpAlarms(start + s.at);
			EXPECT_EQ(g_signalRuns - before, s.runs) << s.at;
			EXPECT_EQ(engine._alarms[0].due, start + s.due) << s.at;
		}

		// The heartbeat raises them too.
		int before = g_signalRuns;
		// The clock still reads the start time, and the table left the alarm due at 120 ms. At 200
		// ms it is several periods late, so the limit of three applies here as well.
		host.advanceTime(200);
		engine.pumpSignals();
		EXPECT_EQ(g_signalRuns - before, 3);

		// A handler that deletes its alarm ends the catching up.
		g_deleteOnRun = 1;
		before = g_signalRuns;
		host.advanceTime(200);
		engine.pumpSignals();
		// Many periods are overdue and three signals would be allowed, but the slot is empty after
		// the first, so the loop has to look at the alarm again after each signal.
		EXPECT_EQ(g_signalRuns - before, 1);
		EXPECT_EQ(engine._alarms[0].id, 0u);
		g_deleteOnRun = 0;
	}, false);
}

// --- Sound maps ---

// A sound-map member of n mono 37.8 kHz groups, each a constant of 1.
QnbWriter soundMembers(int groups, uint16 coding = 0x0000) {
	SoundGroup g;
	for (int u = 0; u < 8; u++)
		g.unit(u, 0x0C, 1);
	QnbWriter w;
	// Member 0 has the wanted number of groups. Member 1 is a single group with a coding that the
	// output refuses, for the test of refused plays.
	w.group().member(soundMapResource(coding, g.repeated(groups)), 19).member(soundMapResource(0x0010, g.repeated(1)), 19);
	return w;
}

TEST(QuonCDiSoundMap, CreatedOnceAsMonoHalfRate) {
	inCDiAudio([](QuonEngine &engine, Testing::TestHost &) {
		{
			Testing::WarningLog log("QuonEngine::playSoundMap()");
			EXPECT_EQ(engine.playSoundMap(engine._fhaSilence), 0);
			EXPECT_TRUE(hasWarning(log, "The sound map is not available"));
		}
		ASSERT_TRUE(engine.createSoundMap());
		ASSERT_NE(engine._soundMap, nullptr);
		EXPECT_EQ(engine._soundMapId, 1);
		EXPECT_EQ(engine._soundMap->groupCount, 36);
		EXPECT_EQ(engine._soundMap->coding, 4);
		Testing::WarningLog log;
		// The second call must leave the existing map alone. Both layers report it, the device
		// first and then the engine.
		EXPECT_FALSE(engine.createSoundMap());
		EXPECT_TRUE(hasWarning(log, "CdiAudio::smCreat(): The sound map already exists"));
		EXPECT_TRUE(hasWarning(log, "QuonEngine::createSoundMap(): The sound map could not be created"));
	}, false);
}

TEST(QuonCDiSoundMap, ResourcesPlayInPlaceUntilDone) {
	QUONLib *lib = nullptr;
	QnbWriter members = soundMembers(20);
	inCDiAudio([&](QuonEngine &engine, Testing::TestHost &host) {
		// Before any play a wait ends at once.
		uint32 start = host.millis();
		EXPECT_EQ(engine.waitSoundMap(), 1);
		EXPECT_EQ(host.millis(), start);
		EXPECT_EQ(engine.playSoundMap(nullptr), 0);

		ASSERT_TRUE(engine.getQUONGroupCDi(lib, 0, 1));
		byte *resource = engine.memberAddr(lib, 0);
		ASSERT_NE(resource, nullptr);
		ASSERT_EQ(engine.playSoundMap(resource), 1);
		// The map points into the member's own memory, just past its 8-byte header, and nothing is
		// copied. The member must therefore stay loaded while it plays.
		EXPECT_EQ(engine._soundMap->data, resource + 8);
		EXPECT_EQ(engine._soundMap->groupCount, 20);
		EXPECT_EQ(engine._soundMap->size, 20u * 128);
		EXPECT_EQ(engine._soundMap->coding, 0);
		EXPECT_EQ(engine._soundMapPlaying, 1);
		ASSERT_FALSE(host.playedSounds().empty());
		EXPECT_EQ(host.playedSounds().back().streamRate, 37800);
		EXPECT_TRUE(host.playedSounds().back().stereo);
		EXPECT_EQ(engine.soundMapStatus(), 1);

		// 20 groups are 4,480 frames, about 119 ms.
		EXPECT_EQ(engine.waitSoundMap(), 1);
		// A mono group has 8 units of 28 samples, so 20 groups make 4,480 frames, and 4,480 /
		// 37,800 is 118.5 ms. The upper bound leaves room for the steps in which the wait lets
		// time pass.
		uint32 took = host.millis() - start;
		EXPECT_GE(took, 118u);
		EXPECT_LE(took, 160u);
		EXPECT_EQ(engine._soundMapPlaying, 0);
		EXPECT_EQ(engine.soundMapStatus(), 0);
		// The host heard it: the mono samples of 1 come out on both sides, so doubled.
		EXPECT_EQ(host.system().peakSample(), 2);

		// Aborted, and refused: both read done at once.
		ASSERT_EQ(engine.playSoundMap(resource), 1);
		EXPECT_EQ(engine.abortSoundMap(), 1);
		EXPECT_EQ(engine._soundMapStatus.status & 1, 1);
		EXPECT_EQ(engine._soundMapPlaying, 0);
		// A coding the output cannot play is told once, naming the library, however often the
		// sound is asked for.
		Common::forgetFileWarnings();
		Testing::WarningLog log;
		for (int play = 0; play < 3; play++) {
			EXPECT_EQ(engine.playSoundMap(engine.memberAddr(lib, 1)), 0);
			// A refused play must still read as done, or a game that waits for the sound would
			// wait for one that never started.
			EXPECT_EQ(engine._soundMapStatus.status, 1);
		}
		ASSERT_EQ(log.messages.size(), 1u);
		EXPECT_TRUE(log.messages[0].hasPrefix("sounds.qnb: QuonEngine::playSoundMap(): ")) << log.messages[0].c_str();
		start = host.millis();
		EXPECT_EQ(engine.waitSoundMap(), 1);
		EXPECT_EQ(host.millis(), start);

		// Freeing the member waits for its output to end.
		ASSERT_EQ(engine.playSoundMap(resource), 1);
		start = host.millis();
		// The output reads straight from the member's memory, so this call has to block for the
		// whole 118 ms before the memory may go.
		EXPECT_TRUE(engine.freeQUONMember(lib, 0));
		EXPECT_GE(host.millis() - start, 118u);
		EXPECT_EQ(engine._soundMapStatus.status & 1, 1);
	}, true, &members, &lib);
}

// A member whose header claims more groups than it holds (a data member in a sound slot)
// plays only what it holds, told once naming its library however often it plays.
TEST(QuonCDiSoundMap, HeaderClaimingMoreThanTheMemberHoldsIsCut) {
	QUONLib *lib = nullptr;
	QnbWriter members = soundMembers(2);
	inCDiAudio([&](QuonEngine &engine, Testing::TestHost &host) {
		ASSERT_TRUE(engine.getQUONGroupCDi(lib, 0, 1));
		byte *resource = engine.memberAddr(lib, 0);
		ASSERT_NE(resource, nullptr);
		// The member really holds 2 groups, or 256 bytes. The count and the size are checked
		// separately, since either can be too large while the other is right.
		struct Case {
			const char *label;
			uint16 groups;
			uint32 size;
		} const cases[] = {
			{ "group count and size past the member", 1000, 128000 },
			{ "group count past the size", 1000, 2 * 128 },
			{ "size past the member", 2, 128000 },
		};
		for (const Case &c : cases) {
			// Overwrites the header in the loaded member: the group count is at offset 2 and the
			// size in bytes at offset 4. The sound data from offset 8 on stays as it was.
			WRITE_UINT16(resource + 2, c.groups);
			WRITE_UINT32(resource + 4, c.size);
			// What has been told once is remembered beyond a single log, so without this the
			// second case would find no message.
			Common::forgetFileWarnings();
			Testing::WarningLog log;
			for (int play = 0; play < 4; play++) {
				ASSERT_EQ(engine.playSoundMap(resource), 1) << c.label;
				EXPECT_EQ(engine._soundMap->groupCount, 2) << c.label;
				EXPECT_EQ(engine._soundMap->size, 2u * 128) << c.label;
				const uint32 start = host.millis();
				EXPECT_EQ(engine.waitSoundMap(), 1);
				// Two groups last about 12 ms, while the claimed 1,000 would take nearly 6
				// seconds, so this limit shows that the cut length is what was really played.
				EXPECT_LE(host.millis() - start, 40u) << c.label;
			}
			ASSERT_EQ(log.messages.size(), 1u) << c.label;
			EXPECT_STREQ(log.messages[0].c_str(),
			             "sounds.qnb: QuonEngine::playSoundMap(): The sound map claims more than its member holds")
			    << c.label;
		}
	}, true, &members, &lib);
}

TEST(QuonCDiSoundMap, TermAudioClosesEverything) {
	inCDiAudio([](QuonEngine &engine, Testing::TestHost &) {
		std::vector<byte> ring(2 * 2304);
		ASSERT_EQ(engine.fhAudioInit(ring.data(), 2, 1), 1);
		// An alarm that the mixer doesn't own, to show that closing the audio removes all alarms
		// and not just the mixer's.
		ASSERT_NE(engine.almCycle(0x13C, 5), -1);
		SoundGroup g;
		// A sound sector is 18 groups of 128 bytes, which is the 2,304 used for ring and block
		// sizes throughout.
		Bytes sector = g.repeated(18);
		engine._cdiAudio->playDiscSector(0, sector.data());
		ASSERT_TRUE(engine._cdiAudio->discPlaying());

		engine.termAudio();
		EXPECT_EQ(engine._fhaActive, 0);
		EXPECT_EQ(engine._fhaAlarmId, -1);
		EXPECT_EQ(engine._fhaSignal, 0);
		for (const AlarmEntry &a : engine._alarms)
			EXPECT_EQ(a.id, 0u);
		EXPECT_EQ(engine._soundMap, nullptr);
		EXPECT_EQ(engine._cdiAudio->smInfo(1), nullptr);
		EXPECT_FALSE(engine._cdiAudio->discPlaying());
		// Creation is refused while a map exists, so success here proves that the old one is
		// really gone on the device side too.
		EXPECT_TRUE(engine.createSoundMap());
	});
}

// --- The block mixer ---

int g_blockDone;
int32 g_blockArgument;
void blockDone(int32 argument) {
	g_blockDone++;
	g_blockArgument = argument;
}

TEST(QuonCDiBlockMixer, InitPointsTheSoundMapAtTheRingAndTermRestoresIt) {
	inCDiAudio([](QuonEngine &engine, Testing::TestHost &) {
		{
			Testing::WarningLog log("QuonEngine::");
			std::vector<byte> ring(2304);
			EXPECT_EQ(engine.fhAudioInit(ring.data(), 1, 1), 0);
			EXPECT_EQ(engine.fhAudioTerm(), 0);
			EXPECT_TRUE(hasWarning(log, "fhAudioInit(): The sound map is not available"));
			EXPECT_TRUE(hasWarning(log, "fhAudioTerm(): The sound map is not available"));
		}
		ASSERT_TRUE(engine.createSoundMap());
		// A copy of the descriptor, not a pointer to it: init overwrites the fields in place, and
		// term has to bring these values back.
		SoundmapDesc own = *engine._soundMap;
		// Any value but zero would do; init is expected to clear it, which is checked below.
		engine.scAtten(kCdiAudioPath, 0x10101010);

		// Filled with a byte other than zero so that the clearing done by init can be seen at both
		// ends of the ring.
		std::vector<byte> ring(4 * 2304, 0xAA);
		// The interval has the same form as for almCycle(): 0x40 is 64 256ths of a second, hence
		// the 250 ms found in the alarm below.
		ASSERT_EQ(engine.fhAudioInit(ring.data(), 4, 0x80000040), 1);
		EXPECT_EQ(engine._fhaActive, 1);
		EXPECT_EQ(engine._soundMap->data, ring.data());
		EXPECT_EQ(engine._soundMap->size, 4u * 2304);
		// Four sectors of 18 groups make 72. The loop bounds are group numbers and include the
		// last one, so the end is 71.
		EXPECT_EQ(engine._soundMap->groupCount, 72);
		EXPECT_EQ(engine._soundMap->loopStart, 0);
		EXPECT_EQ(engine._soundMap->loopEnd, 71);
		EXPECT_EQ(engine._soundMap->loopCount, 65535);
		EXPECT_EQ(engine._soundMap->coding, 1);
		EXPECT_EQ(ring[0], 0);
		EXPECT_EQ(ring.back(), 0);
		EXPECT_EQ(engine._fhaNextBlockId, 1u);
		EXPECT_EQ(engine._fhaMonoSources, 1);
		EXPECT_EQ(engine._cdiAudio->attenuation(), 0u);
		EXPECT_TRUE(engine._cdiAudio->mapActive());
		EXPECT_EQ(engine._fhaSignal, 0x100);
		EXPECT_EQ(engine._alarms[0].interval, 250u);

		// Levels: the coding waits for the next output, the mono flag does not.
		const int16 levels[][3] = { { 1, 0, 1 }, { 3, 1, 0 }, { 4, 1, 1 }, { 5, 1, 0 }, { 6, 0, 0 } };
		for (const auto &l : levels) {
			EXPECT_EQ(engine.fhAudioLevel(l[0]), l[1]) << l[0];
			EXPECT_EQ(engine._fhaMonoSources, l[2]) << l[0];
		}
		EXPECT_EQ(engine._soundMap->coding, 5);

		EXPECT_EQ(engine.fhAudioTerm(), 1);
		EXPECT_EQ(engine._fhaActive, 0);
		EXPECT_EQ(engine._fhaAlarmId, -1);
		EXPECT_EQ(engine._fhaSignal, 0);
		EXPECT_EQ(engine._alarms[0].id, 0u);
		EXPECT_FALSE(engine._cdiAudio->mapActive());
		EXPECT_EQ(engine._soundMap->data, own.data);
		EXPECT_EQ(engine._soundMap->groupCount, own.groupCount);
		EXPECT_EQ(engine._soundMap->coding, own.coding);

		// A failing step undoes the earlier ones.
		for (int i = 0; i < 16; i++)
			engine.addSignal(blockDone, 0);
		// The signal table is full now, so init can't get the signal it needs. It must give back
		// the sound map it may already have redirected, or the map would go on pointing into a
		// ring the caller is free to release.
		EXPECT_EQ(engine.fhAudioInit(ring.data(), 4, 1), 0);
		EXPECT_EQ(engine._fhaAlarmId, -1);
		EXPECT_EQ(engine._soundMap->data, own.data);
		EXPECT_EQ(engine.addSignal(blockDone, 0), 0);
	}, false);
}

TEST(QuonCDiBlockMixer, BlocksLastThreeOrSixStepsASector) {
	struct Case {
		int16 level;
		int steps; // of a 2-sector block
	} const cases[] = { { 3, 6 }, { 5, 6 }, { 2, 12 }, { 4, 12 } };
	// A step writes 768 bytes of stereo output. A stereo sector of 2,304 bytes fills 3 steps; a
	// mono one doubles in size when mixed to stereo and needs 6. Two sectors thus take 6 steps at
	// levels 3 and 5, and 12 at levels 2 and 4.
	for (const Case &c : cases) {
		inCDiAudio([&](QuonEngine &engine, Testing::TestHost &) {
			std::vector<byte> ring(8 * 2304);
			ASSERT_EQ(engine.fhAudioInit(ring.data(), 8, 1), 1);
			ASSERT_EQ(engine.fhAudioLevel(c.level), 1);
			std::vector<byte> block(2 * 2304, 0x11);
			g_blockDone = 0;
			EXPECT_EQ(engine.fhAudioFeed(block.data(), 2, blockDone, 77, 1), 1u);
			EXPECT_EQ(engine.fhAudioFeed(block.data(), 2, nullptr, 0, 1), 2u);
			// Queued but not started: busy all the same, and nothing is taken.
			EXPECT_EQ(engine.fhAudioStatus(3), 1);
			// With no play position the writer has nothing to stop at, so the number of steps
			// doesn't depend on how far the output has got.
			engine._fhaPlay = nullptr;
			engine.fhaAudioInsert();
			EXPECT_EQ(engine._fhaLastStatus, 0);
			EXPECT_EQ(engine.fhAudioStart(1), 1);
			int steps = 0;
			// The limit ends the loop if the callback never comes; the count below then fails
			// instead of the test hanging.
			while (g_blockDone == 0 && steps < 100) {
				engine.fhaAudioInsert();
				steps++;
			}
			EXPECT_EQ(steps, c.steps) << c.level;
			EXPECT_EQ(g_blockArgument, 77);
			// Bit 0 stands for channel 1 and bit 1 for channel 2. This holds the channels that the
			// latest step mixed, which is why a stopped channel stays busy for one more step.
			EXPECT_EQ(engine._fhaLastStatus, 1);
			EXPECT_EQ(engine._fhaRead[0], 1);
			EXPECT_EQ(engine.fhAudioStatus(3), 1); // the second block is next
			EXPECT_EQ(engine.fhAudioStop(1), 1);
			EXPECT_EQ(engine.fhAudioStatus(2), 0);
			EXPECT_EQ(engine.fhAudioStatus(1), 1); // the last step still counts
			engine.fhaAudioInsert();
			EXPECT_EQ(engine.fhAudioStatus(3), 0);
		});
	}
}

TEST(QuonCDiBlockMixer, FullQueueRefusesAndTheRingWrapsAtThePlayPosition) {
	inCDiAudio([](QuonEngine &engine, Testing::TestHost &) {
		std::vector<byte> ring(2304); // three steps
		ASSERT_EQ(engine.fhAudioInit(ring.data(), 1, 1), 1);
		ASSERT_EQ(engine.fhAudioLevel(3), 1);
		std::vector<byte> block(2304, 0x22);
		for (uint32 i = 0; i < 10; i++)
			EXPECT_EQ(engine.fhAudioFeed(block.data(), 1, nullptr, 0, 3), i + 1);
		// The channels have a queue each. The ten blocks went to both, so feeding either one alone
		// is refused as well.
		EXPECT_EQ(engine.fhAudioFeed(block.data(), 1, nullptr, 0, 2), 0u);
		EXPECT_EQ(engine.fhAudioFeed(block.data(), 1, nullptr, 0, 1), 0u);
		EXPECT_EQ(engine._fhaNextBlockId, 13u); // ids are used up by refusals too
		engine.fhAudioStart(3);

		// The writer stops where the output plays.
		engine._fhaPlay = ring.data() + 768;
		engine.fhaAudioInsert();
		// The step filled bytes 0 to 767 and now stands at the play position. Going on would
		// overwrite sound that is being heard, so the next step leaves the ring and the write
		// position alone.
		EXPECT_EQ(engine._fhaWrite, ring.data() + 768);
		engine.fhaAudioInsert();
		EXPECT_EQ(engine._fhaWrite, ring.data() + 768);
		EXPECT_EQ(ring[0], 0x22);
		EXPECT_EQ(ring[768], 0);
		engine._fhaPlay = nullptr;
		engine.fhaAudioInsert();
		engine.fhaAudioInsert();
		// Two more steps bring the writer to 2,304, the end of the ring, where it returns to the
		// start.
		EXPECT_EQ(engine._fhaWrite, ring.data());
		EXPECT_EQ(engine._fhaRead[0], 1); // three steps to a stereo sector
		EXPECT_EQ(engine._fhaLastStatus, 3);
	});
}

TEST(QuonCDiBlockMixer, MonoBlocksInterleaveChannelTwoLeftAndOneRight) {
	// Two mono inputs with their own ranges, filters and samples in every unit.
	SoundGroup one, two;
	for (int u = 0; u < 8; u++) {
		// The high digit of the parameter byte picks the filter and the low digit the range.
		// Samples run over the full signed 4-bit span of -8 to 7 and differ from unit to unit, so
		// a unit put in the wrong place would change the decoded sound.
		one.unit(u, (byte)(0x10 * (u % 3) + 10 + u % 3), [u](int s) { return (s * 3 + u) % 16 - 8; });
		two.unit(u, (byte)(0x10 * ((u + 1) % 4) + 9 + u % 4), [u](int s) { return (s * 5 + 2 * u) % 16 - 8; });
	}
	// One 128-byte mono group from each input becomes two stereo groups.
	std::vector<byte> mixed(256), alone(256);
	QuonEngine::fhaMixMonoToStereo(one.bytes().data(), two.bytes().data(), mixed.data(), 1);
	byte silence[128] = {};
	QuonEngine::fhaMixMonoToStereo(one.bytes().data(), silence, alone.data(), 1);

	Audio::MixerImpl mixer(CdiAudio::kOutputRate);
	CdiAudio audio(&mixer);
	audio.setAttenuation(0x002D002D);
	auto decode = [&audio](byte coding, const byte *groups, int n) {
		std::vector<int16> out(CdiAudio::kMaxFrames * 2);
		// The filters carry on from earlier samples, so without a reset each result would depend
		// on what was decoded before it.
		audio.resetDecoder();
		out.resize(2 * audio.decodeGroups(coding, groups, n, out.data()));
		return out;
	};
	std::vector<int16> leftIn = decode(0x00, two.bytes().data(), 1);
	std::vector<int16> rightIn = decode(0x00, one.bytes().data(), 1);
	std::vector<int16> out = decode(0x01, mixed.data(), 2);
	std::vector<int16> outAlone = decode(0x01, alone.data(), 2);
	// One mono group gives 8 * 28 = 224 frames. Two stereo groups give the same, as their 8 units
	// are shared between two sides.
	ASSERT_EQ(out.size(), 2u * 224);
	for (int i = 0; i < 224; i++) {
		EXPECT_EQ(out[2 * i], leftIn[2 * i]) << i;
		EXPECT_EQ(out[2 * i + 1], rightIn[2 * i]) << i;
		// A silent second input leaves the left side at zero and the right side unchanged, so
		// neither input leaks into the other.
		EXPECT_EQ(outAlone[2 * i], 0) << i;
		EXPECT_EQ(outAlone[2 * i + 1], rightIn[2 * i]) << i;
	}

	// Stereo blocks of both channels are laid over each other byte by byte.
	byte a[128], b[128], o[128];
	for (int i = 0; i < 128; i++) {
		a[i] = (byte)(i & 0x0F);
		b[i] = (byte)(i << 4);
	}
	QuonEngine::fhaMixStereoToStereo(a, b, o, 1);
	// Byte 0x35 is 0x05 in one block and 0x50 in the other. The two halves don't overlap, so both
	// must survive in the result.
	EXPECT_EQ(o[0x35], 0x55);
	EXPECT_EQ(o[0x7F], 0xFF);
}

TEST(QuonCDiBlockMixer, HeartbeatsCopyFedBlocksIntoThePlayingRing) {
	inCDiAudio([](QuonEngine &engine, Testing::TestHost &host) {
		std::vector<byte> ring(4 * 2304);
		ASSERT_EQ(engine.fhAudioInit(ring.data(), 4, 1), 1);
		ASSERT_EQ(engine.fhAudioLevel(3), 1);
		std::vector<byte> block(2304, 0x33);
		g_blockDone = 0;
		ASSERT_EQ(engine.fhAudioFeed(block.data(), 1, blockDone, 5, 1), 1u);
		engine.fhAudioStart(1);
		for (int i = 0; i < 40 && g_blockDone == 0; i++) {
			host.advanceTime(10);
			// Here the alarm set by init drives the mixer: the pump raises its signal, and the
			// handler does the step that the other tests call by hand.
			engine.pumpSignals();
		}
		EXPECT_EQ(g_blockDone, 1);
		// With one stereo channel the block passes through unchanged. The ring is four sectors
		// long, so all of it is still there when the callback comes.
		EXPECT_EQ(std::count(ring.begin(), ring.end(), 0x33), 2304);
		EXPECT_TRUE(engine._cdiAudio->mapActive());
		EXPECT_EQ(engine._soundMap->loopsLeft, 65535);
		// The ring keeps playing after the block: only silence is written.
		for (int i = 0; i < 40; i++) {
			// The ring lasts 72 * 112 frames, about 213 ms, so these 400 ms take the output past
			// its end and show that it loops.
			host.advanceTime(10);
			engine.pumpSignals();
		}
		EXPECT_EQ(engine._fhaLastStatus, 0);
		EXPECT_TRUE(engine._cdiAudio->mapActive());
	});
}

} // End of anonymous namespace
