// The emulated MPEG decoder board. Video sectors are taken apart into their elementary stream,
// which is written again as a program stream of whole-picture packets into a growing store that
// the host decoder reads; audio packets go to the host's MPEG audio stream on the mixer.

#include "common/endian.h"
#include "common/memstream.h"
#include "common/system.h"
#include "common/textconsole.h"

#include "quon/cdi/devices.h"
#include "quon/quon.h"

#include <new>

namespace Quon {

namespace {

// Sectors enter through playSector, which splits them into packets: video payloads are gathered in
// _videoBytes and written to _store as new packets, audio payloads go to _audio. CdiMpegStream
// lets the decoder read the store while it is still growing. advance drives everything after that
// and has to be called regularly: it loads the decoder, starts it after a preroll, decodes, trims
// the store and delivers the queued signals. The device calls at the end set the lists, window and
// trigger, and share one playback that beginPlay and endPlay reset.
const byte kPackHeader[12] = { 0x00, 0x00, 0x01, 0xBA, 0x21, 0x00, 0x01, 0x00, 0x01, 0x80, 0x00, 0x01 };
const uint32 kPackCode = 0x1BA;
const uint32 kPictureStart = 0x100;
const uint32 kSequenceHeader = 0x1B3;
const uint32 kGroupStart = 0x1B8;

// Where the payload of a packet that starts at p (its 6-byte head) and ends at e begins, past
// stuffing, the buffer size field and the time stamps; e when the header is not understood.
uint32 payloadStart(const byte *data, uint32 p, uint32 e) {
	// An MPEG-1 packet header: 0xFF stuffing, an optional two-byte buffer size (top bits 01), then
	// one time stamp of 5 bytes (0x2x), two of 10 bytes (0x3x) or the single byte 0x0F. In a cut
	// packet the result can lie past e, so callers compare it before they read.
	p += 6;
	while (p < e && data[p] == 0xFF)
		p++;
	if (p < e && (data[p] & 0xC0) == 0x40)
		p += 2;
	const byte c = p < e ? data[p] : 0;
	if ((c & 0xF0) == 0x20)
		return p + 5;
	if ((c & 0xF0) == 0x30)
		return p + 10;
	if (c == 0x0F)
		return p + 1;
	return e;
}

bool isStartCode(const byte *bytes) {
	return bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1;
}

} // End of anonymous namespace

// --- Store ---

void CdiMpegStore::append(const byte *bytes, uint32 n) {
	// Positions in the store are absolute and do not change when old bytes are dropped: _bytes[0]
	// is position _base, and _end is _base plus the number of bytes held. append, discardBefore
	// and clear keep it so.
	if (n == 0)
		return;
	_bytes.insert(_bytes.end(), bytes, bytes + n);
	_end += n;
}

bool CdiMpegStore::copy(uint32 position, byte *out, uint32 n) const {
	if (n == 0)
		return true;
	// The order of the tests matters with unsigned positions: _end - position is formed only once
	// position is known not to exceed _end.
	if (position < _base || position > _end || _end - position < n)
		return false;
	memcpy(out, _bytes.data() + (position - _base), n);
	return true;
}

void CdiMpegStore::discardBefore(uint32 position) {
	if (position < _base || position - _base < kKeepBehind)
		return;
	const uint32 k = position - _base - kKeepBehind;
	// Erasing at the front moves all the bytes that remain, so it is put off until more than
	// kTrimStep can go at once. kKeepBehind bytes before the position always stay, for short seeks
	// back.
	if (k <= kTrimStep)
		return;
	_bytes.erase(_bytes.begin(), _bytes.begin() + k);
	_base += k;
}

void CdiMpegStore::clear() {
	_bytes.clear();
	_base = 0;
	_end = 0;
	_readPosition = 0;
	_starved = false;
	_complete = false;
}

// --- Stream ---

CdiMpegStream::CdiMpegStream(CdiMpegStore *store) : _store(store), _eos(false) {
	// The stream keeps no position of its own; it lives in the store, which has to outlive the
	// stream. advance and decodePictures read it there to see how much data lies ahead.
	_store->setReadPosition(_store->base());
}

uint32 CdiMpegStream::read(void *dataPtr, uint32 dataSize) {
	const uint32 position = _store->readPosition();
	const uint32 m = MIN(_store->available(position), dataSize);
	// A short read still delivers what there is. It sets the end flag even though more sectors may
	// come, and the starved mark lets decodePictures warn about it. A successful seek clears the
	// end flag again.
	if (m < dataSize) {
		_eos = true;
		_store->setStarved();
	}
	if (m == 0)
		return 0;
	if (!_store->copy(position, (byte *)dataPtr, m)) {
		warning("CdiMpegStream::read(): The data at position %u is no longer stored", position);
		_eos = true;
		return 0;
	}
	_store->setReadPosition(position + m);
	return m;
}

bool CdiMpegStream::seek(int64 offset, int whence) {
	int64 target = offset;
	if (whence == SEEK_CUR)
		target += _store->readPosition();
	else if (whence == SEEK_END)
		target += _store->end();
	// A target that was trimmed away or has not arrived yet fails and leaves the position as it
	// was.
	if (target < _store->base() || target > _store->end()) {
		warning("CdiMpegStream::seek(): The position %d is outside the stored data", (int)target);
		return false;
	}
	_store->setReadPosition((uint32)target);
	_eos = false;
	return true;
}

// --- Player ---

CdiMpegPlayer::CdiMpegPlayer(CdiCompositor *compositor, const Graphics::PixelFormat &format, CdiFmvCallback callback)
	: _compositor(compositor), _format(format), _callback(callback) {
}

// The compositor is told to show no picture before the decoder and the held frame go, since the
// surfaces it was given belong to them.
CdiMpegPlayer::~CdiMpegPlayer() {
	if (_compositor)
		_compositor->setExternalVideo(nullptr, 0, 0, 0, 0, 0, 0);
	deleteDecoder();
	deleteAudio();
	freeHeldFrame();
}

bool CdiMpegPlayer::isAvailable() {
	return Video::MPEGPSDecoder::isVideoAvailable();
}

bool CdiMpegPlayer::ownsPcl(const DsPcl *pcl) const {
	// The lists are null between plays, so without the first test a null pcl would count as owned.
	return pcl && (pcl == _videoList || pcl == _audioList);
}

void CdiMpegPlayer::playSector(const byte *data, uint32 length) {
	if (_playing)
		queueSector(data, length);
}

// Walks the packets of one sector. Pack headers are 12 bytes without a length field and are
// skipped whole; other packets give their length in bytes 4 and 5, so a length of 2000 at offset
// 12 ends at 2018. Anything that is not a start code ends the walk.
void CdiMpegPlayer::queueSector(const byte *data, uint32 n) {
	uint32 i = 0;
	while (i + 6 <= n) {
		const uint32 w = READ_BE_UINT32(data + i);
		if (!isStartCode(data + i))
			return;
		if (w == kPackCode) {
			i += 12;
			continue;
		}
		// Codes below the pack code, such as the end code 0x1B9, have no packet length to skip by.
		if (w < kPackCode)
			return;
		const uint32 e = i + 6 + READ_BE_UINT16(data + i + 4);
		if (e > n) {
			warning("CdiMpegPlayer::queueSector(): The packet at %u runs past the end of the sector", i);
			return;
		}
		// 0x1C0 to 0x1DF are audio and 0x1E0 to 0x1EF are video streams. Other packets, padding
		// for example, are passed over by their length.
		if (w >= 0x1C0 && w <= 0x1EF) {
			const uint32 p = payloadStart(data, i, e);
			if (p < e) {
				if (w >= 0x1E0)
					queueVideo(data + p, e - p);
				else
					queueAudio(data + p, e - p);
			}
		}
		i = e;
	}
}

void CdiMpegPlayer::queueVideo(const byte *payload, uint32 n) {
	const uint32 oldLength = _videoBytes.size();
	_videoBytes.insert(_videoBytes.end(), payload, payload + n);
	const byte *bytes = _videoBytes.data();
	const uint32 length = _videoBytes.size();
	uint32 written = 0;
	// A start code has four bytes, so one may begin in the last three bytes kept from the previous
	// payload. With 00 00 01 left over and 00 arriving next, the picture start is found at 0.
	uint32 i = MAX<uint32>(oldLength, 3) - 3;
	while (i + 4 <= length) {
		if (!isStartCode(bytes + i)) {
			i++;
			continue;
		}
		const uint32 code = READ_BE_UINT32(bytes + i);
		// Only a picture that has begun is cut off here. Sequence and group headers that come
		// before a picture do not cause a cut, so they stay with the picture that follows them.
		if (code == kPictureStart || code == kSequenceHeader || code == kGroupStart) {
			// A packet never holds the end of one picture and the start of the next.
			if (_inPicture) {
				if (i > written)
					writePacket(bytes + written, i - written);
				written = i;
				_inPicture = false;
			}
			if (code == kPictureStart)
				_inPicture = true;
		}
		i += 3;
	}
	// The last three bytes may begin a start code.
	if (length - written >= 4) {
		// The rest goes out at once, without waiting for the picture to end, so a large picture
		// may span several packets. At most three bytes remain for the next call.
		writePacket(bytes + written, length - written - 3);
		written = length - 3;
	}
	_videoBytes.erase(_videoBytes.begin(), _videoBytes.begin() + written);
}

void CdiMpegPlayer::writePacket(const byte *bytes, uint32 n) {
	if (!_packHeaderWritten) {
		_store.append(kPackHeader, sizeof(kPackHeader));
		_packHeaderWritten = true;
	}
	// The length field counts the 0x0F byte as well as the payload: 2000 bytes give 2001, or
	// 0x07D1. It has 16 bits, so n may be 65534 at most.
	const byte head[7] = { 0x00, 0x00, 0x01, 0xE0, (byte)((n + 1) >> 8), (byte)(n + 1), 0x0F };
	_store.append(head, sizeof(head));
	_store.append(bytes, n);
}

void CdiMpegPlayer::queueAudio(const byte *payload, uint32 n) {
	if (!_audio) {
		// The host stream decodes its first packet itself.
		_audio.reset(Audio::makePacketizedMP3Stream(new Common::MemoryReadStream(payload, n, DisposeAfterUse::NO)));
		if (!_audio)
			return;
	} else {
		// Later packets are decoded after this call, when the sector buffer may hold something
		// else, so each gets its own copy, which its stream frees.
		byte *block = (byte *)malloc(n);
		if (!block)
			throw std::bad_alloc();
		memcpy(block, payload, n);
		_audio->queuePacket(new Common::MemoryReadStream(block, n, DisposeAfterUse::YES));
	}
	// Audio that first arrives while the video is already running has to be started here, because
	// startDecoder found none.
	if (_decoderStarted && !_audioStarted)
		startAudio();
}

// Flushes the few bytes queueVideo held back. Marking the store complete then lets advance load
// and start without its usual reserve, and keeps decodePictures from treating the last data as a
// shortage.
void CdiMpegPlayer::endOfSectors() {
	if (!_videoBytes.empty())
		writePacket(_videoBytes.data(), _videoBytes.size());
	_videoBytes.clear();
	_store.setComplete();
}

void CdiMpegPlayer::driveSector() {
	// Only the first call after beginPlay sets the start time from which advance measures the
	// preroll.
	if (_playing && !_clockStarted) {
		_clockStarted = true;
		_playStart = gameMillis();
	}
}

void CdiMpegPlayer::advance(uint32 now) {
	if (_playing) {
		const uint32 position = _store.readPosition();
		if (!_decoderLoaded && !_loadFailed && (_store.complete() || _store.available(position) > kLoadBytes))
			loadDecoder();
		// A clip that cannot be decoded still reports its end once all its data are in, so whoever
		// waits for that signal goes on.
		if (_loadFailed && _store.complete())
			reportEnd();
		if (_decoderLoaded) {
			if (!_decoderStarted && _clockStarted) {
				const uint32 elapsed = now - _playStart;
				// After the minimum preroll, playback starts as soon as the data are complete or
				// enough lie ahead; at kMaxPreroll it starts in any case.
				if (elapsed > kMinPreroll &&
				    (_store.complete() || elapsed >= kMaxPreroll || _store.available(_store.readPosition()) > kAheadBytes))
					startDecoder();
			}
			if (_decoderStarted)
				decodePictures();
			// Done after decoding, so the position is the one the decoder has reached.
			_store.discardBefore(_store.readPosition());
		}
	}
	while (_signalCount > 0) {
		// The signal leaves the queue before the callback runs, because the callback may call back
		// into the player and change the queue, as beginPlay does when it empties it.
		const int32 code = _signals[0];
		for (int i = 1; i < _signalCount; i++)
			_signals[i - 1] = _signals[i];
		_signalCount--;
		if (_callback)
			_callback(code);
	}
}

void CdiMpegPlayer::hostPause(bool pause) {
	// A video starved of data is paused already, until its data come.
	if (_decoder && _decoderStarted && !_starving)
		_decoder->pauseVideo(pause);
}

// Looks for the first video packet as writePacket wrote it, behind the pack header, and checks
// that its payload begins with a sequence header. Fewer than kCheckBytes in the store count as
// failure.
bool CdiMpegPlayer::firstPacketIsSequence() {
	byte head[kCheckBytes];
	if (!_store.copy(_store.base(), head, kCheckBytes))
		return false;
	uint32 i = 0;
	while (i + 4 <= kCheckBytes && READ_BE_UINT32(head + i) != 0x1E0)
		i++;
	if (i + 4 > kCheckBytes)
		return false;
	const uint32 p = payloadStart(head, i, kCheckBytes);
	return p + 4 <= kCheckBytes && READ_BE_UINT32(head + p) == kSequenceHeader;
}

void CdiMpegPlayer::loadDecoder() {
	if (!firstPacketIsSequence()) {
		warning("CdiMpegPlayer::loadDecoder(): The stream does not start with a video sequence header");
		// Keeps advance from trying again at each call; only beginPlay clears it.
		_loadFailed = true;
		return;
	}
	_decoder.reset(new Video::MPEGPSDecoder(0.0));
	_decoder->setPrebufferedPackets(3);
	if (!_decoder->loadStream(new CdiMpegStream(&_store))) {
		warning("CdiMpegPlayer::loadDecoder(): The MPEG stream could not be loaded");
		_decoder.reset();
		_loadFailed = true;
		return;
	}
	if (!_decoder->setOutputPixelFormat(_format))
		warning("CdiMpegPlayer::loadDecoder(): The output pixel format is not accepted");
	_decoderLoaded = true;
}

void CdiMpegPlayer::startDecoder() {
	_decoder->start();
	_decoderStarted = true;
	startAudio();
}

void CdiMpegPlayer::decodePictures() {
	const uint32 begin = g_system->getMillis();
	bool decoded = false;
	for (int n = 0; n < kMaxPicturesPerAdvance; n++) {
		// Runs ahead of the decoder's own end of data: while sectors are still arriving,
		// kAheadBytes or less in reserve counts as a shortage. Video and sound are paused together
		// and resumed together, so they do not drift apart.
		const bool starving = !_store.complete() && _store.available(_store.readPosition()) <= kAheadBytes &&
		                      !_decoder->endOfVideo();
		if (starving) {
			if (!_starving) {
				_decoder->pauseVideo(true);
				pauseAudio(true);
				_starving = true;
			}
			break;
		}
		if (_starving) {
			_decoder->pauseVideo(false);
			pauseAudio(false);
			_starving = false;
		}
		if (!_decoder->needsUpdate())
			break;
		const Graphics::Surface *frame = _decoder->decodeNextFrame();
		if (frame) {
			// The surface belongs to the decoder, so the pointer is only good while the decoder
			// exists; deleteDecoder clears both.
			_currentFrame = frame;
			decoded = true;
			if (_trigger & kEventPicture)
				queueSignal((int32)((_trigger & kClassBits) | kEventPicture));
		}
		// The picture count and this time limit both bound the catching up, so that one call does
		// not hold up the engine for long. Of several pictures decoded, only the last is
		// published.
		if (g_system->getMillis() - begin > kMaxDecodeMillis)
			break;
	}
	if (decoded)
		publish();
	if (_store.starved() && !_store.complete() && !_starvationWarned) {
		warning("CdiMpegPlayer::decodePictures(): The MPEG data ran out before the end of the clip");
		_starvationWarned = true;
	}
	if (_decoder->endOfVideo())
		reportEnd();
}

void CdiMpegPlayer::reportEnd() {
	if (_endReported)
		return;
	// Set even when the trigger does not ask for the event, so a trigger set later in the same
	// play gets no end signal.
	_endReported = true;
	if (_trigger & kEventEndOfVideo)
		queueSignal((int32)((_trigger & kClassBits) | kEventEndOfVideo));
}

void CdiMpegPlayer::startAudio() {
	if (!_audio || _audioStarted)
		return;
	// The mixer must not delete the stream, since _audio owns it. deleteAudio therefore stops the
	// handle before it resets _audio.
	g_system->getMixer()->playStream(Audio::Mixer::kSFXSoundType, &_soundHandle, _audio.get(), -1, _volume, 0,
	                                 DisposeAfterUse::NO);
	_audioStarted = true;
}

void CdiMpegPlayer::pauseAudio(bool paused) {
	if (_audioStarted)
		g_system->getMixer()->pauseHandle(_soundHandle, paused);
}

void CdiMpegPlayer::applyVolume() {
	if (_audioStarted)
		g_system->getMixer()->setChannelVolume(_soundHandle, _volume);
}

void CdiMpegPlayer::deleteAudio() {
	if (_audioStarted)
		g_system->getMixer()->stopHandle(_soundHandle);
	_audio.reset();
	_audioStarted = false;
}

void CdiMpegPlayer::deleteDecoder() {
	_decoder.reset();
	_currentFrame = nullptr;
}

void CdiMpegPlayer::freeHeldFrame() {
	_heldFrame.free();
}

void CdiMpegPlayer::queueSignal(int32 code) {
	if (_signalCount >= kMaxSignals) {
		warning("CdiMpegPlayer::queueSignal(): The signal queue is full");
		return;
	}
	_signals[_signalCount++] = code;
}

// Hands the compositor the picture to show, or null when hidden. While a decoder exists its
// current frame counts, even if there is none yet; afterwards the held copy does. Coordinates come
// in half pixels, so origin 100 and position 21 give 121 / 2 = 60.
void CdiMpegPlayer::publish() {
	const Graphics::Surface *picture = nullptr;
	if (_visible) {
		if (_decoder)
			picture = _currentFrame;
		else if (_heldFrame.getPixels())
			picture = &_heldFrame;
	}
	if (_compositor)
		_compositor->setExternalVideo(picture, (_originX + _positionX) / 2, (_originY + _positionY) / 2, _windowX / 2,
		                              _windowY / 2, _windowW / 2, _windowH / 2);
}

// Resets the state of the last play but leaves _videoList and _audioList alone, because videoPlay
// and audioPlay set them just before the call.
void CdiMpegPlayer::beginPlay() {
	deleteDecoder();
	deleteAudio();
	freeHeldFrame();
	_store.clear();
	_videoBytes.clear();
	_inPicture = false;
	_packHeaderWritten = false;
	_playing = true;
	_clockStarted = false;
	_loadFailed = false;
	_decoderLoaded = false;
	_decoderStarted = false;
	_starving = false;
	_endReported = false;
	_starvationWarned = false;
	_playStart = 0;
	_signalCount = 0;
	_videoArmed = false;
	publish();
}

void CdiMpegPlayer::endPlay() {
	// The last picture is copied before the decoder that owns it goes, so it stays on screen after
	// the play ends. Without a current frame an older held picture is kept.
	if (_decoder && _currentFrame) {
		freeHeldFrame();
		_heldFrame.copyFrom(*_currentFrame);
	}
	deleteDecoder();
	deleteAudio();
	_store.clear();
	_videoBytes.clear();
	_inPicture = false;
	_packHeaderWritten = false;
	_playing = false;
	_decoderLoaded = false;
	_decoderStarted = false;
	_starving = false;
	_signalCount = 0;
	_videoList = nullptr;
	_audioList = nullptr;
	_videoArmed = false;
	publish();
}

// --- Device calls ---

namespace {

// The error convention of the device calls: the code goes to the compositor's errno and the caller
// gets -1.
int32 fail(CdiCompositor *compositor, int32 code) {
	if (compositor)
		compositor->setErrno(code);
	return -1;
}

} // End of anonymous namespace

int32 CdiMpegPlayer::videoCreate(int32 mode) {
	if (!(mode & 1))
		return fail(_compositor, kCdiErrBadArgument);
	_videoChannel = 1;
	_originX = _originY = _positionX = _positionY = 0;
	_windowX = _windowY = _windowW = _windowH = 0;
	_visible = false;
	_trigger = 0;
	publish();
	return 1;
}

int32 CdiMpegPlayer::videoClose(int32 channel) {
	if (_videoChannel == 0 || channel != _videoChannel)
		return fail(_compositor, kCdiErrBadArgument);
	endPlay();
	_videoChannel = 0;
	return 0;
}

int32 CdiMpegPlayer::videoRelease() {
	endPlay();
	_visible = false;
	publish();
	return 0;
}

// Unlike videoRelease it also drops the held picture, so a later videoShow has nothing to show
// until a new play.
int32 CdiMpegPlayer::videoOff() {
	endPlay();
	freeHeldFrame();
	_visible = false;
	publish();
	return 0;
}

int32 CdiMpegPlayer::videoAbort() {
	if (!_playing && !_videoList)
		return fail(_compositor, kCdiErrNothingToAbort);
	endPlay();
	return 0;
}

// Changes only what is published; decoding and sound go on.
int32 CdiMpegPlayer::videoHide() {
	_visible = false;
	publish();
	return 0;
}

int32 CdiMpegPlayer::videoShow() {
	_visible = true;
	publish();
	return 0;
}

int32 CdiMpegPlayer::videoBorder(int32 r, int32 g, int32 b) {
	if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255)
		return fail(_compositor, kCdiErrBadArgument);
	return 0;
}

int32 CdiMpegPlayer::videoSelectStream(int32 stream) {
	if (stream < 0 || stream > 15)
		return fail(_compositor, kCdiErrBadArgument);
	return 0;
}

int32 CdiMpegPlayer::videoOrigin(int32 x, int32 y) {
	_originX = x;
	_originY = y;
	publish();
	return 0;
}

int32 CdiMpegPlayer::videoPosition(int32 x, int32 y) {
	_positionX = x;
	_positionY = y;
	publish();
	return 0;
}

int32 CdiMpegPlayer::videoWindow(int32 x, int32 y, int32 w, int32 h) {
	_windowX = x;
	_windowY = y;
	_windowW = w;
	_windowH = h;
	publish();
	// Width in the high half and height in the low half: 384 by 280 returns 0x01800118.
	return (int32)(((uint32)w << 16) | ((uint32)h & 0xFFFF));
}

int32 CdiMpegPlayer::videoTrigger(int32 mask) {
	_trigger = (uint32)mask & 0xFFFF;
	return 0;
}

int32 CdiMpegPlayer::videoStatus(byte *out) {
	// After endPlay there is no current frame, so the call fails even while the held picture is on
	// screen.
	if (!_currentFrame)
		return fail(_compositor, kCdiErrNoPicture);
	// The caller must provide 32 bytes. The size is doubled to the units of videoWindow, so 192
	// pixels read as 384, and it is stored in host byte order.
	memset(out, 0, 32);
	const uint16 w = (uint16)(2 * _currentFrame->w);
	const uint16 h = (uint16)(2 * _currentFrame->h);
	memcpy(out + 10, &w, 2);
	memcpy(out + 12, &h, 2);
	return 1;
}

int32 CdiMpegPlayer::videoPlay(const DsPcl *list, int32 mode) {
	// Mode -2 only arms the video, which then starts together with the sound in audioPlay. Mode -1
	// starts it at once.
	if (mode == -2) {
		_videoList = list;
		_videoArmed = true;
		return 0;
	}
	if (mode == -1) {
		_videoList = list;
		beginPlay();
		return 0;
	}
	return fail(_compositor, kCdiErrBadArgument);
}

int32 CdiMpegPlayer::audioCreate(int32 mode) {
	if (!(mode & 1))
		return fail(_compositor, kCdiErrBadArgument);
	_audioChannel = 1;
	_volume = 255;
	return 1;
}

int32 CdiMpegPlayer::audioClose(int32 channel) {
	if (_audioChannel == 0 || channel != _audioChannel)
		return fail(_compositor, kCdiErrBadArgument);
	// There is one playback for both halves, so closing, releasing or aborting the audio ends the
	// video too.
	endPlay();
	_audioChannel = 0;
	return 0;
}

int32 CdiMpegPlayer::audioRelease() {
	endPlay();
	return 0;
}

int32 CdiMpegPlayer::audioAbort() {
	if (!_playing && !_audioList)
		return fail(_compositor, kCdiErrNothingToAbort);
	endPlay();
	return 0;
}

int32 CdiMpegPlayer::audioControl(uint32 attenuation, int32 ignored) {
	(void)ignored;
	// There are no levels in between: kMuted is silence and each other attenuation is full volume.
	// The value is kept for startAudio if no sound is playing yet.
	_volume = attenuation == kMuted ? 0 : 255;
	applyVolume();
	return 0;
}

int32 CdiMpegPlayer::audioTrigger(int32 mask) {
	(void)mask;
	return 0;
}

int32 CdiMpegPlayer::audioPlay(const DsPcl *list, bool withVideo) {
	// Sound starts only with a video armed by videoPlay in mode -2. beginPlay clears the mark, so
	// each play has to be armed anew.
	if (!withVideo || !_videoArmed)
		return fail(_compositor, kCdiErrBadArgument);
	_audioList = list;
	beginPlay();
	return 0;
}

} // End of namespace Quon
