#ifndef VELTRINK_SOUND_DEVICE_SCD_H
#define VELTRINK_SOUND_DEVICE_SCD_H

// The sound device of the console CD: it feeds the FM driver one command a frame from its own
// ring and fades the music, reads the PCM tables and samples from the game files (the last ten
// samples kept in a cache), plays sound effects, speech and the driver's drums on four PCM
// units of two channels, and plays CD tracks through the host's CD-audio manager.

#include "common/ptr.h"
#include "common/array.h"
#include "common/stream.h"
#include "common/types.h"

#include "veltrink/sound_driver_scd.h"
#include "veltrink/soundengine.h"

namespace Veltrink {

class FIO;

// The console CD's device; maker: none for the host's chip emulation.
SoundDevice *createConsoleSoundDevice(FIO *fio, SoundChipMaker *maker = nullptr);

class SegaSoundDevice : public SoundDevice {
public:
	enum {
		kFileFMDriver = 53,
		kFilePCMSamples = 54,
		kFilePCMResources = 55,
		kFilePCMTables = 56,
		kPCMTablesMinSize = 17568,
		kNumResources = 2048,
		kNumResidentSounds = 248,
		kNumResidentSoundsInFile = 74,
		kNumInstruments = 13,
		kCacheSize = 10,
		kFMCmdQueueSize = 128,
		kTempSize = 32768
	};
	enum {
		kStatusSpeechWaits = 1,
		kStatusSpeechPlays = 2,
		kStatusBankSelected = 4,
		kStatusSfxStarted = 8
	};

	SegaSoundDevice(FIO *fio, SoundChipMaker *maker);
	~SegaSoundDevice() override;

	int init(Audio::Mixer *mixer) override;
	const char *unloadedDataFile() const override { return _unloadedDataFile; }
	bool cdaPlay(int track, uint32 startTime) override;
	void cdaStop() override;
	bool cdaIsPlaying() const override;
	int cdaGetCurTrack() const override;
	uint32 cdaGetTime() const override;
	// The current track's play position in milliseconds, 0 when none plays.
	uint32 cdaPosition() const;
	void fmSendCommand(int command, int restoreVolume) override;
	uint8 fmGetStatus() const override;
	void pcmSendCommand(int command, int argument) override;
	void pcmInitSound(int resource) override;
	uint8 pcmGetStatus() const override { return _pcmStatus; }
	int16 pcmGetResourceId() const override { return _pcmResourceNumber; }
	void pause(bool pause) override;
	void update() override;
	void reduceVolume2(bool on) override { _reducedVolume = on ? 1 : 0; }
	void setMusicVolume(int volume) override;
	void setSoundEffectVolume(int volume) override;

	// What the device holds, for its tests.
	RaveloMCDAudioDriver *driver() const { return _driver.get(); }
	SegaAudioInterface *pcmChip() const { return _pcmSai.get(); }
	MessageHandler &messageHandler() { return _msgHandler; }
	uint8 faderLevel() const { return _fmFaderLevel; }
	uint8 secondVolume() const { return _fmSecondVolume; }
	// The cached samples' addresses, least recently used first.
	Common::Array<uint32> cachedAddresses() const;
	uint32 instrumentStart(int instrument) const { return _pcmInstrumentInfo[instrument].start; }
	uint32 instrumentEnd(int instrument) const { return _pcmInstrumentInfo[instrument].end; }

private:
	struct ResourceRecord {
		uint8 priority, kind, volume, pan;
		uint16 firstSector, sectorCount;
	};
	struct ResidentRecord {
		uint8 priority, unit, volume, pan;
		uint16 rate;
		uint32 address;
	};
	struct InstrumentInfo {
		uint32 start, end;
	};
	struct PCMSound {
		uint8 priority;
		uint32 address;
		uint8 volume;
		uint8 pan;
		uint16 rate;
	};
	struct PCMCacheEntry {
		uint32 address;
		int16 resource;
		Common::SharedPtr<uint8> data;
		uint32 size;
	};

	bool fmLoadData();
	bool pcmLoadData();
	void fmHandleCmdQueue();
	void fmUpdateVolumeFader();
	// The sample's bytes before its end byte, from the cache or read into it.
	PCMCacheEntry getSamples(uint32 address);
	Common::SharedPtr<Common::ReadStream> getSamplesStream(uint32 address);
	void pcmStartSound(int number, int unit, int volumeScale);
	void pcmStartSoundInternal(int unit, int channel, const PCMSound &sound);
	void pcmStartInstrument(int unit, int instrument, int volumeScale);
	void pcmDelayedStart();
	void pcmCheckPlayStatus();
	void pcmHandleDriverMessage();
	void pcmResetUnit(int unit);
	void pcmStop();
	uint8 calcVolume(int unit, const PCMSound &sound) const;
	uint8 calcPan(const PCMSound &sound) const;
	void setFaderFlags(uint8 flag);
	uint32 cdFrames(uint32 ms) const;
	// The millisecond at which a CD frame begins.
	uint32 cdFrameMillis(uint32 frames) const;

	uint8 _fmCmdQueue[kFMCmdQueueSize];
	uint8 _fmCmdQueueWritePos;
	uint8 _fmCmdQueueReadPos;
	// Told once each: a full command ring, and a PCM resource number past the table (a script
	// that sends commands in a loop, or names a damaged number each time it speaks, would tell
	// one line each time).
	bool _fmCmdQueueFullTold = false;
	bool _pcmResourceRangeTold = false;
	uint8 _fmFaderLevel;
	uint8 _fmFaderLevelSent;
	uint8 _fmSecondVolume;
	uint8 _fmSecondVolumeSent;
	MessageHandler _msgHandler;
	Common::ScopedPtr<RaveloMCDAudioDriver> _driver;
	Common::Array<PCMCacheEntry> _pcmCache;
	Common::Array<ResourceRecord> _pcmResourceInfo;
	Common::Array<ResidentRecord> _pcmResidentDataInfo;
	InstrumentInfo _pcmInstrumentInfo[kNumInstruments];
	PCMSound _pcmSounds[4];
	uint8 _stereoDisabled;
	int16 _pcmResourceNumber;
	uint8 _pcmStatus;
	uint8 _pcmCurrentKind;
	uint8 _fmFaderFlags;
	uint8 _fmFadeStepCounter;
	uint8 _reducedVolume;
	Common::ScopedPtr<uint8, Common::ArrayDeleter<uint8> > _temp;
	int32 _cdaCurrentTrack;
	// The track's play position at the pause.
	uint32 _cdaPausePosition;
	bool _cdaPaused;
	FIO *_fio;
	Audio::Mixer *_mixer;
	const char *_unloadedDataFile;
	SoundChipMaker *_chipMaker;
	Common::ScopedPtr<SegaAudioInterface> _pcmSai;
};

} // End of namespace Veltrink

#endif
