#include "audio/midiparser.h"
#include "common/endian.h"

#include <string.h>

namespace {

// Reads one event of a standard MIDI track; false at the end of the data or on bytes that do
// not form an event (the caller then treats the track as ended).
bool readSMFEvent(const byte *&pos, const byte *end, byte &runningStatus, EventInfo &info, uint32 (*vlq)(const byte *&, const byte *)) {
	info.start = pos;
	info.length = 0;
	info.loop = false;
	info.noop = false;
	info.delta = 0;
	if (pos >= end)
		return false;
	info.delta = vlq(pos, end);
	if (pos >= end)
		return false;
	byte b = *pos;
	if (b < 0x80) {
		if (!runningStatus)
			return false;
		info.event = runningStatus;
	} else {
		info.event = b;
		++pos;
		if (b < 0xF0)
			runningStatus = b;
		else if (b < 0xF8)
			runningStatus = 0; // system common messages cancel the running status
	}

	switch (info.event >> 4) {
	case 0x8: case 0x9: case 0xA: case 0xB: case 0xE:
		if (end - pos < 2)
			return false;
		info.basic.param1 = pos[0];
		info.basic.param2 = pos[1];
		pos += 2;
		return true;
	case 0xC: case 0xD:
		if (end - pos < 1)
			return false;
		info.basic.param1 = pos[0];
		info.basic.param2 = 0;
		pos += 1;
		return true;
	default:
		break;
	}

	switch (info.event) {
	case 0xF0:
	case 0xF7: {
		uint32 len = vlq(pos, end);
		if (len > (uint32)(end - pos))
			return false;
		info.ext.data = pos;
		info.length = len;
		pos += len;
		// The driver gets the message without the closing 0xF7.
		if (info.length > 0 && info.ext.data[info.length - 1] == 0xF7)
			--info.length;
		info.event = 0xF0;
		return true;
	}
	case 0xFF: {
		if (pos >= end)
			return false;
		info.ext.type = *pos++;
		uint32 len = vlq(pos, end);
		if (len > (uint32)(end - pos))
			return false;
		info.ext.data = pos;
		info.length = len;
		pos += len;
		return true;
	}
	case 0xF2:
		if (end - pos < 2)
			return false;
		pos += 2;
		info.noop = true;
		return true;
	case 0xF1: case 0xF3:
		if (end - pos < 1)
			return false;
		pos += 1;
		info.noop = true;
		return true;
	default:
		info.noop = true;
		return true;
	}
}

void writeVLQ(Common::Array<byte> &out, uint32 value) {
	byte buf[5];
	int n = 0;
	buf[n++] = value & 0x7F;
	while ((value >>= 7) != 0 && n < 5)
		buf[n++] = (byte)(0x80 | (value & 0x7F));
	while (n > 0)
		out.push_back(buf[--n]);
}

// Standard MIDI files: format 0 (one track), format 1 (tracks played together: merged into one
// track on load) and format 2 (independent tracks, chosen with setTrack).
class MidiParser_SMF : public MidiParser {
public:
	explicit MidiParser_SMF(int8 source) : MidiParser(source) {}
	~MidiParser_SMF() override { unloadMusic(); }

	bool loadMusic(const byte *data, uint32 size) override;
	void unloadMusic() override {
		MidiParser::unloadMusic();
		_merged.clear();
	}

protected:
	// A song starts at 120 beats a minute until its own tempo events say otherwise, also when
	// it starts again.
	void resetTracking() override {
		MidiParser::resetTracking();
		setTempo(500000);
	}
	void parseNextEvent(EventInfo &info) override {
		const byte *end = _trackEnds[_activeTrack];
		if (!readSMFEvent(_position._playPos, end, _position._runningStatus, info, &MidiParser::readVLQ)) {
			_position._playPos = end;
			setEndOfTrack(info);
		}
	}

private:
	bool mergeTracks(const byte *const *starts, const byte *const *ends, int count);

	Common::Array<byte> _merged;
};

// The tracks are merged as they are read, each from where it stands: the next event is always
// the earliest among the tracks' next events, and events at the same tick keep the order of
// their tracks (the tempo track comes first). Nothing is set aside but the merged track.
bool MidiParser_SMF::mergeTracks(const byte *const *starts, const byte *const *ends, int count) {
	struct Cursor {
		const byte *pos;
		byte running;
		uint64 tick; // of the next event; at the end, of the track's end
		EventInfo next;
		bool live;
	};
	Cursor cursors[kMaxTracks];
	// Moves a track on to its next event that reaches the driver.
	auto advance = [&](int t) {
		Cursor &c = cursors[t];
		while (readSMFEvent(c.pos, ends[t], c.running, c.next, &MidiParser::readVLQ)) {
			c.tick += c.next.delta;
			if (c.next.event == 0xFF && c.next.ext.type == MidiDriver_BASE::MIDI_META_END_OF_TRACK)
				break;
			if (!c.next.noop)
				return;
		}
		c.live = false;
	};
	for (int t = 0; t < count; ++t) {
		cursors[t].pos = starts[t];
		cursors[t].running = 0;
		cursors[t].tick = 0;
		cursors[t].live = true;
		advance(t);
	}

	_merged.clear();
	uint64 prevTick = 0;
	for (;;) {
		int t = -1;
		for (int i = 0; i < count; ++i)
			if (cursors[i].live && (t < 0 || cursors[i].tick < cursors[t].tick))
				t = i;
		if (t < 0)
			break;
		writeVLQ(_merged, (uint32)MIN<uint64>(cursors[t].tick - prevTick, 0xFFFFFFFFu));
		prevTick = cursors[t].tick;
		const EventInfo &e = cursors[t].next;
		_merged.push_back(e.event);
		if (e.event == 0xFF) {
			_merged.push_back(e.ext.type);
			writeVLQ(_merged, e.length);
			_merged.insert(_merged.end(), e.ext.data, e.ext.data + e.length);
		} else if (e.event == 0xF0) {
			writeVLQ(_merged, e.length);
			_merged.insert(_merged.end(), e.ext.data, e.ext.data + e.length);
		} else {
			_merged.push_back(e.basic.param1);
			byte cmd = e.event >> 4;
			if (cmd != 0xC && cmd != 0xD)
				_merged.push_back(e.basic.param2);
		}
		advance(t);
	}
	uint64 lastTick = prevTick;
	for (int t = 0; t < count; ++t)
		lastTick = MAX(lastTick, cursors[t].tick);
	writeVLQ(_merged, (uint32)MIN<uint64>(lastTick - prevTick, 0xFFFFFFFFu));
	_merged.push_back(0xFF);
	_merged.push_back(0x2F);
	_merged.push_back(0x00);
	return true;
}

bool MidiParser_SMF::loadMusic(const byte *data, uint32 size) {
	unloadMusic();
	// A RIFF MIDI file wraps a standard one in its "data" chunk; each wrapper is taken off in
	// turn, however many there are.
	while (data && size >= 20 && memcmp(data, "RIFF", 4) == 0 && memcmp(data + 8, "RMID", 4) == 0) {
		uint32 offset = 12;
		const byte *inside = nullptr;
		while (size - offset >= 8) {
			uint32 len = READ_LE_UINT32(data + offset + 4);
			if (len > size - offset - 8)
				return false;
			if (memcmp(data + offset, "data", 4) == 0) {
				inside = data + offset + 8;
				size = len;
				break;
			}
			offset += 8 + len + (len & 1);
			if (offset > size)
				return false;
		}
		if (!inside)
			return false;
		data = inside;
	}
	if (!data || size < 14 || memcmp(data, "MThd", 4) != 0)
		return false;
	uint32 headerLen = READ_BE_UINT32(data + 4);
	if (headerLen < 6 || headerLen > size - 8)
		return false;
	uint16 format = READ_BE_UINT16(data + 8);
	uint16 numTracks = READ_BE_UINT16(data + 10);
	uint16 division = READ_BE_UINT16(data + 12);
	if (format > 2 || numTracks == 0 || numTracks > kMaxTracks || (format == 0 && numTracks != 1))
		return false;

	uint32 ppqn;
	if (division & 0x8000) {
		// Frames a second times ticks a frame; as quarter notes of half a second at 500000.
		uint32 fps = (uint32)(256 - (division >> 8));
		uint32 ticksPerSecond = fps * (division & 0xFF);
		ppqn = ticksPerSecond / 2;
	} else {
		ppqn = division;
	}
	if (ppqn == 0)
		return false;

	const byte *starts[kMaxTracks];
	const byte *ends[kMaxTracks];
	int found = 0;
	uint32 offset = 8 + headerLen;
	while (found < numTracks) {
		if (size - offset < 8)
			return false;
		uint32 chunkLen = READ_BE_UINT32(data + offset + 4);
		if (chunkLen > size - offset - 8)
			return false;
		if (memcmp(data + offset, "MTrk", 4) == 0) {
			starts[found] = data + offset + 8;
			ends[found] = data + offset + 8 + chunkLen;
			++found;
		}
		offset += 8 + chunkLen;
	}

	if (format == 1 && numTracks > 1) {
		mergeTracks(starts, ends, numTracks);
		_tracks[0] = _merged.data();
		_trackEnds[0] = _merged.data() + _merged.size();
		_numTracks = 1;
	} else {
		for (int i = 0; i < numTracks; ++i) {
			_tracks[i] = starts[i];
			_trackEnds[i] = ends[i];
		}
		_numTracks = numTracks;
	}

	_ppqn = ppqn;
	setTempo(500000);
	resetTracking();
	setTrack(0);
	return true;
}

} // End of anonymous namespace

MidiParser *MidiParser::createParser_SMF(int8 source) {
	return new MidiParser_SMF(source);
}
