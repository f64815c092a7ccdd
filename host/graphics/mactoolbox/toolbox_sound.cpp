// The Toolbox's square-wave synthesizer, played through the host mixer.

#include "graphics/mactoolbox/toolbox.h"

#include "audio/audiostream.h"
#include "common/system.h"

namespace Graphics {
namespace MacToolbox {

namespace {

// The Mac's square-wave synthesizer counts the wave's period in ticks of this clock.
const uint32 kSynthClock = 783360;

// The tones one after the other: a square wave of count / kSynthClock seconds a period whose
// two halves are +amplitude and -amplitude, for duration ticks each.
class SquareWaveStream : public Audio::AudioStream {
public:
	SquareWaveStream(const Common::Array<Tone> &tones, int rate) : _tones(tones), _rate(rate) {
		startTone();
	}

	int readBuffer(int16 *buffer, const int numSamples) override {
		int n = 0;
		while (n < numSamples && _tone < _tones.size()) {
			if (_left == 0) {
				++_tone;
				startTone();
				continue;
			}
			const Tone &t = _tones[_tone];
			// The phase counts synthesizer clock ticks times the rate, so that a sample adds
			// exactly kSynthClock and a period is count x rate.
			uint64 period = (uint64)(uint16)t.count * (uint64)_rate;
			bool high = _phase < period / 2;
			int16 level = (int16)(MIN<int>(t.amplitude, 255) * 64);
			buffer[n++] = high ? level : (int16)-level;
			_phase += kSynthClock;
			_phase %= period;
			--_left;
		}
		return n;
	}
	bool isStereo() const override { return false; }
	int getRate() const override { return _rate; }
	bool endOfData() const override { return _tone >= _tones.size(); }

private:
	void startTone() {
		// The count is an unsigned word: pitches under 24 Hz have counts above 32767.
		while (_tone < _tones.size() && ((uint16)_tones[_tone].count == 0 || _tones[_tone].duration <= 0))
			++_tone;
		_phase = 0;
		_left = _tone < _tones.size() ? (uint32)((uint64)_tones[_tone].duration * _rate / 60) : 0;
	}

	Common::Array<Tone> _tones;
	int _rate;
	uint32 _tone = 0;
	uint64 _phase = 0;   // in synthesizer ticks x rate
	uint32 _left = 0;    // samples of the current tone
};

} // End of anonymous namespace

Toolbox::SoundChannel::~SoundChannel() {
	if (started && g_system && g_system->getMixer())
		g_system->getMixer()->stopHandle(handle);
}

void Toolbox::StartSound(const SWSynthRec &rec, int32 numBytes, SoundCompletionProc completion) {
	(void)completion;
	StopSound();
	Audio::Mixer *mixer = g_system->getMixer();
	if (!mixer || rec.mode != SWSynthRec::swMode)
		return;
	// The record's length in bytes names its tones: a mode word, then 6 bytes a tone; a tone of
	// count 0 ends them, as on the Mac.
	Common::Array<Tone> tones;
	for (int32 i = 0; i < (numBytes - 2) / 6 && (uint32)i < rec.triplets.size(); ++i) {
		if (rec.triplets[i].count == 0)
			break;
		tones.push_back(rec.triplets[i]);
	}
	if (tones.empty())
		return;
	int rate = (int)mixer->getOutputRate();
	if (rate <= 0)
		rate = 22050;
	mixer->playStream(Audio::Mixer::kSFXSoundType, &_sound.handle, new SquareWaveStream(tones, rate));
	_sound.started = true;
}

bool Toolbox::SoundDone() const {
	if (!_sound.started)
		return true;
	Audio::Mixer *mixer = g_system->getMixer();
	return !mixer || !mixer->isSoundHandleActive(_sound.handle);
}

void Toolbox::StopSound() {
	if (_sound.started && g_system->getMixer())
		g_system->getMixer()->stopHandle(_sound.handle);
	_sound.started = false;
}

} // End of namespace MacToolbox
} // End of namespace Graphics
