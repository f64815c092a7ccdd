/*
 * Turns MIDI messages into register writes for an emulated OPL2 chip and plays the chip's mono
 * output on the mixer as a music stream. open() makes the chip; until then messages are dropped.
 * After that, send() updates a channel's settings or starts and releases voices, while
 * generateSamples() pulls the sound. Program and volume are read when a note starts, so changing
 * them leaves sounding notes as they are.
 */
#include "audio/softsynth/emumidi.h"
#include "audio/softsynth/softsynth.h"
#include "audio/fmopl.h"
#include "common/ptr.h"
#include "common/system.h"

#include <math.h>

namespace {

// General MIDI on one OPL2: nine two-operator voices, one simple patch per program family,
// voices stolen oldest first. The percussion channel is not played.
class MidiDriver_FM : public MidiDriver_Emulated {
public:
	explicit MidiDriver_FM(Audio::Mixer *mixer) : MidiDriver_Emulated(mixer), _playing(false), _clock(0) {
		// Set here and not in open(), so programs and volumes survive closing and reopening.
		for (int i = 0; i < 16; ++i) {
			_program[i] = 0;
			_volume[i] = 100;
		}
	}
	// The stream has to leave the mixer before _chip is freed, since generateSamples() reads it.
	~MidiDriver_FM() override { close(); }

	int open() override {
		if (_isOpen)
			return MERR_ALREADY_OPEN;
		_chip.reset(dynamic_cast<OPL::EmulatedOPL *>(OPL::Config::create(OPL::Config::kOpl2)));
		if (!_chip || !_chip->init())
			return MERR_DEVICE_NOT_AVAILABLE;
		// The stream runs at the chip's rate, so this is set before the base class opens and the
		// mixer gets the stream.
		_rate = _chip->getRate();
		MidiDriver_Emulated::open();
		_chip->writeReg(0x01, 0x20); // waveform select on
		for (int v = 0; v < kVoices; ++v)
			_voices[v] = Voice();
		if (_mixer) {
			_mixer->playStream(Audio::Mixer::kMusicSoundType, &_handle, this, -1, Audio::Mixer::kMaxChannelVolume, 0,
			                   DisposeAfterUse::NO, true);
			_playing = true;
		}
		return 0;
	}
	void close() override {
		if (_playing && _mixer)
			_mixer->stopHandle(_handle);
		_playing = false;
		MidiDriver_Emulated::close();
	}

	uint32 property(int prop, uint32 param) override {
		(void)param;
		return prop == PROP_MIXED_AS_MUSIC && _mixer ? 1 : 0;
	}

	using MidiDriver_BASE::send;
	void send(uint32 b) override {
		Common::StackLock lock(_mutex);
		if (!_chip)
			return;
		byte ch = b & 0x0F;
		byte p1 = (b >> 8) & 0x7F;
		byte p2 = (b >> 16) & 0x7F;
		switch (b & 0xF0) {
		case 0x80: noteOff(ch, p1); break;
		case 0x90:
			if (p2)
				noteOn(ch, p1, p2);
			else
				noteOff(ch, p1);
			break;
		case 0xB0:
			if (p1 == 7)
				_volume[ch] = p2;
			else if (p1 == 123 || p1 == 120)
				for (int v = 0; v < kVoices; ++v)
					if (_voices[v].channel == ch)
						keyOff(v);
			break;
		case 0xC0: _program[ch] = p1; break;
		default: break;
		}
	}

	bool isStereo() const override { return false; }

protected:
	void generateSamples(int16 *buf, int len) override {
		_chip->readBuffer(buf, len);
	}

private:
	static const int kVoices = 9;
	struct Voice {
		int channel = -1;
		int note = -1;
		uint32 started = 0;
		bool on = false;
	};

	static int modulatorOffset(int v) {
		static const int offs[kVoices] = { 0, 1, 2, 8, 9, 10, 16, 17, 18 };
		return offs[v];
	}

	void noteOn(byte ch, byte note, byte velocity) {
		if (ch == MIDI_RHYTHM_CHANNEL)
			return;
		int best = -1;
		for (int v = 0; v < kVoices && best < 0; ++v)
			if (!_voices[v].on)
				best = v;
		if (best < 0) {
			best = 0;
			for (int v = 1; v < kVoices; ++v)
				if (_voices[v].started < _voices[best].started)
					best = v;
		}
		// A stolen voice is still keyed on; the chip restarts an envelope when the key bit goes
		// from 0 to 1.
		keyOff(best);
		Voice &voice = _voices[best];
		voice.channel = ch;
		voice.note = note;
		voice.started = ++_clock;
		voice.on = true;

		// The carrier sits three registers above its modulator: voice 3 uses offsets 8 and 11.
		const int m = modulatorOffset(best), c = m + 3;
		const byte prog = _program[ch];
		// Program 40 is family 5: multiplier 2, modulator level 0x20, feedback 1.
		const int family = prog / 8;
		_chip->writeReg(0x20 + m, 0x20 | (1 + family % 4));     // sustained, multiplier by family
		_chip->writeReg(0x20 + c, 0x21);
		_chip->writeReg(0x40 + m, 0x10 + (family % 3) * 8);     // modulation depth
		// Velocity 100 at volume 100 gives 78, then attenuation 49 * 40 / 127 = 15 steps of 0.75
		// dB.
		int loudness = velocity * _volume[ch] / 127;            // 0..127
		_chip->writeReg(0x40 + c, (127 - loudness) * 40 / 127); // up to 30 dB down
		_chip->writeReg(0x60 + m, 0xF2);
		_chip->writeReg(0x60 + c, 0xF2);
		_chip->writeReg(0x80 + m, 0x24);
		_chip->writeReg(0x80 + c, 0x24);
		_chip->writeReg(0xE0 + m, 0);
		_chip->writeReg(0xE0 + c, 0);
		_chip->writeReg(0xC0 + best, 0x30 | ((family % 4) << 1));

		double freq = 440.0 * pow(2.0, (note - 69) / 12.0);
		int block = 0, fnum = 0;
		// The lowest block whose fnum fits in 10 bits gives the finest pitch. Note 69 (440 Hz)
		// gives 1160 in block 3, too large, then 580 in block 4.
		for (block = 0; block < 8; ++block) {
			fnum = (int)(freq * (double)(1 << (20 - block)) / 49716.0 + 0.5);
			if (fnum < 1024)
				break;
		}
		// Notes from 114 up do not fit even in block 7 and share its highest pitch.
		if (block > 7) {
			block = 7;
			fnum = 1023;
		}
		_chip->writeReg(0xA0 + best, fnum & 0xFF);
		_chip->writeReg(0xB0 + best, 0x20 | (block << 2) | ((fnum >> 8) & 3));
	}

	void noteOff(byte ch, byte note) {
		// The same note struck twice holds two voices; both are released.
		for (int v = 0; v < kVoices; ++v)
			if (_voices[v].on && _voices[v].channel == ch && _voices[v].note == note)
				keyOff(v);
	}

	void keyOff(int v) {
		if (!_voices[v].on)
			return;
		_voices[v].on = false;
		// Keep the frequency, clear the key-on bit: the note releases.
		_chip->writeReg(0xB0 + v, 0);
	}

	Common::ScopedPtr<OPL::EmulatedOPL> _chip;
	Audio::SoundHandle _handle;
	bool _playing;
	uint32 _clock;
	Voice _voices[kVoices];
	byte _program[16];
	byte _volume[16];
};

} // End of anonymous namespace

MidiDriver *createFMMidiDriver(Audio::Mixer *mixer) {
	return new MidiDriver_FM(mixer);
}
