#include "audio/midiparser.h"
#include "common/endian.h"

#include <string.h>

namespace {

// Extended MIDI: IFF files ("FORM" "XMID", or "FORM" "XDIR" followed by "CAT " "XMID" holding one
// "FORM" "XMID" per song) whose "EVNT" chunks hold the events and optional "TIMB" chunks list the
// custom timbres a song needs.
//
// Event stream differences from standard MIDI: delays are runs of bytes below 0x80 that add up;
// there is no running status; a note-on carries its duration (a variable-length quantity) and no
// note-off follows. Controllers 116 and 117 mark loops: 116 starts one (value: how many times,
// 0 for ever) and 117 ends it (value 64 or more jumps back, below 64 leaves the loop). Loops
// nest up to four deep. Controller 119 goes through the callback, which may change its value.
// Time runs at a fixed 120 ticks a second; tempo meta events are ignored.
class MidiParser_XMIDI : public MidiParser {
public:
	MidiParser_XMIDI(XMidiCallbackProc proc, void *refCon, XMidiNewTimbreListProc timbreProc,
	                 MidiDriver_BASE *timbreDriver, int8 source)
		: MidiParser(source), _callbackProc(proc), _callbackData(refCon), _newTimbreListProc(timbreProc),
		  _newTimbreListDriver(timbreDriver), _loopCount(-1) {
		memset(_timbres, 0, sizeof(_timbres));
		memset(_timbreSizes, 0, sizeof(_timbreSizes));
	}
	~MidiParser_XMIDI() override { unloadMusic(); }

	bool loadMusic(const byte *data, uint32 size) override;

protected:
	void parseNextEvent(EventInfo &info) override;
	void resetTracking() override {
		MidiParser::resetTracking();
		_loopCount = -1;
	}

private:
	struct Loop {
		const byte *pos;
		uint32 tick;
		byte repeat; // remaining passes; 0 = for ever
	};
	static const int kMaxLoops = 4;

	bool loadForm(const byte *data, const byte *end);
	void endOfTrack(EventInfo &info) {
		_position._playPos = _trackEnds[_activeTrack];
		info.event = 0xFF;
		info.ext.type = MidiDriver_BASE::MIDI_META_END_OF_TRACK;
		info.ext.data = nullptr;
		info.length = 0;
		info.noop = false;
	}

	XMidiCallbackProc _callbackProc;
	void *_callbackData;
	XMidiNewTimbreListProc _newTimbreListProc;
	MidiDriver_BASE *_newTimbreListDriver;
	Loop _loops[kMaxLoops];
	int _loopCount;
	const byte *_timbres[kMaxTracks];
	uint32 _timbreSizes[kMaxTracks];
};

// Reads one "FORM" "XMID" body (data..end, past the form type): its TIMB and EVNT chunks.
bool MidiParser_XMIDI::loadForm(const byte *data, const byte *end) {
	const byte *events = nullptr, *eventsEnd = nullptr;
	const byte *timbres = nullptr;
	uint32 timbreSize = 0;
	while (end - data >= 8) {
		uint32 len = READ_BE_UINT32(data + 4);
		if (len > (uint32)(end - data - 8))
			return false;
		const byte *body = data + 8;
		if (memcmp(data, "EVNT", 4) == 0) {
			events = body;
			eventsEnd = body + len;
		} else if (memcmp(data, "TIMB", 4) == 0) {
			timbres = body;
			timbreSize = len;
		}
		data = body + len + (len & 1);
		if (data > end)
			data = end;
	}
	if (!events || _numTracks >= kMaxTracks)
		return false;
	_tracks[_numTracks] = events;
	_trackEnds[_numTracks] = eventsEnd;
	_timbres[_numTracks] = timbres;
	_timbreSizes[_numTracks] = timbreSize;
	++_numTracks;
	return true;
}

bool MidiParser_XMIDI::loadMusic(const byte *data, uint32 size) {
	unloadMusic();
	if (!data || size < 12 || memcmp(data, "FORM", 4) != 0)
		return false;
	const byte *end = data + size;
	uint32 formLen = READ_BE_UINT32(data + 4);
	if (formLen < 4 || formLen > size - 8)
		return false;
	const byte *formEnd = data + 8 + formLen;

	if (memcmp(data + 8, "XMID", 4) == 0) {
		if (!loadForm(data + 12, formEnd)) {
			_numTracks = 0;
			return false;
		}
	} else if (memcmp(data + 8, "XDIR", 4) == 0) {
		// The directory form states the number of songs; the "CAT " chunk after it holds them.
		int expected = 0;
		const byte *p = data + 12;
		while (formEnd - p >= 8) {
			uint32 len = READ_BE_UINT32(p + 4);
			if (len > (uint32)(formEnd - p - 8))
				return false;
			if (memcmp(p, "INFO", 4) == 0 && len >= 2)
				expected = READ_LE_UINT16(p + 8);
			p += 8 + len + (len & 1);
		}
		p = formEnd + (formLen & 1);
		if (end - p < 12 || memcmp(p, "CAT ", 4) != 0)
			return false;
		uint32 catLen = READ_BE_UINT32(p + 4);
		if (catLen < 4 || catLen > (uint32)(end - p - 8) || memcmp(p + 8, "XMID", 4) != 0)
			return false;
		const byte *catEnd = p + 8 + catLen;
		p += 12;
		while (catEnd - p >= 12) {
			uint32 len = READ_BE_UINT32(p + 4);
			if (len > (uint32)(catEnd - p - 8))
				break;
			if (memcmp(p, "FORM", 4) == 0 && len >= 4 && memcmp(p + 8, "XMID", 4) == 0) {
				if (!loadForm(p + 12, p + 8 + len)) {
					_numTracks = 0;
					return false;
				}
			}
			p += 8 + len + (len & 1);
		}
		if (_numTracks == 0 || (expected > 0 && _numTracks != expected)) {
			_numTracks = 0;
			return false;
		}
	} else {
		return false;
	}

	_ppqn = 60;
	setTempo(500000);
	resetTracking();
	if (_newTimbreListProc && _timbres[0])
		_newTimbreListProc(_newTimbreListDriver, _timbres[0], _timbreSizes[0]);
	setTrack(0);
	return true;
}

void MidiParser_XMIDI::parseNextEvent(EventInfo &info) {
	const byte *end = _trackEnds[_activeTrack];
	const byte *&pos = _position._playPos;
	for (;;) {
		info.start = pos;
		info.delta = 0;
		info.length = 0;
		info.loop = false;
		info.noop = false;
		while (pos < end && *pos < 0x80)
			info.delta += *pos++;
		if (pos >= end) {
			endOfTrack(info);
			return;
		}
		info.event = *pos++;
		uint32 tickHere = _position._lastEventTick + info.delta;

		switch (info.event >> 4) {
		case 0x9:
			if (end - pos < 2) {
				endOfTrack(info);
				return;
			}
			info.basic.param1 = pos[0];
			info.basic.param2 = pos[1];
			pos += 2;
			info.length = readVLQ(pos, end);
			return;
		case 0x8: case 0xA: case 0xE:
			if (end - pos < 2) {
				endOfTrack(info);
				return;
			}
			info.basic.param1 = pos[0];
			info.basic.param2 = pos[1];
			pos += 2;
			return;
		case 0xB:
			if (end - pos < 2) {
				endOfTrack(info);
				return;
			}
			info.basic.param1 = pos[0];
			info.basic.param2 = pos[1];
			pos += 2;
			if (info.basic.param1 == 116) {
				info.noop = true;
				if (_loopCount < kMaxLoops - 1) {
					++_loopCount;
					_loops[_loopCount].pos = pos;
					_loops[_loopCount].tick = tickHere;
					_loops[_loopCount].repeat = info.basic.param2;
				}
			} else if (info.basic.param1 == 117) {
				info.noop = true;
				if (_loopCount >= 0) {
					Loop &loop = _loops[_loopCount];
					// A loop whose body takes no time would never let the clock move on.
					bool empty = tickHere == loop.tick;
					if (info.basic.param2 < 64 || empty || loop.repeat == 1) {
						--_loopCount;
					} else {
						if (loop.repeat > 1)
							--loop.repeat;
						pos = loop.pos;
					}
				}
			} else if (info.basic.param1 == 119 && _callbackProc) {
				info.basic.param2 = _callbackProc(info.basic.param2, _callbackData);
			}
			return;
		case 0xC: case 0xD:
			if (end - pos < 1) {
				endOfTrack(info);
				return;
			}
			info.basic.param1 = pos[0];
			info.basic.param2 = 0;
			pos += 1;
			return;
		default:
			break;
		}

		if (info.event == 0xFF) {
			if (pos >= end) {
				endOfTrack(info);
				return;
			}
			info.ext.type = *pos++;
			uint32 len = readVLQ(pos, end);
			if (len > (uint32)(end - pos)) {
				endOfTrack(info);
				return;
			}
			info.ext.data = pos;
			info.length = len;
			pos += len;
			if (info.ext.type == MidiDriver_BASE::MIDI_META_END_OF_TRACK) {
				endOfTrack(info);
				return;
			}
			if (info.ext.type == MidiDriver_BASE::MIDI_META_SET_TEMPO)
				info.noop = true;
			return;
		}
		if (info.event == 0xF0 || info.event == 0xF7) {
			uint32 len = readVLQ(pos, end);
			if (len > (uint32)(end - pos)) {
				endOfTrack(info);
				return;
			}
			info.ext.data = pos;
			info.length = len;
			pos += len;
			if (info.length > 0 && info.ext.data[info.length - 1] == 0xF7)
				--info.length;
			info.event = 0xF0;
			return;
		}
		// Other system bytes carry nothing for us.
		info.noop = true;
		return;
	}
}

} // End of anonymous namespace

MidiParser *MidiParser::createParser_XMIDI(XMidiCallbackProc proc, void *refCon, XMidiNewTimbreListProc newTimbreListProc,
                                           MidiDriver_BASE *newTimbreListDriver, int8 source) {
	return new MidiParser_XMIDI(proc, refCon, newTimbreListProc, newTimbreListDriver, source);
}
