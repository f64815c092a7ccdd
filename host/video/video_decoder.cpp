/*
 * Plays a video made of tracks: the first video track supplies the pictures, and audio tracks play
 * through the mixer. After start(), the caller polls needsUpdate(), which also refills the sound,
 * and calls decodeNextFrame() when a frame is due. Time follows a playing audio track if there is
 * one, else the system clock counted from _startMillis; pauses and long stalls are taken out by
 * moving that start forward. Frames in another format than the one asked for are converted into
 * _convertedFrame, which the decoder owns and reuses.
 */
#include "video/video_decoder.h"

#include "common/file.h"
#include "common/stream.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "audio/audiostream.h"

namespace Video {

// --- Tracks ---

bool VideoDecoder::VideoTrack::endOfTrack() const {
	// Frames count from 0, so a track of 10 ends at frame 9. A count of 0 or less never ends the
	// track here.
	int count = getFrameCount();
	return count > 0 && getCurFrame() >= count - 1;
}

uint32 VideoDecoder::VideoTrack::getCurFrameDelay() const {
	int cur = getCurFrame();
	if (cur < 0) // before the first frame: the first frame's delay
		return getFrameTime(1) - getFrameTime(0);
	uint32 next = getNextFrameStartTime();
	uint32 here = getFrameTime(cur);
	return (next > here) ? next - here : 0;
}

// Worked out from the frame number each time, so rounding doesn't add up: at 15 frames a second
// the first frames start at 0, 66, 133 and 200 ms. The product is taken in 64 bits because it soon
// outgrows 32.
uint32 VideoDecoder::FixedRateVideoTrack::getFrameTime(int frame) const {
	if (frame <= 0)
		return 0;
	uint32 num, den;
	getFrameRate(num, den);
	// A rate with a zero in it is taken as one frame a second, which also avoids dividing by zero.
	if (num == 0 || den == 0)
		num = den = 1;
	return (uint32)(((uint64)frame * 1000u * den) / num);
}

uint32 VideoDecoder::FixedRateVideoTrack::getNextFrameStartTime() const {
	return getFrameTime(getCurFrame() + 1);
}

uint32 VideoDecoder::FixedRateVideoTrack::getCurFrameDelay() const {
	int cur = MAX(getCurFrame(), 0);
	return getFrameTime(cur + 1) - getFrameTime(cur);
}

VideoDecoder::AudioTrack::AudioTrack(Audio::Mixer::SoundType soundType)
	: _soundType(soundType), _volume(Audio::Mixer::kMaxChannelVolume), _balance(0), _started(false) {
}

VideoDecoder::AudioTrack::~AudioTrack() {
	stop();
}

// Null when there is no system object; the callers then behave as if no sound were playing.
static Audio::Mixer *videoMixer() {
	return g_system ? g_system->getMixer() : nullptr;
}

bool VideoDecoder::AudioTrack::isPlaying() const {
	Audio::Mixer *mixer = videoMixer();
	return _started && mixer && mixer->isSoundHandleActive(_handle);
}

bool VideoDecoder::AudioTrack::endOfTrack() const {
	return !isPlaying();
}

// Stops first, so that a sound already playing is not left without a handle. The mixer owns the
// stream from here on. With no mixer or no stream the track stays unstarted, and endOfTrack()
// reports it as ended.
void VideoDecoder::AudioTrack::start() {
	stop();
	Audio::Mixer *mixer = videoMixer();
	if (!mixer)
		return;
	Audio::AudioStream *stream = getAudioStream();
	if (!stream)
		return;
	mixer->playStream(_soundType, &_handle, stream, -1, _volume, _balance, DisposeAfterUse::YES);
	_started = true;
}

// May be called at any time: the handle and flag are reset even if nothing was playing.
void VideoDecoder::AudioTrack::stop() {
	Audio::Mixer *mixer = videoMixer();
	if (_started && mixer)
		mixer->stopHandle(_handle);
	_handle = Audio::SoundHandle();
	_started = false;
}

void VideoDecoder::AudioTrack::pause(bool paused) {
	Audio::Mixer *mixer = videoMixer();
	if (_started && mixer)
		mixer->pauseHandle(_handle, paused);
}

// The value is kept even when nothing plays, and start() passes it to the mixer.
void VideoDecoder::AudioTrack::setVolume(byte volume) {
	_volume = volume;
	Audio::Mixer *mixer = videoMixer();
	if (_started && mixer)
		mixer->setChannelVolume(_handle, volume);
}

void VideoDecoder::AudioTrack::setBalance(int8 balance) {
	_balance = balance;
	Audio::Mixer *mixer = videoMixer();
	if (_started && mixer)
		mixer->setChannelBalance(_handle, balance);
}

uint32 VideoDecoder::AudioTrack::getRunningTime() const {
	Audio::Mixer *mixer = videoMixer();
	if (!_started || !mixer)
		return 0;
	return mixer->getSoundElapsedTime(_handle);
}

VideoDecoder::QueuedAudioTrack::QueuedAudioTrack(Audio::Mixer::SoundType soundType, uint32 rate, bool stereo)
	: AudioTrack(soundType), _rate(rate), _stereo(stereo) {
	freshQueue();
}

// The base version is named because the queue's own stop() would build a new queue for a track
// that is going away.
VideoDecoder::QueuedAudioTrack::~QueuedAudioTrack() {
	// Stopped here, while the queue it may still hold is alive.
	AudioTrack::stop();
}

// A queue still held here may contain sound from before, so it is replaced. If the mixer has it,
// nothing happens: stop() must come first, as it does in VideoDecoder::rewind().
bool VideoDecoder::QueuedAudioTrack::rewind() {
	if (_kept)
		freshQueue();
	return true;
}

void VideoDecoder::QueuedAudioTrack::stop() {
	AudioTrack::stop();
	if (!_kept)
		freshQueue(); // the mixer deleted the stream it had
}

void VideoDecoder::QueuedAudioTrack::finish() {
	if (_queue)
		_queue->finish();
}

// Hands the queue to the mixer. _kept becomes null, which marks the queue as given away, while
// _queue still points to it so that finish() can reach it during playback. Another call returns
// null until freshQueue() has run.
Audio::AudioStream *VideoDecoder::QueuedAudioTrack::getAudioStream() {
	return _kept.release();
}

void VideoDecoder::QueuedAudioTrack::freshQueue() {
	_kept.reset(Audio::makeQueuingAudioStream((int)_rate, _stereo));
	_queue = _kept.get();
}

// --- Decoder ---

VideoDecoder::VideoDecoder()
	: _playing(false), _paused(false), _startMillis(0), _pauseMillis(0), _lastAudioTime(0), _lastAudioMillis(0),
	  _audioClockSeen(false), _markMillis(0), _markFrames(0), _markCounted(false), _volume(Audio::Mixer::kMaxChannelVolume), _balance(0), _hasOutputFormat(false),
	  _hasDitherPalette(false) {
	memset(_ditherPalette, 0, sizeof(_ditherPalette));
}

VideoDecoder::~VideoDecoder() {
	// Derived destructors should call close() themselves so their tracks go while they still
	// exist; this catches the rest.
	close();
}

bool VideoDecoder::loadFile(const Common::Path &filename) {
	Common::ScopedPtr<Common::File> file(new Common::File());
	if (!file->open(filename))
		return false;
	return loadStream(file.release());
}

// Tracks are destroyed before the file stream, so none that reads from it outlives it. Volume,
// balance and the dithering palette are kept for the next video.
void VideoDecoder::close() {
	if (_playing)
		stop();
	_tracks.clear();  // first to last
	_fileStream.reset();
	_playing = false;
	_paused = false;
	_hasOutputFormat = false;
	_audioClockSeen = false;
	_convertedFrame.free();
}

bool VideoDecoder::isVideoLoaded() const {
	return !_tracks.empty();
}

// Takes ownership of the track. Settings made before it was added are applied now, so setVolume(),
// setBalance() and setDitheringPalette() may be called before loading.
void VideoDecoder::addTrack(Track *track) {
	if (!track)
		return;
	_tracks.push_back(Common::ScopedPtr<Track>(track));
	if (track->getTrackType() == Track::kTrackTypeAudio) {
		AudioTrack *a = static_cast<AudioTrack *>(track);
		a->setVolume(_volume);
		a->setBalance(_balance);
	}
	if (_hasDitherPalette && track->getTrackType() == Track::kTrackTypeVideo)
		static_cast<VideoTrack *>(track)->setDitheringPalette(_ditherPalette);
}

VideoDecoder::VideoTrack *VideoDecoder::getVideoTrack() const {
	for (const Common::ScopedPtr<Track> &t : _tracks)
		if (t->getTrackType() == Track::kTrackTypeVideo)
			return static_cast<VideoTrack *>(t.get());
	return nullptr;
}

VideoDecoder::AudioTrack *VideoDecoder::getFirstAudioTrack() const {
	for (const Common::ScopedPtr<Track> &t : _tracks)
		if (t->getTrackType() == Track::kTrackTypeAudio)
			return static_cast<AudioTrack *>(t.get());
	return nullptr;
}

// The clock fields are set before the tracks start, since updateAudioBuffers() and later time
// queries rely on them. Does nothing when already playing or when no track is loaded.
void VideoDecoder::start() {
	if (_playing || !isVideoLoaded())
		return;
	_playing = true;
	_startMillis = g_system ? g_system->getMillis() : 0;
	_pauseMillis = _startMillis;
	_audioClockSeen = false;
	_lastAudioTime = 0;
	_lastAudioMillis = _startMillis;
	markFrameTime();
	for (const Common::ScopedPtr<Track> &t : _tracks)
		t->start();
	// The video was paused before it was started. Pausing a track has an effect only once it is
	// started, hence this order; _pauseMillis equals _startMillis, so the clock stands at 0.
	if (_paused)
		for (const Common::ScopedPtr<Track> &t : _tracks)
			t->pause(true);
	updateAudioBuffers();
}

void VideoDecoder::stop() {
	if (!_playing)
		return;
	for (const Common::ScopedPtr<Track> &t : _tracks)
		t->stop();
	// Cleared before rewind(), which would otherwise start the playback again.
	_playing = false;
	_paused = false;
	_audioClockSeen = false;
	if (isRewindable())
		rewind();
}

bool VideoDecoder::isRewindable() const {
	if (!isVideoLoaded())
		return false;
	for (const Common::ScopedPtr<Track> &t : _tracks)
		if (!t->isRewindable())
			return false;
	return true;
}

// While playing, the tracks are stopped, rewound and started anew. A track that fails doesn't keep
// the others from being rewound, but makes the result false.
bool VideoDecoder::rewind() {
	if (!isRewindable())
		return false;
	bool wasPlaying = _playing;
	if (wasPlaying)
		for (const Common::ScopedPtr<Track> &t : _tracks)
			t->stop();
	bool ok = true;
	for (const Common::ScopedPtr<Track> &t : _tracks)
		if (!t->rewind())
			ok = false;
	if (wasPlaying) {
		// start() returns at once while this is set.
		_playing = false;
		bool paused = _paused;
		start();
		if (paused) {
			// pauseVideo() ignores a call that changes nothing, so the flag is cleared first.
			_paused = false;
			pauseVideo(true);
		}
	}
	return ok;
}

// Calls are not counted: one resume ends the pause however often it was asked for. Before playback
// only the flag is kept, for start() to act on.
void VideoDecoder::pauseVideo(bool pause) {
	if (pause == _paused)
		return;
	_paused = pause;
	if (!_playing)
		return;
	uint32 now = g_system ? g_system->getMillis() : 0;
	if (pause) {
		_pauseMillis = now;
	} else {
		// Takes the pause out of the clock: paused at 5000 and resumed at 8000, the start moves on
		// by 3000 and the time continues where it stood. The base used after the sound has ended
		// moves likewise.
		_startMillis += now - _pauseMillis;
		_lastAudioMillis += now - _pauseMillis;
		// Without a new mark, dropLostTime() would count the pause as time the program stood
		// still.
		markFrameTime();
	}
	for (const Common::ScopedPtr<Track> &t : _tracks)
		t->pause(pause);
}

uint32 VideoDecoder::clockTime() const {
	if (!_playing)
		return 0;
	uint32 now = _paused ? _pauseMillis : (g_system ? g_system->getMillis() : 0);
	// Unsigned subtraction gives the right difference even if the millisecond counter has wrapped.
	return now - _startMillis;
}

// The first audio track that is really playing, or null if the mixer isn't ready; getTime() then
// falls back to the system clock.
VideoDecoder::AudioTrack *VideoDecoder::pacingAudioTrack() const {
	Audio::Mixer *mixer = videoMixer();
	if (!mixer || !mixer->isReady())
		return nullptr;
	for (const Common::ScopedPtr<Track> &t : _tracks) {
		if (t->getTrackType() != Track::kTrackTypeAudio)
			continue;
		AudioTrack *a = static_cast<AudioTrack *>(t.get());
		if (a->isPlaying())
			return a;
	}
	return nullptr;
}

// Though const, it records the last audio time and when it was read, so that time can go on
// smoothly once the sound ends. If the last reading was 4000 ms at system time 10000, then at
// 10050 the result is 4050.
uint32 VideoDecoder::getTime() const {
	if (!_playing)
		return 0;
	if (AudioTrack *a = pacingAudioTrack()) {
		_lastAudioTime = a->getRunningTime();
		_lastAudioMillis = _paused ? _pauseMillis : (g_system ? g_system->getMillis() : 0);
		_audioClockSeen = true;
		return _lastAudioTime;
	}
	if (_audioClockSeen) {
		// The audio has ended: go on from its last time at the speed of the system clock.
		uint32 now = _paused ? _pauseMillis : (g_system ? g_system->getMillis() : 0);
		return _lastAudioTime + (now - _lastAudioMillis);
	}
	return clockTime();
}

// Returns 0 both when a frame is due and when there are none left, so needsUpdate() checks for the
// end separately.
uint32 VideoDecoder::getTimeToNextFrame() const {
	VideoTrack *v = getVideoTrack();
	if (!v || v->endOfTrack())
		return 0;
	uint32 next = v->getNextFrameStartTime();
	uint32 now = getTime();
	return (next > now) ? next - now : 0;
}

bool VideoDecoder::needsUpdate() {
	if (!_playing || _paused)
		return false;
	// Done on each poll, even with no frame due, so the sound doesn't run dry between frames.
	updateAudioBuffers();
	VideoTrack *v = getVideoTrack();
	if (!v || v->endOfTrack())
		return false;
	return getTimeToNextFrame() == 0;
}

const Graphics::Surface *VideoDecoder::decodeNextFrame() {
	VideoTrack *v = getVideoTrack();
	if (!v)
		return nullptr;
	// Must be read before decoding, which moves the track on to the next frame.
	const uint32 due = v->getNextFrameStartTime();
	readNextPacket();
	const Graphics::Surface *frame = v->decodeNextFrame();
	updateAudioBuffers();
	if (frame)
		dropLostTime(due);
	if (!frame)
		return nullptr;
	if (_hasOutputFormat && frame->format != _outputFormat)
		return convertFrame(frame, v);
	return frame;
}

// Notes the system time and the mixer's output count together, so dropLostTime() can compare how
// far each has moved. _markCounted is false if the mixer can't give a count.
void VideoDecoder::markFrameTime() {
	_markMillis = g_system ? g_system->getMillis() : 0;
	Audio::Mixer *mixer = videoMixer();
	_markCounted = mixer && mixer->isReady() && mixer->getOutputFrames(_markFrames);
}

void VideoDecoder::dropLostTime(uint32 due) {
	// Only a clock that runs on its own: a sound leaves the time it was not played out of its
	// elapsed time, and the picture stays with it.
	const uint32 now = getTime();
	if (_playing && !_paused && !pacingAudioTrack() && now > due && now - due > kMaxLateMillis) {
		// The frame just decoded is shown at its own time, and the rest follow at their pace
		// instead of all at once. What is dropped is the time the whole program stood still (a
		// suspended machine), in which the sound card played nothing either: a sound the game
		// plays beside the video stood still too. While only the game was slow the sound went on,
		// and the frames catch up with it as before.
		uint32 lost = now - due;
		Audio::Mixer *mixer = videoMixer();
		uint64 frames = 0;
		// Example: 5000 ms have passed since the mark, but the mixer put out only 4410 frames at
		// 44100 Hz, which is 100 ms. The program stood for 4900 ms, and a frame 5000 ms late drops
		// 4900 if that exceeds kMaxLateMillis. Without a usable count the whole delay is dropped.
		if (_markCounted && mixer && mixer->isReady() && mixer->getOutputFrames(frames) && mixer->getOutputRate()) {
			const uint32 passed = (g_system ? g_system->getMillis() : 0) - _markMillis;
			const uint64 played = (frames - _markFrames) * 1000 / mixer->getOutputRate();
			const uint32 stood = played >= passed ? 0 : passed - (uint32)played;
			// The mixer mixes a block at a time: a little difference is no stall.
			lost = stood > kMaxLateMillis ? MIN(lost, stood) : 0;
		}
		// Both bases move, so the time falls by the same amount whether it runs from the start or
		// from the end of the sound.
		_startMillis += lost;
		_lastAudioMillis += lost;
	}
	markFrameTime();
}

bool VideoDecoder::endOfVideo() const {
	if (!isVideoLoaded())
		return true;
	for (const Common::ScopedPtr<Track> &t : _tracks) {
		if (t->getTrackType() == Track::kTrackTypeAudio && !_playing)
			continue; // a stopped video's sound counts as ended
		if (!t->endOfTrack())
			return false;
	}
	return true;
}

int VideoDecoder::getCurFrame() const {
	VideoTrack *v = getVideoTrack();
	return v ? v->getCurFrame() : -1;
}

int VideoDecoder::getFrameCount() const {
	VideoTrack *v = getVideoTrack();
	return v ? v->getFrameCount() : 0;
}

uint32 VideoDecoder::getCurFrameDelay() const {
	VideoTrack *v = getVideoTrack();
	return v ? v->getCurFrameDelay() : 0;
}

// The start time of the frame after the last one, which is when the last one ends.
uint32 VideoDecoder::getDuration() const {
	VideoTrack *v = getVideoTrack();
	if (!v || v->getFrameCount() <= 0)
		return 0;
	return v->getFrameTime(v->getFrameCount());
}

uint16 VideoDecoder::getWidth() const {
	VideoTrack *v = getVideoTrack();
	return v ? v->getWidth() : 0;
}

uint16 VideoDecoder::getHeight() const {
	VideoTrack *v = getVideoTrack();
	return v ? v->getHeight() : 0;
}

Graphics::PixelFormat VideoDecoder::getPixelFormat() const {
	if (_hasOutputFormat)
		return _outputFormat;
	VideoTrack *v = getVideoTrack();
	return v ? v->getPixelFormat() : Graphics::PixelFormat::createFormatCLUT8();
}

// The track is asked first, as it may produce the format itself. Otherwise convertFrame() must be
// able to: to CLUT8 only from a true-colour frame with a dithering palette set, else to formats of
// 2 to 4 bytes. A refusal leaves _outputFormat as it was.
bool VideoDecoder::setOutputPixelFormat(const Graphics::PixelFormat &format) {
	VideoTrack *v = getVideoTrack();
	if (!v)
		return false;
	if (v->setOutputPixelFormat(format)) {
		_hasOutputFormat = false; // the track's own format is now the one asked for
		return true;
	}
	Graphics::PixelFormat src = v->getPixelFormat();
	bool ok;
	if (format == src)
		ok = true;
	else if (format.isCLUT8())
		ok = !src.isCLUT8() && _hasDitherPalette;
	else
		ok = format.bytesPerPixel >= 2 && format.bytesPerPixel <= 4;
	if (!ok)
		return false;
	_hasOutputFormat = (format != src);
	_outputFormat = format;
	return true;
}

bool VideoDecoder::hasDirtyPalette() const {
	VideoTrack *v = getVideoTrack();
	return v && v->hasDirtyPalette();
}

// Fetching the palette clears the dirty flag, so hasDirtyPalette() has to be asked before this.
const byte *VideoDecoder::getPalette() {
	VideoTrack *v = getVideoTrack();
	if (!v)
		return nullptr;
	v->clearDirtyPalette();
	return v->getPalette();
}

void VideoDecoder::setDitheringPalette(const byte *palette) {
	_hasDitherPalette = (palette != nullptr);
	if (palette)
		memcpy(_ditherPalette, palette, sizeof(_ditherPalette));
	// The cached matches belong to the previous palette.
	_ditherCache.clear();
	for (const Common::ScopedPtr<Track> &t : _tracks)
		if (t->getTrackType() == Track::kTrackTypeVideo)
			static_cast<VideoTrack *>(t.get())->setDitheringPalette(palette ? _ditherPalette : nullptr);
	// CLUT8 output of a true-colour video needs the palette.
	if (!palette && _hasOutputFormat && _outputFormat.isCLUT8())
		_hasOutputFormat = false;
}

void VideoDecoder::setVolume(byte volume) {
	_volume = volume;
	for (const Common::ScopedPtr<Track> &t : _tracks)
		if (t->getTrackType() == Track::kTrackTypeAudio)
			static_cast<AudioTrack *>(t.get())->setVolume(volume);
}

void VideoDecoder::setBalance(int8 balance) {
	_balance = balance;
	for (const Common::ScopedPtr<Track> &t : _tracks)
		if (t->getTrackType() == Track::kTrackTypeAudio)
			static_cast<AudioTrack *>(t.get())->setBalance(balance);
}

// Finds the closest palette entry and remembers it by the top five bits of each channel, 32 * 32 *
// 32 = 32768 slots, with -1 for those not worked out yet. The colour 200, 100, 50 has key 25 *
// 1024 + 12 * 32 + 6 = 25990 and is matched as 204, 100, 52.
byte VideoDecoder::nearestDitherColor(byte r, byte g, byte b) {
	if (_ditherCache.empty())
		_ditherCache.resize(32768, -1);
	uint32 key = ((uint32)(r >> 3) << 10) | ((uint32)(g >> 3) << 5) | (uint32)(b >> 3);
	int16 &slot = _ditherCache[key];
	if (slot >= 0)
		return (byte)slot;
	// Match the centre of the 5-bit cell so every colour in it maps alike.
	int cr = (r & 0xF8) | 4, cg = (g & 0xF8) | 4, cb = (b & 0xF8) | 4;
	int best = 0;
	int bestDist = 0x7FFFFFFF;
	for (int i = 0; i < 256; i++) {
		int dr = cr - _ditherPalette[i * 3];
		int dg = cg - _ditherPalette[i * 3 + 1];
		int db = cb - _ditherPalette[i * 3 + 2];
		int d = dr * dr + dg * dg + db * db;
		// The strict comparison lets the lowest index win when entries are equally close.
		if (d < bestDist) {
			bestDist = d;
			best = i;
		}
	}
	slot = (int16)best;
	return (byte)best;
}

// The result is valid until the next conversion overwrites it or close() frees it; the caller must
// not free it.
const Graphics::Surface *VideoDecoder::convertFrame(const Graphics::Surface *frame, VideoTrack *track) {
	if (_convertedFrame.w != frame->w || _convertedFrame.h != frame->h || _convertedFrame.format != _outputFormat) {
		_convertedFrame.free();
		_convertedFrame.create(frame->w, frame->h, _outputFormat);
	}
	const Graphics::PixelFormat &src = frame->format;
	const Graphics::PixelFormat &dst = _outputFormat;
	if (src.bytesPerPixel == 4 && dst.bytesPerPixel == 4 && !src.rLoss && !src.gLoss && !src.bLoss && !dst.rLoss &&
	    !dst.gLoss && !dst.bLoss && src.aLoss == 8 && (!dst.aLoss || dst.aLoss == 8)) {
		// 8-bit colour channels on both sides, none of alpha in the frame: each channel moved to
		// its place, opaque.
		const uint32 opaque = dst.aLoss ? 0 : 0xFFu << dst.aShift;
		const uint rIn = src.rShift, gIn = src.gShift, bIn = src.bShift;
		const uint rOut = dst.rShift, gOut = dst.gShift, bOut = dst.bShift;
		for (int y = 0; y < frame->h; y++) {
			const uint32 *in = (const uint32 *)frame->getBasePtr(0, y);
			uint32 *out = (uint32 *)_convertedFrame.getBasePtr(0, y);
			for (int x = 0; x < frame->w; x++) {
				const uint32 v = in[x];
				// For example, 0x00112233 with red at bit 16, green at 8 and blue at 0 becomes
				// 0xFF332211 when red goes to 0, blue to 16 and alpha to 24.
				out[x] = ((v >> rIn) & 0xFF) << rOut | ((v >> gIn) & 0xFF) << gOut | ((v >> bIn) & 0xFF) << bOut | opaque;
			}
		}
		return &_convertedFrame;
	}
	// Paletted frames take the track's current palette; if there is none, each pixel comes out as
	// opaque black.
	const byte *pal = src.isCLUT8() ? track->getPalette() : nullptr;
	for (int y = 0; y < frame->h; y++) {
		const byte *in = (const byte *)frame->getBasePtr(0, y);
		byte *out = (byte *)_convertedFrame.getBasePtr(0, y);
		for (int x = 0; x < frame->w; x++) {
			byte r = 0, g = 0, b = 0, a = 0xFF;
			if (src.isCLUT8()) {
				byte idx = in[x];
				if (pal) {
					r = pal[idx * 3];
					g = pal[idx * 3 + 1];
					b = pal[idx * 3 + 2];
				}
			} else {
				src.colorToARGB(Graphics::readPixelValue(in + x * src.bytesPerPixel, src.bytesPerPixel), a, r, g, b);
			}
			if (_outputFormat.isCLUT8())
				out[x] = nearestDitherColor(r, g, b);
			else
				Graphics::writePixelValue(out + x * _outputFormat.bytesPerPixel, _outputFormat.bytesPerPixel,
				                          _outputFormat.ARGBToColor(a, r, g, b));
		}
	}
	return &_convertedFrame;
}

} // End of namespace Video
