#ifndef TORMVALE_SOUND_RESOURCES_H
#define TORMVALE_SOUND_RESOURCES_H

// Sound effects, digital music and speech are wave files kept whole; speech may come wrapped with
// the lip-sync data that moves the speaker's mouth; music is stored in the HMP form and turned into
// a standard MIDI file when it is loaded.

#include "common/array.h"

#include "tormvale/resource_manager.h"

namespace Audio {
class AudioStream;
class RewindableAudioStream;
}

namespace Tormvale {

class BaseSoundResource : public BaseResource {
public:
	BaseSoundResource() : _duration(0) {}

	// The sound's length in engine ticks, from the size of the whole resource.
	int16 getDuration() const { return _duration; }
	uint32 getDataSize() const { return _data.size(); }
	const byte *getData() const { return _data.empty() ? nullptr : _data.data(); }

	// A stream over the wave data, which must stay loaded while it plays; null when the host cannot
	// decode it.
	Audio::RewindableAudioStream *createAudioStream() const;
	// The same repeated loops times (0 for ever).
	Audio::AudioStream *createLoopingAudioStream(uint loops) const;

protected:
	// size bytes from the stream's position become the wave data; the duration is taken from the
	// size of the whole stream. Fewer bytes than size leave no wave data.
	void loadWaveData(Common::SeekableReadStream &source, uint32 size);

	Common::Array<byte> _data;
	int16 _duration;
};

// A resource that is one wave file.
class SoundResource : public BaseSoundResource {
public:
	void load(Common::MemoryReadStream &source) override;
};

struct LipSyncItem {
	byte index;
	byte duration;
};

struct LipSyncChannel {
	bool flag;
	int16 parentChannel;
	int16 parentFrameMultiplier;
	Common::Array<LipSyncItem> items;
};

// A spoken line: its wave file followed by the mouth animation's channels.
class LipSyncSoundResource : public BaseSoundResource {
public:
	// The most channels a face is drawn from (each draws its part every frame) and a saved game
	// keeps; a recording that gives more keeps these, told.
	enum { kMaxChannels = 255 };

	LipSyncSoundResource() : _ticksScale(0) {}
	void load(Common::MemoryReadStream &source) override;

	uint32 getTicksScale() const { return _ticksScale; }
	uint getChannelCount() const { return _channels.size(); }
	const LipSyncChannel &getChannel(uint index) const { return _channels[index]; }

private:
	uint32 _ticksScale;
	Common::Array<LipSyncChannel> _channels;
};

// A song, converted from the HMP form to a standard MIDI file; empty when the HMP file is not
// sound.
class MidiResource : public BaseResource {
public:
	void load(Common::MemoryReadStream &source) override;

	const byte *getMidiData() const { return _midiData.empty() ? nullptr : _midiData.data(); }
	uint32 getMidiSize() const { return _midiData.size(); }

	// The conversion itself; false (and out emptied) with a warning when the file does not hold
	// together.
	static bool convertHMPtoSMF(Common::SeekableReadStream &source, Common::Array<byte> &out);

private:
	Common::Array<byte> _midiData;
};

} // End of namespace Tormvale

#endif
