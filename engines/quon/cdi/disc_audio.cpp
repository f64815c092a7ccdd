// Disc audio of the audio device as the stream player reaches it. Until the device decodes
// sound groups, each sector plays as silence of its length (18 groups of 224 samples a
// channel, 37.8 kHz stereo), so a play with loudspeaker channels is heard to start and stop.

#include "audio/audiostream.h"
#include "audio/decoders/raw.h"
#include "common/util.h"

#include "quon/cdi/devices.h"

namespace Quon {

namespace {

const int kDiscRate = 37800;
const uint32 kSectorFrames = 18 * 224;

} // End of anonymous namespace

void CdiAudio::resetDecoder() {
}

void CdiAudio::playDiscSector(byte coding, const byte *data) {
	(void)coding;
	(void)data;
	if (!_mixer)
		return;
	bool started = _discStream != nullptr;
	if (!started)
		_discStream = Audio::makeQueuingAudioStream(kDiscRate, true);
	uint32 bytes = kSectorFrames * 4;
	byte *pcm = (byte *)calloc(bytes, 1);
	if (!pcm)
		return;
	_discStream->queueBuffer(pcm, bytes, DisposeAfterUse::YES,
	                         Audio::FLAG_16BITS | Audio::FLAG_LITTLE_ENDIAN | Audio::FLAG_STEREO);
	if (!started)
		_mixer->playStream(Audio::Mixer::kSFXSoundType, &_discHandle, _discStream, -1, Audio::Mixer::kMaxChannelVolume, 0,
		                   DisposeAfterUse::YES);
}

void CdiAudio::stopDisc() {
	if (!_discStream)
		return;
	_mixer->stopHandle(_discHandle);
	_discStream = nullptr;
}

} // End of namespace Quon
