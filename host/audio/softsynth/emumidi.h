#ifndef AUDIO_SOFTSYNTH_EMUMIDI_H
#define AUDIO_SOFTSYNTH_EMUMIDI_H

#include "audio/audiostream.h"
#include "audio/mididrv.h"
#include "audio/mixer.h"
#include "common/mutex.h"

// Base of MIDI drivers that synthesize their own samples (FM drivers of engines, for example).
// The driver is an audio stream: the owner plays it on the mixer (usually as a permanent music
// stream the mixer does not dispose of). While it is read, the timer callback runs every
// getRate() / _baseFreq frames between blocks of samples, on the audio side.
class MidiDriver_Emulated : public Audio::AudioStream, public MidiDriver {
public:
	explicit MidiDriver_Emulated(Audio::Mixer *mixer);
	~MidiDriver_Emulated() override {}

	// Subclasses call this first.
	int open() override;
	bool isOpen() const override { return _isOpen; }
	void close() override { _isOpen = false; }

	void setTimerCallback(void *timerParam, TimerProc timerProc) override;
	uint32 getBaseTempo() override { return 1000000 / _baseFreq; }
	MidiChannel *allocateChannel() override { return nullptr; }
	MidiChannel *getPercussionChannel() override { return nullptr; }

	// Audio::AudioStream.
	int readBuffer(int16 *data, const int numSamples) override;
	bool endOfData() const override { return false; }
	int getRate() const override { return _rate; }

protected:
	// Produces len frames (len * 2 samples when stereo).
	virtual void generateSamples(int16 *buf, int len) = 0;
	// Runs once per timer period before the next samples, with the lock not held.
	virtual void onTimer() {}

	Audio::Mixer *_mixer;
	Common::Mutex _mutex;
	bool _isOpen;
	int _baseFreq; // timer calls a second; 250 unless the subclass changes it before open
	int _rate;

private:
	int _framesPerTick; // 16.16 fixed point
	int _nextTick;      // 16.16 fixed point
	void *_timerParam;
	TimerProc _timerProc;
};

// The driver for songs written for an MT-32 with custom timbres (XMIDI music). Without an MT-32
// the host plays them on its General MIDI synthesizer with program changes mapped through the
// MT-32 to General MIDI table; custom timbres and MT-32 system messages are dropped. The
// instrument file name is accepted for engines that pass one and is not used.
MidiDriver *createXMidiMT32Driver(const Common::String &instrumentFileName);

#endif
