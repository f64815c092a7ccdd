#ifndef QUON_CDI_DEVICES_H
#define QUON_CDI_DEVICES_H

// The emulated CD-i player's devices, as far as the engine core creates and calls them. The
// emulation behind them (display control tables, audio decoding, stream play, MPEG video) comes
// with the CD-i layer; until then the devices keep only the state the core relies on.

#include "audio/mixer.h"
#include "common/array.h"
#include "common/file.h"
#include "common/ptr.h"
#include "common/str.h"
#include "quon/records.h"
#include "common/types.h"
#include "graphics/pixelformat.h"
#include "graphics/surface.h"
#include "common/stream.h"
#include "video/mpegps_decoder.h"
#include "audio/decoders/mp3.h"
#include "quon/cdi/compositor.h"
#include "quon/records.h"

namespace Audio {
class Mixer;
class PacketizedAudioStream;
class QueuingAudioStream;
}
namespace Common {
class SeekableReadStream;
}

namespace Quon {

// The emulated CD-i pointing device: host mouse, arrow keys and escape as the heartbeat
// delivers them.
class CdiPointer {
public:
	// Bits of the pad keys.
	enum { kPadLeft = 1, kPadRight = 2, kPadUp = 4, kPadDown = 8 };
	// Where the host mouse is held while it steers.
	static const int32 kCaptureX = 192;
	static const int32 kCaptureY = 120;

	CdiPointer();
	void setSteeringAllowed(bool allowed);
	void setHostPointer(int32 x, int32 y);
	void setButtons(uint32 buttons);
	void setPadKey(int32 key, bool down);
	void setPadButton(bool down);
	// Buttons held or pressed since the last call (escape counts as button 1).
	uint16 getButtons();
	// Movement since the last read, in screen pixels. With the cursor shown it follows the
	// host mouse (cx, cy: where the cursor is) or the arrow keys at 240 pixels a second; with
	// it hidden and steering allowed the host mouse is held at the capture point and its
	// motion counts, each arrow key adding 12 pixels; otherwise nothing moves.
	void getDelta(bool cursorShown, int32 cx, int32 cy, int32 *dx, int32 *dy);
	// Releases buttons and keys; the host position stays, and so does a shown cursor the arrow
	// keys moved last (it follows the host mouse again once that moves, not at once).
	void releaseAll();

	uint32 padKeys() const { return _padKeys; }
	bool hostMoved() const { return _hostMoved; }
	bool captured() const { return _captured; }

	// Arrow-key speeds.
	static const int32 kPadPixelsPerSecond = 240;
	static const int32 kPadSteerStep = 12;
	// Longest and first timed arrow-key steps, in milliseconds.
	static const uint32 kMaxStepMillis = 100;
	static const uint32 kFirstStepMillis = 16;

private:
	void warpToCapture();

private:
	uint32 _buttons;
	uint32 _latched;
	int32 _hostX, _hostY;
	bool _hostKnown;
	bool _hostMoved;
	bool _captured;
	bool _steeringAllowed;
	uint32 _padKeys;
	bool _padButton;
	bool _padSteered;
	uint32 _lastStepTime;
	int32 _stepRemainder;
};

// The emulated CD-i audio device: it decodes ADPCM sound groups into 16-bit stereo PCM at
// 37,800 frames a second and plays disc audio and the one sound map on the host mixer. The
// sound map is paced by pump(), which the heartbeat calls with the host clock.
class CdiAudio {
public:
	static const int kOutputRate = 37800;
	static const uint32 kGroupSize = 128;
	static const uint32 kSectorGroups = 18;
	static const uint32 kSectorAudioSize = kGroupSize * kSectorGroups; // 2304
	static const int32 kMaxFrames = 8064; // 18 mono groups at 18.9 kHz
	static const uint32 kLeadInMillis = 120;
	// A looping feed more than this many frames behind the clock starts its clock again.
	static const uint64 kMaxFeedLag = 7560;

	explicit CdiAudio(Audio::Mixer *mixer);
	~CdiAudio();
	CdiAudio(const CdiAudio &) = delete;
	CdiAudio &operator=(const CdiAudio &) = delete;

	Audio::Mixer *mixer() const { return _mixer; }

	void resetDecoder();
	static bool isSupportedCoding(byte coding);
	// One sample: the 4-bit input sits in the top of x; history[0] is the last sample.
	static int16 decodeSample(byte param, int16 x, int16 *history);
	static int16 clampSample(float value);
	// The 28 samples of sound unit `unit` of a group; data is the unit's first sample byte.
	void decodeUnit(int channel, byte param, const byte *data, int shift, int16 *out);
	// Decodes up to 18 groups into stereo frames (left, right) with the attenuation applied;
	// returns the frame count, or -1 (nothing written) for a coding or count it cannot take.
	int32 decodeGroups(byte coding, const byte *groups, int32 groupCount, int16 *out);

	void playStream(Audio::QueuingAudioStream *stream, Audio::SoundHandle *handle);
	static void queueSilence(Audio::QueuingAudioStream *stream, uint32 milliseconds);

	// Disc audio: one sector's 18 sound groups, appended to the endless disc stream.
	void playDiscSector(byte coding, const byte *data);
	void stopDisc();
	bool discPlaying() const { return _discStream != nullptr; }

	// The attenuation word: left-to-left, left-to-right, right-to-right, right-to-left from the
	// top byte down, each in dB (45 and up: silence).
	void setAttenuation(uint32 value);
	uint32 attenuation() const { return _attenuationWord; }
	byte attenuationLevel(int index) const { return _attenuation[index]; }

	// The one sound map (id 1).
	int32 smCreat(byte coding, int32 groups, byte **dataOut);
	SoundmapDesc *smInfo(int32 id);
	int32 smOut(int32 id, DsStatBlock *statBlock, uint32 now);
	int32 smOff();
	int32 smClose(int32 id);
	int32 sdLoop(int32 id, uint16 loopStart, uint16 loopEnd, uint16 loopCount);
	bool mapActive() const { return _mapActive; }

	// Feeds a looping sound map as fast as it plays and notices the end of an output.
	void pump(uint32 now);

private:
	bool queueMapRun();
	void startMapClock(uint32 now);
	void finishMapStream();
	void completeMap();
	void stopMap();
	// Queues runs while the clock has caught up with what is queued.
	void feedMap(uint32 now);

	Audio::Mixer *_mixer;
	uint32 _attenuationWord;
	byte _attenuation[4];
	int16 _history[2][2];
	Audio::QueuingAudioStream *_discStream; // owned by the mixer once started
	Audio::SoundHandle _discHandle;
	Common::ScopedPtr<SoundmapDesc> _map;
	Common::Array<byte> _mapBuffer;
	DsStatBlock *_statBlock;
	Audio::QueuingAudioStream *_mapStream;
	Audio::SoundHandle _mapHandle;
	bool _mapActive;
	bool _allQueued;
	bool _looping;
	byte *_mapData;
	uint32 _mapGroups;
	uint32 _nextGroup;
	uint32 _loopStart, _loopEnd;
	byte _mapCoding;
	uint32 _clockStart;
	uint64 _framesQueued;
	// Decoder work space: two channels of 18 groups' samples, and the PCM of one run.
	Common::Array<int16> _work[2];
	Common::Array<int16> _pcm;
};

// --- Stream player ---

// The consumer of the MPEG sectors of a stream play.
class DsMpegSink {
public:
	virtual ~DsMpegSink() {}
	// Whether the channel list entry belongs to the MPEG decoder.
	virtual bool ownsPcl(const DsPcl *pcl) const = 0;
	// Whether it takes sectors ahead of play now.
	virtual bool wantsSectors() const = 0;
	// One sector's user data, in play order.
	virtual void playSector(const byte *data, uint32 length) = 0;
	// One sector time of its own channel has passed in play order.
	virtual void driveSector() = 0;
	// The play has no more sectors.
	virtual void endOfSectors() = 0;
};

typedef void (*CdiSignalCallback)(int32 signal);

// The disc drive and file manager of the player: raw-sector real-time files opened as paths
// 8 to 23 and played at 75 sectors a second, each sector routed by its subheader to the
// loudspeaker, the MPEG sink or the buffers of the play's channel lists.
class CdiStreamPlayer {
public:
	static constexpr int kFiles = 16;
	static constexpr int32 kFirstPath = 8;
	static constexpr uint32 kSectorsPerSecond = 75;
	// Lateness a heartbeat makes up for, at most.
	static constexpr int32 kMaxSectorsPerAdvance = 20;
	// How far, and how fast, MPEG sectors are read ahead of play.
	static constexpr uint32 kMpegAheadSectors = 112;
	static constexpr uint32 kMpegAheadPerAdvance = 16;
	static constexpr int kMaxPending = 8;
	// Bytes of the seek offsets per sector.
	static constexpr uint32 kSeekUnit = 2048;
	// Play errors in the control block.
	static constexpr uint16 kErrAborted = 0x060A;
	static constexpr uint16 kErrReadFailed = 0x06FE;
	static constexpr uint16 kErrBufferFull = 0x06FF;
	// Sub-mode bits.
	enum {
		kEndOfRecord = 0x01,
		kVideo = 0x02,
		kAudio = 0x04,
		kData = 0x08,
		kTrigger = 0x10,
		kEndOfFile = 0x80
	};
	// User bytes of the sector kinds.
	static constexpr uint32 kVideoBytes = 2324;
	static constexpr uint32 kAudioBytes = 2304;
	static constexpr uint32 kDataBytes = 2048;

	CdiStreamPlayer(CdiCompositor *compositor, CdiAudio *audio, CdiSignalCallback signal);
	~CdiStreamPlayer();

	void setMpegSink(DsMpegSink *sink) { _mpegSink = sink; }
	DsMpegSink *mpegSink() const { return _mpegSink; }
	CdiCompositor *compositor() const { return _compositor; }
	CdiAudio *audio() const { return _audio; }
	CdiSignalCallback signalCallback() const { return _signal; }

	// True when the file is a raw sector image (size a multiple of 2352) whose first sector is
	// a Mode 2 sector of file number 1 and sub-mode 9 with "RTFH" at the start of its user data;
	// expected, when 0 or more, must equal the 16-bit value behind "RTFH". fileNumber, when not
	// null, receives the sector's file number.
	static bool checkRtfFile(Common::SeekableReadStream &file, int32 expected, byte *fileNumber);

	// A path number, or -1 with the error number set.
	int32 openPath(const Common::String &name);
	int32 closePath(int32 path);
	// Only absolute seeks; offsets count 2048 bytes a sector. Returns the offset.
	int32 seekPath(int32 path, int32 offset, int32 mode);
	int32 ssPlay(int32 path, DsPcb *pcb);
	int32 ssSeek(int32 path, int32 offset, DsStatBlock *status);
	int32 ssAbort(int32 path);
	// Runs the player up to the host time now (milliseconds).
	void advance(uint32 now);

	bool playing() const { return _playing; }
	// The sector the next play of the path starts at, or -1 for an unknown path.
	int32 position(int32 path) const;
	// The sectors of the path's file, or 0 for an unknown path.
	uint32 fileSectors(int32 path) const;
	// The name of the path's file, or empty for an unknown path.
	Common::String fileName(int32 path) const;
	uint32 currentSector() const { return _currentSector; }

private:
	struct StreamFile {
		Common::ScopedPtr<Common::File> file;
		uint32 sectors = 0;
		uint32 position = 0;
		byte number = 0;
	};
	// A short list of signals a sector raises.
	struct SignalList {
		int32 codes[4];
		int count = 0;
		void add(int32 code);
	};

	int findFile(int32 path) const;
	// The name of the file playing: the warnings about its sectors name it, so that a damaged
	// file is told once by name rather than once for each of its sectors.
	Common::String playingName() const;
	bool readSector(int file, uint32 sector, byte *buffer);
	void queuePending(int32 code);
	void deliverPending();
	void stopPlay();
	void failPlay(uint16 error, SignalList &signals);
	void processSector(SignalList &signals);
	bool transferSector(byte channel, byte subMode, byte coding, const byte *data, SignalList &signals);
	bool mpegSectorSize(const byte *sector, uint32 *length) const;
	void feedMpegAhead();
	// The channel table, its size and the user bytes of a typed sector's kind.
	DsPcl **channelTable(byte subMode, int *limit, uint32 *length) const;

	CdiCompositor *_compositor;
	CdiAudio *_audio;
	CdiSignalCallback _signal;
	DsMpegSink *_mpegSink;
	StreamFile _files[kFiles];
	DsPcb *_pcb;
	bool _playing;
	int _playFile;
	uint32 _currentSector;
	uint32 _playStart;
	uint32 _clock;
	bool _clockSet = false;
	uint32 _sectorsDone;
	uint32 _feedPosition;
	bool _feedEnded;
	int32 _pending[kMaxPending];
	int _pendingCount;
};

// --- End of stream player ---

// --- MPEG full-motion video ---

typedef void (*CdiFmvCallback)(int32 value);

// The rebuilt program stream of one play: the bytes written so far, of which the oldest may
// have been dropped. Positions count from the start of the play.
class CdiMpegStore {
public:
	// How much of what lies behind the reader stays, and how much must be droppable at once.
	static constexpr uint32 kKeepBehind = 65536;
	static constexpr uint32 kTrimStep = 0xFFFFF;

	void append(const byte *bytes, uint32 n);
	uint32 available(uint32 position) const { return position < _end ? _end - position : 0; }
	bool copy(uint32 position, byte *out, uint32 n) const;
	void discardBefore(uint32 position);
	void clear();

	uint32 base() const { return _base; }
	uint32 end() const { return _end; }
	uint32 readPosition() const { return _readPosition; }
	void setReadPosition(uint32 position) { _readPosition = position; }
	bool starved() const { return _starved; }
	void setStarved() { _starved = true; }
	bool complete() const { return _complete; }
	void setComplete() { _complete = true; }

private:
	Common::Array<byte> _bytes;
	uint32 _base = 0;
	uint32 _end = 0;
	uint32 _readPosition = 0;
	bool _starved = false;
	bool _complete = false;
};

// A reader of the store for the host decoder (which owns it); the store stays the player's.
class CdiMpegStream : public Common::SeekableReadStream {
public:
	explicit CdiMpegStream(CdiMpegStore *store);
	uint32 read(void *dataPtr, uint32 dataSize) override;
	bool eos() const override { return _eos; }
	void clearErr() override { _eos = false; }
	int64 pos() const override { return _store->readPosition(); }
	int64 size() const override { return _store->end(); }
	bool seek(int64 offset, int whence = SEEK_SET) override;

private:
	CdiMpegStore *_store;
	bool _eos;
};

// The MPEG decoder board: video and audio sectors of a play come in through the sink, the
// video is rebuilt into a program stream for the host decoder, whose pictures go to the
// compositor as external video; the audio packets play on the host mixer.
class CdiMpegPlayer : public DsMpegSink {
public:
	// Event and class bits of the player's signals.
	enum {
		kEventPicture = 0x02,
		kEventEndOfVideo = 0x40,
		kClassBits = 0xF800
	};
	static constexpr int kMaxSignals = 16;
	// Pre-roll: bytes stored before the decoder is loaded, bytes ahead and times before it starts.
	static constexpr uint32 kLoadBytes = 18591;
	static constexpr uint32 kAheadBytes = 55775;
	static constexpr uint32 kMinPreroll = 374;
	static constexpr uint32 kMaxPreroll = 1000;
	static constexpr uint32 kCheckBytes = 4648;
	static constexpr int kMaxPicturesPerAdvance = 8;
	static constexpr uint32 kMaxDecodeMillis = 11;
	static constexpr uint32 kMuted = 0x80808080;

	CdiMpegPlayer(CdiCompositor *compositor, const Graphics::PixelFormat &format, CdiFmvCallback callback);
	~CdiMpegPlayer() override;

	// Whether the host can decode MPEG video at all.
	static bool isAvailable();

	bool ownsPcl(const DsPcl *pcl) const override;
	bool wantsSectors() const override { return _playing; }
	void playSector(const byte *data, uint32 length) override;
	void driveSector() override;
	void endOfSectors() override;

	int32 videoCreate(int32 mode);
	int32 videoClose(int32 channel);
	int32 videoRelease();
	int32 videoOff();
	int32 videoAbort();
	int32 videoHide();
	int32 videoShow();
	int32 videoBorder(int32 r, int32 g, int32 b);
	int32 videoSelectStream(int32 stream);
	int32 videoOrigin(int32 x, int32 y);
	int32 videoPosition(int32 x, int32 y);
	int32 videoWindow(int32 x, int32 y, int32 w, int32 h);
	int32 videoTrigger(int32 mask);
	// 32 bytes; words 5 and 6 (host order) get twice the picture's width and height.
	int32 videoStatus(byte *out);
	// Mode -2 waits for audioPlay, -1 plays at once.
	int32 videoPlay(const DsPcl *list, int32 mode);
	int32 audioCreate(int32 mode);
	int32 audioClose(int32 channel);
	int32 audioRelease();
	int32 audioAbort();
	int32 audioControl(uint32 attenuation, int32 ignored);
	int32 audioTrigger(int32 mask);
	int32 audioPlay(const DsPcl *list, bool withVideo);
	// Runs decoding up to the host time now (milliseconds) and delivers the signals due.
	void advance(uint32 now);
	// The game is paused by the host (its menu is open) or goes on: the video's clock stands
	// meanwhile, as its sound does in the paused mixer.
	void hostPause(bool pause);

	CdiCompositor *compositor() const { return _compositor; }
	const Graphics::PixelFormat &format() const { return _format; }
	CdiFmvCallback callback() const { return _callback; }
	bool playing() const { return _playing; }
	bool visible() const { return _visible; }
	bool decoderStarted() const { return _decoderStarted; }
	bool audioStarted() const { return _audioStarted; }
	byte volume() const { return _volume; }
	const CdiMpegStore &store() const { return _store; }
	const Graphics::Surface *currentFrame() const { return _currentFrame; }
	const Graphics::Surface &heldFrame() const { return _heldFrame; }
	Audio::SoundHandle soundHandle() const { return _soundHandle; }
	bool clockStarted() const { return _clockStarted; }
	// A play whose video has not yet come to its end (a clip that cannot be decoded has).
	bool showing() const { return _playing && !_endReported; }

private:
	void queueSector(const byte *data, uint32 length);
	void queueVideo(const byte *payload, uint32 n);
	void queueAudio(const byte *payload, uint32 n);
	void writePacket(const byte *bytes, uint32 n);
	void loadDecoder();
	bool firstPacketIsSequence();
	void startDecoder();
	void decodePictures();
	// The video has come to its end, or will show nothing.
	void reportEnd();
	void startAudio();
	void pauseAudio(bool paused);
	void applyVolume();
	void deleteAudio();
	void deleteDecoder();
	void queueSignal(int32 code);
	void publish();
	void beginPlay();
	void endPlay();
	void freeHeldFrame();

	CdiCompositor *_compositor;
	Graphics::PixelFormat _format;
	CdiFmvCallback _callback;
	CdiMpegStore _store;
	Common::ScopedPtr<Video::MPEGPSDecoder> _decoder;
	Common::ScopedPtr<Audio::PacketizedAudioStream> _audio;
	Audio::SoundHandle _soundHandle;
	bool _audioStarted = false;
	Common::Array<byte> _videoBytes;
	bool _inPicture = false;
	bool _packHeaderWritten = false;
	const Graphics::Surface *_currentFrame = nullptr;
	Graphics::Surface _heldFrame;
	int32 _videoChannel = 0;
	int32 _audioChannel = 0;
	const DsPcl *_videoList = nullptr;
	const DsPcl *_audioList = nullptr;
	bool _videoArmed = false;
	bool _visible = false;
	int32 _originX = 0, _originY = 0;
	int32 _positionX = 0, _positionY = 0;
	int32 _windowX = 0, _windowY = 0, _windowW = 0, _windowH = 0;
	uint32 _trigger = 0;
	byte _volume = 255;
	bool _playing = false;
	bool _clockStarted = false;
	bool _loadFailed = false;
	bool _decoderLoaded = false;
	bool _decoderStarted = false;
	bool _starving = false;
	bool _endReported = false;
	bool _starvationWarned = false;
	uint32 _playStart = 0;
	int32 _signals[kMaxSignals] = {};
	int _signalCount = 0;
};

// --- End of MPEG full-motion video ---

// Layout of a raw CD sector.
const uint32 kRawSectorSize = 2352;
const uint32 kSectorHeaderSize = 24; // sync 12, header 4, subheader 2 x 4
const uint32 kForm2UserSize = 2324;

// True when the 12 bytes are the sector sync pattern 00 FF x10 00.
bool isSectorSync(const byte *bytes);

} // End of namespace Quon

#endif
