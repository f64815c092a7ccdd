// The emulated CD-i audio processor: the 4-bit ADPCM decoder, the attenuation matrix, the
// endless disc-audio stream and the one sound map with its loop points, fed at the pace it
// plays.

#include <stdlib.h>
#include <new>
#include <string.h>

#include "audio/audiostream.h"
#include "audio/decoders/raw.h"
#include "audio/mixer.h"
#include "common/endian.h"
#include "common/textconsole.h"
#include "common/util.h"

#include "quon/cdi/devices.h"

namespace Quon {

namespace {

// Prediction filter weights, in 256ths.
const int32 kFilterK0[4] = { 0, 240, 460, 392 };
const int32 kFilterK1[4] = { 0, 0, -208, -220 };

// Where each of the eight sound units of a group finds its parameter byte.
const uint32 kUnitParameter[8] = { 4, 5, 6, 7, 12, 13, 14, 15 };
const uint32 kGroupSamples = 16;
const int kUnitSamples = 28;
const int kMonoGroupSamples = 8 * kUnitSamples;   // 224
const int kStereoGroupSamples = 4 * kUnitSamples; // 112 a channel

// Levels of the attenuation steps of 1 dB: min(255, round(256 x 10^(-b / 20))).
const byte kAttenuationLevels[45] = { 255, 228, 203, 181, 162, 144, 128, 114, 102, 91, 81, 72, 64, 57, 51,
                                      46,  41,  36,  32,  29,  26,  23,  20,  18,  16, 14, 13, 11, 10, 9,
                                      8,   7,   6,   6,   5,   5,   4,   4,   3,   3,  3,  2,  2,  2,  2 };

const byte kPcmFlags = Audio::FLAG_16BITS | Audio::FLAG_LITTLE_ENDIAN | Audio::FLAG_STEREO;

// A single-precision product the compiler may not fuse with the following addition, so that
// targets with a fused multiply-add round the same way as those without.
float product(float a, float b) {
	volatile float p = a * b;
	return p;
}

bool isStereo(byte coding) {
	return (coding & 3) == 1;
}

bool isHalfRate(byte coding) {
	return ((coding >> 2) & 3) == 1;
}

// Queues `frames` stereo frames (interleaved host-order samples) as little-endian PCM; the
// stream frees the copy once it has played.
void queuePcm(Audio::QueuingAudioStream *stream, const int16 *samples, uint32 frames) {
	if (frames == 0)
		return;
	byte *buffer = (byte *)malloc(frames * 4);
	if (!buffer)
		throw std::bad_alloc();
	for (uint32 i = 0; i < frames * 2; i++)
		WRITE_LE_UINT16(buffer + 2 * i, (uint16)samples[i]);
	stream->queueBuffer(buffer, frames * 4, DisposeAfterUse::YES, kPcmFlags);
}

} // End of anonymous namespace

CdiAudio::CdiAudio(Audio::Mixer *mixer)
	: _mixer(mixer), _attenuationWord(0), _discStream(nullptr), _statBlock(nullptr), _mapStream(nullptr),
	  _mapActive(false), _allQueued(false), _looping(false), _mapData(nullptr), _mapGroups(0), _nextGroup(0),
	  _loopStart(0), _loopEnd(0), _mapCoding(0), _clockStart(0), _framesQueued(0) {
	memset(_attenuation, 255, sizeof(_attenuation));
	resetDecoder();
	_work[0].resize(kSectorGroups * kMonoGroupSamples);
	_work[1].resize(kSectorGroups * kMonoGroupSamples);
	_pcm.resize(kMaxFrames * 2);
}

CdiAudio::~CdiAudio() {
	stopDisc();
	stopMap();
}

void CdiAudio::resetDecoder() {
	memset(_history, 0, sizeof(_history));
}

bool CdiAudio::isSupportedCoding(byte coding) {
	return (coding & 0x02) == 0 && ((coding >> 2) & 3) <= 1 && ((coding >> 4) & 3) == 0 && (coding & 0x40) == 0;
}

namespace {

// decodeSample() for a unit's parameters, worked out once a unit.
inline int16 predict(int32 x, int r, int32 k0, int32 k1, int16 *history) {
	int32 y = (x >> r) + ((k0 * history[0] + k1 * history[1] + 128) >> 8);
	if (y < -32768)
		y = -32768;
	else if (y > 32767)
		y = 32767;
	history[1] = history[0];
	history[0] = (int16)y;
	return (int16)y;
}

inline int shiftOf(byte param) {
	const int r = param & 15;
	return r > 12 ? 12 : r;
}

} // End of anonymous namespace

int16 CdiAudio::decodeSample(byte param, int16 x, int16 *history) {
	const int f = (param >> 4) & 3;
	return predict(x, shiftOf(param), kFilterK0[f], kFilterK1[f], history);
}

int16 CdiAudio::clampSample(float value) {
	if (value < -32768.0f)
		value = -32768.0f;
	else if (value > 32767.0f)
		value = 32767.0f;
	return (int16)value;
}

void CdiAudio::decodeUnit(int channel, byte param, const byte *data, int shift, int16 *out) {
	const int f = (param >> 4) & 3;
	const int r = shiftOf(param);
	const int32 k0 = kFilterK0[f], k1 = kFilterK1[f];
	int16 *history = _history[channel];
	if (k0 == 0 && k1 == 0) {
		// Without a filter no sample depends on the ones before it (the rounding adds 0): the
		// unit is its nibbles scaled, and the history its last two samples.
		for (int s = 0; s < kUnitSamples; s++)
			out[s] = (int16)((int16)(uint16)(((data[4 * s] >> shift) & 15) << 12) >> r);
		history[1] = out[kUnitSamples - 2];
		history[0] = out[kUnitSamples - 1];
		return;
	}
	for (int s = 0; s < kUnitSamples; s++) {
		const int16 x = (int16)(uint16)(((data[4 * s] >> shift) & 15) << 12);
		out[s] = predict(x, r, k0, k1, history);
	}
}

int32 CdiAudio::decodeGroups(byte coding, const byte *groups, int32 groupCount, int16 *out) {
	if (!isSupportedCoding(coding) || groupCount < 0 || groupCount > (int32)kSectorGroups)
		return -1;
	float w[4];
	for (int i = 0; i < 4; i++)
		w[i] = _attenuation[i] / 255.0f;

	const bool stereo = isStereo(coding);
	for (int32 g = 0; g < groupCount; g++) {
		const byte *group = groups + kGroupSize * g;
		for (int u = 0; u < 8; u++) {
			int channel = stereo ? (u & 1) : 0;
			int position = stereo ? kStereoGroupSamples * g + kUnitSamples * (u >> 1) : kMonoGroupSamples * g + kUnitSamples * u;
			decodeUnit(channel, group[kUnitParameter[u]], group + kGroupSamples + (u >> 1), (u & 1) ? 4 : 0,
			           _work[channel].data() + position);
		}
	}

	const int32 m = (stereo ? kStereoGroupSamples : kMonoGroupSamples) * groupCount;
	const bool half = isHalfRate(coding);
	const int16 *left = _work[0].data();
	const int16 *right = stereo ? _work[1].data() : _work[0].data();
	// Weights of 0 and 1 (no attenuation, or silence) give whole sums, which the float steps
	// hold exactly: those are added as integers.
	bool whole = true;
	int32 unit[4];
	for (int i = 0; i < 4; i++) {
		whole = whole && (_attenuation[i] == 0 || _attenuation[i] == 255);
		unit[i] = _attenuation[i] == 255 ? 1 : 0;
	}
	if (whole) {
		// Mixed first, then each frame of a half rate after the mean of itself and the one
		// before (the first after itself).
		int16 mixed[2][kSectorGroups * kMonoGroupSamples];
		for (int32 i = 0; i < m; i++) {
			mixed[0][i] = (int16)CLIP<int32>(left[i] * unit[0] + right[i] * unit[3], -32768, 32767);
			mixed[1][i] = (int16)CLIP<int32>(left[i] * unit[1] + right[i] * unit[2], -32768, 32767);
		}
		if (!half) {
			for (int32 i = 0; i < m; i++) {
				out[2 * i] = mixed[0][i];
				out[2 * i + 1] = mixed[1][i];
			}
			return m;
		}
		if (m > 0) {
			out[0] = mixed[0][0];
			out[1] = mixed[1][0];
		}
		for (int32 i = 1; i < m; i++) {
			out[4 * i] = (int16)(((int32)mixed[0][i - 1] + mixed[0][i]) >> 1);
			out[4 * i + 1] = (int16)(((int32)mixed[1][i - 1] + mixed[1][i]) >> 1);
		}
		for (int32 i = 0; i < m; i++) {
			out[4 * i + 2] = mixed[0][i];
			out[4 * i + 3] = mixed[1][i];
		}
		return 2 * m;
	}
	int32 frames = 0;
	int16 prevL = 0, prevR = 0;
	for (int32 i = 0; i < m; i++) {
		float l = left[i], r = right[i];
		int16 outL = clampSample(product(l, w[0]) + product(r, w[3]));
		int16 outR = clampSample(product(l, w[1]) + product(r, w[2]));
		if (half) {
			if (i == 0) {
				prevL = outL;
				prevR = outR;
			}
			out[2 * frames] = (int16)(((int32)prevL + outL) >> 1);
			out[2 * frames + 1] = (int16)(((int32)prevR + outR) >> 1);
			frames++;
		}
		out[2 * frames] = outL;
		out[2 * frames + 1] = outR;
		frames++;
		prevL = outL;
		prevR = outR;
	}
	return frames;
}

void CdiAudio::playStream(Audio::QueuingAudioStream *stream, Audio::SoundHandle *handle) {
	_mixer->playStream(Audio::Mixer::kSFXSoundType, handle, stream, -1, Audio::Mixer::kMaxChannelVolume, 0,
	                   DisposeAfterUse::YES, false, false);
}

void CdiAudio::queueSilence(Audio::QueuingAudioStream *stream, uint32 milliseconds) {
	uint32 frames = (uint32)((uint64)milliseconds * kOutputRate / 1000);
	if (frames == 0)
		return;
	byte *buffer = (byte *)calloc(frames, 4);
	if (!buffer)
		throw std::bad_alloc();
	stream->queueBuffer(buffer, frames * 4, DisposeAfterUse::YES, kPcmFlags);
}

void CdiAudio::playDiscSector(byte coding, const byte *data) {
	int32 frames = decodeGroups(coding, data, kSectorGroups, _pcm.data());
	if (frames < 0)
		return;
	// A stream the mixer has let go (stopped, or never started for want of a channel) has
	// been freed with it.
	if (_discStream && !_mixer->isSoundHandleActive(_discHandle))
		_discStream = nullptr;
	bool isNew = false;
	if (!_discStream) {
		_discStream = Audio::makeQueuingAudioStream(kOutputRate, true);
		isNew = true;
	}
	if (_discStream->numQueuedStreams() == 0)
		queueSilence(_discStream, kLeadInMillis);
	queuePcm(_discStream, _pcm.data(), (uint32)frames);
	if (isNew) {
		playStream(_discStream, &_discHandle);
		if (!_mixer->isSoundHandleActive(_discHandle))
			_discStream = nullptr;
	}
}

void CdiAudio::stopDisc() {
	if (!_discStream)
		return;
	_mixer->stopHandle(_discHandle);
	_discStream = nullptr;
}

void CdiAudio::setAttenuation(uint32 value) {
	_attenuationWord = value;
	for (int i = 0; i < 4; i++) {
		byte b = (byte)(value >> (24 - 8 * i));
		_attenuation[i] = b < ARRAYSIZE(kAttenuationLevels) ? kAttenuationLevels[b] : 0;
	}
}

int32 CdiAudio::smCreat(byte coding, int32 groups, byte **dataOut) {
	if (_map) {
		warning("CdiAudio::smCreat(): The sound map already exists");
		return -1;
	}
	if (groups <= 0 || groups >= 65536) {
		warning("CdiAudio::smCreat(): The size of %d groups is not valid", groups);
		return -1;
	}
	_mapBuffer.clear();
	_mapBuffer.resize((uint32)groups * kGroupSize);
	memset(_mapBuffer.data(), 0, _mapBuffer.size());
	_map.reset(new SoundmapDesc());
	_map->id = 1;
	_map->data = _map->current = _mapBuffer.data();
	_map->size = (uint32)groups * kGroupSize;
	_map->groupCount = (uint16)groups;
	_map->coding = coding;
	if (dataOut)
		*dataOut = _mapBuffer.data();
	return 1;
}

SoundmapDesc *CdiAudio::smInfo(int32 id) {
	return id == 1 ? _map.get() : nullptr;
}

int32 CdiAudio::smOut(int32 id, DsStatBlock *statBlock, uint32 now) {
	if (id != 1 || !_map)
		return -1;
	if (!_map->data || !isSupportedCoding(_map->coding)) {
		warning("CdiAudio::smOut(): The sound map cannot be played");
		return -1;
	}
	stopMap();
	resetDecoder();

	_statBlock = statBlock;
	if (_statBlock)
		_statBlock->status &= ~1;
	_mapData = _map->data;
	_mapGroups = _map->groupCount;
	_mapCoding = _map->coding;
	_nextGroup = 0;
	_allQueued = false;
	_looping = _map->loopCount != 0;
	_loopStart = _map->loopStart;
	_loopEnd = _map->loopEnd;
	_map->loopsLeft = _map->loopCount;
	if (_looping && (_loopEnd >= _mapGroups || _loopEnd < _loopStart)) {
		warning("CdiAudio::smOut(): The loop points are outside of the sound map");
		_looping = false;
	}

	Audio::QueuingAudioStream *stream = Audio::makeQueuingAudioStream(kOutputRate, true);
	_mapStream = stream;
	_mapActive = true;
	_framesQueued = 0;
	if (_looping) {
		startMapClock(now);
		feedMap(now);
	} else {
		while (queueMapRun()) {
		}
		finishMapStream();
	}
	playStream(stream, &_mapHandle);
	if (!_mixer->isSoundHandleActive(_mapHandle))
		_mapStream = nullptr; // freed by the mixer; the next pump completes the output
	return 0;
}

bool CdiAudio::queueMapRun() {
	if (_allQueued)
		return false;
	uint32 end = _looping ? _loopEnd + 1 : _mapGroups;
	int32 k = (int32)end - (int32)_nextGroup;
	if (k > (int32)kSectorGroups)
		k = kSectorGroups;
	if (k < 1) {
		_allQueued = true;
		return false;
	}
	_map->current = _mapData + kGroupSize * _nextGroup;
	_map->currentGroup = (uint16)_nextGroup;
	int32 frames = decodeGroups(_mapCoding, _map->current, k, _pcm.data());
	if (frames < 0) {
		_allQueued = true;
		return false;
	}
	queuePcm(_mapStream, _pcm.data(), (uint32)frames);
	_framesQueued += (uint32)frames;
	_nextGroup += (uint32)k;
	if (_nextGroup >= end) {
		if (_looping && _map->loopsLeft != 0) {
			_map->loopsLeft--;
			_nextGroup = _loopStart;
		} else {
			_allQueued = true;
		}
	}
	return true;
}

void CdiAudio::feedMap(uint32 now) {
	uint64 elapsed = (uint64)(uint32)(now - _clockStart) * kOutputRate / 1000;
	if (_framesQueued + kMaxFeedLag < elapsed) {
		startMapClock(now);
		elapsed = 0;
	}
	while (elapsed >= _framesQueued) {
		if (!queueMapRun())
			break;
	}
	if (_allQueued)
		finishMapStream();
}

void CdiAudio::pump(uint32 now) {
	if (!_mapActive)
		return;
	if (_mapStream) {
		if (!_mixer->isSoundHandleActive(_mapHandle)) {
			// The mixer let the stream go (and freed it): the output has ended.
			_mapStream = nullptr;
			completeMap();
			return;
		}
		feedMap(now);
	} else if (!_mixer->isSoundHandleActive(_mapHandle)) {
		completeMap();
	}
}

void CdiAudio::startMapClock(uint32 now) {
	_clockStart = now;
	_framesQueued = 0;
	queueSilence(_mapStream, kLeadInMillis);
}

void CdiAudio::finishMapStream() {
	if (_mapStream)
		_mapStream->finish();
	_mapStream = nullptr;
}

void CdiAudio::completeMap() {
	_mapActive = false;
	if (_statBlock) {
		_statBlock->status |= 1;
		_statBlock = nullptr;
	}
}

void CdiAudio::stopMap() {
	if (!_mapActive)
		return;
	_mixer->stopHandle(_mapHandle);
	_mapStream = nullptr;
	completeMap();
}

int32 CdiAudio::smOff() {
	stopMap();
	return 0;
}

int32 CdiAudio::smClose(int32 id) {
	if (id != 1 || !_map)
		return -1;
	stopMap();
	_map.reset();
	_mapBuffer.clear();
	return 0;
}

int32 CdiAudio::sdLoop(int32 id, uint16 loopStart, uint16 loopEnd, uint16 loopCount) {
	if (id != 1 || !_map)
		return -1;
	_map->loopStart = loopStart;
	_map->loopEnd = loopEnd;
	_map->loopCount = loopCount;
	return 0;
}

} // End of namespace Quon
