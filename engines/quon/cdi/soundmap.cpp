// The game's CD-i audio calls: sound-map resources played through the one sound map, the
// repeating alarms the heartbeat raises, and the two-channel block mixer that keeps the sound
// map looping over a ring of sectors into which each alarm copies the blocks queued on its
// channels.

#include <string.h>

#include "common/endian.h"
#include "common/system.h"
#include "common/textconsole.h"

#include "quon/cdi/compositor.h"
#include "quon/cdi/devices.h"
#include "quon/quon.h"

namespace Quon {

namespace {

// Sound-map resources: coding (low byte at offset 1), group count, byte size, then the groups.
// The load callback has put the count and the size into host order.
const uint32 kResourceCoding = 1;
const uint32 kResourceGroups = 2;
const uint32 kResourceSize = 4;
const uint32 kResourceHeader = 8;

// The sound map is mono at 18.9 kHz until the block mixer chooses its level.
const byte kSoundMapCoding = 4;
const uint32 kIntervalIn256ths = 0x80000000;
const uint16 kEndlessLoops = 65535;

bool slotBusy(const FhAudioSlot &slot) {
	return slot.stepsLeft != 0;
}

} // End of anonymous namespace

// The block mixer's alarm signal.
void fhaAlarmCb(int32 code) {
	if (g_engine)
		g_engine->fhaAlarm(code);
}

bool QuonEngine::createSoundMap() {
	int32 groups = ((_pendingCapacity + 576) * 4 / (int32)kSectorAudioBytes) * (int32)kSectorGroups;
	byte *data = nullptr;
	int32 id = _cdiAudio->smCreat(kSoundMapCoding, groups, &data);
	if (id == -1) {
		warning("QuonEngine::createSoundMap(): The sound map could not be created");
		return false;
	}
	_soundMapId = id;
	_soundMap = _cdiAudio->smInfo(id);
	return true;
}

int16 QuonEngine::playSoundMap(byte *resource) {
	if (!resource)
		return 0;
	if (!_soundMap) {
		warning("QuonEngine::playSoundMap(): The sound map is not available");
		return 0;
	}
	if (!readable(resource, kResourceHeader))
		return 0;
	uint32 size = READ_UINT32(resource + kResourceSize);
	uint32 groups = READ_UINT16(resource + kResourceGroups);
	// A sound plays again and again: the fault of a member is told once, naming its library.
	const QUONLib *holder = nullptr;
	const Common::String library = loadedMemberAt(resource, &holder) ? libName(holder) : Common::String();
	if (!CdiAudio::isSupportedCoding(resource[kResourceCoding])) {
		Common::fileWarning(library, "QuonEngine::playSoundMap(): The coding 0x%02X of the sound map cannot be played",
		                    resource[kResourceCoding]);
		_soundMapStatus.status = 1;
		return 0;
	}
	// A loaded member bounds what the output may read: a header that claims more (a member
	// that is no sound map) is cut to the groups the member holds.
	const uint32 held = memberBytes(resource);
	if (held) {
		if (held < kResourceHeader) {
			Common::fileWarning(library, "QuonEngine::playSoundMap(): The member is too short for a sound map");
			return 0;
		}
		if (size > held - kResourceHeader || groups > size / CdiAudio::kGroupSize) {
			Common::fileWarning(library, "QuonEngine::playSoundMap(): The sound map claims more than its member holds");
			size = MIN<uint32>(size, held - kResourceHeader);
			groups = MIN<uint32>(groups, size / CdiAudio::kGroupSize);
		}
	}
	_soundMapStatus.status = 0;
	_soundMapStatus.signal = 0;
	_soundMap->data = resource + kResourceHeader;
	_soundMap->size = size;
	_soundMap->groupCount = (uint16)groups;
	_soundMap->coding = resource[kResourceCoding];
	if (_cdiAudio->smOut(_soundMapId, &_soundMapStatus, gameMillis()) == -1) {
		_soundMapStatus.status = 1;
		return 0;
	}
	_soundMapPlaying = 1;
	return 1;
}

int16 QuonEngine::soundMapStatus() {
	if (!(_soundMapStatus.status & 1))
		pumpSignals();
	if (_soundMapStatus.status & 1) {
		_soundMapPlaying = 0;
		return 0;
	}
	return shouldQuit() ? 0 : 1;
}

int16 QuonEngine::waitSoundMap() {
	while (soundMapStatus()) {
	}
	return 1;
}

int16 QuonEngine::abortSoundMap() {
	if (_soundMapPlaying) {
		_cdiAudio->smOff();
		_soundMapPlaying = 0;
	}
	return 1;
}

void QuonEngine::termSoundMap() {
	waitSoundMap();
	// A wait cut short by a quit leaves the output reading the member: stop it first.
	if (!(_soundMapStatus.status & 1))
		abortSoundMap();
	termDefault();
}

void QuonEngine::termAudio() {
	if (_fhaActive || _fhaAlarmId != -1 || _fhaSignal != 0)
		fhAudioTerm();
	almDelete(0);
	if (_soundMap) {
		_cdiAudio->smClose(_soundMapId);
		_soundMap = nullptr;
	}
	_cdiAudio->stopDisc();
}

int32 QuonEngine::almCycle(int32 signal, uint32 interval) {
	if (interval == 0) {
		_cdiCompositor->setErrno(kCdiErrBadArgument);
		return -1;
	}
	uint64 ms;
	if (interval & kIntervalIn256ths)
		ms = (uint64)(interval & ~kIntervalIn256ths) * 1000 / 256;
	else
		ms = (uint64)interval * 10;
	if (ms == 0) {
		_cdiCompositor->setErrno(kCdiErrBadArgument);
		return -1;
	}
	if (ms >= 0x80000000ULL) {
		warning("QuonEngine::almCycle(): The interval 0x%X is too long", interval);
		_cdiCompositor->setErrno(kCdiErrBadArgument);
		return -1;
	}
	for (AlarmEntry &alarm : _alarms) {
		if (alarm.id != 0)
			continue;
		_lastAlarmId++;
		if (_lastAlarmId < 1)
			_lastAlarmId = 1;
		alarm.id = (uint32)_lastAlarmId;
		alarm.signal = (uint32)signal;
		alarm.interval = (uint32)ms;
		alarm.due = gameMillis() + (uint32)ms;
		return _lastAlarmId;
	}
	_cdiCompositor->setErrno(kCdiErrNoSlot);
	return -1;
}

int32 QuonEngine::almDelete(int32 id) {
	bool matched = false;
	for (AlarmEntry &alarm : _alarms) {
		if (id == 0 || alarm.id == (uint32)id) {
			matched = matched || alarm.id != 0;
			alarm = AlarmEntry();
		}
	}
	if (id == 0 || matched)
		return 0;
	_cdiCompositor->setErrno(kCdiErrNoFile);
	return -1;
}

void QuonEngine::pumpAlarms(uint32 now) {
	for (AlarmEntry &alarm : _alarms) {
		// A handler may delete alarms, this one too.
		for (int raised = 0; raised < 3 && alarm.id != 0 && Common::timeReached(now, alarm.due); raised++) {
			alarm.due += alarm.interval;
			dispatchSignal((int32)alarm.signal);
		}
		// Periods missed beyond three are dropped.
		if (alarm.id != 0 && Common::timeReached(now, alarm.due))
			alarm.due = now + alarm.interval;
	}
}

int16 QuonEngine::fhAudioInit(byte *ring, int32 sectors, uint32 interval) {
	if (!_soundMap) {
		warning("QuonEngine::fhAudioInit(): The sound map is not available");
		return 0;
	}
	_soundmapDesc = *_soundMap;
	_soundMap->data = _soundMap->current = ring;
	_soundMap->size = (uint32)sectors * kSectorAudioBytes;
	_soundMap->groupCount = (uint16)(sectors * (int32)kSectorGroups);
	fhAudioLevel(2);

	_fhaWrite = _fhaPlay = _fhaRingStart = ring;
	_fhaRingEnd = ring + _soundMap->size;
	_fhaRunning = 0;
	_fhaLastStatus = 0;
	_fhaNextBlockId = 1;
	if (_soundMap->size)
		memset(ring, 0, _soundMap->size);
	for (int c = 0; c < 2; c++)
		fhaChannelInit(_audioSlots[c], &_fhaInsert[c], &_fhaRead[c]);

	bool ok = (_fhaSignal = addSignal(fhaAlarmCb, 0)) != 0;
	ok = ok && (_fhaAlarmId = almCycle(_fhaSignal, interval)) != -1;
	ok = ok && scAtten(kCdiAudioPath, 0) != -1;
	ok = ok && _cdiAudio->sdLoop(_soundMapId, 0, (uint16)(_soundMap->groupCount - 1), kEndlessLoops) != -1;
	if (ok) {
		_fhaStatus = DsStatBlock();
		ok = _cdiAudio->smOut(_soundMapId, &_fhaStatus, gameMillis()) != -1;
	}
	if (!ok) {
		fhAudioTerm();
		return 0;
	}
	_fhaActive = 1;
	return 1;
}

int16 QuonEngine::fhAudioTerm() {
	if (!_soundMap) {
		warning("QuonEngine::fhAudioTerm(): The sound map is not available");
		return 0;
	}
	if (_fhaActive) {
		_cdiAudio->smOff();
		_fhaActive = 0;
	}
	if (_fhaAlarmId != -1) {
		almDelete(_fhaAlarmId);
		_fhaAlarmId = -1;
	}
	if (_fhaSignal != 0) {
		removeSignal(_fhaSignal);
		_fhaSignal = 0;
	}
	*_soundMap = _soundmapDesc;
	return 1;
}

int16 QuonEngine::fhAudioLevel(int16 level) {
	if (level < 2 || level > 5)
		return 0;
	// Stereo output at 37.8 kHz for levels 2 and 3, at 18.9 kHz for 4 and 5; even levels
	// take mono blocks.
	if (_soundMap)
		_soundMap->coding = level <= 3 ? 1 : 5;
	_fhaMonoSources = (level & 1) ? 0 : 1;
	return 1;
}

int16 QuonEngine::fhAudioStart(uint32 mask) {
	_fhaRunning |= mask;
	return 1;
}

int16 QuonEngine::fhAudioStop(uint32 mask) {
	_fhaRunning &= ~mask;
	for (int c = 0; c < 2; c++) {
		if (mask & (1u << c))
			fhaChannelInit(_audioSlots[c], &_fhaInsert[c], &_fhaRead[c]);
	}
	return 1;
}

int16 QuonEngine::fhAudioStatus(uint32 mask) {
	uint32 status = _fhaLastStatus;
	for (int c = 0; c < 2; c++) {
		if (slotBusy(_audioSlots[c][_fhaRead[c]]))
			status |= 1u << c;
	}
	return (int16)(status & mask);
}

uint32 QuonEngine::fhAudioFeed(byte *data, int32 sectors, FhAudioDone callback, int32 argument, uint32 mask) {
	uint32 id = _fhaNextBlockId++;
	for (int c = 0; c < 2; c++) {
		if ((mask & (1u << c)) && !fhaBlockInsert(data, sectors, callback, argument, id, _audioSlots[c], &_fhaInsert[c]))
			return 0;
	}
	return id;
}

void QuonEngine::fhaChannelInit(FhAudioSlot *slots, int16 *insertIndex, int16 *readIndex) {
	for (int i = 0; i < kMixerSlots; i++)
		slots[i] = FhAudioSlot();
	*insertIndex = 0;
	*readIndex = 0;
}

int16 QuonEngine::fhaBlockInsert(byte *data, int32 sectors, FhAudioDone callback, int32 argument, uint32 id,
                                 FhAudioSlot *slots, int16 *insertIndex) {
	FhAudioSlot &slot = slots[*insertIndex];
	if (slotBusy(slot))
		return 0;
	slot.blockId = id;
	slot.callback = callback;
	slot.argument = argument;
	slot.data = data;
	// Each step takes 768 bytes of stereo groups or 384 of mono ones: a sector is 3 or 6 steps.
	slot.stepsLeft = (int16)((_fhaMonoSources ? 6 : 3) * sectors);
	*insertIndex = (int16)((*insertIndex + 1) % kMixerSlots);
	return 1;
}

void QuonEngine::fhaAlarm(int32 code) {
	(void)code;
	if (!_soundMap)
		return;
	_fhaPlay = _soundMap->current;
	fhaAudioInsert();
	_soundMap->loopsLeft = kEndlessLoops;
}

void QuonEngine::fhaAudioInsert() {
	if (_fhaWrite == _fhaPlay || !_fhaWrite)
		return;
	FhAudioSlot *slot[2];
	bool takes[2];
	for (int c = 0; c < 2; c++) {
		slot[c] = &_audioSlots[c][_fhaRead[c]];
		takes[c] = slotBusy(*slot[c]) && (_fhaRunning & (1u << c));
	}
	const bool mono = _fhaMonoSources != 0;
	if (takes[0] && takes[1]) {
		if (mono)
			fhaMixMonoToStereo(slot[0]->data, slot[1]->data, _fhaWrite, 3);
		else
			fhaMixStereoToStereo(slot[0]->data, slot[1]->data, _fhaWrite, 6);
		_fhaLastStatus = 3;
	} else if (takes[0] || takes[1]) {
		const byte *data = takes[0] ? slot[0]->data : slot[1]->data;
		if (!mono)
			memcpy(_fhaWrite, data, kMixerStepBytes);
		else if (takes[0])
			fhaMixMonoToStereo(data, _fhaSilence, _fhaWrite, 3);
		else
			fhaMixMonoToStereo(_fhaSilence, data, _fhaWrite, 3);
		_fhaLastStatus = takes[0] ? 1 : 2;
	} else {
		if (READ_UINT32(_fhaWrite) != 0)
			memset(_fhaWrite, 0, kMixerStepBytes);
		_fhaLastStatus = 0;
	}

	for (int c = 0; c < 2; c++) {
		if (!takes[c])
			continue;
		FhAudioSlot &s = *slot[c];
		if (--s.stepsLeft == 0) {
			// The read index moves on before the callback, which may feed or stop the channel.
			_fhaRead[c] = (int16)((_fhaRead[c] + 1) % kMixerSlots);
			if (s.callback)
				s.callback(s.argument);
		} else {
			s.data += mono ? kMixerMonoStepBytes : kMixerStepBytes;
		}
	}

	_fhaWrite += kMixerStepBytes;
	if (_fhaWrite >= _fhaRingEnd)
		_fhaWrite = _fhaRingStart;
}

void QuonEngine::fhaMixStereoToStereo(const byte *a, const byte *b, byte *out, int groups) {
	for (uint32 i = 0; i < (uint32)groups * 128; i++)
		out[i] = a[i] | b[i];
}

void QuonEngine::fhaMixMonoToStereo(const byte *a, const byte *b, byte *out, int pairs) {
	for (int p = 0; p < pairs; p++, a += 128, b += 128) {
		for (int k = 0; k < 2; k++, out += 128) {
			const byte params[8] = { b[8 * k], a[8 * k], b[8 * k + 1], a[8 * k + 1],
			                         b[8 * k + 2], a[8 * k + 2], b[8 * k + 3], a[8 * k + 3] };
			memcpy(out, params, 4);
			memcpy(out + 4, params, 4);
			memcpy(out + 8, params + 4, 4);
			memcpy(out + 12, params + 4, 4);
			for (int s = 0; s < 28; s++) {
				for (int c = 0; c < 2; c++) {
					byte x = a[16 + 4 * s + 2 * k + c];
					byte y = b[16 + 4 * s + 2 * k + c];
					out[16 + 4 * s + 2 * c] = (byte)((y & 0x0F) | (x << 4));
					out[16 + 4 * s + 2 * c + 1] = (byte)((x & 0xF0) | (y >> 4));
				}
			}
		}
	}
}

} // End of namespace Quon
