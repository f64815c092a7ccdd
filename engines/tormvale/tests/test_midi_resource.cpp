/*
 * Songs in the HMP format are built in memory, converted by MidiResource and checked byte for byte
 * against a standard MIDI file written out by hand. Damaged songs go the same way and must leave
 * no MIDI data and exactly one warning. The helpers assemble the expected file from a fixed start
 * followed by one chunk per converted track, while convert() turns the absence of MIDI data into
 * an empty array that both kinds of test can compare.
 */
#include <gtest/gtest.h>

#include "common/memstream.h"
#include "testing/testing.h"

#include "fixtures/sound_writers.h"
#include "tormvale/sound_resources.h"

using namespace Tormvale;
using namespace TormvaleFixtures;

namespace {

// The standard MIDI file's header and tempo track for trackCount tracks.
Bytes smfStart(byte trackCount) {
	// Format 1 with 192 ticks to the quarter note. The tempo 0x188000 is 1,605,632 microseconds a
	// quarter note, so a tick lasts about 8.4 ms. The header takes 14 bytes and the tempo track 8
	// + 11, 33 together.
	return { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, trackCount, 0, 192,
		     'M', 'T', 'r', 'k', 0, 0, 0, 11, 0, 0xFF, 0x51, 0x03, 0x18, 0x80, 0x00, 0, 0xFF, 0x2F, 0x00 };
}

// The events must bring their own delta times and end of track, since only the chunk header is
// added. Just the low 16 bits of the length are written, so they must stay below 65,536 bytes.
Bytes smfTrack(const Bytes &events) {
	Bytes b = { 'M', 'T', 'r', 'k', 0, 0, (byte)(events.size() >> 8), (byte)events.size() };
	b.push_back(events);
	return b;
}

Bytes convert(const Bytes &hmp) {
	Common::MemoryReadStream stream(hmp.data(), hmp.size());
	MidiResource midi;
	midi.load(stream);
	if (!midi.getMidiData())
		return Bytes();
	// Copied out because the resource is local and ends with this call.
	return Bytes(midi.getMidiData(), midi.getMidiData() + midi.getMidiSize());
}

} // End of anonymous namespace

TEST(TormvaleMidiResource, ConversionToAStandardMidiFile) {
	struct Case {
		const char *name;
		Bytes hmp;
		Bytes smf;
	};
	// The count includes the tempo track, so one converted track makes 2.
	Bytes oneTrack = smfStart(2);
	// Delta 0x81 is 1; 05 81 is 5 + 1 x 128 = 133, written 81 05. Note-ons share their status,
	// also across a meta event; program changes take one data byte.
	oneTrack.push_back(smfTrack({ 0x01, 0x90, 60, 100, 0x81, 0x05, 62, 90, 0x00, 0xFF, 0x01, 0x02, 'h', 'i', 0x00, 64, 80,
	                              0x03, 0xC1, 7, 0x00, 0xFF, 0x2F, 0x00 }));
	Bytes twoTracks = smfStart(3);
	twoTracks.push_back(smfTrack({ 0x00, 0xB0, 7, 100, 0x00, 0xFF, 0x2F, 0x00 }));
	twoTracks.push_back(smfTrack({ 0x00, 0xE0, 0, 64, 0x00, 0xD0, 5, 0x00, 0xFF, 0x2F, 0x00 }));
	const Case cases[] = {
		{ "one track", hmpBytes(2, { { { 0x81, 0x90, 60, 100, 0x05, 0x81, 0x90, 62, 90, 0x80, 0xFF, 0x01, 0x02, 'h', 'i', 0x80,
		                                 0x90, 64, 80, 0x83, 0xC1, 7, 0x80, 0xFF, 0x2F, 0x00 }, 0, 0 } }),
		  oneTrack },
		{ "two tracks", hmpBytes(3, { { { 0x80, 0xB0, 7, 100, 0x80, 0xFF, 0x2F, 0x00 }, 0, 0 },
		                              { { 0x80, 0xE0, 0, 64, 0x80, 0xD0, 5, 0x80, 0xFF, 0x2F, 0x00 }, 0, 0 } }),
		  twoTracks },
		{ "only the tempo track", hmpBytes(1, {}), smfStart(1) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.smf, convert(c.hmp));
	}
}

TEST(TormvaleMidiResource, DamagedFilesGiveNoSong) {
	struct Case {
		const char *name;
		Bytes hmp;
		const char *warning;
	};
	Bytes badHeader = hmpBytes(2, { { { 0x80, 0xFF, 0x2F, 0x00 }, 0, 0 } });
	badHeader[0] = 'X';
	Bytes noTrack0End = hmpBytes(1, {});
	// The uncut file converts, as the test above shows. At 770 bytes it still passes the header
	// check, so the warning comes from the search for track 0's end.
	noTrack0End.resize(770);
	// The two numbers after a track's events damage its header: 5 in the first spoils the track
	// number, 400 in the second makes the chunk reach past the end of the file.
	const Case cases[] = {
		{ "header", badHeader, "convertHMPtoSMF: Invalid HMP header" },
		{ "short", Bytes(100, 0), "convertHMPtoSMF: Invalid HMP header" },
		{ "no end of track 0", noTrack0End, "convertHMPtoSMF: The first track has no end" },
		{ "track number", hmpBytes(2, { { { 0x80, 0xFF, 0x2F, 0x00 }, 5, 0 } }), "convertHMPtoSMF: Invalid HMP track number" },
		{ "ends early", hmpBytes(2, { { { 0x80, 0xFF, 0x2F, 0x00, 0x80, 0x90, 1, 2 }, 0, 0 } }),
		  "convertHMPtoSMF: Invalid track length" },
		{ "chunk past the end", hmpBytes(2, { { { 0x80, 0xFF, 0x2F, 0x00 }, 0, 400 } }), "convertHMPtoSMF: Invalid track length" },
		{ "command", hmpBytes(2, { { { 0x80, 0x40, 1, 2, 0x80, 0xFF, 0x2F, 0x00 }, 0, 0 } }),
		  "convertHMPtoSMF: Invalid HMP command 40" },
		{ "sysex", hmpBytes(2, { { { 0x80, 0xF0, 1, 2, 0x80, 0xFF, 0x2F, 0x00 }, 0, 0 } }),
		  "convertHMPtoSMF: Invalid HMP command F0" },
		{ "end of track with data", hmpBytes(2, { { { 0x80, 0xFF, 0x2F, 0x01, 0x00 }, 0, 0 } }),
		  "convertHMPtoSMF: End of track with non-zero size" },
		{ "a long delta", hmpBytes(2, { { { 0x00, 0x00, 0x00, 0x00, 0x81, 0xFF, 0x2F, 0x00 }, 0, 0 } }),
		  "convertHMPtoSMF: Invalid delta time" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Created before the conversion so that it catches the warning.
		Testing::WarningLog log;
		EXPECT_TRUE(convert(c.hmp).empty());
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_EQ(c.warning, log.messages[0]);
	}
}

// The standard file counts its tracks in 16 bits: 65,535 tracks are all converted and counted;
// one more is refused and told, where the count would have been cut to its low bits.
TEST(TormvaleMidiResource, ASongHoldsAsManyTracksAsTheStandardFileCounts) {
	for (uint32 trackCount : { 65535u, 65536u }) {
		SCOPED_TRACE(trackCount);
		// One less than the count, which includes the tempo track.
		const Common::Array<HmpTrack> tracks(trackCount - 1, HmpTrack{ { 0x80, 0xFF, 0x2F, 0x00 }, 0, 0 });
		Testing::WarningLog log;
		const Bytes smf = convert(hmpBytes(trackCount, tracks));
		if (trackCount > 0xFFFF) {
			EXPECT_TRUE(smf.empty());
			ASSERT_EQ(1u, log.messages.size());
			EXPECT_EQ("convertHMPtoSMF: More tracks than a song can hold", log.messages[0]);
			continue;
		}
		EXPECT_TRUE(log.messages.empty());
		ASSERT_GE(smf.size(), 12u);
		// The count is stored high byte first, behind the tag, the length and the format. Each
		// four-byte track gains an eight-byte chunk header, giving 12 bytes: 33 + 65,534 x 12 =
		// 786,441 for the whole file.
		EXPECT_EQ(trackCount, (uint32)(smf[10] << 8 | smf[11]));
		// The tempo track and every converted one, each with its delta and end of track.
		EXPECT_EQ(33u + (trackCount - 1) * 12u, smf.size());
	}
}
