#ifndef VELTRINK_SOUND_DRIVER_SCD_H
#define VELTRINK_SOUND_DRIVER_SCD_H

// The console's FM sound driver, played from the game's driver data ("FMWR_1.BIN"): ten
// sequence channels stepped by the FM chip's timer A, one command taken per tick from a small
// ring, effect channels that borrow chip channels 4 and 5 from the music, and rhythm messages
// handed to the sound device, which plays them as PCM drums.

#include "audio/segaaudio.h"
#include "common/mutex.h"
#include "common/ptr.h"
#include "common/str.h"
#include "common/types.h"

#include "veltrink/sound_channel_scd.h"

namespace Audio {
class Mixer;
}

namespace Veltrink {

// Makes the chip interfaces of the sound side; the default makes the host's emulation. Tests
// hand in one that makes recording chips.
class SoundChipMaker {
public:
	virtual ~SoundChipMaker() {}
	virtual SegaAudioInterface *makeChip(Audio::Mixer *mixer, SegaAudioPluginDriver *driver);
};

// One three-byte rhythm message from the driver (audio side) to the device (engine thread); a
// newer message replaces an unread one.
class MessageHandler {
public:
	MessageHandler() { clear(); }
	void write(uint8 b0, uint8 b1, uint8 b2);
	void read(uint8 &b0, uint8 &b1, uint8 &b2);
	bool hasNewMsg();
	void clear();

private:
	uint8 _msg[3];
	uint8 _writeCount;
	uint8 _readCount;
	Common::Mutex _mutex;
};

class RaveloMCDAudioDriver : public SegaAudioPluginDriver {
public:
	enum {
		kNumChannels = 10,
		kInstrumentDataSize = 7680,
		kSfxTrackDataSize = 2630,
		kComListSize = 32,
		kMaxSoundId = 122
	};

	// maker: none for the host's chip emulation.
	RaveloMCDAudioDriver(Audio::Mixer *mixer, MessageHandler *msgHandler, SoundChipMaker *maker = nullptr);
	~RaveloMCDAudioDriver() override;

	bool init();
	// The whole driver data file; false when it is too short to hold the instrument and the
	// effect part.
	bool loadData(const uint8 *data, uint32 size);
	void doCommand(int command, int value);
	void setVolume(uint8 musicLevel, uint8 masterLevel);
	uint8 getStatus();

	// The driver tick, on the audio side under the chip interface's lock. A failure in it (bad
	// sequence data) silences the driver; doCommand, setVolume and getStatus then raise it.
	void timerCallbackA() override;

	SegaAudioInterface *chip() const { return _sai.get(); }
	const SndDriverState &state() const { return _state; }
	const RaveloMCDSndChannel &channel(int n) const { return *_channels[n]; }

private:
	void raiseTickFailure() const;
	void handleComList();
	void nextTick();
	void updateRtmChannels();
	void updateSfxChannels();
	void startSound(uint8 id);
	void reset();
	void stopChannels(bool keepEffects);
	void disableStereoMode(bool off);
	// Fails through error() when the table entry or the header lies outside the track data.
	const uint8 *getTrack(uint8 index) const;

	SndDriverState _state;
	uint8 _sfxPrio;
	uint8 _comList[kComListSize];
	uint8 _comListWritePos;
	uint8 _comListReadPos;
	// A full ring is told once: commands sent faster than the ticks take them (a script that
	// sends them in a loop) would tell one line each.
	bool _comListFullTold = false;
	MessageHandler *_msgHandler;
	Common::ScopedPtr<RaveloMCDSndChannel> _channels[kNumChannels];
	Common::ScopedPtr<SegaAudioInterface> _sai;
	Common::ScopedPtr<uint8, Common::ArrayDeleter<uint8> > _instrumentData;
	uint16 _instrumentDataSize;
	Common::ScopedPtr<uint8, Common::ArrayDeleter<uint8> > _trackData;
	uint16 _trackDataSize;
	uint16 _trackDataSize2;
	const uint8 *_trackDataEnd;
	Common::String _tickFailure;
};

} // End of namespace Veltrink

#endif
