#ifndef VELTRINK_SOUNDENGINE_H
#define VELTRINK_SOUNDENGINE_H

// The sound side's front: FM music and effect commands, PCM sounds and CD audio go through it
// to the platform's sound device; it keeps the FM and PCM status blocks the scripts poll every
// frame and writes and reads the sound block of a save.

#include "common/ptr.h"
#include "common/stream.h"

#include "veltrink/presentation.h"
#include "veltrink/script.h"

namespace Veltrink {

class SoundDevice {
public:
	enum InitResult { kInitOk = 0, kInitDriverFailed = 1, kInitCDFailed = 2, kInitDataFailed = 3 };

	SoundDevice() : _cdaPlayFrom(0) {}
	virtual ~SoundDevice() {}
	virtual int init(Audio::Mixer *mixer) = 0;
	// track: the device's own number; startTime a BCD time stamp, 0 from the beginning.
	virtual bool cdaPlay(int track, uint32 startTime) = 0;
	virtual void cdaStop() = 0;
	virtual bool cdaIsPlaying() const = 0;
	virtual int cdaGetCurTrack() const = 0;
	virtual uint32 cdaGetTime() const = 0;
	virtual void fmSendCommand(int command, int restoreVolume) = 0;
	virtual uint8 fmGetStatus() const = 0;
	virtual void pcmSendCommand(int command, int argument) = 0;
	virtual void pcmInitSound(int resource) = 0;
	virtual uint8 pcmGetStatus() const = 0;
	virtual int16 pcmGetResourceId() const = 0;
	virtual void pause(bool pause) = 0;
	virtual void update() = 0;
	virtual void reduceVolume2(bool on) = 0;
	virtual void setMusicVolume(int volume) = 0;
	virtual void setSoundEffectVolume(int volume) = 0;
	// After an init that could not load the sound data: the game file it was read from.
	virtual const char *unloadedDataFile() const { return nullptr; }

protected:
	// The place in the current CD track, in milliseconds, at which its play began (where the
	// game started it, or where a pause stopped it).
	uint32 _cdaPlayFrom;
};

class ConsoleSound : public SoundEngine {
public:
	// Takes the device over.
	explicit ConsoleSound(SoundDevice *device);
	~ConsoleSound() override;

	bool init(Audio::Mixer *mixer) override;
	void pcmSendCommand(int command, int argument) override;
	void fmSendCommand(int command, int argument, int type) override;
	const PCMStatus *pcmGetStatus() const override { return &_pcmStatus; }
	const FMStatus *fmGetStatus() const override { return &_fmStatus; }
	void pcmInitSound(int sound) override;
	void pcmBlock(int flag) override { _pcmStatus.blockFlag = (uint8)flag; }
	void fmBlock(int flag) override { _fmStatus.blockFlag = (uint8)flag; }
	void reduceVolume2(bool on) override;
	void cdaStop() override;
	void cdaRestore() override;
	void cdaPlay(int track) override;
	bool cdaIsPlaying() const override;
	uint32 cdaGetTime() const override;
	void update() override;
	void pause(bool pause) override;
	void setMusicVolume(int volume) override;
	void setSoundEffectVolume(int volume) override;

	void saveState(Common::WriteStream *stream, SaveFlags flags) const;
	void loadState(Common::SeekableReadStream *stream, SaveFlags flags);
	bool checkState(Common::ReadStream *stream, SaveFlags flags) const override;

	// The PCM resource a load asks to select again, -1 none.
	int16 resourceToRestore() const { return _restoreResource; }
	int16 cdaRestoreTrack() const { return _cdaRestoreTrack; }
	uint32 cdaRestoreTime() const { return _cdaRestoreTime; }

private:
	// The sound block of a save as read, before any of it is applied.
	struct SavedBlock {
		int16 resource;
		uint8 block, music, reduced;
		int16 track;
		uint32 time;
	};
	static bool readBlock(Common::ReadStream *stream, SaveFlags flags, SavedBlock &block);
	// A CD play position as the device keeps it: minutes, seconds and frames, a byte each.
	static bool isTrackTime(uint32 stamp);

	FMStatus _fmStatus;
	PCMStatus _pcmStatus;
	int16 _restoreResource;
	Common::ScopedPtr<SoundDevice> _dev;
	int16 _cdaRestoreTrack;
	uint32 _cdaRestoreTime;
};

} // End of namespace Veltrink

#endif
