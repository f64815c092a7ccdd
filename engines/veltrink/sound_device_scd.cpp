/*
 * Plays the game's sound on the console's chips: music and effects through the FM driver, samples
 * and drums on the PCM chip, and CD tracks through the system's CD manager. FM commands, volume
 * fades and a resource's speech only leave state behind (a command ring, fader flags, status bits)
 * that update() acts on, while PCM sound commands and CD calls act at once. Both chips exist after
 * a successful load in init() or neither does, and most entry points test for that. Streamed
 * samples come from files by way of a small cache. The fader level ties the halves together: it
 * scales the FM driver's volume and that of the drums, and speech can lower it while it plays.
 */
#include "veltrink/sound_device_scd.h"

#include <string.h>

#include "audio/audiocd.h"
#include "audio/mixer.h"
#include "common/endian.h"
#include "common/memstream.h"
#include "common/system.h"
#include "common/textconsole.h"

#include "veltrink/resource.h"
#include "veltrink/util.h"

namespace Veltrink {

namespace {

// Driver volume by fader level (or second volume).
const uint8 kVolumeCurve[256] = {
	0, 0, 0, 0, 30, 35, 40, 44, 48, 52, 56, 59, 62, 66, 69, 71,
	74, 77, 80, 82, 85, 87, 89, 92, 94, 96, 98, 100, 102, 104, 106, 108,
	110, 112, 114, 115, 117, 119, 121, 122, 124, 126, 127, 129, 130, 132, 133, 135,
	136, 138, 139, 141, 142, 143, 145, 146, 147, 149, 150, 151, 152, 154, 155, 156,
	157, 159, 160, 161, 162, 163, 164, 165, 166, 168, 169, 170, 171, 172, 173, 174,
	175, 176, 177, 178, 179, 180, 181, 182, 183, 183, 184, 185, 186, 187, 188, 189,
	190, 191, 191, 192, 193, 194, 195, 195, 196, 197, 198, 199, 200, 201, 203, 204,
	205, 206, 206, 207, 206, 207, 207, 207, 208, 209, 209, 210, 211, 211, 212, 213,
	213, 214, 215, 215, 216, 216, 217, 218, 218, 219, 219, 220, 220, 221, 222, 222,
	223, 223, 224, 224, 225, 225, 226, 226, 227, 227, 228, 228, 229, 229, 230, 230,
	231, 231, 232, 232, 233, 233, 233, 234, 234, 235, 235, 236, 236, 236, 237, 237,
	238, 238, 238, 239, 239, 239, 240, 240, 240, 241, 241, 242, 242, 242, 243, 243,
	243, 243, 244, 244, 244, 245, 245, 245, 246, 246, 246, 246, 247, 247, 247, 247,
	248, 248, 248, 248, 249, 249, 249, 249, 250, 250, 250, 250, 250, 251, 251, 251,
	251, 251, 252, 252, 252, 252, 252, 253, 253, 253, 253, 253, 253, 253, 254, 254,
	254, 254, 254, 254, 254, 254, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255
};

// Sample addresses share one number range: from this base up they are offsets into the sectors of
// the selected resource, and below it offsets into the resident samples file, counted from
// kResidentSampleBase.
const uint32 kResourceSampleBase = 0x65000;
const uint32 kResidentSampleBase = 0x55000;
// Bounds the length of one resident sample, not the place where it ends; it equals the distance
// between the two bases.
const uint32 kResidentSampleLimit = 65536;
const uint32 kSectorSize = 2048;
// Used in two ways: as a factor in 256ths for PCM volumes, and as an index into kVolumeCurve for
// the driver, where 112 gives 205.
const uint8 kReducedVolume = 112;
const uint8 kLoweredFaderLevel = 153;

// The instruments the driver's drums play; 6, 8, 9 and 10 never sound.
const int kLoadedInstruments[] = { 1, 2, 3, 4, 5, 7, 11, 12 };

// These instruments are not loaded and their _pcmInstrumentInfo stays zero, so
// pcmStartInstrument() has to turn them away before it stops what its unit plays.
bool silentInstrument(int instrument) {
	return instrument == 6 || (instrument >= 8 && instrument <= 10);
}

// A read stream over a cached sample that keeps the sample alive after its entry leaves the
// cache.
class SharedSampleStream : public Common::MemoryReadStream {
public:
	SharedSampleStream(const Common::SharedPtr<uint8> &data, uint32 size)
		: Common::MemoryReadStream(data.get(), size), _data(data) {}

private:
	Common::SharedPtr<uint8> _data;
};

// Null when there is no system object, so callers test the result before use.
AudioCDManager *cdManager() {
	return g_system ? g_system->getAudioCDManager() : nullptr;
}

const Audio::Mixer::SoundType kCDSoundType = (Audio::Mixer::SoundType)1;

} // End of anonymous namespace

SoundDevice *createConsoleSoundDevice(FIO *fio, SoundChipMaker *maker) {
	return new SegaSoundDevice(fio, maker);
}

// The levels marked as sent start at 0 and the wanted ones at 255, so the first fmHandleCmdQueue()
// finds a difference and gives the driver its volume.
SegaSoundDevice::SegaSoundDevice(FIO *fio, SoundChipMaker *maker)
	: _fmCmdQueueWritePos(0), _fmCmdQueueReadPos(0), _fmFaderLevel(255), _fmFaderLevelSent(0),
	  _fmSecondVolume(255), _fmSecondVolumeSent(0), _stereoDisabled(0), _pcmResourceNumber(-1),
	  _pcmStatus(0), _pcmCurrentKind(0), _fmFaderFlags(0), _fmFadeStepCounter(0), _reducedVolume(0),
	  _temp(new uint8[kTempSize]), _cdaCurrentTrack(-1), _cdaPausePosition(0), _cdaPaused(false), _fio(fio),
	  _mixer(nullptr), _unloadedDataFile(nullptr), _chipMaker(maker) {
	memset(_fmCmdQueue, 0, sizeof(_fmCmdQueue));
	memset(_temp.get(), 0, kTempSize);
	memset(_pcmSounds, 0, sizeof(_pcmSounds));
	memset(_pcmInstrumentInfo, 0, sizeof(_pcmInstrumentInfo));
}

SegaSoundDevice::~SegaSoundDevice() {
	// The PCM chip and the driver's chip stop before the samples and tables they read go.
	_pcmSai.reset();
	_driver.reset();
}

// A chip or data failure drops both chips, which turns update() and the PCM commands into no-ops.
// A CD failure is reported too but keeps the chips, so FM and PCM sound still work without CD
// audio.
int SegaSoundDevice::init(Audio::Mixer *mixer) {
	_mixer = mixer;
	SoundChipMaker hostChips;
	SoundChipMaker *maker = _chipMaker ? _chipMaker : &hostChips;
	_driver.reset(new RaveloMCDAudioDriver(mixer, &_msgHandler, maker));
	_pcmSai.reset(maker->makeChip(mixer, nullptr));
	if (!_pcmSai || !_pcmSai->init() || !_driver->init()) {
		_pcmSai.reset();
		_driver.reset();
		return kInitDriverFailed;
	}
	_pcmSai->setSoundEffectChanMask(0x1E00);
	_unloadedDataFile = nullptr;
	// The name of the first file that fails is kept in _unloadedDataFile. The PCM tables come
	// after the chips are made because loading them also writes the drum samples to the PCM chip.
	if (!fmLoadData())
		_unloadedDataFile = FIO::_resFileList[kFileFMDriver];
	else if (!pcmLoadData())
		_unloadedDataFile = FIO::_resFileList[kFilePCMTables];
	if (_unloadedDataFile) {
		_pcmSai.reset();
		_driver.reset();
		return kInitDataFailed;
	}
	AudioCDManager *cd = cdManager();
	if (!cd || !cd->open())
		return kInitCDFailed;
	return kInitOk;
}

bool SegaSoundDevice::fmLoadData() {
	uint32 size = 0;
	ByteBuffer data = _fio ? _fio->fileData(kFileFMDriver, &size) : ByteBuffer();
	if (!data)
		return false;
	if (!_driver->loadData(data.get(), size)) {
		Common::fileWarning(FIO::_resFileList[kFileFMDriver],
		                    "%s(): The file is %u bytes, fewer than the %u its instruments and sound effects take",
		                    "fmLoadData", size,
		                    (uint32)(RaveloMCDAudioDriver::kInstrumentDataSize + RaveloMCDAudioDriver::kSfxTrackDataSize));
		return false;
	}
	return true;
}

// The file holds big-endian records: 8 bytes for each resource from its start, and 16 bytes for
// each resident sound from offset 16384, of which the first 10 are used. Once both tables are
// filled, the drum samples are copied to the PCM chip's memory, so drums later start without
// reading a file.
bool SegaSoundDevice::pcmLoadData() {
	uint32 size = 0;
	ByteBuffer data = _fio ? _fio->fileData(kFilePCMTables, &size) : ByteBuffer();
	if (!data)
		return false;
	if (size < kPCMTablesMinSize) {
		Common::fileWarning(FIO::_resFileList[kFilePCMTables], "%s(): The file is %u bytes, fewer than the %u its tables take",
		                    "pcmLoadData", size, (uint32)kPCMTablesMinSize);
		return false;
	}
	_pcmResourceInfo.resize(kNumResources);
	for (int i = 0; i < kNumResources; ++i) {
		const uint8 *r = data.get() + 8 * i;
		ResourceRecord &rec = _pcmResourceInfo[i];
		rec.priority = r[0];
		rec.kind = r[1];
		rec.volume = r[2];
		rec.pan = r[3];
		rec.firstSector = READ_BE_UINT16(r + 4);
		rec.sectorCount = READ_BE_UINT16(r + 6);
	}
	_pcmResidentDataInfo.resize(kNumResidentSounds);
	for (int i = 0; i < kNumResidentSounds; ++i) {
		ResidentRecord &rec = _pcmResidentDataInfo[i];
		// Numbers past those the file holds get default records, which keeps the table at
		// kNumResidentSounds entries.
		if (i >= kNumResidentSoundsInFile) {
			rec = ResidentRecord();
			continue;
		}
		const uint8 *r = data.get() + 16384 + 16 * i;
		rec.priority = r[0];
		rec.unit = r[1];
		rec.volume = r[2];
		rec.pan = r[3];
		rec.rate = READ_BE_UINT16(r + 4);
		rec.address = READ_BE_UINT32(r + 6);
	}
	data.reset();

	uint16 p = 0x8000;
	for (int k : kLoadedInstruments) {
		// A resident record's address points 16 bytes before its first sample, here as in
		// pcmStartSound().
		const PCMCacheEntry samples = getSamples(_pcmResidentDataInfo[k].address + 16);
		// The samples' length without their end byte; an empty read gives an instrument of none.
		const uint32 n = samples.size ? samples.size - 1 : 0;
		Common::Array<uint8> bytes(n + 2);
		if (n)
			memcpy(bytes.data(), samples.data.get(), n);
		bytes[n] = 0x80;
		bytes[n + 1] = 0xFF;
		_pcmSai->loadPCMData(p, bytes.data(), (uint16)(n + 2));
		_pcmInstrumentInfo[k].start = p;
		// The end is the place of the 0x80 byte. With samples.size 1000, n is 999: 1001 bytes go
		// to 0x8000, end is 0x83E7, and p goes to 0x83E9 and is then rounded up to 0x8400.
		_pcmInstrumentInfo[k].end = p + n;
		p = (uint16)(p + n + 2);
		// Each instrument must start on a 256-byte page, since pcmStartInstrument() hands the chip
		// only the high byte of the start.
		if (p & 0xFF)
			p = (uint16)((p + 0xFF) & 0xFF00);
	}
	return true;
}

// ---------------------------------------------------------------------------------------------
// FM

void SegaSoundDevice::fmSendCommand(int command, int restoreVolume) {
	// Command 255 never reaches the driver: it starts the fade-out that fmUpdateVolumeFader()
	// carries through, and flag 4 stays set until a later command clears it.
	if (command == 255) {
		_fmFaderFlags |= 4;
		return;
	}
	// Ends a fade-out and jumps straight back to full level; without it, music started after a
	// fade would stay unheard at the faded level.
	if (command <= 240 && restoreVolume) {
		_fmFaderFlags &= ~4;
		_fmFaderLevel = 255;
	}
	// One slot always stays free, so that equal positions can only mean an empty ring; it holds at
	// most kFMCmdQueueSize - 1 commands.
	const uint8 next = (uint8)((_fmCmdQueueWritePos + 1) % kFMCmdQueueSize);
	if (next == _fmCmdQueueReadPos) {
		// A full ring would look empty and lose every waiting command: the newest is refused.
		if (!_fmCmdQueueFullTold)
			warning("%s(): FM command queue full, command %d dropped (later ones dropped are not told)",
			        "fmSendCommand", command);
		_fmCmdQueueFullTold = true;
		return;
	}
	_fmCmdQueue[_fmCmdQueueWritePos] = (uint8)command;
	_fmCmdQueueWritePos = next;
}

uint8 SegaSoundDevice::fmGetStatus() const {
	return _driver ? _driver->getStatus() : 0;
}

// Takes at most one command a call, so a burst of commands is spread over as many updates. The
// volume goes to the driver only when a level has changed, and after the command.
void SegaSoundDevice::fmHandleCmdQueue() {
	if (_fmCmdQueueReadPos != _fmCmdQueueWritePos) {
		_driver->doCommand(_fmCmdQueue[_fmCmdQueueReadPos], 0);
		_fmCmdQueueReadPos = (uint8)((_fmCmdQueueReadPos + 1) % kFMCmdQueueSize);
	}
	if (_fmFaderLevel != _fmFaderLevelSent || _fmSecondVolume != _fmSecondVolumeSent) {
		_fmFaderLevelSent = _fmFaderLevel;
		_fmSecondVolumeSent = _fmSecondVolume;
		_driver->setVolume(kVolumeCurve[_fmFaderLevel], kVolumeCurve[_fmSecondVolume]);
	}
}

// Selects the ramp: 1 lowers the level, 2 raises it, 0 stops. Flag 4, the fade-out, is left as it
// is, and the counter restarts so that the new ramp waits its full interval before the first step.
void SegaSoundDevice::setFaderFlags(uint8 flag) {
	_fmFadeStepCounter = 0;
	_fmFaderFlags = (uint8)((_fmFaderFlags & ~3) | flag);
}

void SegaSoundDevice::fmUpdateVolumeFader() {
	_fmSecondVolume = _reducedVolume ? kReducedVolume : 255;
	// The fade-out wins over both ramps and cancels them. It takes 3 off at each update, so 255
	// reaches 0 after 85 updates; the test for more than 2 keeps the unsigned level from wrapping.
	if (_fmFaderFlags & 4) {
		_fmFaderFlags &= ~3;
		if (_fmFaderLevel > 2)
			_fmFaderLevel -= 3;
	} else if (_fmFaderFlags & 1) {
		// Lowers by 2 at every second update: from 255 to 153 is 51 steps, or 102 updates. A level
		// already at or under the target ends the ramp without being raised.
		if (_fmFaderLevel <= kLoweredFaderLevel) {
			setFaderFlags(0);
		} else if (++_fmFadeStepCounter == 2) {
			_fmFadeStepCounter = 0;
			_fmFaderLevel -= 2;
			if (_fmFaderLevel <= kLoweredFaderLevel)
				setFaderFlags(0);
		}
	} else if (_fmFaderFlags & 2) {
		// Raises by 2 at every third update, so 153 is back at 255 after 153 updates. The sum is
		// capped as an int, because 254 + 2 would wrap to 0 in a uint8.
		if (_fmFaderLevel == 255) {
			setFaderFlags(0);
		} else if (++_fmFadeStepCounter == 3) {
			_fmFadeStepCounter = 0;
			_fmFaderLevel = (uint8)MIN<int>(255, _fmFaderLevel + 2);
			if (_fmFaderLevel == 255)
				setFaderFlags(0);
		}
	}
}

// ---------------------------------------------------------------------------------------------
// PCM samples

Common::Array<uint32> SegaSoundDevice::cachedAddresses() const {
	// The order is least recently used first, which is also the order in which getSamples() drops
	// entries.
	Common::Array<uint32> result;
	for (const PCMCacheEntry &e : _pcmCache)
		result.push_back(e.address);
	return result;
}

Common::SharedPtr<Common::ReadStream> SegaSoundDevice::getSamplesStream(uint32 address) {
	const PCMCacheEntry entry = getSamples(address);
	return Common::SharedPtr<Common::ReadStream>(new SharedSampleStream(entry.data, entry.size));
}

namespace {

// Samples that cannot be read: what went wrong, the file read and the sound tables' address.
[[noreturn]] void samplesError(const char *what, int file, uint32 address) {
	error("%s: %s(): %s (sound address 0x%X of %s)", FIO::_resFileList[file], "getSamplesStream", what, address,
	      FIO::_resFileList[SegaSoundDevice::kFilePCMTables]);
}

} // End of anonymous namespace

// Returns the samples up to, and without, the 0xFF that ends them, from the cache or from a file.
// The key includes the selected resource because different resources use the same addresses.
// Failures do not return: they stop the engine through samplesError().
SegaSoundDevice::PCMCacheEntry SegaSoundDevice::getSamples(uint32 address) {
	for (uint i = 0; i < _pcmCache.size(); ++i) {
		if (_pcmCache[i].address == address && _pcmCache[i].resource == _pcmResourceNumber) {
			// Copied before the removal, which shifts the array under any reference. Putting it
			// back at the end keeps the cache ordered by last use.
			const PCMCacheEntry entry = _pcmCache[i];
			_pcmCache.remove_at(i);
			_pcmCache.push_back(entry);
			return entry;
		}
	}

	const bool resident = address < kResourceSampleBase;
	if (!resident && (_pcmResourceNumber < 0 || _pcmResourceNumber >= (int)_pcmResourceInfo.size()))
		samplesError("Assertion failed: addr < 0x65000 || _pcmResourceNumber >= 0", kFilePCMResources, address);
	const int samplesFile = resident ? (int)kFilePCMSamples : (int)kFilePCMResources;
	if (resident && address < kResidentSampleBase)
		samplesError("Error reading file", samplesFile, address);
	Common::ScopedPtr<Common::SeekableReadStream> file(
		_fio ? _fio->readStream(samplesFile) : nullptr);
	if (!file)
		samplesError("Error reading file", samplesFile, address);

	uint32 position, limit;
	if (resident) {
		position = address - kResidentSampleBase;
		limit = kResidentSampleLimit;
	} else {
		const ResourceRecord &rec = _pcmResourceInfo[_pcmResourceNumber];
		// For example, first sector 3 and address 0x65010 give 3 * 2048 + 16 = 6160.
		position = rec.firstSector * kSectorSize + (address - kResourceSampleBase);
		limit = rec.sectorCount * kSectorSize;
	}
	const int64 fileSize = file->size();
	if (fileSize < 0 || position > fileSize || !file->seek(position))
		samplesError("Error reading file", samplesFile, address);

	// The first pass only measures: it scans the file in blocks of kTempSize for the end mark, so
	// that the buffer can be made the exact size afterwards.
	uint32 total = 0;
	for (bool ended = false; !ended;) {
		const int64 left = file->size() - file->pos();
		const uint32 want = (uint32)MIN<int64>(kTempSize, MAX<int64>(left, 0));
		const uint32 got = want ? file->read(_temp.get(), want) : 0;
		uint32 n = got;
		const uint8 *end = (const uint8 *)memchr(_temp.get(), 0xFF, got);
		if (end) {
			n = (uint32)(end - _temp.get());
			ended = true;
		}
		// Reached when the file runs out before an end mark or when nothing precedes the mark, so
		// a returned entry holds at least one byte.
		if (n == 0)
			samplesError("Error reading file", samplesFile, address);
		total += n;
		// Tested after each block, so a missing end mark cannot make the scan run far past the
		// resource's sectors or the resident limit.
		if (total > limit)
			samplesError("Samples stream overflow", samplesFile, address);
	}

	// The second pass reads the measured length again from the start. The memory comes from new[],
	// which is why the shared pointer needs an array deleter.
	Common::SharedPtr<uint8> data(new uint8[total], Common::ArrayDeleter<uint8>());
	if (!file->seek(position) || file->read(data.get(), total) != total)
		samplesError("Error reading file", samplesFile, address);
	PCMCacheEntry entry;
	entry.address = address;
	entry.resource = _pcmResourceNumber;
	entry.data = data;
	entry.size = total;
	_pcmCache.push_back(entry);
	// Dropping the oldest entry only gives up the cache's share of the bytes; a stream still
	// playing them has its own.
	if (_pcmCache.size() > kCacheSize)
		_pcmCache.remove_at(0);
	return entry;
}

// ---------------------------------------------------------------------------------------------
// PCM playing

void SegaSoundDevice::pcmInitSound(int resource) {
	// A negative number is valid and just deselects the resource. The empty table is tested
	// because nothing is loaded before init().
	if (resource >= kNumResources || (resource >= 0 && _pcmResourceInfo.empty())) {
		if (!_pcmResourceRangeTold)
			warning("%s(): PCM resource %d out of bounds (later ones are not told)", "pcmInitSound", resource);
		_pcmResourceRangeTold = true;
		return;
	}
	_pcmResourceNumber = (int16)resource;
	if (resource < 0)
		return;
	// Kind 1 only selects the resource, for sounds whose addresses lie in it. Kinds 2 and 130 are
	// speech, which is marked as waiting here and started by pcmDelayedStart() in the next update;
	// kind 2 also lowers the music meanwhile.
	_pcmCurrentKind = _pcmResourceInfo[resource].kind;
	if (_pcmCurrentKind == 1) {
		_pcmStatus |= kStatusBankSelected;
	} else if (_pcmCurrentKind == 2 || _pcmCurrentKind == 130) {
		if (_pcmCurrentKind == 2)
			setFaderFlags(1);
		_pcmStatus &= ~kStatusSfxStarted;
		_pcmStatus |= kStatusSpeechWaits;
	}
}

void SegaSoundDevice::pcmSendCommand(int command, int argument) {
	if (!_pcmSai)
		return;
	if (command >= 0 && command < 248) {
		_pcmStatus |= kStatusSfxStarted;
		// The cast turns an argument of 255 into -1, which asks for the record's own unit.
		pcmStartSound(command, (int8)argument, 0);
	} else if (command == 252) {
		_stereoDisabled = 1;
	} else if (command == 253) {
		_stereoDisabled = 0;
	} else if (command == 255) {
		_pcmStatus &= ~kStatusSfxStarted;
		pcmStop();
	}
}

// Only the channels stop; the units keep their priorities until pcmCheckPlayStatus() finds units 0
// and 1 silent and frees them.
void SegaSoundDevice::pcmStop() {
	for (int ch = 0; ch < 8; ++ch)
		_pcmSai->stopPCMChannel((uint8)ch);
}

void SegaSoundDevice::pcmStartSound(int number, int unit, int volumeScale) {
	// Callers may ask for unit 0 or 1, or -1 for the record's default; units 2 and 3 are the ones
	// the driver's drums use.
	if (unit < -1 || unit > 1)
		return;
	const ResidentRecord &r = _pcmResidentDataInfo[number];
	if (unit == -1)
		unit = r.unit;
	// Only a resident record's default unit can be above 1: the file's record is damaged.
	if (unit > 3)
		error("%s: %s(): PCM unit %d out of bounds (the default unit of resident sound %d)",
		      FIO::_resFileList[kFilePCMTables], "pcmStartSound", unit, number);
	PCMSound &s = _pcmSounds[unit];
	// A sound of equal priority replaces the one playing; only a strictly higher one holds its
	// unit.
	if (s.priority > r.priority)
		return;
	pcmResetUnit(unit);
	// The scale is in 256ths, and 0 means unscaled: volume 200 with scale 128 gives 100.
	s.volume = volumeScale ? (uint8)(r.volume * volumeScale / 256) : r.volume;
	s.pan = r.pan;
	s.rate = r.rate;
	s.address = r.address + 16;
	// The sound plays on both channels of its unit, each with a stream of its own because each
	// reads at its own position.
	pcmStartSoundInternal(unit, 2 * unit, s);
	pcmStartSoundInternal(unit, 2 * unit + 1, s);
	s.priority = r.priority;
}

// Each channel gets its own 0x2000-byte part of the chip's memory, 32 pages of 256 bytes: channel
// 3 starts at page 96, or 0x6000. Channels 0 to 3 thus end just below 0x8000, where the drum
// samples begin.
void SegaSoundDevice::pcmStartSoundInternal(int unit, int channel, const PCMSound &sound) {
	_pcmSai->playPCMStream(getSamplesStream(sound.address), (uint8)(channel * 32), 0x2000, (uint8)channel, sound.rate,
	                       calcPan(sound), calcVolume(unit, sound));
}

// Follows the same priority and volume rules as pcmStartSound(), but plays samples already in the
// chip's memory, so it needs no stream and leaves the unit's address alone.
void SegaSoundDevice::pcmStartInstrument(int unit, int instrument, int volumeScale) {
	if (silentInstrument(instrument))
		return;
	const ResidentRecord &r = _pcmResidentDataInfo[instrument];
	PCMSound &s = _pcmSounds[unit];
	if (s.priority > r.priority)
		return;
	pcmResetUnit(unit);
	s.volume = volumeScale ? (uint8)(r.volume * volumeScale / 256) : r.volume;
	s.pan = r.pan;
	s.rate = r.rate;
	const InstrumentInfo &info = _pcmInstrumentInfo[instrument];
	for (int ch = 2 * unit; ch <= 2 * unit + 1; ++ch)
		_pcmSai->playPCMChannel((uint8)ch, (uint8)(info.start >> 8), (uint16)(info.end & 0xFFFF), s.rate, calcPan(s),
		                        calcVolume(unit, s));
	s.priority = r.priority;
}

void SegaSoundDevice::pcmDelayedStart() {
	if (_pcmStatus & kStatusSpeechWaits) {
		if (_pcmResourceNumber < 0)
			error("%s(): Assertion failed: %s", "pcmDelayedStart", "_pcmResourceNumber >= 0");
		const ResourceRecord &res = _pcmResourceInfo[_pcmResourceNumber];
		PCMSound &s = _pcmSounds[0];
		s.address = kResourceSampleBase;
		s.priority = res.priority;
		s.volume = res.volume;
		s.pan = res.pan;
		s.rate = 1024;
		// Speech takes channels 0 to 3, the pairs of units 0 and 1, but is recorded in unit 0
		// alone; pcmCheckPlayStatus() counts on this.
		for (int ch = 0; ch < 4; ++ch)
			pcmStartSoundInternal(0, ch, s);
		_pcmStatus = (uint8)((_pcmStatus & ~(kStatusSpeechWaits | kStatusSpeechPlays)) | kStatusSpeechPlays);
		// Cleared only after the streams are made, since getSamples() needs the number to find the
		// resource's sectors. The streams already hold all their bytes by then.
		_pcmResourceNumber = -1;
	}
	_pcmStatus &= ~kStatusBankSelected;
}

void SegaSoundDevice::pcmCheckPlayStatus() {
	// The kind is already that of the waiting speech while its channels have not started, so
	// checking now would take the end of an earlier sound for the end of the speech.
	if (_pcmStatus & kStatusSpeechWaits)
		return;
	const bool speech = _pcmCurrentKind == 2 || _pcmCurrentKind == 130;
	const int units = speech ? 1 : 2;
	const int channelsPerUnit = speech ? 4 : 2;
	const uint8 bit = speech ? kStatusSpeechPlays : kStatusSfxStarted;
	for (int u = 0; u < units; ++u) {
		if (_pcmSounds[u].priority == 0)
			continue;
		bool playing = false;
		for (int c = 0; c < channelsPerUnit; ++c)
			playing = playing || _pcmSai->isPCMChannelPlaying((uint8)(u * 2 + c));
		if (playing)
			continue;
		// Once all its channels are silent, the unit is freed for sounds of any priority. The end
		// of a kind 2 speech also starts the ramp that brings the music back up.
		pcmResetUnit(u);
		if (_pcmCurrentKind == 2)
			setFaderFlags(2);
		_pcmStatus &= ~bit;
		_pcmCurrentKind = 0;
	}
}

void SegaSoundDevice::pcmHandleDriverMessage() {
	if (!_msgHandler.hasNewMsg())
		return;
	uint8 a, b, c;
	_msgHandler.read(a, b, c);
	// The three bytes pack two drums, each with a number and a 5-bit volume that is multiplied by
	// 8. The first volume takes its low three bits from b and its top two from bits 5 and 6 of c.
	// With b 0x2D and c 0x54 the first scale is 21 * 8 = 168; the second drum is 5, with scale 20
	// * 8 = 160.
	if (a >= 1 && a <= 12)
		pcmStartInstrument(2, a, ((b & 7) | ((c >> 2) & 0x18)) * 8);
	const int rhythmB = b >> 3;
	if (rhythmB >= 1 && rhythmB <= 12)
		pcmStartInstrument(3, rhythmB, (c * 8) & 0xFF);
}

void SegaSoundDevice::pcmResetUnit(int unit) {
	// Priority 0 marks the unit as free, as no record's priority is lower.
	_pcmSounds[unit].priority = 0;
	_pcmSai->stopPCMChannel((uint8)(2 * unit));
	_pcmSai->stopPCMChannel((uint8)(2 * unit + 1));
}

// Worked out when a sound starts, so later fader steps do not reach it. Only units 2 and 3 follow
// the music fader. Volume 200 in unit 2, reduced and at fader level 153, gives 87 and then 51.
// Level 255 is left out because 200 * 255 / 256 would already lose a step.
uint8 SegaSoundDevice::calcVolume(int unit, const PCMSound &sound) const {
	uint v = sound.volume;
	if (_reducedVolume)
		v = v * kReducedVolume / 256;
	if (unit >= 2 && _fmFaderLevel != 255)
		v = v * _fmFaderLevel / 256;
	return (uint8)v;
}

// Swaps the two halves of the record's pan byte, so 0x2F becomes 0xF2. With stereo off both halves
// get their average, rounded down: (15 + 2) / 2 = 8 gives 0x88.
uint8 SegaSoundDevice::calcPan(const PCMSound &sound) const {
	uint8 p = (uint8)((sound.pan << 4) | (sound.pan >> 4));
	if (_stereoDisabled) {
		const uint8 m = (uint8)(((p >> 4) + (p & 0x0F)) / 2);
		p = (uint8)((m << 4) | m);
	}
	return p;
}

void SegaSoundDevice::update() {
	if (!_driver || !_pcmSai)
		return;
	// The order matters: finished sounds free their units before new ones start, speech started
	// here is first checked in the next update, and the fader moves before fmHandleCmdQueue() so
	// that its new level is sent in the same update.
	pcmCheckPlayStatus();
	pcmHandleDriverMessage();
	fmUpdateVolumeFader();
	pcmDelayedStart();
	fmHandleCmdQueue();
}

void SegaSoundDevice::setMusicVolume(int volume) {
	if (_pcmSai)
		_pcmSai->setMusicVolume(volume);
}

void SegaSoundDevice::setSoundEffectVolume(int volume) {
	if (_pcmSai)
		_pcmSai->setSoundEffectVolume(volume);
}

// ---------------------------------------------------------------------------------------------
// CD audio

uint32 SegaSoundDevice::cdFrames(uint32 ms) const {
	// The CD's time code counts 75 frames a second.
	return (uint32)((uint64)ms * 75 / 1000);
}

// Frame 1 gives 14 ms, which cdFrames() turns back into 1; rounded down it would be 13 ms and come
// back as frame 0.
uint32 SegaSoundDevice::cdFrameMillis(uint32 frames) const {
	// Rounded up, so that the frame counted from the milliseconds is that frame again.
	return (uint32)(((uint64)frames * 1000 + 74) / 75);
}

// The start time is packed BCD minutes, seconds and frames, and 0 means the track's beginning.
// When the track cannot be played it is forgotten, so a later resume does not try it again.
bool SegaSoundDevice::cdaPlay(int track, uint32 startTime) {
	if (track <= 0)
		error("%s(): Assertion failed: %s", "cdaPlay", "track > 0");
	AudioCDManager *cd = cdManager();
	const uint32 startMs = startTime ? Util::decodeBCDTimeStamp(startTime, Util::kBCDMinutesSecondsFrames) : 0;
	const uint32 startFrame = cdFrames(startMs);
	if (!cd || !cd->play(track, 1, (int)startFrame, 0, false, kCDSoundType)) {
		_cdaCurrentTrack = -1;
		return false;
	}
	_cdaCurrentTrack = track;
	// The play position counts from the track's start, also when it starts part-way: from the
	// whole frame the sound starts at.
	_cdaPlayFrom = cdFrameMillis(startFrame);
	return true;
}

void SegaSoundDevice::cdaStop() {
	if (AudioCDManager *cd = cdManager())
		cd->stop();
	_cdaCurrentTrack = -1;
}

bool SegaSoundDevice::cdaIsPlaying() const {
	AudioCDManager *cd = cdManager();
	return cd && cd->isPlaying();
}

int SegaSoundDevice::cdaGetCurTrack() const {
	// A track that has run out still has its number stored, so the CD itself is asked first.
	return cdaIsPlaying() ? _cdaCurrentTrack : -1;
}

// The play position is the track's own: where its play began and what the mixer has played of
// it since. The host clock runs on while the whole program stands (a machine suspended, a
// drive spinning up) and the track's sound does not, so scenes timed by the clock would run
// ahead of their music for good.
uint32 SegaSoundDevice::cdaPosition() const {
	AudioCDManager *cd = cdManager();
	return cd && cd->isPlaying() ? _cdaPlayFrom + cd->getStatus().position : 0;
}

uint32 SegaSoundDevice::cdaGetTime() const {
	// Pausing stops the CD, which makes cdaPosition() return 0, so the position saved by pause()
	// stands in for it.
	const uint32 t = _cdaPaused ? _cdaPausePosition : cdaPosition();
	return Util::makeBCDTimeStamp(t, Util::kBCDMinutesSecondsFrames);
}

void SegaSoundDevice::pause(bool pause) {
	AudioCDManager *cd = cdManager();
	if (pause) {
		if (!_cdaPaused) {
			if (cdaIsPlaying()) {
				// Has to be read before the stop, after which the position is lost. A second pause
				// without a resume leaves it untouched.
				_cdaPausePosition = cdaPosition();
				_cdaPaused = true;
				cd->stop();
			} else {
				// With nothing playing, the pause is not recorded for the CD, and resuming will
				// not start a track that had already ended.
				_cdaCurrentTrack = -1;
				_cdaPausePosition = 0;
			}
		}
	} else if (_cdaPaused) {
		// The track goes on from the whole frame at or before the place of the pause, and so
		// does its position: the one of the sound heard, however often the game is paused.
		const uint32 frame = cdFrames(_cdaPausePosition);
		// The track is -1 if cdaStop() was called during the pause; then nothing restarts, but the
		// pause still ends.
		if (_cdaCurrentTrack != -1 && cd)
			cd->play(_cdaCurrentTrack, 1, (int)frame, 0, false, kCDSoundType);
		// A pause at 1007 ms resumes at frame 75, so the count goes on from 1000 ms.
		_cdaPlayFrom = cdFrameMillis(frame);
		_cdaPausePosition = 0;
		_cdaPaused = false;
	}
	if (_mixer)
		_mixer->pauseAll(pause);
}

} // End of namespace Veltrink
