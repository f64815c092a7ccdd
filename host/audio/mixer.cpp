/*
 * Mixes up to 32 streams into one signed 16-bit stereo output. playStream pairs a stream with a
 * rate converter in a free channel and gives out a handle; mixCallback then lets each unpaused
 * channel add its scaled frames to a shared 32-bit accumulator, frees the channels that have ended
 * and clips the sums. The remaining calls look channels up by handle, id or type, under the mutex
 * that mixCallback holds for the whole mix. Type volumes and mutes are atomics outside that mutex.
 */
#include "audio/mixer.h"
#include "audio/audiostream.h"
#include "audio/rate.h"
#include "common/textconsole.h"

namespace Audio {

// One playing sound.
class Channel {
public:
	Channel(Mixer::SoundType type, uint32 handleVal, AudioStream *stream, RateConverter *converter, int id, byte volume,
	        int8 balance, DisposeAfterUse::Flag dispose, bool permanent)
		: _type(type), _handleVal(handleVal), _stream(stream, dispose), _converter(converter), _id(id), _volume(volume),
		  _balance(balance), _permanent(permanent), _paused(false), _framesMixed(0) {}
	Channel(const Channel &) = delete;
	Channel &operator=(const Channel &) = delete;

	Mixer::SoundType _type;
	uint32 _handleVal;
	Common::DisposablePtr<AudioStream> _stream;
	Common::ScopedPtr<RateConverter> _converter; // goes before the stream
	int _id;
	byte _volume;
	int8 _balance;
	bool _permanent;
	bool _paused;
	uint64 _framesMixed;
};

MixerImpl::MixerImpl(uint sampleRate)
	: _sampleRate(sampleRate), _ready(false), _pausedAll(false), _handleSeed(0) {
	assert(sampleRate > 0);
	for (int t = 0; t < kNumSoundTypes; ++t) {
		_typeVolume[t] = kMaxMixerVolume;
		_typeMuted[t] = false;
	}
}

// Takes no lock, so the back end must have stopped calling mixCallback by now.
MixerImpl::~MixerImpl() {
	for (int i = 0; i < kNumChannels; ++i)
		freeChannel(i);
}

void MixerImpl::setReady(bool ready) {
	Common::StackLock lock(_mutex);
	_ready = ready;
}

// Existing converters were built for the old rate and _framesMixed counts frames at it, so one
// occupied channel, paused or not, is enough to refuse the change.
bool MixerImpl::setOutputRate(uint rate) {
	assert(rate > 0);
	Common::StackLock lock(_mutex);
	for (int i = 0; i < kNumChannels; ++i)
		if (_channels[i])
			return false;
	_sampleRate = rate;
	return true;
}

bool MixerImpl::isReady() const {
	Common::StackLock lock(_mutex);
	return _ready;
}

// The caller must hold _mutex for as long as it uses the returned pointer, as a mix may delete the
// channel. The remainder gives the slot; comparing the full value rejects a handle whose slot has
// been reused.
Channel *MixerImpl::findChannel(SoundHandle handle) {
	if (handle.isIdle())
		return nullptr;
	Channel *chan = _channels[handle._val % kNumChannels].get();
	return (chan && chan->_handleVal == handle._val) ? chan : nullptr;
}

// Deletes the converter, then the stream if the mixer owns it. Except in the destructor the caller
// holds _mutex, so an owned stream's destructor runs under it too.
void MixerImpl::freeChannel(int index) {
	_channels[index].reset();
}

void MixerImpl::channelGains(const Channel &chan, int &left, int &right) const {
	int type = CLIP<int>((int)chan._type, 0, kNumSoundTypes - 1);
	if (_typeMuted[type]) {
		left = right = 0;
		return;
	}
	// 255 * 256 / 255 = 256: full channel and type volume is unity gain.
	int vol = (int)chan._volume * _typeVolume[type] / kMaxChannelVolume;
	left = right = vol;
	// Balance only lowers the far side: at vol 256 and balance 64, left becomes 256 * 63 / 127 =
	// 126 and right stays 256.
	if (chan._balance > 0)
		left = vol * (127 - chan._balance) / 127;
	else if (chan._balance < 0)
		right = vol * (127 + chan._balance) / 127;
}

void MixerImpl::playStream(SoundType type, SoundHandle *handle, AudioStream *stream, int id, byte volume, int8 balance,
                           DisposeAfterUse::Flag autofreeStream, bool permanent, bool reverseStereo) {
	// Done before anything can fail, so a handle variable used for an earlier sound does not go on
	// naming it.
	if (handle)
		*handle = SoundHandle();
	if (!stream) {
		warning("Mixer::playStream: no stream");
		return;
	}
	Common::StackLock lock(_mutex);

	int index = -1;
	for (int i = 0; i < kNumChannels; ++i) {
		if (!_channels[i]) {
			index = i;
			break;
		}
	}
	if (index < 0)
		warning("Mixer::playStream: all %d channels are in use", kNumChannels);
	// Having no free channel also ends in a null converter, so both refusals share the exit below,
	// where an owned stream is deleted.
	RateConverter *converter =
		index >= 0 ? makeRateConverter(stream->getRate(), (int)_sampleRate, stream->isStereo(), reverseStereo) : nullptr;
	if (!converter) {
		Common::DisposablePtr<AudioStream> refused(stream, autofreeStream);
		return;
	}

	// Handle values encode the channel index in their low part and a counter above it, so a
	// handle of an ended sound never matches the channel's next sound.
	uint32 val;
	// Channel 3 with seed 5 gives 3 + 32 * 5 = 163, and 163 % 32 leads back to 3. Wrapping past 32
	// bits keeps the index intact; the loop skips 0xFFFFFFFF, the idle value, which channel 31 can
	// reach.
	do {
		val = (uint32)index + (uint32)kNumChannels * _handleSeed++;
	} while (val == 0xFFFFFFFF);

	_channels[index].reset(new Channel(type, val, stream, converter, id, volume, balance, autofreeStream, permanent));
	if (handle)
		handle->_val = val;
}

bool MixerImpl::getOutputFrames(uint64 &frames) const {
	Common::StackLock lock(_mutex);
	frames = _outputFrames;
	return true;
}

void MixerImpl::mixCallback(byte *samples, uint len) {
	assert(samples);
	const uint frames = len / 4;
	int16 *out = (int16 *)samples;

	Common::StackLock lock(_mutex);
	_outputFrames += frames;
	// Grows to the largest request seen and is then reused; it must be zeroed at each call because
	// the converters add to it.
	if (_accum.size() < frames * 2)
		_accum.resize(frames * 2);
	int32 *acc = _accum.data();
	memset(acc, 0, sizeof(int32) * frames * 2);

	if (!_pausedAll) {
		for (int i = 0; i < kNumChannels; ++i) {
			Channel *chan = _channels[i].get();
			if (!chan || chan->_paused)
				continue;
			int left, right;
			channelGains(*chan, left, right);
			uint produced = chan->_converter->flow(*chan->_stream, acc, frames, left, right);
			chan->_framesMixed += produced;
			// A short count alone may be an underrun, so the stream must also report its end. When
			// that end falls exactly on the last frame asked for, produced equals frames and
			// drained() shows that nothing is left to play.
			if (chan->_stream->endOfStream() && (produced < frames || chan->_converter->drained()))
				freeChannel(i);
		}
	}

	// Clipping waits for the full sum: 30000 + 30000 - 30000 comes out as 30000, while clipping
	// after each sound would give 2767.
	for (uint i = 0; i < frames * 2; ++i)
		out[i] = (int16)CLIP<int32>(acc[i], -32768, 32767);
	// An odd tail (len not a multiple of 4) is silence.
	memset(samples + frames * 4, 0, len - frames * 4);
}

void MixerImpl::stopAll() {
	Common::StackLock lock(_mutex);
	for (int i = 0; i < kNumChannels; ++i)
		if (_channels[i] && !_channels[i]->_permanent)
			freeChannel(i);
}

// Ids are only compared, so -1 selects the sounds that were started without one.
void MixerImpl::stopID(int id) {
	Common::StackLock lock(_mutex);
	for (int i = 0; i < kNumChannels; ++i)
		if (_channels[i] && _channels[i]->_id == id)
			freeChannel(i);
}

void MixerImpl::stopHandle(SoundHandle handle) {
	Common::StackLock lock(_mutex);
	if (findChannel(handle))
		freeChannel(handle._val % kNumChannels);
}

void MixerImpl::pauseAll(bool paused) {
	Common::StackLock lock(_mutex);
	_pausedAll = paused;
}

void MixerImpl::pauseID(int id, bool paused) {
	Common::StackLock lock(_mutex);
	for (int i = 0; i < kNumChannels; ++i)
		if (_channels[i] && _channels[i]->_id == id)
			_channels[i]->_paused = paused;
}

void MixerImpl::pauseHandle(SoundHandle handle, bool paused) {
	Common::StackLock lock(_mutex);
	if (Channel *chan = findChannel(handle))
		chan->_paused = paused;
}

bool MixerImpl::isSoundIDActive(int id) {
	Common::StackLock lock(_mutex);
	for (int i = 0; i < kNumChannels; ++i)
		if (_channels[i] && _channels[i]->_id == id)
			return true;
	return false;
}

int MixerImpl::getSoundID(SoundHandle handle) {
	Common::StackLock lock(_mutex);
	Channel *chan = findChannel(handle);
	return chan ? chan->_id : -1;
}

bool MixerImpl::isSoundHandleActive(SoundHandle handle) {
	Common::StackLock lock(_mutex);
	return findChannel(handle) != nullptr;
}

bool MixerImpl::hasActiveChannelOfType(SoundType type) {
	Common::StackLock lock(_mutex);
	for (int i = 0; i < kNumChannels; ++i)
		if (_channels[i] && _channels[i]->_type == type)
			return true;
	return false;
}

void MixerImpl::setChannelVolume(SoundHandle handle, byte volume) {
	Common::StackLock lock(_mutex);
	if (Channel *chan = findChannel(handle))
		chan->_volume = volume;
}

byte MixerImpl::getChannelVolume(SoundHandle handle) {
	Common::StackLock lock(_mutex);
	Channel *chan = findChannel(handle);
	return chan ? chan->_volume : 0;
}

void MixerImpl::setChannelBalance(SoundHandle handle, int8 balance) {
	Common::StackLock lock(_mutex);
	if (Channel *chan = findChannel(handle))
		chan->_balance = (int8)CLIP<int>(balance, -127, 127);
}

int8 MixerImpl::getChannelBalance(SoundHandle handle) {
	Common::StackLock lock(_mutex);
	Channel *chan = findChannel(handle);
	return chan ? chan->_balance : 0;
}

Timestamp MixerImpl::getElapsedTime(SoundHandle handle) {
	Common::StackLock lock(_mutex);
	Channel *chan = findChannel(handle);
	if (!chan)
		return Timestamp(0, _sampleRate);
	// Both numbers are in output frames, whatever the stream's own rate: 66150 frames at 44100 Hz
	// give 1 second and 22050 frames.
	return Timestamp((int)(chan->_framesMixed / _sampleRate), (int)(chan->_framesMixed % _sampleRate), _sampleRate);
}

void MixerImpl::muteSoundType(SoundType type, bool mute) {
	if (type < 0 || type >= kNumSoundTypes)
		return;
	_typeMuted[type] = mute;
}

bool MixerImpl::isSoundTypeMuted(SoundType type) const {
	if (type < 0 || type >= kNumSoundTypes)
		return false;
	return _typeMuted[type];
}

void MixerImpl::setVolumeForSoundType(SoundType type, int volume) {
	// An unknown type is ignored, not clamped like the volume, as it would index outside the
	// array.
	if (type < 0 || type >= kNumSoundTypes)
		return;
	_typeVolume[type] = CLIP<int>(volume, 0, kMaxMixerVolume);
}

int MixerImpl::getVolumeForSoundType(SoundType type) const {
	if (type < 0 || type >= kNumSoundTypes)
		return 0;
	return _typeVolume[type];
}

// Returns copies, so the list can be read without the mutex, but a sound in it may have ended by
// then.
Common::Array<MixerImpl::ChannelInfo> MixerImpl::listActiveChannels() {
	Common::StackLock lock(_mutex);
	Common::Array<ChannelInfo> list;
	for (int i = 0; i < kNumChannels; ++i) {
		const Channel *chan = _channels[i].get();
		if (!chan)
			continue;
		ChannelInfo info;
		info.handle._val = chan->_handleVal;
		info.type = chan->_type;
		info.id = chan->_id;
		info.volume = chan->_volume;
		info.balance = chan->_balance;
		info.paused = chan->_paused;
		info.permanent = chan->_permanent;
		info.framesMixed = chan->_framesMixed;
		list.push_back(info);
	}
	return list;
}

} // End of namespace Audio
