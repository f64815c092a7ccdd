#include "audio/mididrv.h"
#include "audio/midiparser.h"
#include "audio/midiplayer.h"
#include "audio/mixer.h"
#include "audio/softsynth/emumidi.h"
#include "audio/softsynth/softsynth.h"
#include "backends/headless/headless-system.h"
#include "common/config-manager.h"
#include "common/textconsole.h"
#include "testing/heap_peak.h"
#include "testing/soundfont.h"
#include "testing/testing.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

typedef std::vector<byte> Bytes;

void put32BE(Bytes &b, uint32 v) {
	for (int s = 24; s >= 0; s -= 8)
		b.push_back((byte)(v >> s));
}

// IFF chunks are padded to an even size, standard MIDI file chunks are not.
Bytes chunk(const char *tag, const Bytes &body, bool pad = true) {
	Bytes out(tag, tag + 4);
	put32BE(out, (uint32)body.size());
	out.insert(out.end(), body.begin(), body.end());
	if (pad && (body.size() & 1))
		out.push_back(0);
	return out;
}

Bytes track(const Bytes &body) {
	return chunk("MTrk", body, false);
}

Bytes cat(std::initializer_list<Bytes> parts) {
	Bytes out;
	for (const Bytes &p : parts)
		out.insert(out.end(), p.begin(), p.end());
	return out;
}

Bytes smfHeader(uint16 format, uint16 tracks, uint16 division) {
	Bytes h;
	h.push_back((byte)(format >> 8)); h.push_back((byte)format);
	h.push_back((byte)(tracks >> 8)); h.push_back((byte)tracks);
	h.push_back((byte)(division >> 8)); h.push_back((byte)division);
	return chunk("MThd", h, false);
}

// Type 0, 96 ticks a quarter. Tempo 480000 (5000 us a tick) then, at tick 10, 960000 (10000 us).
// The note at tick 20 uses running status for its note-off (a note-on with velocity 0).
Bytes smfType0() {
	Bytes trk = {
		0x00, 0xFF, 0x51, 0x03, 0x07, 0x53, 0x00,
		0x00, 0xC0, 0x05,
		0x00, 0x90, 0x3C, 0x64,
		0x0A, 0x80, 0x3C, 0x00,
		0x00, 0xFF, 0x51, 0x03, 0x0E, 0xA6, 0x00,
		0x0A, 0x90, 0x3E, 0x64,
		0x0A, 0x3E, 0x00,
		0x00, 0xFF, 0x2F, 0x00
	};
	return cat({smfHeader(0, 1, 96), track(trk)});
}

// Type 1: a tempo track and two note tracks whose events interleave in time.
Bytes smfType1() {
	Bytes tempo = { 0x00, 0xFF, 0x51, 0x03, 0x07, 0x53, 0x00, 0x00, 0xFF, 0x2F, 0x00 };
	Bytes a = { 0x00, 0x91, 0x30, 0x40, 0x14, 0x81, 0x30, 0x00, 0x00, 0xFF, 0x2F, 0x00 };
	Bytes b = { 0x0A, 0x92, 0x40, 0x50, 0x14, 0x82, 0x40, 0x00, 0x00, 0xFF, 0x2F, 0x00 };
	return cat({smfHeader(1, 3, 96), track(tempo), track(a), track(b)});
}

// XMIDI with a directory, a timbre list and one song. At 120 ticks a second; see the test for
// the timeline. Controllers 116/117 loop the second note twice.
Bytes xmidiSong() {
	Bytes evnt = {
		0xC0, 0x05,
		0x90, 0x3C, 0x40, 0x0A,
		0x14, 0xB0, 0x74, 0x02,
		0x90, 0x40, 0x40, 0x05,
		0x0A, 0xB0, 0x75, 0x7F,
		0x05, 0xFF, 0x2F, 0x00
	};
	Bytes timb = { 0x01, 0x00, 0x05, 0x00 };
	Bytes info = { 0x01, 0x00 };
	Bytes dirBody = cat({Bytes{'X', 'D', 'I', 'R'}, chunk("INFO", info)});
	Bytes form = chunk("FORM", cat({Bytes{'X', 'M', 'I', 'D'}, chunk("TIMB", timb), chunk("EVNT", evnt)}));
	Bytes catBody = cat({Bytes{'X', 'M', 'I', 'D'}, form});
	return cat({chunk("FORM", dirBody), chunk("CAT ", catBody)});
}

struct Msg {
	uint32 time;
	uint32 data;
};

std::vector<Msg> notesAndPrograms(const MidiDriver_Recording &drv) {
	std::vector<Msg> out;
	for (const MidiDriver_Recording::Message &m : drv.shortMessages(0x80, 0xCF)) {
		if ((m.data & 0xF0) != 0xB0)
			out.push_back({m.time, m.data});
	}
	return out;
}

void expectMessages(const std::vector<Msg> &got, const std::vector<Msg> &want) {
	ASSERT_EQ(got.size(), want.size());
	for (size_t i = 0; i < want.size(); ++i) {
		EXPECT_EQ(got[i].time, want[i].time) << "message " << i;
		EXPECT_EQ(got[i].data, want[i].data) << "message " << i;
	}
}

// A parser on a recording driver whose timer period matches the song's tick, so that each
// timer step is one tick (an event at time t shows at t, events at 0 at the first step).
struct Rig {
	explicit Rig(uint32 period, MidiParser *p) : drv(period), parser(p) {
		drv.open();
		parser->setMidiDriver(&drv);
		parser->setTimerRate(drv.getBaseTempo());
		drv.setTimerCallback(p, [](void *p) { static_cast<MidiParser *>(p)->onTimer(); });
	}
	~Rig() {
		drv.setTimerCallback(nullptr, nullptr);
	}
	MidiDriver_Recording drv;
	Common::ScopedPtr<MidiParser> parser; // goes before the driver
};

TEST(MidiParserSMF, Type0PlaysWithTempoChangesAndRunningStatus) {
	Bytes song = smfType0();
	Rig rig(5000, MidiParser::createParser_SMF());
	ASSERT_TRUE(rig.parser->loadMusic(song.data(), (uint32)song.size()));
	rig.drv.advance(300000);
	expectMessages(notesAndPrograms(rig.drv), {
		{5000, 0x05C0}, {5000, 0x643C90}, {50000, 0x3C80}, {150000, 0x643E90}, {250000, 0x3E90}
	});
	EXPECT_FALSE(rig.parser->isPlaying());
	// The end of the song reaches the driver as the end-of-track meta event.
	Common::Array<MidiDriver_Recording::Message> all = rig.drv.messages();
	bool sawEnd = false;
	for (const MidiDriver_Recording::Message &m : all)
		sawEnd |= m.kind == MidiDriver_Recording::kMeta && m.data == 0x2F && m.time == 250000;
	EXPECT_TRUE(sawEnd);
}

TEST(MidiParserSMF, Type1TracksAreMergedInTimeOrder) {
	Bytes song = smfType1();
	Rig rig(5000, MidiParser::createParser_SMF());
	ASSERT_TRUE(rig.parser->loadMusic(song.data(), (uint32)song.size()));
	EXPECT_EQ(rig.parser->getNumTracks(), 1);
	rig.drv.advance(200000);
	expectMessages(notesAndPrograms(rig.drv), {
		{5000, 0x403091}, {50000, 0x504092}, {100000, 0x3081}, {150000, 0x4082}
	});
}

// Merging sets aside no more than a small multiple of the song: here 20000 program changes of
// two bytes each (running status), one a tick, in the second of two tracks; every one of them
// plays, at its tick (tick 0 at the first timer step).
TEST(MidiParserSMF, MergingCostsNoMoreThanTheSong) {
	const int kChanges = 20000;
	Bytes body = {0x00, 0xC0, 0x00};
	for (int i = 1; i < kChanges; ++i) {
		body.push_back(0x01);
		body.push_back((byte)(i & 0x7F));
	}
	body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
	const Bytes tempo = {0x00, 0xFF, 0x51, 0x03, 0x07, 0x53, 0x00, 0x00, 0xFF, 0x2F, 0x00};
	const Bytes song = cat({smfHeader(1, 2, 96), track(tempo), track(body)});
	Rig rig(5000, MidiParser::createParser_SMF());
	const size_t peak = Testing::heapPeakOf([&] { ASSERT_TRUE(rig.parser->loadMusic(song.data(), (uint32)song.size())); });
	if (Testing::HeapPeak::available()) {
		EXPECT_LE(peak, 8 * song.size());
	}
	rig.drv.advance(5000u * (kChanges + 2));
	const std::vector<Msg> got = notesAndPrograms(rig.drv);
	ASSERT_EQ((size_t)kChanges, got.size());
	for (int i : {0, 1, 127, 128, kChanges - 1}) {
		EXPECT_EQ(5000u * (uint32)MAX(i, 1), got[i].time) << i;
		EXPECT_EQ(0xC0u | (uint32)(i & 0x7F) << 8, got[i].data) << i;
	}
}

TEST(MidiParserSMF, RiffWrappedSongLoads) {
	Bytes smf = smfType0();
	Bytes riff = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 'd', 'a', 't', 'a'};
	uint32 n = (uint32)smf.size();
	for (int i = 0; i < 4; ++i)
		riff.push_back((byte)(n >> (8 * i)));
	riff.insert(riff.end(), smf.begin(), smf.end());
	Rig rig(5000, MidiParser::createParser_SMF());
	ASSERT_TRUE(rig.parser->loadMusic(riff.data(), (uint32)riff.size()));
	rig.drv.advance(300000);
	EXPECT_EQ(notesAndPrograms(rig.drv).size(), 5u);
	riff.resize(riff.size() - 10);
	EXPECT_FALSE(rig.parser->loadMusic(riff.data(), (uint32)riff.size())) << "data chunk cut short";

	// Wrappers inside wrappers, as deep as 400 KB of them go, are taken off one after the other
	// without the stack growing with them.
	const uint32 kDepth = 20000;
	Bytes nested;
	for (uint32 level = 0; level < kDepth; ++level) {
		nested.insert(nested.end(), riff.begin(), riff.begin() + 16);
		const uint32 inside = n + 20 * (kDepth - 1 - level);
		for (int i = 0; i < 4; ++i)
			nested.push_back((byte)(inside >> (8 * i)));
	}
	nested.insert(nested.end(), smf.begin(), smf.end());
	Rig deep(5000, MidiParser::createParser_SMF());
	ASSERT_TRUE(deep.parser->loadMusic(nested.data(), (uint32)nested.size()));
	deep.drv.advance(300000);
	EXPECT_EQ(notesAndPrograms(deep.drv).size(), 5u);
}

TEST(MidiParserSMF, Type2TracksAreChosenWithSetTrack) {
	Bytes a = { 0x00, 0x90, 0x30, 0x40, 0x00, 0xFF, 0x2F, 0x00 };
	Bytes b = { 0x00, 0x91, 0x31, 0x40, 0x00, 0xFF, 0x2F, 0x00 };
	Bytes song = cat({smfHeader(2, 2, 96), track(a), track(b)});
	Rig rig(5000, MidiParser::createParser_SMF());
	ASSERT_TRUE(rig.parser->loadMusic(song.data(), (uint32)song.size()));
	EXPECT_EQ(rig.parser->getNumTracks(), 2);
	ASSERT_TRUE(rig.parser->setTrack(1));
	EXPECT_FALSE(rig.parser->setTrack(2));
	rig.drv.tick();
	// The note still sounding when the track ends is stopped.
	expectMessages(notesAndPrograms(rig.drv), {{5000, 0x403191}, {5000, 0x3181}});
}

TEST(MidiParserSMF, JumpToTick) {
	struct Case {
		const char *name;
		bool fireEvents;
		bool dontSendNoteOn;
		std::vector<Msg> sentByJump; // at driver time 0
	};
	const Case cases[] = {
		{"silent", false, false, {}},
		{"fire", true, false, {{0, 0x05C0}, {0, 0x643C90}, {0, 0x3C80}}},
		{"fire without note-ons", true, true, {{0, 0x05C0}, {0, 0x3C80}}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Bytes song = smfType0();
		Rig rig(5000, MidiParser::createParser_SMF());
		ASSERT_TRUE(rig.parser->loadMusic(song.data(), (uint32)song.size()));
		ASSERT_TRUE(rig.parser->jumpToTick(20, c.fireEvents, true, c.dontSendNoteOn));
		EXPECT_EQ(rig.parser->getTick(), 20u);
		expectMessages(notesAndPrograms(rig.drv), c.sentByJump);
		rig.drv.clearMessages();
		// The tempo change passed on the way applies: the note-off 10 ticks on is 100 ms later.
		rig.drv.advance(105000);
		expectMessages(notesAndPrograms(rig.drv), {{5000, 0x643E90}, {100000, 0x3E90}});
	}
	// A tick past the end is refused and the position stays.
	Bytes song = smfType0();
	Rig rig(5000, MidiParser::createParser_SMF());
	ASSERT_TRUE(rig.parser->loadMusic(song.data(), (uint32)song.size()));
	rig.drv.advance(50000);
	EXPECT_FALSE(rig.parser->jumpToTick(1000));
	EXPECT_EQ(rig.parser->getTick(), 10u);
}

TEST(MidiParserSMF, AutoLoopAndPitchWheelCentring) {
	Bytes song = smfType0();
	Rig rig(5000, MidiParser::createParser_SMF());
	ASSERT_TRUE(rig.parser->loadMusic(song.data(), (uint32)song.size()));
	rig.parser->property(MidiParser::mpAutoLoop, 1);
	rig.parser->property(MidiParser::mpCenterPitchWheelOnUnload, 1);
	rig.drv.advance(255000);
	EXPECT_TRUE(rig.parser->isPlaying());
	// The loop begins again at tick 0 with the original tempo restored by its tempo event.
	std::vector<Msg> got = notesAndPrograms(rig.drv);
	ASSERT_EQ(got.size(), 7u);
	EXPECT_EQ(got[5].data, 0x05C0u);
	EXPECT_EQ(got[5].time, 255000u);
	EXPECT_EQ(got[6].data, 0x643C90u);
	rig.drv.clearMessages();
	rig.parser->unloadMusic();
	Common::Array<MidiDriver_Recording::Message> bends = rig.drv.shortMessages(0xE0, 0xEF);
	ASSERT_EQ(bends.size(), 16u);
	for (uint32 i = 0; i < 16; ++i)
		EXPECT_EQ(bends[i].data, 0x400000u | 0xE0 | i);
	// Notes sounding at the unload were stopped first.
	Common::Array<MidiDriver_Recording::Message> offs = rig.drv.shortMessages(0x80, 0x9F);
	ASSERT_EQ(offs.size(), 1u);
	EXPECT_EQ(offs[0].data, 0x3C80u);
}

// A parser fed events one by one, sending none of them: only what stopping sends reaches the
// driver.
struct FedParser : public MidiParser {
	bool loadMusic(const byte *, uint32) override { return false; }
	void parseNextEvent(EventInfo &info) override { setEndOfTrack(info); }
	void feed(byte status, byte note, byte velocity, uint32 length) {
		EventInfo e;
		e.event = status;
		e.basic.param1 = note;
		e.basic.param2 = velocity;
		e.length = length;
		processEvent(e, false);
	}
};

struct FedEvent {
	byte status;
	byte note;
	byte velocity;
	uint32 length; // ticks: a note with a duration ends by itself
};

// What stopping sends, channel by channel: the notes still on, lowest first, then those with a
// duration in the order they began, then sustain off and all-notes-off as the properties ask.
std::vector<uint32> expectedNotesOff(const std::vector<FedEvent> &events, bool sustainOff, bool noAllNotesOff) {
	bool on[16][128] = {};
	std::vector<std::pair<int, int>> timed;
	for (const FedEvent &e : events) {
		int ch = e.status & 0x0F, cmd = e.status >> 4;
		if (cmd == 0x9 && e.velocity > 0 && e.length > 0) {
			if (std::find(timed.begin(), timed.end(), std::make_pair(ch, (int)e.note)) == timed.end())
				timed.push_back(std::make_pair(ch, (int)e.note));
		} else if (cmd == 0x9 && e.velocity > 0) {
			on[ch][e.note] = true;
		} else if (cmd == 0x8 || cmd == 0x9) {
			on[ch][e.note] = false;
		}
	}
	std::vector<uint32> out;
	for (int ch = 0; ch < 16; ++ch) {
		for (int note = 0; note < 128; ++note)
			if (on[ch][note])
				out.push_back((uint32)(0x80 | ch) | (uint32)note << 8);
		for (const std::pair<int, int> &t : timed)
			if (t.first == ch)
				out.push_back((uint32)(0x80 | ch) | (uint32)t.second << 8);
		if (sustainOff)
			out.push_back((uint32)(0xB0 | ch) | 64u << 8);
		if (!noAllNotesOff)
			out.push_back((uint32)(0xB0 | ch) | 123u << 8);
	}
	return out;
}

TEST(MidiParser, StoppingEndsTheSoundingNotesInOrder) {
	struct Case {
		const char *name;
		std::vector<FedEvent> events;
		bool sustainOff;
		bool noAllNotesOff;
	};
	const Case cases[] = {
		{"nothing sounding", {}, false, false},
		{"notes across channels, begun high to low",
		 {{0x90, 64, 100, 0}, {0x90, 60, 100, 0}, {0x91, 40, 90, 0}, {0x99, 42, 80, 0}, {0x99, 36, 80, 0},
		  {0x9F, 127, 1, 0}, {0x9F, 0, 1, 0}},
		 false, false},
		{"every word edge of a channel",
		 {{0x93, 127, 9, 0}, {0x93, 96, 9, 0}, {0x93, 95, 9, 0}, {0x93, 64, 9, 0}, {0x93, 63, 9, 0},
		  {0x93, 32, 9, 0}, {0x93, 31, 9, 0}, {0x93, 0, 9, 0}, {0x93, 1, 9, 0}, {0x93, 30, 9, 0}},
		 false, false},
		{"note-on again, note-off and velocity 0 end notes",
		 {{0x92, 50, 64, 0}, {0x92, 50, 64, 0}, {0x82, 50, 0, 0}, {0x92, 51, 64, 0}, {0x92, 51, 70, 0},
		  {0x94, 70, 64, 0}, {0x94, 70, 0, 0}, {0x94, 71, 64, 0}, {0x84, 12, 0, 0}},
		 false, false},
		{"notes with durations after the held ones",
		 {{0x95, 80, 64, 10}, {0x95, 20, 64, 0}, {0x96, 10, 64, 5}, {0x96, 5, 64, 7}, {0x96, 10, 64, 9},
		  {0x96, 90, 64, 0}},
		 false, false},
		{"sustain off, no all-notes-off",
		 {{0x90, 60, 100, 0}, {0x9A, 33, 100, 0}, {0x9A, 100, 100, 4}}, true, true},
		{"sustain off and all-notes-off", {{0x9C, 77, 100, 0}}, true, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		MidiDriver_Recording drv;
		drv.open();
		FedParser parser;
		parser.setMidiDriver(&drv);
		parser.property(MidiParser::mpSendSustainOffOnNotesOff, c.sustainOff);
		parser.property(MidiParser::mpDisableAllNotesOffMidiEvents, c.noAllNotesOff);
		for (const FedEvent &e : c.events)
			parser.feed(e.status, e.note, e.velocity, e.length);
		for (int round = 0; round < 2; ++round) {
			SCOPED_TRACE(round ? "stopped again" : "stopped");
			drv.clearMessages();
			parser.allNotesOff();
			// Once stopped nothing sounds: the second time only the controllers go out.
			std::vector<uint32> want = expectedNotesOff(round ? std::vector<FedEvent>() : c.events, c.sustainOff, c.noAllNotesOff);
			Common::Array<MidiDriver_Recording::Message> got = drv.shortMessages(0x80, 0xEF);
			ASSERT_EQ(got.size(), want.size());
			for (size_t i = 0; i < want.size(); ++i)
				EXPECT_EQ(got[(uint32)i].data, want[i]) << "message " << i;
		}
	}
	// A literal check of the order for one channel, so the rule above is pinned as well.
	MidiDriver_Recording drv;
	drv.open();
	FedParser parser;
	parser.setMidiDriver(&drv);
	parser.property(MidiParser::mpDisableAllNotesOffMidiEvents, 1);
	parser.feed(0x97, 100, 1, 0);
	parser.feed(0x97, 3, 1, 0);
	parser.feed(0x97, 45, 1, 6);
	parser.feed(0x97, 33, 1, 0);
	parser.allNotesOff();
	Common::Array<MidiDriver_Recording::Message> got = drv.shortMessages(0x80, 0xEF);
	ASSERT_EQ(got.size(), 4u);
	EXPECT_EQ(got[0].data, 0x0387u);
	EXPECT_EQ(got[1].data, 0x2187u);
	EXPECT_EQ(got[2].data, 0x6487u);
	EXPECT_EQ(got[3].data, 0x2D87u);
}

TEST(MidiParserXMIDI, DurationsLoopsAndTimbres) {
	Bytes song = xmidiSong();
	static std::vector<byte> timbres;
	timbres.clear();
	MidiParser *p = MidiParser::createParser_XMIDI(MidiParser::defaultXMidiCallback, nullptr,
		[](MidiDriver_BASE *, const byte *list, uint32 size) { timbres.assign(list, list + size); });
	Rig rig(8333, p);
	ASSERT_TRUE(p->loadMusic(song.data(), (uint32)song.size()));
	EXPECT_EQ(timbres, (std::vector<byte>{0x01, 0x00, 0x05, 0x00}));
	rig.drv.clearMessages();
	rig.drv.advance(8333 * 50);
	const uint32 t = 8333;
	expectMessages(notesAndPrograms(rig.drv), {
		{t, 0x05C0}, {t, 0x403C90}, {10 * t, 0x3C80},
		{20 * t, 0x404090}, {25 * t, 0x4080},
		{30 * t, 0x404090}, {35 * t, 0x4080}
	});
	EXPECT_FALSE(p->isPlaying());
	// Loop controllers are the parser's own business, not the synthesizer's.
	EXPECT_EQ(rig.drv.shortMessages(0xB0, 0xBF).size(), 16u); // only the all-notes-off at the end
}

TEST(MidiParserXMIDI, SingleFormAndRestartAfterEnd) {
	Bytes evnt = { 0x90, 0x3C, 0x40, 0x02, 0x04, 0xFF, 0x2F, 0x00 };
	Bytes song = chunk("FORM", cat({Bytes{'X', 'M', 'I', 'D'}, chunk("EVNT", evnt)}));
	Rig rig(8333, MidiParser::createParser_XMIDI());
	ASSERT_TRUE(rig.parser->loadMusic(song.data(), (uint32)song.size()));
	rig.drv.advance(8333 * 10);
	EXPECT_FALSE(rig.parser->isPlaying());
	ASSERT_TRUE(rig.parser->setTrack(0));
	EXPECT_TRUE(rig.parser->isPlaying());
	rig.drv.clearMessages();
	rig.drv.tick();
	EXPECT_EQ(rig.drv.shortMessages(0x90, 0x9F).size(), 1u);
}

// Cut and scrambled songs: loading may fail, and whatever loads must play to an end without
// reading outside the data (the sanitizers watch).
// XMIDI with one song of the given events and no timbres.
Bytes xmidiOf(const Bytes &evnt) {
	Bytes info = { 0x01, 0x00 };
	Bytes dirBody = cat({Bytes{'X', 'D', 'I', 'R'}, chunk("INFO", info)});
	Bytes form = chunk("FORM", cat({Bytes{'X', 'M', 'I', 'D'}, chunk("EVNT", evnt)}));
	return cat({chunk("FORM", dirBody), chunk("CAT ", cat({Bytes{'X', 'M', 'I', 'D'}, form}))});
}

// Every note of every channel held but one (2,047 notes of a long duration; 2,048 is the most that
// can sound by themselves), then a long run of events: each costs the same as with no note held. The held
// notes still end together in the order they began, or per channel when the song is stopped.
TEST(MidiParserXMIDI, AnEventCostsTheSameHoweverManyNotesAreHeld) {
	const int kHeld = 16 * 128 - 1;
	const uint32 kShort = 0x2489; // channel 9, note 36: the one not held
	struct Case {
		const char *name;
		Bytes event; // repeated after the held notes
		bool stopped;  // the song stopped once the events are played, before the held notes end
	} cases[] = {
		{"controllers all at once", {0xB0, 0x07, 0x40}, false},
		{"controllers a tick apart", {0x01, 0xB0, 0x07, 0x40}, false},
		{"short notes a tick apart", {0x01, 0x99, 0x24, 0x40, 0x01}, false},
		{"short notes, then stopped", {0x01, 0x99, 0x24, 0x40, 0x01}, true},
	};
	const int kEvents = 100000;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Bytes evnt;
		for (int ch = 0; ch < 16; ch++) {
			for (int note = 0; note < 128; note++) {
				if ((0x80 | ch | note << 8) == kShort)
					continue;
				// 131,071 ticks (18 minutes), longer than the events after them.
				const Bytes on = {(byte)(0x90 | ch), (byte)note, 0x40, 0x87, 0xFF, 0x7F};
				evnt.insert(evnt.end(), on.begin(), on.end());
			}
		}
		for (int i = 0; i < kEvents; i++)
			evnt.insert(evnt.end(), c.event.begin(), c.event.end());
		const Bytes end = {0x01, 0xFF, 0x2F, 0x00};
		evnt.insert(evnt.end(), end.begin(), end.end());
		const Bytes song = xmidiOf(evnt);
		Rig rig(8333, MidiParser::createParser_XMIDI(MidiParser::defaultXMidiCallback, nullptr, nullptr));
		ASSERT_TRUE(rig.parser->loadMusic(song.data(), (uint32)song.size()));
		rig.drv.advance(8333 * (kEvents + 10));
		if (c.stopped)
			rig.parser->stopPlaying();
		else
			rig.drv.advance(8333 * (131071 - kEvents + 10)); // past the held notes' end
		// A heap of 2,048 notes is 11 deep: an event looks at a few dozen notes at most.
		EXPECT_LE(rig.parser->hangingNoteSteps(), (uint64)64 * (kEvents + kHeld));
		std::vector<uint32> heldOffs;
		for (const MidiDriver_Recording::Message &m : rig.drv.shortMessages(0x80, 0x8F)) {
			if ((m.data & 0x7FFF) != kShort)
				heldOffs.push_back(m.data & 0x7FFF);
		}
		std::vector<uint32> expected;
		for (uint32 ch = 0; ch < 16; ch++) {
			for (uint32 note = 0; note < 128; note++) {
				if ((0x80 | ch | note << 8) != kShort)
					expected.push_back(0x80 | ch | note << 8);
			}
		}
		EXPECT_TRUE(heldOffs == expected) << heldOffs.size() << " note-offs of the held notes";
		EXPECT_FALSE(rig.parser->isPlaying());
	}
}

// Songs that play for longer than the 71 minutes a 32-bit count of microseconds holds: one of 90
// notes a minute apart, one looping for ever (an XMIDI loop of count 0) with a note a minute, and
// one note held for 83 minutes. Every note sounds and ends when it should, and the songs that end
// end. The notes fall half a minute into each minute.
TEST(MidiParser, SongsLongerThanAnHourKeepTheirTime) {
	const uint32 kMinute = 60000000;
	// Standard MIDI at 96 ticks a quarter and 480,000 us a quarter: 12,000 ticks a minute.
	Bytes smf = {0x00, 0xFF, 0x51, 0x03, 0x07, 0x53, 0x00};
	for (int i = 0; i < 90; i++) {
		const uint32 delta = i ? 12000 : 6000;
		const Bytes note = {(byte)(0x80 | delta >> 7), (byte)(delta & 0x7F), 0x90, 0x3C, 0x64, 0x00, 0x3C, 0x00};
		smf.insert(smf.end(), note.begin(), note.end());
	}
	const Bytes smfEnd = {0x00, 0xFF, 0x2F, 0x00};
	smf.insert(smf.end(), smfEnd.begin(), smfEnd.end());
	// XMIDI at 120 ticks a second, its delays runs of bytes below 128.
	auto delay = [](Bytes &b, uint32 ticks) {
		for (; ticks > 127; ticks -= 127)
			b.push_back(0x7F);
		b.push_back((byte)ticks);
	};
	Bytes loop;
	delay(loop, 3600);
	const Bytes loopBody = {0xB0, 0x74, 0x00, 0x90, 0x3C, 0x40, 0x0A}; // for ever: a note of 10 ticks
	loop.insert(loop.end(), loopBody.begin(), loopBody.end());
	delay(loop, 7200);
	const Bytes loopEnd = {0xB0, 0x75, 0x7F, 0x01, 0xFF, 0x2F, 0x00};
	loop.insert(loop.end(), loopEnd.begin(), loopEnd.end());
	Bytes held;
	delay(held, 3600);
	// 600,000 ticks (83 minutes 20 seconds) as a quantity of seven bits a byte.
	const Bytes note = {0x90, 0x3C, 0x40, 0xA4, 0xCF, 0x40};
	held.insert(held.end(), note.begin(), note.end());
	delay(held, 85 * 7200);
	const Bytes heldEnd = {0xFF, 0x2F, 0x00};
	held.insert(held.end(), heldEnd.begin(), heldEnd.end());
	struct Case {
		const char *name;
		Bytes song;
		bool xmidi;
		uint32 minutes;       // played
		uint32 notes;         // note-ons sent
		uint32 lastOffMinute; // the minute the last note-off came in, from 1
		bool ends;
	} cases[] = {
		{"90 notes a minute apart", cat({smfHeader(0, 1, 96), track(smf)}), false, 95, 90, 90, true},
		{"a loop for ever", xmidiOf(loop), true, 80, 80, 80, false},
		{"a note of 83 minutes", xmidiOf(held), true, 90, 1, 84, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		MidiParser *parser = c.xmidi ? MidiParser::createParser_XMIDI(MidiParser::defaultXMidiCallback, nullptr, nullptr)
		                             : MidiParser::createParser_SMF();
		Rig rig(10000, parser);
		ASSERT_TRUE(parser->loadMusic(c.song.data(), (uint32)c.song.size()));
		uint32 notes = 0, lastOff = 0;
		for (uint32 m = 0; m < c.minutes; m++) {
			rig.drv.clearMessages();
			rig.drv.advance(kMinute);
			for (const MidiDriver_Recording::Message &msg : rig.drv.shortMessages(0x80, 0x9F)) {
				const bool on = (msg.data & 0xF0) == 0x90 && (msg.data >> 16) != 0;
				notes += on;
				if (!on)
					lastOff = m + 1;
			}
		}
		EXPECT_EQ(c.notes, notes);
		EXPECT_EQ(c.lastOffMinute, lastOff);
		EXPECT_EQ(c.ends, !parser->isPlaying());
	}
}

TEST(MidiParsers, RefuseOrSurviveDamagedInput) {
	struct Maker {
		const char *name;
		Bytes (*song)();
		MidiParser *(*create)();
	};
	const Maker makers[] = {
		{"smf0", smfType0, [] { return MidiParser::createParser_SMF(); }},
		{"smf1", smfType1, [] { return MidiParser::createParser_SMF(); }},
		{"xmidi", xmidiSong, [] { return MidiParser::createParser_XMIDI(); }},
	};
	for (const Maker &m : makers) {
		SCOPED_TRACE(m.name);
		Bytes full = m.song();
		std::vector<Bytes> inputs;
		for (size_t len = 0; len < full.size(); ++len)
			inputs.push_back(Bytes(full.begin(), full.begin() + len));
		uint32 seed = 12345;
		for (int n = 0; n < 40; ++n) {
			Bytes b = full;
			for (size_t i = 14; i < b.size(); ++i) {
				seed = seed * 1103515245u + 12345u;
				if ((seed >> 16) % 4 == 0)
					b[i] = (byte)(seed >> 24);
			}
			inputs.push_back(b);
		}
		for (size_t i = 0; i < inputs.size(); ++i) {
			Bytes &in = inputs[i];
			// Exact-size heap copies, so reading one byte too far is caught.
			Common::ScopedPtr<byte, Common::ArrayDeleter<byte> > copy(new byte[in.size() + 1]);
			std::copy(in.begin(), in.end(), copy.get());
			Rig rig(5000, m.create());
			bool loaded = rig.parser->loadMusic(copy.get(), (uint32)in.size());
			if (i < 8) {
				EXPECT_FALSE(loaded) << "length " << i;
			}
			if (loaded)
				rig.drv.advance(5000 * 2000);
			rig.parser->unloadMusic();
		}
	}
	Rig rig(5000, MidiParser::createParser_SMF());
	EXPECT_FALSE(rig.parser->loadMusic(nullptr, 0));
	byte notMidi[32] = {'R', 'I', 'F', 'X'};
	EXPECT_FALSE(rig.parser->loadMusic(notMidi, sizeof(notMidi)));
}

TEST(MidiDriver, DetectionPicksDevices) {
	struct Case {
		int flags;
		bool soundFont;
		MusicType type;
	};
	const Case cases[] = {
		{0x1408, true, MT_GM}, {0x1408, false, MT_ADLIB}, {0x0C08, true, MT_ADLIB},
		{0x1400, true, MT_GM}, {0x0C00, true, MT_GM}, {0x1400, false, MT_NULL},
		{MDT_PCSPK, true, MT_PCSPK}, {0, true, MT_NULL},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.flags);
		MidiDriver::setSoundFontPath(c.soundFont ? "" : "/nonexistent/none.sf2");
		if (c.soundFont && MidiDriver::getSoundFontPath() == "/nonexistent/none.sf2")
			continue;
		MidiDriver::DeviceHandle h = MidiDriver::detectDevice(c.flags);
		EXPECT_EQ(MidiDriver::getMusicType(h), c.type);
	}
	MidiDriver::setSoundFontPath("");

	// A SoundFont the player set that is no readable file is told, naming it, where the game asks
	// for the synthesizer; one that reads, or a game that plays no General MIDI, tells nothing.
	const Common::String readable = Testing::sourcePath("host/audio/tests/test_midi.cpp");
	const struct {
		const char *soundFont;
		int flags;
		bool told;
	} settings[] = {
		{"/nonexistent/player.sf2", 0x1400, true}, {"/tmp", 0x1408, true},
		{"/nonexistent/player.sf2", MDT_ADLIB, false}, {readable.c_str(), 0x1400, false},
	};
	for (const auto &c : settings) {
		SCOPED_TRACE(c.soundFont);
		Common::forgetFileWarnings();
		ConfMan.set("soundfont", c.soundFont);
		Testing::WarningLog warnings;
		MidiDriver::detectDevice(c.flags);
		const Common::String told = Common::String(c.soundFont) + ": the SoundFont of the \"soundfont\" setting";
		EXPECT_EQ(c.told, std::any_of(warnings.messages.begin(), warnings.messages.end(),
		                              [&](const Common::String &m) { return m.contains(told.c_str()); }));
	}
	ConfMan.removeKey("soundfont");
	EXPECT_EQ(MidiDriver::getMusicType(0), MT_INVALID);
	EXPECT_EQ(MidiDriver::createMidi(0), nullptr);
	// The null driver opens and its timer runs by itself.
	Common::ScopedPtr<MidiDriver> null(MidiDriver::createMidi(MidiDriver::detectDevice(0)));
	ASSERT_NE(null, nullptr);
	ASSERT_EQ(null->open(), 0);
	static std::atomic<int> calls;
	calls = 0;
	null->setTimerCallback(nullptr, [](void *) { ++calls; });
	// Up to a minute: a loaded or emulated machine may give the driver's thread little time, and
	// only a timer that never runs is a fault.
	for (int i = 0; i < 12000 && calls < 3; ++i)
		usleep(5000);
	null->setTimerCallback(nullptr, nullptr);
	null->close();
	EXPECT_GE(calls.load(), 3);
}

TEST(MidiDriver, ChannelsResetsAndProgramTable) {
	MidiDriver_Recording drv;
	EXPECT_EQ(drv.open(), 0);
	EXPECT_EQ(drv.open(), MidiDriver::MERR_ALREADY_OPEN);
	// Channels 2 to 10 (1..9 counting from 0), percussion excluded from allocation.
	drv.property(MidiDriver::PROP_CHANNEL_MASK, 1022);
	std::vector<int> got;
	while (MidiChannel *c = drv.allocateChannel())
		got.push_back(c->getNumber());
	EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
	EXPECT_EQ(drv.getPercussionChannel()->getNumber(), 9);
	drv.getPercussionChannel()->noteOn(36, 100);
	drv.getPercussionChannel()->pitchBend(0);
	drv.sendGMReset();
	drv.sendMT32Reset();
	Common::Array<MidiDriver_Recording::Message> log = drv.messages();
	ASSERT_GE(log.size(), 4u);
	EXPECT_EQ(log[0].data, 0x642499u);
	EXPECT_EQ(log[1].data, 0x4000E9u);
	EXPECT_EQ(log[2].kind, MidiDriver_Recording::kSysEx);
	EXPECT_EQ(log[2].bytes, (Common::Array<byte>{0x7E, 0x7F, 0x09, 0x01}));
	EXPECT_EQ(log.back().kind, MidiDriver_Recording::kSysEx);
	EXPECT_EQ(log.back().bytes[0], 0x41);
	// A few well-known preset pairs: piano, strings, drums-like tones stay in their families.
	EXPECT_EQ(MidiDriver::_mt32ToGm[0], 0);
	EXPECT_EQ(MidiDriver::_mt32ToGm[48], 48);
	EXPECT_EQ(MidiDriver::_mt32ToGm[127], 117);
}

struct TestPlayer : public Audio::MidiPlayer {
	void play(const Bytes &song) {
		Common::StackLock lock(_mutex);
		_parser = MidiParser::createParser_SMF();
		_parser->setMidiDriver(this);
		_parser->setTimerRate(_driver->getBaseTempo());
		_parser->loadMusic(song.data(), (uint32)song.size());
		_isPlaying = true;
	}
};

MidiDriver_Recording *g_recorder = nullptr;

TEST(MidiPlayer, ScalesVolumeLoopsAndStops) {
	MidiDriver::setTestFactory([]() -> MidiDriver * { return g_recorder = new MidiDriver_Recording(5000); });
	{
		TestPlayer player;
		ASSERT_TRUE(player.createDriver(0x1408));
		ASSERT_NE(g_recorder, nullptr);
		player.setVolume(128);
		g_recorder->clearMessages();
		player.send(0xB0, 7, 100);
		EXPECT_EQ(g_recorder->messages()[0].data, (uint32)(0xB0 | (7 << 8) | ((100 * 128 / 255) << 16)));

		Bytes song = smfType0();
		player.setLooping(true);
		player.play(song);
		g_recorder->advance(255000);
		EXPECT_TRUE(player.isPlaying()); // looped through its end
		player.setLooping(false);
		g_recorder->advance(255000);
		EXPECT_FALSE(player.isPlaying());
		player.stop();
	}
	MidiDriver::setTestFactory(nullptr);
	g_recorder = nullptr;
}

// The driver's timer runs on the sound or timer thread while the game asks whether the song
// still plays and sets its looping (a race detector's build shows what the two share unguarded).
TEST(MidiPlayer, TheGameWatchesTheSongWhileTheTimerRunsOnAnotherThread) {
	MidiDriver::setTestFactory([]() -> MidiDriver * { return g_recorder = new MidiDriver_Recording(5000); });
	{
		TestPlayer player;
		ASSERT_TRUE(player.createDriver(0x1408));
		Bytes song = smfType0();
		player.setLooping(true);
		player.play(song);
		for (bool loop : {true, false}) {
			// Set before the timer starts: it may run the whole song before the loop below begins.
			player.setLooping(loop);
			std::atomic<bool> done(false);
			std::thread timer([&] {
				g_recorder->advance(255000);
				done = true;
			});
			while (!done) {
				player.setLooping(loop);
				volatile bool playing = player.isPlaying();
				(void)playing;
			}
			timer.join();
			EXPECT_EQ(loop, player.isPlaying()) << (loop ? "looped through its end" : "ended");
		}
		player.stop();
	}
	MidiDriver::setTestFactory(nullptr);
	g_recorder = nullptr;
}

// A synthesizer whose close waits for a timer step that began before the player took its
// callback away, as closing a real one waits for the mix that is running such a step.
struct ClosingDriver : public MidiDriver_Recording {
	ClosingDriver() : MidiDriver_Recording(5000) {}
	void setTimerCallback(void *param, TimerProc proc) override {
		if (proc) {
			stepParam = param;
			stepProc = proc;
		}
		MidiDriver_Recording::setTimerCallback(param, proc);
	}
	void close() override {
		std::thread step([this] {
			stepProc(stepParam);
			std::lock_guard<std::mutex> g(lock);
			stepped = true;
			changed.notify_all();
		});
		{
			std::unique_lock<std::mutex> g(lock);
			stepFinished = changed.wait_for(g, std::chrono::seconds(20), [this] { return stepped; });
		}
		if (stepFinished)
			step.join();
		else
			step.detach(); // it waits for the player's lock, which its destructor holds
		MidiDriver_Recording::close();
	}
	void *stepParam = nullptr;
	TimerProc stepProc = nullptr;
	std::mutex lock;
	std::condition_variable changed;
	bool stepped = false;
	static bool stepFinished;
};
bool ClosingDriver::stepFinished = false;

TEST(MidiPlayer, ClosesItsDriverWhileALateTimerStepRuns) {
	MidiDriver::setTestFactory([]() -> MidiDriver * { return new ClosingDriver(); });
	ClosingDriver::stepFinished = false;
	{
		TestPlayer player;
		ASSERT_TRUE(player.createDriver(0x1408));
		Bytes song = smfType0();
		player.play(song);
	}
	EXPECT_TRUE(ClosingDriver::stepFinished) << "the player closed its driver holding the lock the step needs";
	MidiDriver::setTestFactory(nullptr);
}

struct ToneDriver : public MidiDriver_Emulated {
	explicit ToneDriver(bool stereo) : MidiDriver_Emulated(nullptr), stereo(stereo) {}
	using MidiDriver_BASE::send;
	void send(uint32) override {}
	bool isStereo() const override { return stereo; }
	void generateSamples(int16 *buf, int len) override {
		for (int i = 0; i < len * (stereo ? 2 : 1); ++i)
			buf[i] = 7;
		frames += len;
	}
	bool stereo;
	int frames = 0;
};

TEST(MidiDriverEmulated, TimerFollowsTheSamplesRead) {
	for (bool stereo : {false, true}) {
		for (int chunk : {1, 300, 44100}) { // each divides a second
			SCOPED_TRACE(testing::Message() << "stereo " << stereo << " chunk " << chunk);
			ToneDriver drv(stereo);
			ASSERT_EQ(drv.open(), 0);
			EXPECT_EQ(drv.getBaseTempo(), 4000u);
			static int calls;
			calls = 0;
			drv.setTimerCallback(nullptr, [](void *) { ++calls; });
			const int ch = stereo ? 2 : 1;
			std::vector<int16> buf(chunk * ch);
			for (int done = 0; done < 44100; done += chunk)
				ASSERT_EQ(drv.readBuffer(buf.data(), chunk * ch), chunk * ch);
			EXPECT_EQ(drv.frames, 44100);
			EXPECT_EQ(calls, 250);
			EXPECT_EQ(buf[0], 7);
		}
	}
}

TEST(FMMidiDriver, NotesSoundAndVoicesAreShared) {
	TAVRINO_REQUIRE_HOST_MODULE("adplug");
	Common::ScopedPtr<MidiDriver> drv(createFMMidiDriver(nullptr));
	ASSERT_EQ(drv->open(), 0);
	Audio::AudioStream *stream = dynamic_cast<Audio::AudioStream *>(drv.get());
	ASSERT_NE(stream, nullptr);
	std::vector<int16> buf(4410);
	auto peak = [&]() {
		stream->readBuffer(buf.data(), (int)buf.size());
		int p = 0;
		for (int16 v : buf)
			p = std::max(p, std::abs((int)v));
		return p;
	};
	EXPECT_EQ(peak(), 0);
	drv->send(0x90, 60, 100);
	EXPECT_GT(peak(), 500);
	// More notes than voices: the oldest give way, nothing breaks.
	for (int n = 0; n < 12; ++n)
		drv->send(0x91, (byte)(48 + n), 90);
	EXPECT_GT(peak(), 500);
	// Percussion is not played; a note at volume 0 is silent once the others are released.
	drv->send(0xB1, 123, 0);
	drv->send(0x80, 60, 0);
	for (int i = 0; i < 40; ++i)
		peak();
	drv->send(0x99, 36, 127);
	EXPECT_LT(peak(), 50);
	drv->close();
}

TEST(MidiDriver, MT32SongsOnGeneralMidiAreMapped) {
	MidiDriver::setTestFactory([]() -> MidiDriver * { return g_recorder = new MidiDriver_Recording(); });
	Common::ScopedPtr<MidiDriver> drv(createXMidiMT32Driver(""));
	ASSERT_NE(drv, nullptr);
	ASSERT_EQ(drv->open(), 0);
	g_recorder->clearMessages();
	drv->send(0xC3, 48, 0);
	drv->send(0xC3, 127, 0);
	drv->send(0x93, 60, 100);
	const byte mt32Timbre[] = {0x41, 0x10, 0x16, 0x12, 0x08, 0x00, 0x00, 0x01};
	drv->sysEx(mt32Timbre, sizeof(mt32Timbre));
	Common::Array<MidiDriver_Recording::Message> log = g_recorder->messages();
	ASSERT_EQ(log.size(), 3u);
	EXPECT_EQ(log[0].data, 0x30C3u);
	EXPECT_EQ(log[1].data, 0x75C3u);
	EXPECT_EQ(log[2].data, 0x643C93u);
	drv->close();
	drv.reset();
	MidiDriver::setTestFactory(nullptr);
	g_recorder = nullptr;
}

TEST(GeneralMidiSynth, RendersNotesAndKeepsTime) {
	TAVRINO_REQUIRE_HOST_MODULE("fluidsynth");
	if (access(MidiDriver::getSoundFontPath().c_str(), R_OK) != 0)
		GTEST_SKIP() << "no SoundFont installed";
	Audio::MixerImpl mixer(22050);
	mixer.setReady(true);
	Common::ScopedPtr<MidiDriver> drv(createGeneralMidiSynth(&mixer));
	ASSERT_EQ(drv->open(), 0);
	static int calls;
	calls = 0;
	drv->setTimerCallback(nullptr, [](void *) { ++calls; });
	drv->send(0xC0, 0, 0);
	drv->send(0x90, 60, 120);
	std::vector<int16> out(22050 * 2);
	mixer.mixCallback((byte *)out.data(), (uint)(out.size() * 2));
	int peak = 0;
	for (int16 s : out)
		peak = std::max(peak, std::abs((int)s));
	EXPECT_GT(peak, 500);
	EXPECT_EQ(calls, 250); // one second of samples
	drv->setTimerCallback(nullptr, nullptr);
	drv->close();
	drv.reset();
	// No usable SoundFont: the device does not open.
	MidiDriver::setSoundFontPath("/nonexistent/none.sf2");
	drv = createGeneralMidiSynth(&mixer);
	EXPECT_EQ(drv->open(), MidiDriver::MERR_DEVICE_NOT_AVAILABLE);
	drv.reset();
	MidiDriver::setSoundFontPath("");
}

// The synthesizer's timer runs at the driver's 250 Hz whatever rate the sound card gives the
// mixer and however it cuts the buffers: ten seconds of sound are 2,500 ticks, where a whole
// number of frames a tick made 2,505 at 11,025, 22,050 and 44,100 Hz.
TEST(GeneralMidiSynth, TheTimerKeepsTimeAtEveryOutputRate) {
	TAVRINO_REQUIRE_HOST_MODULE("fluidsynth");
	if (access(MidiDriver::getSoundFontPath().c_str(), R_OK) != 0)
		GTEST_SKIP() << "no SoundFont installed";
	for (uint rate : { 8000u, 11025u, 22050u, 44100u, 48000u, 96000u }) {
		SCOPED_TRACE(testing::Message() << rate << " Hz");
		Audio::MixerImpl mixer(rate);
		mixer.setReady(true);
		Common::ScopedPtr<MidiDriver> drv(createGeneralMidiSynth(&mixer));
		ASSERT_EQ(drv->open(), 0);
		EXPECT_EQ(drv->getBaseTempo(), 4000u);
		static int calls;
		calls = 0;
		drv->setTimerCallback(nullptr, [](void *) { ++calls; });
		std::vector<int16> out(1021 * 2);
		for (uint done = 0; done < rate * 10;) {
			const uint frames = std::min<uint>(1021, rate * 10 - done);
			mixer.mixCallback((byte *)out.data(), frames * 4);
			done += frames;
		}
		EXPECT_EQ(calls, 2500);
		drv->setTimerCallback(nullptr, nullptr);
		drv->close();
	}
}

// The synthesizer takes rates of 8,000 to 96,000 Hz: at a sound card's higher rate the music
// keeps its pitch and tempo (a held A has its 440 periods a second), where it played four
// times too fast at 192,000 Hz.
TEST(GeneralMidiSynth, TheMusicKeepsItsPitchAtEveryOutputRate) {
	TAVRINO_REQUIRE_HOST_MODULE("fluidsynth");
	if (access(MidiDriver::getSoundFontPath().c_str(), R_OK) != 0)
		GTEST_SKIP() << "no SoundFont installed";
	auto crossings = [](uint rate, int &calls) {
		Audio::MixerImpl mixer(rate);
		mixer.setReady(true);
		Common::ScopedPtr<MidiDriver> drv(createGeneralMidiSynth(&mixer));
		EXPECT_EQ(drv->open(), 0);
		static int *counter;
		counter = &calls;
		calls = 0;
		drv->setTimerCallback(nullptr, [](void *) { ++*counter; });
		drv->send(0xC0, 79, 0); // an ocarina: nearly a sine
		drv->send(0x90, 69, 110);
		std::vector<int16> out(rate * 2);
		mixer.mixCallback((byte *)out.data(), (uint)(out.size() * 2));
		// Rising through a quarter of the peak after falling below its negative: once a period
		// of the note, whatever its overtones do near zero.
		int peak = 0;
		for (size_t i = 0; i < out.size(); i += 2)
			peak = std::max(peak, std::abs((int)out[i]));
		int rising = 0;
		bool low = false;
		for (size_t i = out.size() / 4 & ~(size_t)1; i < out.size(); i += 2) {
			if (out[i] < -peak / 4)
				low = true;
			else if (low && out[i] > peak / 4) {
				low = false;
				rising++;
			}
		}
		drv->setTimerCallback(nullptr, nullptr);
		drv->close();
		return rising;
	};
	int calls = 0;
	for (uint rate : {8000u, 22050u, 48000u, 96000u, 176400u, 192000u, 384000u}) {
		SCOPED_TRACE(testing::Message() << rate << " Hz");
		// The A of 440 Hz: 330 periods in the last three quarters of the second.
		EXPECT_NEAR(crossings(rate, calls), 330, 4);
		// A second of timer calls (one fewer where the 16.16 step of the conversion from the
		// synthesizer's 96,000 Hz is a little short of a whole second's input).
		EXPECT_NEAR(calls, 250, 1) << "a second of timer calls";
	}
}

// A device closed while its notes sound and opened again starts as a new one: silent, with
// the programs and controllers of power-on, and it plays again.
TEST(GeneralMidiSynth, OpensAgainAsNew) {
	TAVRINO_REQUIRE_HOST_MODULE("fluidsynth");
	if (access(MidiDriver::getSoundFontPath().c_str(), R_OK) != 0)
		GTEST_SKIP() << "no SoundFont installed";
	Audio::MixerImpl mixer(22050);
	mixer.setReady(true);
	auto peakOf = [&mixer](uint frames) {
		std::vector<int16> out(frames * 2);
		mixer.mixCallback((byte *)out.data(), (uint)(out.size() * 2));
		int peak = 0;
		for (int16 s : out)
			peak = std::max(peak, std::abs((int)s));
		return peak;
	};
	Common::ScopedPtr<MidiDriver> drv(createGeneralMidiSynth(&mixer));
	ASSERT_EQ(drv->open(), 0);
	drv->send(0xB0, 7, 127);
	drv->send(0xC0, 48, 0); // strings, held as long as the key is
	drv->send(0x90, 60, 127);
	EXPECT_GT(peakOf(2205), 500);
	drv->close();
	drv.reset();
	drv = createGeneralMidiSynth(&mixer);
	ASSERT_EQ(drv->open(), 0);
	EXPECT_LT(peakOf(22050), 8) << "nothing but the dither: the old note and its reverberation are gone";
	drv->send(0x90, 60, 127);
	EXPECT_GT(peakOf(2205), 500);
	drv->close();
}

// The SoundFonts the kept-synthesizer tests play, written into a folder of their own. Font B
// has the presets of font A with other waves.
struct SoundFontFolder {
	SoundFontFolder() {
		char templ[] = "/tmp/tavrino-soundfonts-XXXXXX";
		const char *made = mkdtemp(templ);
		dir = made ? made : "";
	}
	~SoundFontFolder() {
		MidiDriver::setSoundFontPath("");
		for (const Common::String &f : files)
			unlink(f.c_str());
		rmdir(dir.c_str());
	}
	Common::String write(const char *name, bool fontB) {
		using namespace Testing;
		const Common::Array<SoundFontPreset> a = {
			{0, 0, kSoundFontSine}, {0, 1, kSoundFontSquare}, {1, 0, kSoundFontSaw}, {128, 0, kSoundFontSquare}};
		const Common::Array<SoundFontPreset> b = {
			{0, 0, kSoundFontSaw}, {0, 1, kSoundFontSine}, {1, 0, kSoundFontSquare}, {128, 0, kSoundFontSine}};
		const Common::String path = dir + "/" + name;
		EXPECT_TRUE(Testing::writeFile(dir, name, makeSoundFont(fontB ? b : a)));
		files.push_back(path);
		return path;
	}
	// Overwrites the file's bytes with zeros where they are, and gives it back its times: the same
	// file to the file system, but no SoundFont to read.
	static bool spoil(const Common::String &path) {
		struct stat st;
		if (stat(path.c_str(), &st) != 0)
			return false;
		const int fd = open(path.c_str(), O_WRONLY);
		if (fd < 0)
			return false;
		const std::vector<char> zeros((size_t)st.st_size, 0);
		const bool written = ::write(fd, zeros.data(), zeros.size()) == (ssize_t)zeros.size();
		const struct timespec times[2] = {st.st_atim, st.st_mtim};
		return close(fd) == 0 && written && setTimes(path, times);
	}
	static bool setTimes(const Common::String &path, const struct timespec times[2]) {
		return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
	}
	Common::String dir;
	Common::Array<Common::String> files;
};

std::vector<int16> mixFrames(Audio::MixerImpl &mixer, uint frames) {
	std::vector<int16> out(frames * 2);
	mixer.mixCallback((byte *)out.data(), (uint)(out.size() * 2));
	return out;
}

// A fixed phrase on an open synthesizer: two channels with reverberation and chorus, a note on
// bank 1 and the release of all three; the samples mixed meanwhile.
std::vector<int16> playPhrase(MidiDriver &drv, Audio::MixerImpl &mixer) {
	std::vector<int16> out;
	auto mix = [&](uint frames) {
		for (int16 s : mixFrames(mixer, frames))
			out.push_back(s);
	};
	drv.send(0xB0, 91, 100);
	drv.send(0xB0, 93, 100);
	drv.send(0x90, 60, 100);
	drv.send(0x91, 67, 90);
	mix(2205);
	drv.send(0xB0, 0, 1);
	drv.send(0xC0, 0, 0);
	drv.send(0x90, 64, 100);
	mix(2205);
	drv.send(0x80, 60, 0);
	drv.send(0x80, 64, 0);
	drv.send(0x81, 67, 0);
	mix(11025);
	return out;
}

int peakOf(const std::vector<int16> &samples) {
	int peak = 0;
	for (int16 s : samples)
		peak = std::max(peak, std::abs((int)s));
	return peak;
}

int largestDifference(const std::vector<int16> &a, const std::vector<int16> &b) {
	EXPECT_EQ(a.size(), b.size());
	int most = 0;
	for (size_t i = 0; i < a.size() && i < b.size(); ++i)
		most = std::max(most, std::abs(a[i] - b[i]));
	return most;
}

Audio::MixerImpl *g_synthMixer = nullptr;

// The player opens its synthesizer, which starts its stream on the mixer, without holding its own
// lock: a mix holds the mixer's lock while the synthesizer's stream runs the player's timer step,
// which takes the player's, so the two are always taken in that order (a race detector's build
// reports any other order as a deadlock waiting to happen).
TEST(MidiPlayer, OpensItsSynthesizerWithoutItsLock) {
	TAVRINO_REQUIRE_HOST_MODULE("fluidsynth");
	SoundFontFolder fonts;
	MidiDriver::setSoundFontPath(fonts.write("a.sf2", false));
	Audio::MixerImpl mixer(22050);
	mixer.setReady(true);
	g_synthMixer = &mixer;
	MidiDriver::setTestFactory([]() -> MidiDriver * { return createGeneralMidiSynth(g_synthMixer); });
	{
		TestPlayer player;
		ASSERT_TRUE(player.createDriver(0x1408));
		Bytes song = smfType0();
		player.setLooping(true);
		player.play(song);
		std::vector<int16> out(2205 * 2);
		mixer.mixCallback((byte *)out.data(), (uint)(out.size() * 2));
		EXPECT_TRUE(player.isPlaying());
		player.stop();
	}
	MidiDriver::setTestFactory(nullptr);
	g_synthMixer = nullptr;
}

// A device closed in the middle of a song and opened again plays as a new one: no program,
// controller, bend, bank-select style, sounding note or reverberation of the song survives.
// Its SoundFont file is spoilt in between (its times kept), so the device opens only with the
// SoundFont kept.
TEST(GeneralMidiSynth, ReopenedDeviceKeepsItsSoundFontAndSoundsAsNew) {
	TAVRINO_REQUIRE_HOST_MODULE("fluidsynth");
	SoundFontFolder fonts;
	const Common::String path = fonts.write("a.sf2", false);
	const Common::String copy = fonts.write("copy.sf2", false);
	Audio::MixerImpl mixer(22050);
	mixer.setReady(true);
	MidiDriver::setSoundFontPath(path);
	Common::ScopedPtr<MidiDriver> drv(createGeneralMidiSynth(&mixer));
	ASSERT_EQ(drv->open(), 0);
	const byte gmOn[] = {0x7E, 0x7F, 0x09, 0x01}; // after it, bank selects are ignored
	drv->sysEx(gmOn, sizeof(gmOn));
	drv->send(0xC0, 1, 0);
	drv->send(0xB0, 7, 30);
	drv->send(0xB0, 10, 0);
	drv->send(0xB0, 1, 127);
	drv->send(0xB0, 91, 127);
	drv->send(0xB0, 93, 127);
	drv->send(0xB0, 64, 127);
	drv->send(0xE0, 0, 0);
	drv->send(0x90, 50, 127);
	drv->send(0x93, 70, 127);
	mixFrames(mixer, 3333);
	drv->send(0x80, 50, 0);
	mixFrames(mixer, 1000);
	drv->close();
	ASSERT_TRUE(SoundFontFolder::spoil(path));

	drv = createGeneralMidiSynth(&mixer);
	ASSERT_EQ(drv->open(), 0) << "the SoundFont kept from the closed device";
	const std::vector<int16> reopened = playPhrase(*drv, mixer);
	drv->close();
	// The same SoundFont under another name is loaded by a new synthesizer.
	MidiDriver::setSoundFontPath(copy);
	drv = createGeneralMidiSynth(&mixer);
	ASSERT_EQ(drv->open(), 0);
	const std::vector<int16> fresh = playPhrase(*drv, mixer);
	drv->close();
	EXPECT_GT(peakOf(fresh), 500);
	EXPECT_EQ(largestDifference(reopened, fresh), 0);
}

// A device opened for another SoundFont or at another rate than the one kept plays as a new
// synthesizer of that SoundFont at that rate does.
TEST(GeneralMidiSynth, AnotherSoundFontOrRateSoundsAsNew) {
	TAVRINO_REQUIRE_HOST_MODULE("fluidsynth");
	struct Case {
		const char *name;
		bool otherFont;
		uint otherRate;
	};
	const Case cases[] = {
		{"another SoundFont", true, 22050},
		{"another rate", false, 11025},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		SoundFontFolder fonts;
		const Common::String pathA = fonts.write("a.sf2", false);
		const Common::String pathB = c.otherFont ? fonts.write("b.sf2", true) : pathA;
		Audio::MixerImpl first(22050), second(c.otherRate);
		first.setReady(true);
		second.setReady(true);
		auto playOnce = [](Audio::MixerImpl &mixer, const Common::String &path) {
			MidiDriver::setSoundFontPath(path);
			Common::ScopedPtr<MidiDriver> drv(createGeneralMidiSynth(&mixer));
			EXPECT_EQ(drv->open(), 0);
			std::vector<int16> out = playPhrase(*drv, mixer);
			drv->close();
			return out;
		};
		const std::vector<int16> wanted = playOnce(second, pathB);
		const std::vector<int16> other = playOnce(first, pathA);
		const std::vector<int16> got = playOnce(second, pathB);
		EXPECT_GT(peakOf(wanted), 500);
		EXPECT_EQ(largestDifference(got, wanted), 0);
		if (c.otherFont) {
			EXPECT_GT(largestDifference(other, wanted), 500) << "the fonts sound different";
		}
	}
}

// One closed synthesizer is kept: of two devices open at once only the first gets it, and the
// second makes its own. The SoundFont file is spoilt (its times kept) to tell a kept synthesizer
// from a new one.
TEST(GeneralMidiSynth, OneClosedSynthesizerIsKept) {
	TAVRINO_REQUIRE_HOST_MODULE("fluidsynth");
	SoundFontFolder fonts;
	const Common::String path = fonts.write("a.sf2", false);
	Audio::MixerImpl mixer(22050);
	mixer.setReady(true);
	MidiDriver::setSoundFontPath(path);
	Common::ScopedPtr<MidiDriver> a(createGeneralMidiSynth(&mixer));
	Common::ScopedPtr<MidiDriver> b(createGeneralMidiSynth(&mixer));
	ASSERT_EQ(a->open(), 0);
	a->close();
	ASSERT_TRUE(SoundFontFolder::spoil(path));
	EXPECT_EQ(a->open(), 0);
	EXPECT_EQ(b->open(), MidiDriver::MERR_DEVICE_NOT_AVAILABLE);
	fonts.write("a.sf2", false);
	ASSERT_EQ(b->open(), 0);
	a->close();
	b->close(); // takes the place of the one closed before
	ASSERT_TRUE(SoundFontFolder::spoil(path));
	EXPECT_EQ(b->open(), 0);
	EXPECT_EQ(a->open(), MidiDriver::MERR_DEVICE_NOT_AVAILABLE);
	EXPECT_GT(peakOf(playPhrase(*b, mixer)), 500);
	b->close();
}

// The kept SoundFont serves only the file it was read from: written again at its path, or another
// file of the same size put in its place, the SoundFont is read again. (The files' times are
// set apart: the library keeps the samples of a file it has read by its name, size and time.)
TEST(GeneralMidiSynth, KeptSoundFontIsReadAgainWhenItsFileChanged) {
	TAVRINO_REQUIRE_HOST_MODULE("fluidsynth");
	struct Case {
		const char *name;
		bool replaced; // another file renamed over it, else the file written again
	};
	const Case cases[] = {
		{"written again", false},
		{"another file put in its place", true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		SoundFontFolder fonts;
		const Common::String path = fonts.write("a.sf2", false);
		const Common::String copyB = fonts.write("copy-b.sf2", true);
		Audio::MixerImpl mixer(22050);
		mixer.setReady(true);
		auto playOnce = [&mixer](const Common::String &font) {
			MidiDriver::setSoundFontPath(font);
			Common::ScopedPtr<MidiDriver> drv(createGeneralMidiSynth(&mixer));
			EXPECT_EQ(drv->open(), 0);
			std::vector<int16> out = playPhrase(*drv, mixer);
			drv->close();
			return out;
		};
		const std::vector<int16> wanted = playOnce(copyB);
		const std::vector<int16> first = playOnce(path);
		struct stat before;
		ASSERT_EQ(stat(path.c_str(), &before), 0);
		struct timespec times[2] = {before.st_atim, before.st_mtim};
		times[1].tv_sec += 2;
		if (c.replaced) {
			const Common::String other = fonts.write("other.sf2", true);
			ASSERT_TRUE(SoundFontFolder::setTimes(other, times));
			ASSERT_EQ(rename(other.c_str(), path.c_str()), 0);
		} else {
			fonts.write("a.sf2", true);
			ASSERT_TRUE(SoundFontFolder::setTimes(path, times));
		}
		struct stat after;
		ASSERT_EQ(stat(path.c_str(), &after), 0);
		ASSERT_EQ(after.st_size, before.st_size) << "the fonts are of one size";
		const std::vector<int16> got = playOnce(path);
		EXPECT_GT(largestDifference(first, wanted), 500) << "the fonts sound different";
		EXPECT_EQ(largestDifference(got, wanted), 0);
	}
}

// The music volume is heard once on every device the player can have: half volume is half the
// loudness (not a quarter), none is silence, and a volume changed while a song plays is heard at
// once as it is at the next song. The synthesizers are heard through the mixer as music; a device
// the mixer does not reach has the volume sent in the song's channel volumes. The player's own
// volume, which the game may set from the music volume, counts the music volume once as well.
Audio::MixerImpl *g_volumeMixer = nullptr;

TEST(MidiPlayer, TheMusicVolumeIsHeardOnceOnEveryDevice) {
	SoundFontFolder fonts;
	MidiDriver::setSoundFontPath(fonts.write("a.sf2", false));
	// A held A on channel 0 at channel volume 100.
	const Bytes held = cat({smfHeader(0, 1, 96), track({
		0x00, 0xC0, 0x00,
		0x00, 0xB0, 0x07, 0x64,
		0x00, 0x90, 0x45, 0x64,
		0x87, 0x40, 0x80, 0x45, 0x00, // 960 ticks: five seconds at the default tempo
		0x00, 0xFF, 0x2F, 0x00})});
	struct Case {
		const char *name;
		const char *module; // host module the device needs, or null
		MidiDriver::TestFactory factory;
		bool mixed;
	} cases[] = {
		{ "general MIDI synthesizer", "fluidsynth", []() -> MidiDriver * { return createGeneralMidiSynth(g_volumeMixer); }, true },
		{ "FM synthesis", nullptr, []() -> MidiDriver * { return createFMMidiDriver(g_volumeMixer); }, true },
		{ "a device the mixer does not reach", nullptr,
		  []() -> MidiDriver * { return g_recorder = new MidiDriver_Recording(4000); }, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		if (c.module && !Common::isHostModuleAvailable(c.module))
			continue;
		Testing::TestHost host;
		Audio::MixerImpl *mixer = host.system().mixerImpl();
		g_volumeMixer = mixer;
		MidiDriver::setTestFactory(c.factory);
		const uint rate = mixer->getOutputRate();
		// Loudness of the mixed output over the next frames (root mean square of the samples); on
		// the device the mixer does not reach, the channel volume it was last sent (0..127).
		auto loudness = [&](uint frames) -> double {
			std::vector<int16> out(frames * 2);
			if (!c.mixed) {
				g_recorder->advance(frames * 1000000ull / rate);
				int last = -1;
				for (const MidiDriver_Recording::Message &m : g_recorder->shortMessages(0xB0, 0xB0))
					if (((m.data >> 8) & 0x7F) == 7)
						last = (int)(m.data >> 16) & 0x7F;
				return last;
			}
			mixer->mixCallback((byte *)out.data(), (uint)(out.size() * 2));
			double sum = 0;
			for (int16 s : out)
				sum += (double)s * s;
			return sqrt(sum / out.size());
		};
		// A song started at one music volume, changed to another (or kept) after 0.6 seconds;
		// heard from 0.62 to 1.12 seconds.
		// ownVolume: the player's volume a game sets in place of the music volume (-1: none).
		auto song = [&](int volume, int changedTo, int ownVolume = -1) {
			mixer->setVolumeForSoundType(Audio::Mixer::kMusicSoundType, volume);
			TestPlayer player;
			EXPECT_TRUE(player.createDriver(0x1408));
			player.syncVolume();
			if (ownVolume >= 0)
				player.setVolume(ownVolume);
			player.play(held);
			loudness(rate * 6 / 10);
			mixer->setVolumeForSoundType(Audio::Mixer::kMusicSoundType, changedTo);
			player.syncVolume();
			loudness(rate / 50);
			const double heard = loudness(rate / 2);
			player.stop();
			return heard;
		};
		const double full = song(256, 256), half = song(128, 128), none = song(0, 0);
		EXPECT_GT(full, c.mixed ? 300 : 99);
		EXPECT_NEAR(half / full, 0.5, 0.05) << full << " at full volume, " << half << " at half";
		EXPECT_EQ(none, 0);
		// A game that sets the player's volume from the music volume itself hears it once too.
		const double own = song(128, 128, 128);
		EXPECT_NEAR(own / half, 1, 0.05) << own << " at the game's own half volume, " << half << " at half";
		// Changed while the song plays: heard at once, as loud as at the next song.
		const double lowered = song(256, 128), raised = song(128, 256), silenced = song(256, 0);
		EXPECT_NEAR(lowered / half, 1, 0.05) << lowered << " lowered to half, " << half << " at half";
		EXPECT_NEAR(raised / full, 1, 0.05) << raised << " raised to full, " << full << " at full";
		EXPECT_EQ(silenced, 0);
		MidiDriver::setTestFactory(nullptr);
		g_volumeMixer = nullptr;
		g_recorder = nullptr;
	}
}

} // End of anonymous namespace
