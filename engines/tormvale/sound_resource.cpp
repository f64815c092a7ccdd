// Wave sound resources: the bytes are kept as they are and played through the host's wave decoder.

#include "audio/audiostream.h"
#include "audio/decoders/wave.h"
#include "common/memstream.h"

#include "tormvale/sound_resources.h"

namespace Tormvale {

void BaseSoundResource::loadWaveData(Common::SeekableReadStream &source, uint32 size) {
	_data.clear();
	const int64 whole = source.size();
	_duration = (int16)((whole + 22049) * 100 / 22050);
	const int64 left = source.size() - source.pos();
	if (left < 0 || (int64)size > left)
		return; // the resource is shorter than its wave file says
	_data.resize(size);
	if (size > 0 && source.read(_data.data(), size) != size)
		_data.clear();
}

Audio::RewindableAudioStream *BaseSoundResource::createAudioStream() const {
	if (_data.empty())
		return nullptr;
	return Audio::makeWAVStream(new Common::MemoryReadStream(_data.data(), _data.size()), DisposeAfterUse::YES);
}

Audio::AudioStream *BaseSoundResource::createLoopingAudioStream(uint loops) const {
	Audio::RewindableAudioStream *stream = createAudioStream();
	if (!stream)
		return nullptr;
	return Audio::makeLoopingAudioStream(stream, loops);
}

void SoundResource::load(Common::MemoryReadStream &source) {
	loadWaveData(source, (uint32)source.size());
}

} // End of namespace Tormvale
