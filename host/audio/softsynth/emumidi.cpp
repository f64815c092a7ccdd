/*
 * Paces a software synthesizer's timer by the samples it renders, and wraps another MIDI driver so
 * that MT-32 music plays on a General MIDI device. Each read from the mixer is cut at timer ticks:
 * samples up to the tick are generated, then onTimer and the registered callback run, so what they
 * change is heard from the next sample on. The wrapper rewrites program changes, drops MT-32
 * system exclusive messages and forwards the rest.
 */
#include "audio/softsynth/emumidi.h"
#include "audio/softsynth/softsynth.h"

MidiDriver_Emulated::MidiDriver_Emulated(Audio::Mixer *mixer)
	: _mixer(mixer), _isOpen(false), _baseFreq((int)kDefaultTimerFrequency), _rate(44100), _framesPerTick(0),
	  _nextTick(0), _timerParam(nullptr), _timerProc(nullptr) {
	if (_mixer && _mixer->getOutputRate() > 0)
		_rate = (int)_mixer->getOutputRate();
}

int MidiDriver_Emulated::open() {
	if (_baseFreq <= 0)
		_baseFreq = (int)kDefaultTimerFrequency;
	// Frames between ticks in 16.16 fixed point: at 44100 Hz and a base frequency of 250 this is
	// 176.4 frames, held as 11560550.
	_framesPerTick = (int)(((int64)_rate << 16) / _baseFreq);
	// At least one frame a tick, so that a single addition in readBuffer always brings _nextTick
	// back above zero.
	if (_framesPerTick < (1 << 16))
		_framesPerTick = 1 << 16;
	_nextTick = _framesPerTick;
	_isOpen = true;
	return 0;
}

void MidiDriver_Emulated::setTimerCallback(void *timerParam, TimerProc timerProc) {
	Common::StackLock lock(_mutex);
	_timerParam = timerParam;
	_timerProc = timerProc;
}

int MidiDriver_Emulated::readBuffer(int16 *data, const int numSamples) {
	const int channels = isStereo() ? 2 : 1;
	int frames = numSamples / channels;
	if (_framesPerTick == 0)
		open();
	while (frames > 0) {
		// Rounded up to whole frames; the overshoot stays in _nextTick. With 176.4 frames a tick
		// the first comes after 177 frames and the next after 176, so the rate does not drift.
		int step = (_nextTick + 0xFFFF) >> 16;
		if (step < 1)
			step = 1;
		if (step > frames)
			step = frames;
		generateSamples(data, step);
		data += step * channels;
		frames -= step;
		_nextTick -= step << 16;
		if (_nextTick <= 0) {
			_nextTick += _framesPerTick;
			TimerProc proc;
			void *param;
			{
				// Callback and parameter are copied as a pair under the lock, which is released
				// before the call.
				Common::StackLock lock(_mutex);
				proc = _timerProc;
				param = _timerParam;
			}
			onTimer();
			if (proc)
				proc(param);
		}
	}
	return numSamples - numSamples % channels;
}

namespace {

class MidiDriver_MT32OnGM : public MidiDriver {
public:
	explicit MidiDriver_MT32OnGM(MidiDriver *inner) : _inner(inner) {}
	int open() override {
		int r = _inner->open();
		// The reset is sent only once the device has opened.
		if (r == 0)
			_inner->sendGMReset();
		return r;
	}
	bool isOpen() const override { return _inner->isOpen(); }
	void close() override { _inner->close(); }
	using MidiDriver_BASE::send;
	void send(uint32 b) override {
		// Program change: only the second byte is replaced, so 0x05C3 keeps channel nibble 3 and
		// gets entry 5 of the table.
		if ((b & 0xF0) == 0xC0)
			b = (b & 0xFFFF00FF) | ((uint32)_mt32ToGm[(b >> 8) & 0x7F] << 8);
		_inner->send(b);
	}
	void sysEx(const byte *msg, uint16 length) override {
		// MT-32 messages (manufacturer 0x41, model 0x16) mean nothing to a General MIDI device.
		if (length >= 3 && msg[0] == 0x41 && msg[2] == 0x16)
			return;
		_inner->sysEx(msg, length);
	}
	void metaEvent(byte type, const byte *data, uint16 length) override { _inner->metaEvent(type, data, length); }
	void stopAllNotes(bool stopSustainedNotes) override { _inner->stopAllNotes(stopSustainedNotes); }
	uint32 property(int prop, uint32 param) override { return _inner->property(prop, param); }
	void setTimerCallback(void *timerParam, TimerProc timerProc) override { _inner->setTimerCallback(timerParam, timerProc); }
	uint32 getBaseTempo() override { return _inner->getBaseTempo(); }
	MidiChannel *allocateChannel() override { return _inner->allocateChannel(); }
	MidiChannel *getPercussionChannel() override { return _inner->getPercussionChannel(); }

private:
	Common::ScopedPtr<MidiDriver> _inner;
};

} // End of anonymous namespace

MidiDriver *createXMidiMT32Driver(const Common::String &instrumentFileName) {
	(void)instrumentFileName;
	MidiDriver *inner = MidiDriver::createMidi(MidiDriver::detectDevice(MDT_MIDI | MDT_PREFER_GM));
	if (!inner)
		return nullptr;
	// The wrapper owns the inner driver and deletes it with itself.
	return new MidiDriver_MT32OnGM(inner);
}
