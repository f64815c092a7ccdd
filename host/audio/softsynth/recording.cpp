/*
 * Logs MIDI calls under a mutex, each entry stamped with a clock that moves only in advance().
 * That method also runs the registered timer callback, whose sends land in the log with the new
 * time. Readers get copies of the log.
 */
#include "audio/softsynth/softsynth.h"

// A period of 0 becomes 1, as the loop in advance() would never end with steps of 0.
MidiDriver_Recording::MidiDriver_Recording(uint32 baseTempo)
	: _baseTempo(baseTempo ? baseTempo : 1), _time(0), _pending(0), _isOpen(false),
	  _timerParam(nullptr), _timerProc(nullptr) {
}

int MidiDriver_Recording::open() {
	if (_isOpen)
		return MERR_ALREADY_OPEN;
	_isOpen = true;
	return 0;
}

void MidiDriver_Recording::close() {
	_isOpen = false;
	setTimerCallback(nullptr, nullptr);
}

void MidiDriver_Recording::record(const Message &m) {
	Common::StackLock lock(_mutex);
	_log.push_back(m);
}

void MidiDriver_Recording::send(uint32 b) {
	send((int8)-1, b);
}

void MidiDriver_Recording::send(int8 source, uint32 b) {
	Message m;
	m.time = _time;
	m.kind = kShort;
	// The top byte is dropped: 0x7F643C90 is logged as 0x643C90.
	m.data = b & 0xFFFFFF;
	m.source = source;
	record(m);
}

void MidiDriver_Recording::sysEx(const byte *msg, uint16 length) {
	Message m;
	m.time = _time;
	m.kind = kSysEx;
	m.data = 0xF0;
	m.bytes = Common::Array<byte>(msg, length);
	m.source = -1;
	record(m);
}

void MidiDriver_Recording::metaEvent(byte type, const byte *data, uint16 length) {
	metaEvent((int8)-1, type, data, length);
}

void MidiDriver_Recording::metaEvent(int8 source, byte type, const byte *data, uint16 length) {
	Message m;
	m.time = _time;
	m.kind = kMeta;
	m.data = type;
	if (data && length)
		m.bytes = Common::Array<byte>(data, length);
	m.source = source;
	record(m);
}

void MidiDriver_Recording::setTimerCallback(void *timerParam, TimerProc timerProc) {
	Common::StackLock lock(_mutex);
	_timerParam = timerParam;
	_timerProc = timerProc;
}

void MidiDriver_Recording::advance(uint32 microseconds) {
	// The remainder is kept: with a period of 5000, advance(7000) runs one step and leaves 2000,
	// so advance(3000) then runs the next.
	_pending += microseconds;
	while (_pending >= _baseTempo) {
		_pending -= _baseTempo;
		_time += _baseTempo;
		TimerProc proc;
		void *param;
		{
			// Copied under the lock but called outside it, as the callback's sends take the lock
			// again.
			Common::StackLock lock(_mutex);
			proc = _timerProc;
			param = _timerParam;
		}
		if (proc)
			proc(param);
	}
}

Common::Array<MidiDriver_Recording::Message> MidiDriver_Recording::messages() const {
	Common::StackLock lock(_mutex);
	return _log;
}

void MidiDriver_Recording::clearMessages() {
	Common::StackLock lock(_mutex);
	_log.clear();
}

Common::Array<MidiDriver_Recording::Message> MidiDriver_Recording::shortMessages(byte statusLo, byte statusHi) const {
	Common::StackLock lock(_mutex);
	Common::Array<Message> out;
	for (const Message &m : _log) {
		// For a meta event this byte is its type, hence the test of the kind.
		byte status = (byte)(m.data & 0xFF);
		if (m.kind == kShort && status >= statusLo && status <= statusHi)
			out.push_back(m);
	}
	return out;
}
