#ifndef QUON_QUON_H
#define QUON_QUON_H

// The engine base class that the deliverable's three games share. One engine object carries
// the PC platform layer, the resource-library state, the emulated CD-i player's state, the PC
// animation reader and player, the moving sprites and the record stores. A game derives from
// it and supplies quonMain (the whole game) and initCallbacks (its resource callback tables).

#include <map>

#include "common/array.h"
#include "common/clock.h"
#include "common/endian.h"
#include "common/error.h"
#include "common/ptr.h"
#include "common/random.h"
#include "common/str.h"
#include "common/types.h"
#include "engines/engine.h"

#include "common/rect.h"

#include "quon/av.h"
#include "quon/records.h"
#include "quon/resource.h"
#include "quon/sprite.h"
#include "quon/xplib/picture.h"

struct ADGameDescription;

namespace Quon {

enum QuonDebugChannel {
	kDebugQuon = 1
};

class XpLib;
struct XPCycleState;
class CdiCompositor;
class CdiPointer;
class CdiAudio;
class CdiStreamPlayer;
class CdiMpegPlayer;


// One display mode the game may choose.
struct DisplaySpecs {
	int16 mode;
	int16 width;
	int16 height;
};

class QuonEngine : public Engine {
public:
	QuonEngine(OSystem *syst, const ADGameDescription *gameDesc);
	~QuonEngine() override;

	Common::Error run() override;
	bool hasFeature(EngineFeature f) const override;
	bool canLoadGameStateCurrently(Common::U32String *msg = nullptr) override;
	bool canSaveGameStateCurrently(Common::U32String *msg = nullptr) override;
	// Pauses through the host, then releases the CD-i input state.
	void pauseEngineIntern(bool pause) override;

	// The game's whole run, and the game's callback-table set-up.
	virtual void quonMain() = 0;
	virtual void initCallbacks() = 0;

	uint32 getFeatures() const;
	Common::String getGameId() const;

	// The game cannot go on: run() ends with the first such message (which names the file at
	// fault) as its error, after the game's own way out.
	void failGame(const Common::String &message);
	const Common::String &gameFailure() const { return _gameFailure; }
	// The name of a library's file, for messages.
	static Common::String libName(const QUONLib *lib);

	// Sets the PC pointer from the 256 pixel bytes of a 16 x 16 cursor picture, row by row.
	void setCursorPixels(const byte *pixels);
	// Packs 256 pixel bytes into 32 bytes, one bit per pixel, most significant bit first; a
	// byte other than 0 sets its bit.
	static void packCursorPixels(const byte *pixels, byte *packed);

	// Makes sure the CD-i data set is complete and in raw sectors; false after an error
	// dialog. Sets _mpegClipsPresent.
	bool checkCDiFiles();

	// Drops the MPEG player, if there is one, from the stream player.
	void termMpeg();

	// --- CD-i system layer: signals, interrupts, waits and the heartbeat ---
	typedef void (*SignalHandler)(int32 argument);
	static constexpr int kSignalSlots = 16;
	static constexpr int kMaxDeferredSignals = 8;
	// A heartbeat runs at most this many fields; later ones are dropped.
	static constexpr int32 kMaxFieldsPerHeartbeat = 6;
	// Host mouse buttons in _hostButtons.
	enum { kHostLeftButton = 1, kHostRightButton = 2 };

	bool initInterrupts();
	void addIntNode(IntNode *node);
	void deleteIntNode(IntNode *node);
	// Code of the first free slot (0x100 + 4 x slot), or 0 when all are taken.
	int32 addSignal(SignalHandler handler, int32 argument);
	void removeSignal(int32 code);
	// Runs the slot's handler, or counts the run when the handler is running already.
	void dispatchSignal(int32 code);
	// The per-field interrupt.
	void videoSig();
	// One heartbeat: host events, the fields due, one render.
	void pumpSignals();
	void waitFrame(int32 n) { waitFields(n, false); }
	// waitFrame(); quiet: nothing that writes plane memory ran since the last heartbeat.
	void waitFields(int32 n, bool quiet);
	void waitMilliseconds(uint32 ms);
	void osSleep(int32 n);
	Common::String csdDevname(int32 type, int32 index) const;
	Common::String csdDevparam(const Common::String &name) const;
	Common::String csdDevnameMem(int32 ch, int32 index) const;
	int32 osOpen(const Common::String &name, int32 mode);
	int32 osClose(int32 path);
	int32 osLseek(int32 path, int32 offset, int32 mode);
	int32 scAtten(int32 path, uint32 value);
	// Host buttons up, the pointer device released and the PC keys and buttons let go (with
	// the events their releases give).
	void releaseInput();

	// --- CD-i controller input ---
	// Where the pointer and the controllers' origins are set before each read, in half pixels.
	static constexpr int32 kControllerOriginX = 384;
	static constexpr int32 kControllerOriginY = 240;
	bool initInput();
	// Reads controller code & 3 (the game passes 8 for controller 0).
	bool readController(int16 code, ControllerRecord *record);
	// Movement, direction and buttons since the last read; false (record zeroed) for a
	// controller that is not open.
	bool readControllerPointer(int16 index, ControllerRecord *record);

	// --- CD-i disc stream system ---
	// Callbacks of the game: a reason (0xFB......) and the play status word, or the seek's block.
	typedef void (*DsCallback)(uint32 reason, uint32 status);
	typedef void (*DsSeekCallback)(uint32 reason, DsStatBlock *block);
	typedef void (*DsDiscErrorCallback)();
	static constexpr int kDsChannels = 4;
	static constexpr int kDsRecordMaps = 32;
	// Callback reasons; the callbacks get them with 0xFB010000 added.
	static constexpr uint32 kDsReasonVideo = 0xFB030000;
	static constexpr uint32 kDsReasonAudio = 0xFB050000;
	static constexpr uint32 kDsReasonData = 0xFB090000;
	static constexpr uint32 kDsReasonRecord = 0xFB110000;
	static constexpr uint32 kDsReasonTrigger = 0xFB210000;
	static constexpr uint32 kDsReasonSeek = 0xFB410000;
	static constexpr uint32 kDsReasonAbort = 0xFB810000;
	// Play flags.
	enum {
		kDsLastRecordOnly = 0x001, // the record callback runs only when the last record ends
		kDsChannelZero = 0x100,    // channel 0 is always selected
		kDsBufferSizes = 0x400     // each buffer's own size decides how many sectors it takes
	};

	int32 dsInit(int32 videoCount, int32 audioCount, int32 dataCount);
	int32 dsTerm();
	int32 dsPreinit();
	int32 dsPostinit();
	void dsPreterm();
	void dsPostterm();
	int32 dsAllocSignal(SignalHandler handler, int32 argument) { return addSignal(handler, argument); }
	void dsFreeSignal(int32 code) { removeSignal(code); }
	// Opens a real-time file and reads its data record (at most sectors x 2048 bytes) into
	// dataRecord; the path number, or -1.
	int32 dsOpen(DsFile *file, const Common::String &name, int32 ignored, byte *dataRecord, uint32 sectors);
	int32 dsClose(DsFile *file);
	// Reads channel 0's data sectors from sector up to the first end of record; pumps meanwhile.
	int32 dsReadDataRecord(int32 path, uint32 sector, byte *buffer, uint32 sectors);
	int16 dsReadDataStatus() const { return _dsReadStatus; }
	int32 dsLoadRtrMap(DsFile *file, int32 record, byte *buffer, uint32 sectors);
	int32 dsPreloadRtrMap(DsFile *file, int32 record, byte *buffer, uint32 sectors);
	int32 dsReadRtrMap(DsFile *file, int32 record, byte *buffer, uint32 sectors, bool preload);
	int32 dsDumpRtrMap(DsFile *file, int32 record);
	int32 dsAudioDisable(uint32 label);
	void dsBufferInit(DsBuffer *buffer, DsBuffer *next, byte *memory, uint32 size, DsBufferDone callback, uint32 value);
	void dsBufferSetInit(DsBufferSet *set, DsBuffer *video, DsBuffer *audio, DsBuffer *data);
	// The bytes of buffer-full n (from 0) of a kind (1 video, 2 audio, 3 data) from the label on.
	int32 dsBufferSize(DsFile *file, uint32 label, int32 kind, int32 n, DsDecoder *decoderOut);
	int32 dsNextBufferSize(DsDecoder *decoder);
	// The label's entry in its record's map, or null.
	const byte *dsFindLabel(DsFile *file, uint32 label);
	int32 dsSetupChannel(DsFile *file, uint32 label, DsChannel *channel);
	int32 dsDecodeInit(const byte *map, uint32 mapSize, const byte *entry, DsDecoder *decoder, int32 kind);
	int32 dsDecodeNext(const byte *list, int16 skip, DsDecoder *decoder);
	int32 dsDecodeSize(DsDecoder *decoder);
	int32 dsSeek(DsFile *file, int32 count, const uint32 *labels);
	int32 dsPlay(DsBufferSet **sets, int32 records);
	int32 dsAbort();
	void dsVideoSignalHandler(int32 channel);
	void dsAudioSignalHandler(int32 channel);
	void dsDataSignalHandler(int32 channel);
	void dsPcbSignalHandler(int32 code);
	void dsSeekSignalHandler(int32 code);
	void dsReadDataSignalHandler(int32 code);
	void dsDefaultDiscError() {}
	// A file of the disc could not be opened or read: the disc-error callback is told, with the
	// file's name (empty when it is not known) in _dsErrorFile.
	void dsDiscError(const Common::String &fileName);
	// Warns that a file of the disc could not be opened or its maps read, unless the player is
	// quitting: the reads are given up then, and nothing is wrong with the file.
	void discReadWarning(const char *format, ...) const GCC_PRINTF(2, 3);
	static void dsCallback(uint32 reason, DsBufferDone callback, DsBuffer *buffer);
	static void dsCallback(uint32 reason, DsCallback callback, uint32 status);
	static void dsCallback(uint32 reason, DsSeekCallback callback, DsStatBlock *block);

	int16 _dsInitialized = 0;
	DsPcb _dsPcb;
	DsPcl *_dsVideoTable[32] = {};
	DsPcl *_dsAudioTable[16] = {};
	DsPcl *_dsDataTable[32] = {};
	uint32 _dsPlayFlags = 0;
	int16 _dsPlaying = 0;
	bool _dsPal = false;
	DsCallback _dsRecordCb = nullptr;
	DsCallback _dsTriggerCb = nullptr;
	DsCallback _dsAbortCb = nullptr;
	DsCallback _dsErrorCb = nullptr;
	DsSeekCallback _dsSeekCb = nullptr;
	DsDiscErrorCallback _dsDiscErrorCb = nullptr;
	Common::String _dsErrorFile;
	int32 _dsRecordsLeft = 0;
	int32 _dsChannelCount = 0;
	DsFile *_dsCurrentFile = nullptr;
	int32 _dsVideoCodes[4] = {};
	int32 _dsAudioCodes[4] = {};
	int32 _dsDataCodes[4] = {};
	int32 _dsPcbCode = 0;
	int32 _dsSeekCode = 0;
	int32 _dsReadCode = 0;
	DsChannel _dsChannels[kDsChannels];
	DsStatBlock _dsSeekStatus;
	DsPcl _dsReadPcl;
	DsPcb _dsReadPcb;
	DsPcl *_dsReadTable[32] = {};
	int16 _dsReadStatus = 0;
	SignalHandler _dsSignalForwarder = nullptr;
	int16 _dsMpegActive = 0;
	int32 _dsMpegChannel = -1;
	int32 _dsMpegVideoPath = -1;
	int32 _dsMpegAudioPath = -1;
	// --- End of disc stream system ---

	// --- CD-i sound maps, alarms and the block mixer ---
	static constexpr int kAlarmCount = 4;
	static constexpr int kMixerSlots = 10;
	// One mixing step writes 6 stereo sound groups.
	static constexpr uint32 kMixerStepBytes = 768;
	static constexpr uint32 kMixerMonoStepBytes = 384;
	static constexpr uint32 kSectorAudioBytes = 2304;
	static constexpr uint32 kSectorGroups = 18;
	bool createSoundMap();
	// Plays a sound-map resource (coding, group count, size, then the groups) in place.
	int16 playSoundMap(byte *resource);
	// 1 while the output playSoundMap started still plays; runs one heartbeat.
	int16 soundMapStatus();
	int16 waitSoundMap();
	int16 abortSoundMap();
	// The free callback of sound-map resources: waits for the output first.
	void termSoundMap();
	void termAudio();
	// Repeats a signal every interval: ticks of 10 ms, or with bit 31 set 256ths of a second.
	int32 almCycle(int32 signal, uint32 interval);
	// Id 0 deletes every alarm.
	int32 almDelete(int32 id);
	void pumpAlarms(uint32 now);
	// The block mixer plays the sound map as an endless ring of sectors into which each alarm
	// step copies the next 768 bytes of the blocks queued on its two channels.
	int16 fhAudioInit(byte *ring, int32 sectors, uint32 interval);
	int16 fhAudioTerm();
	int16 fhAudioLevel(int16 level);
	int16 fhAudioStart(uint32 mask);
	int16 fhAudioStop(uint32 mask);
	int16 fhAudioStatus(uint32 mask);
	// Queues a block of whole sectors on channel 1 (mask bit 0) and/or 2 (bit 1); its id, or 0
	// when a channel's queue is full.
	uint32 fhAudioFeed(byte *data, int32 sectors, FhAudioDone callback, int32 argument, uint32 mask);
	static void fhaChannelInit(FhAudioSlot *slots, int16 *insertIndex, int16 *readIndex);
	int16 fhaBlockInsert(byte *data, int32 sectors, FhAudioDone callback, int32 argument, uint32 id,
	                     FhAudioSlot *slots, int16 *insertIndex);
	void fhaAlarm(int32 code);
	void fhaAudioInsert();
	static void fhaMixStereoToStereo(const byte *a, const byte *b, byte *out, int groups);
	// Interleaves two mono inputs into stereo groups: b plays left, a right.
	static void fhaMixMonoToStereo(const byte *a, const byte *b, byte *out, int pairs);

	int32 _soundMapId = 0;
	SoundmapDesc *_soundMap = nullptr; // the audio device's descriptor
	DsStatBlock _soundMapStatus = { 1, 0 };
	int16 _soundMapPlaying = 0;
	int32 _lastAlarmId = 0;
	// The block mixer (its channels are _audioSlots; _soundmapDesc keeps the sound map's own
	// descriptor while the mixer points it at the ring).
	byte _fhaSilence[kMixerStepBytes] = {};
	int16 _fhaInsert[2] = { 0, 0 };
	int16 _fhaRead[2] = { 0, 0 };
	uint32 _fhaNextBlockId = 0;
	uint32 _fhaRunning = 0;
	uint16 _fhaLastStatus = 0;
	byte *_fhaWrite = nullptr;
	byte *_fhaPlay = nullptr;
	byte *_fhaRingStart = nullptr;
	byte *_fhaRingEnd = nullptr;
	int16 _fhaMonoSources = 0;
	int32 _fhaSignal = 0;
	int32 _fhaAlarmId = -1;
	int16 _fhaActive = 0;
	DsStatBlock _fhaStatus;

	// --- CD-i MPEG full-motion video ---
	// FMV status bits.
	enum {
		kFmvVideoFinished = 0x01,
		kFmvVideoStopped = 0x02,
		kFmvVideoPlaying = 0x04,
		kFmvAudioFinished = 0x08,
		kFmvAudioStopped = 0x10,
		kFmvAudioPlaying = 0x20
	};
	// Callback reasons of the video and audio events; the callbacks get them with 0xFB010000 added.
	static constexpr uint32 kFmvReasonVideo = 0xFB020000;
	static constexpr uint32 kFmvReasonAudio = 0xFB040000;

	// The MPEG device calls: -1 with the error number set when the path is not the device's.
	bool checkMpegVideo(int32 path);
	bool checkMpegAudio(int32 path);
	int32 mvCreate(int32 path, int32 mode);
	int32 mvClose(int32 path, int32 channel);
	int32 mvRelease(int32 path);
	int32 mvOff(int32 path);
	int32 mvAbort(int32 path);
	int32 mvHide(int32 path);
	int32 mvShow(int32 path, int32 ignored);
	int32 mvBorcol(int32 path, int32 channel, int32 r, int32 g, int32 b);
	int32 mvSelstrm(int32 path, int32 channel, int32 stream, int32 a, int32 b, int32 c);
	int32 mvOrg(int32 path, int32 channel, int32 x, int32 y, int32 ignored);
	int32 mvPos(int32 path, int32 channel, int32 x, int32 y, int32 ignored);
	int32 mvImgsize(int32 path, int32 channel, int32 w, int32 h, int32 ignored);
	int32 mvWindow(int32 path, int32 channel, int32 x, int32 y, int32 w, int32 h, int32 ignored);
	int32 mvTrigger(int32 path, int32 mask);
	int32 mvStatus(int32 path, byte *out);
	int32 mvCdplay(int32 path, int32 channel, int32 flags, int32 stream, const DsPcl *list, DsStatBlock *status,
	               int32 mode, int32 ignored);
	int32 maCreate(int32 path, int32 mode);
	int32 maClose(int32 path, int32 channel);
	int32 maRelease(int32 path);
	int32 maAbort(int32 path);
	int32 maCntrl(int32 path, int32 channel, uint32 attenuation, int32 x);
	int32 maTrigger(int32 path, int32 mask);
	int32 maCdplay(int32 path, int32 channel, int32 stream, const DsPcl *list, DsStatBlock *status, int32 syncPath,
	               int32 ignored);

	// The full-motion-video layer of the disc stream system.
	int32 dsFmvInit();
	int32 dsFmvTerm();
	int32 dsFmvPlay();
	void dsFmvAbort();
	// The disc play of the MPEG channel has ended: the devices stop once the video has shown
	// what it was given.
	void dsFmvPlayEnded();
	void dsFmvVideoAbort();
	void dsFmvAudioAbort();
	int32 dsFmvSetVideoTriggers(uint32 mask);
	int32 dsFmvSetAudioTriggers(uint32 mask);
	void dsFmvIntercept(int32 code);
	void dsFmvVideoSignalHandler(int32 events);
	void dsFmvAudioSignalHandler(int32 events);

	// FMV playing is _dsMpegActive, the MPEG channel _dsMpegChannel, the device paths
	// _dsMpegVideoPath and _dsMpegAudioPath; the signal intercept is _dsSignalForwarder and the
	// 625-line flag _dsPal.
	uint32 _fmvStatus = 0;
	int32 _fmvVideoMap = -1;
	int32 _fmvAudioMap = -1;
	DsCallback _fmvVideoCb = nullptr;
	DsCallback _fmvAudioCb = nullptr;
	int16 _fmvFirstPictureShown = 0;
	uint32 _fmvVideoTriggerMask = 0;
	uint32 _fmvAudioTriggerMask = 0;
	DsStatBlock _fmvVideoStatus;
	DsStatBlock _fmvAudioStatus;
	bool _fmvAbortAtEnd = false;
	// --- End of CD-i MPEG full-motion video ---

	// --- CD-i disc animation player ---
	static constexpr int kRlaPictureBuffers = 7;
	static constexpr uint32 kRlaPaletteSize = 2048;
	static constexpr uint32 kRlaDemoPictureSize = 62748;
	// Returns 0, or -1 after a warning.
	int32 initRla(const Common::String &name, uint16 first, int32 label, int16 streams, const uint32 *pictureLabels,
	              const uint16 *pictureNumbers, int16 mode);
	// Plays from the label until the stream ends or a press stops it; the interrupted flag.
	int16 doRla(uint32 startLabel, ControllerRecord *record);
	int32 termRla();
	// Both planes show their view port's displayed page as a colour-table bitmap, as an
	// animation of two held pictures leaves them: for a screen drawn in place of one that could
	// not play, where the planes may still show the one before.
	void showViewPortPages();
	void rlNext(uint32 reason, DsBuffer *buffer);
	void demoRlNext(uint32 reason, DsBuffer *buffer);
	void clutNext(uint32 reason, DsBuffer *buffer);
	void rlDone(uint32 reason, uint32 value);
	// Unregisters and frees the player's own picture memory (but the held one when keepHeld).
	void releaseRlaMemory(bool keepHeld);
	// Turns the 128 colours at the start of a palette buffer (colour 0 forced to green) into
	// 130 colour instructions for banks firstBank and firstBank + 1, written from byte 1024.
	static void makePaletteInstructions(byte *palette, uint32 firstBank);
	// Loads a palette buffer's 130 instructions into plane A's field table from instruction on,
	// and into the colour-table copy.
	void loadPaletteInstructions(const byte *palette, int32 instruction);

	DsBuffer _rlaPalettes[2];
	DsBuffer _rlaPictures[kRlaPictureBuffers];
	int16 _rlaMode = 0;
	int16 _rlaHeldInUse = 0;
	int16 _rlaLastDemoPlane = 0;
	int16 _rlaInterrupted = 0;
	int16 _rlaDemoCount = 0;
	int16 _rlaHeldShown = 0;
	int16 _rlaFirstShown = 0;
	uint16 _rlaHeldCount = 0;
	uint16 _rlaNextHeld = 0;
	int32 _rlaPictureCount = 0;
	// [0] the last plane-A picture, [1] to [3] held pictures 0 to 2.
	DsBuffer *_rlaReceived[4] = {};
	DsBuffer *_rlaFirstPalette = nullptr;
	DsBuffer *_rlaSecondPalette = nullptr;
	byte *_rlaHeldMemory = nullptr;
	byte *_rlaDemoMemory[2] = {};
	// The picture headers doRla draws the final pictures through.
	byte _rlaFinalHeader[24] = {};
	byte _rlaSecondHeader[24] = {};
	// Set by the game to stop a running animation.
	int16 _streamStopRequest = 0;
	// --- End of CD-i disc animation player ---


	// --- Booth game: engine flags of the disc services ---
	// A disc file could not be read; a running disc animation or clip is to stop.
	int16 _discError = 0;
	int16 _streamAbort = 0;
	// Bytes of the loaded member from pointer to its end (0: no loaded member holds it).
	uint32 memberBytes(const byte *pointer) const { return loadedBytesFrom(pointer); }
	// Searches of the loaded members made so far (each walks them all): the work of a reader of
	// member tables.
	mutable uint32 _memberSearches = 0;
	// Whether n bytes from pointer may be read: true for bytes that are not a loaded member's
	// (the engine's own), false for a null pointer and for a member that ends before them,
	// which is told once, naming its library.
	bool readable(const byte *pointer, uint32 n) const;
	// Whether a whole picture header lies in a loaded member from there.
	bool isPicture(const byte *member) const;
	// --- End of booth game flags ---

	// --- PC animations ---
	static constexpr uint32 kDefaultAVBufferSize = 1024000;
	// Opens an animation file and reads its stream table; null when it is not one.
	RTFResource *openRTF(const Common::String &fileName);
	void closeRTF(RTFResource *resource);
	// Starts reading stream n into the ring buffer; false when there is no such stream.
	bool playRTF(RTFResource *resource, int16 stream, byte *buffer, uint32 size);
	bool fillRTFBuffer();
	void flushRTFSoundQueue();
	// One step of the reader: false once the stream has ended; *out gets the packet whose
	// time has come, or null.
	bool maintainRTF(bool soundDone, RTFPacket **out);
	bool isRTFPlaying() const;
	bool killRTF(uint32 *filePos = nullptr);
	bool readPacket();
	void preProcessPacket(RTFPacket *packet);
	void queuePacket(RTFPacket *packet);
	RTFPacket *deQueuePacket();
	RTFPacket *allocPacket(uint32 size);
	void freePacket(RTFPacket *packet);
	void resetPlaybackState();

	// Plays a stream to its end; false when it did not start or a button or a quit stopped it.
	bool playAV(RTFResource *resource, int16 stream, int16 width, int16 height, int16 x, int16 y);
	bool prepareAV(RTFResource *resource, int16 stream, int16 width, int16 height, int16 x, int16 y);
	bool maintainAV(bool soundDone);
	void stopAV();
	void setAVBufferSize(uint32 bytes);
	// Only the sound and the trigger marks of a stream.
	bool startAnimation(RTFResource *resource, int16 stream);
	bool maintainAudioPlay(bool soundDone);
	void stopAnimation();
	bool initAV(RTFResource *resource, int16 stream, int16 width, int16 height, int16 x, int16 y);
	void cleanUpAV();
	bool initAnim(RTFResource *resource, int16 stream);
	void cleanUpAnim();
	void processPacket(RTFPacket *packet);
	void processRL7(RTFPacket *packet);
	void processPLTE(RTFPacket *packet);

	// --- Resource libraries ---
	// Opens an archive into *lib, or adds a reference when *lib is open already. The engine
	// owns the library; *lib names it until the matching close.
	bool openQUONLib(QUONLib **lib, const QUONCallbacks *callbacks, const Common::String &fileName);
	// Drops a reference; the last frees everything and sets *lib to null.
	bool closeQUONLib(QUONLib **lib);
	bool getQUONGroup(QUONLib *lib, int16 groupId, int16 loadMembers);
	void freeQUONGroup(QUONLib *lib, int16 groupId, int16 freeMembers);
	byte *getQUONMember(QUONLib *lib, int16 memberId);
	bool freeQUONMember(QUONLib *lib, int16 memberId);
	bool getQUONGroupCDi(QUONLib *lib, int16 groupId, int16 loadMembers);
	byte *getQUONMemberCDi(QUONLib *lib, int16 memberId);
	byte *memberAddr(QUONLib *lib, int16 memberId) const;
	// The member's data plus the reference's offset, when loaded and inside the member.
	byte *memberAddrOffset(QUONLib *lib, uint32 reference) const;
	uint32 memberSize(QUONLib *lib, int16 memberId) const;
	byte *groupAddr(QUONLib *lib, int16 groupId) const;
	static Common::Rect memberToRect(const byte *member);
	bool allocResourceIndex();
	void freeResourceIndex();
	bool libRead(Common::File *file, uint32 offset, byte *dest, uint32 length);
	bool loadGroupDirectory();
	bool attemptFreeIndex(QUONLib *lib, int16 memberId);
	void initBuffer(QUONLib *lib, uint32 offset);
	void nextBlock();

	// Unpacks a stored stream of srcSize bytes into size bytes; a stream that does not fill them
	// exactly is told once, of the file name names.
	void decompress(byte *dest, uint32 size, const byte *src, uint32 srcSize,
	                const Common::String &name = Common::String());
	// How many of size bytes the codes of a stored stream write, unpacking nothing.
	static uint32 unpackedLength(const byte *src, uint32 srcSize, uint32 size);
	// Unpacks (or copies, with flag 0x08) the current member from the CD-i read window.
	byte *decompressCDi(byte *dest, uint32 size, byte flags);

	// --- Per-type callbacks (they work on _curMember) ---
	static constexpr int kDefaultTableSize = 25;
	static constexpr uint32 kPictureHeaderSize = 24;
	// Fields of a picture resource.
	static constexpr int kPictureX = 6;
	static constexpr int kPictureY = 8;
	static constexpr int kPictureWidth = 10;
	static constexpr int kPictureHeight = 12;
	static constexpr int kPicturePixels = 18;
	static constexpr uint16 kPictureOwnPixels = 0x0010; // the pixels are not behind the header
	// A loaded picture's header words are in host order on both editions: its load callback turns
	// them from the archive's big-endian order, and allocPic and the animation player write them so.
	// View ports and the other CD-i display records keep the archive's big-endian words.
	static uint16 pictureWord(const byte *picture, int offset) { return READ_UINT16(picture + offset); }
	static int16 pictureShort(const byte *picture, int offset) { return (int16)READ_UINT16(picture + offset); }
	static void setPictureWord(byte *picture, int offset, uint16 value) { WRITE_UINT16(picture + offset, value); }
	void swapAllWords();
	void swapAllLongs();
	void swapPicHeader();
	void swapAndResolvePicDesc();
	void swapFirstWord();
	void swapFirstTwoWords();
	void swapFirstFourWords();
	void swapSpriteHeader();
	void freeSpriteCleanUp();
	// CD-i type callbacks: they unpack the current member from the read window first.
	void initDefault();
	void initPtr();
	void initPic();
	void initCMap();
	void initCycl();
	void initSoundMap();
	void initViewPort();
	void initViewPortList();
	void termDefault();
	void termPic();
	void termCycl();
	void termCyclRot();
	void stopCycle();
	// The pixels of a picture (archive order) mirrored from a loaded source picture.
	void mirrorHorizontal(const byte *source, byte *picture);
	void mirrorVertical(const byte *source, byte *picture);
	// Fills the two CD-i callback records: [0] for the main library, [1] for the second.
	void initCallbacksCDi();
	// CD-i layer services the callbacks use.
	typedef void (*AddRectHook)(byte *viewPort, uint16 value, byte *data);
	void setViewPortAddHook(byte *viewPort, int offset, AddRectHook hook);
	void addRectNoSaveBack(byte *viewPort, uint16 value, byte *data);
	void termViewPortList();
	void initVPGroup();
	void termVPGroup();

	// --- CD-i display: start-up, colour tables, fades, colour cycles, cursor, view ports ---
	typedef void (*ViewPortHook)(byte *viewPort);
	static constexpr int kColorTableWords = 260;
	// Where the colour table starts in plane A's field program.
	static constexpr int32 kColorTableInstruction = 20;
	// A saved cursor background position that means "none".
	static constexpr int16 kNoSavedCursor = -32000;

	// The CD-i start-up: display, interrupts, colours, input.
	bool initQUON();
	bool initGraphicsCDi();
	bool openVPath();
	bool setCompMode(int16 *pal, int32 *result);
	bool initColor();
	void showBumper();
	void setICF(int16 factorA, int16 factorB);
	void setPlaneTransparency(int16 mix, int16 keyA, int16 keyB);
	void fadeICF(int16 fromA, int16 toA, int16 fromB, int16 toB, int16 steps);
	// Swaps the hidden and shown display LCTs of plane A (bit 0) and plane B (bit 1).
	void setLCT(int16 planes);
	void setPackedColor(uint16 index, uint32 rgb);
	uint32 getPackedColor(uint16 index);
	void changeColorsImm();
	void startFade(byte *fade);
	// The fade work table of the view-port list and the number of its entries.
	byte *fadeWorkTable(int32 &entries) const;
	void doFadeInt();
	void startCycleCDi(byte *cycleSet, int16 mode);
	void doCycleInt();
	// Writes the changed colour range into plane A's field program and empties the range.
	void uploadChangedColors();

	bool initCursor();
	void termCursor();
	void setUpCursor(byte *picture, byte *viewPort, int16 mode);
	bool cursorColor(int32 colour, int32 rate);
	bool cursorPos(int16 x, int16 y);
	bool hideCursor();
	bool showCursor();

	static bool isViewPort(const byte *p) { return p && (p[0] & 0x80); }
	void drawPic(byte *source, byte *destination, int16 x, int16 y);
	// Tells a fault of the data drawn or shown (a picture drawn into a destination, a colour
	// record, or the like, with null for no destination) once for the two, naming the library
	// whose member holds the first, else the second, when one does.
	void displayFault(const byte *record, const byte *destination, const char *format, ...) GCC_PRINTF(4, 5);
	void fillPic(byte *picture, byte colour);
	uint16 readPix(byte *picture, int16 x, int16 y);
	void quickBox(byte *picture, int16 width, int16 height);
	bool clipRectCDi(byte *picture, int16 *rect);
	void restoreBack(byte *rects, uint16 count, byte *back, byte *page);
	void replaceBack(byte *rects, uint16 count, uint16 colour, byte *page);
	void setUpViewPort(byte *viewPort, byte *back, const byte *clip, ViewPortHook setUpHook, AddRectHook addHook,
	                   ViewPortHook restoreHook);
	void setUpNoSaveBack(byte *viewPort);
	void setUpSaveRect(byte *viewPort);
	void setUpFillRect(byte *viewPort);
	void restoreNoSaveBack(byte *viewPort);
	void restoreSaveRect(byte *viewPort);
	void restoreFillRect(byte *viewPort);
	ViewPortHook getViewPortHook(byte *viewPort, int offset);
	AddRectHook getViewPortAddHook(byte *viewPort, int offset);
	void setViewPortHook(byte *viewPort, int offset, ViewPortHook hook);
	static void setFlip(byte *viewPort);
	void flipPage();
	void waitFlip();
	byte *allocPic(int16 width, int16 height, int16 flags);
	void freePic(byte *picture);
	// The restore-mode hooks as the game hands them to view ports.
	static void setUpNoSaveBackCb(byte *viewPort);
	static void setUpSaveRectCb(byte *viewPort);
	static void setUpFillRectCb(byte *viewPort);
	static void restoreNoSaveBackCb(byte *viewPort);
	static void restoreSaveRectCb(byte *viewPort);
	static void restoreFillRectCb(byte *viewPort);
	// A view port's current page, or the picture itself.
	byte *currentPage(byte *picture) const;
	// Where the pixel data of a picture ends, or null when that is not known.
	const byte *pictureDataEnd(const byte *pixels) const;
	// The bytes of a picture's pixels that may be read or written: its width by its height, and no
	// more than the loaded member they lie in holds.
	uint32 heldPixelBytes(const byte *picture, const byte *pixels) const;
	void setUpPage(byte *viewPort, bool fill);
	// View port i of the group, or null.
	byte *viewPortAt(int i) const;
	void advancePage(byte *viewPort);
	void writeStartInstruction(byte *viewPort);
	// The start instruction of the displayed page's pixels.
	uint32 displayedStart(byte *viewPort) const;

	int32 _videoPath = 3; // the path "/video" opens as, until openVPath keeps its own
	int32 _audioPath = -1;
	int16 _cdiPal = 0;
	int16 _headerLines = 0, _linkLine = 0, _displayLines = 0;
	int32 _fctA = -1, _fctB = -1;
	int32 _headerLct[2] = { -1, -1 };
	int32 _displayLct[2][2] = { { -1, -1 }, { -1, -1 } }; // per plane: 1 and 2
	int32 _hiddenLct[2] = { -1, -1 }, _shownLct[2] = { -1, -1 };
	int16 _recordRects = 0;
	uint32 _colorTable[kColorTableWords] = {};
	int16 _colorLow = 256, _colorHigh = 0;
	byte _colorChanged = 0;
	byte _deferNextFlip = 0;
	byte _deferredLct = 0;
	int16 _fadeFirst = 0, _fadeLast = 0;
	uint16 _fadeStepsLeft = 0;
	byte *_cycleRecord[4] = {};
	int16 _cycleCountdown[4] = {};

	int16 _cursorX = 0, _cursorY = 0, _cursorOffsetX = 0, _cursorOffsetY = 0;
	int16 _cursorMode = 0, _cursorVisible = 0;
	int16 _cursorSavedX[3] = { kNoSavedCursor, kNoSavedCursor, kNoSavedCursor };
	int16 _cursorSavedY[3] = {};
	byte *_cursorViewPort = nullptr;
	byte *_cursorPicture = nullptr;
	byte *_cursorSave[3] = {};

	// Four big-endian 16-bit values (x, y, width, height), or null.
	const byte *_clipRect = nullptr;
	Common::Array<ViewPortHook> _viewPortHooks;
	// --- end of the CD-i display ---

	static constexpr int kCdiMainTypes = 32;
	static constexpr int kCdiSecondTypes = 31;
	// The tables of one CD-i callback record (the game replaces some entries).
	struct CdiCallbackTables {
		QUONCallback typeLoad[kCdiMainTypes] = {};
		QUONCallback typeFree[kCdiMainTypes] = {};
		QUONCallback memberLoad[1] = {};
		QUONCallback memberFree[1] = {};
		QUONCallback groupLoad[2] = {};
		QUONCallback groupFree[2] = {};
	};

	// The PC tables the game fills and points _pcCallbacks at.
	static QUONCallback _defaultTypeLoadCallbacks[kDefaultTableSize];
	static QUONCallback _defaultTypeFreeCallbacks[kDefaultTableSize];
	static QUONCallback _defaultMemberLoadCallbacks[kDefaultTableSize];
	static QUONCallback _defaultMemberFreeCallbacks[kDefaultTableSize];
	static QUONCallback _defaultGroupLoadCallbacks[kDefaultTableSize];
	static QUONCallback _defaultGroupFreeCallbacks[kDefaultTableSize];

	// --- Pictures and colours ---
	void quonPict2Pict(XPPicDesc *desc, const byte *picture);
	// Shows a picture at its own offset moved by (x, y); null shows nothing.
	void displayPic(const byte *picture, int16 x, int16 y, int16 layer);
	// Sets half 0 (entries to 127) or half 1 (from 128) of the palette from a colour map.
	void displayColors(const byte *colourMap, int16 layer, int16 half);
	byte getPixel(const byte *picture, int16 y, int16 x) const;
	void quonCycleToXPCycle(const byte *cycleSet, XPCycleState *states) const;
	static void unpackColors(int16 count, byte *colours);
	// Right and bottom edges included.
	static bool pointInRect(const Common::Rect *rect, int16 x, int16 y);
	static bool intersectRect(const Common::Rect *first, const Common::Rect *second, Common::Rect *out);
	// The path a PC data file is opened under; fatal when there is none.
	static Common::String assetPath(const Common::String &name);

	// The PC pointer from a cursor resource: its field at byte 18 refers to 16 x 16 pixel bytes.
	void setCursorPict(const byte *resource);

	// --- Record stores ---
	enum StoreStatus {
		kStoreDone = 0,
		kStoreNotSetUp = 1,
		kStoreNotFound = 3,
		kStoreNoRoom = 4
	};
	bool initVRam(int16 size);
	bool initCRS(int16 size);
	void freeVRam();
	// Stores a record, replacing an older one of the name; a record that does not fit leaves
	// the older one in place.
	bool vSave(const byte *data, uint16 size, const Common::String &name);
	bool vLoad(byte *dest, const Common::String &name);
	bool vDelete(const Common::String &name);
	bool findRecord(const Common::String &name, int32 &offset) const;
	byte *dataAddress(int32 offset) const;
	uint16 dataSize(int32 offset) const;
	// The CD-i non-volatile record "nvram_<name>" of the game's configuration, as hex digits.
	bool nvSave(const byte *data, const Common::String &name, uint16 size);
	bool nvLoad(byte *dest, const Common::String &name, uint16 size);

	// --- Moving sprites ---
	void setUpSSprite(SSprite *s, int16 frameCount, byte **frames, int16 frameRate, int16 vx, int16 vy);
	void setSSpriteFrames(SSprite *s, int16 frameCount, byte **frames, int16 frameRate);
	void displaySSprite(SSprite *s, int16 x, int16 y);
	void eraseSSprite(SSprite *s);
	static bool sSpriteAlive(const SSprite *s);
	static void setSSpriteVelocity(SSprite *s, int16 vx, int16 vy) { s->vx = vx; s->vy = vy; }
	static void getSSpriteVelocity(const SSprite *s, int16 *out) { out[0] = s->vx; out[1] = s->vy; }
	static void reverseSSpriteVelocity(SSprite *s) { s->vx = -s->vx; s->vy = -s->vy; }
	static void setSSpriteAccel(SSprite *s, int16 ax, int16 ay) { s->ax = ax; s->ay = ay; }
	static void getSSpriteAccel(const SSprite *s, int16 *out) { out[0] = s->ax; out[1] = s->ay; }
	static void addSSpriteAccel(SSprite *s, int16 dx, int16 dy) { s->ax += dx; s->ay += dy; }
	static void reverseSSpriteAccel(SSprite *s) { s->ax = -s->ax; s->ay = -s->ay; }
	static void setSSpriteDrag(SSprite *s, int16 dx, int16 dy) { s->dragX = dx; s->dragY = dy; }
	static void getSSpriteDrag(const SSprite *s, int16 *out) { out[0] = s->dragX; out[1] = s->dragY; }
	void setSSpriteXLimit(SSprite *s, int16 minimum, int16 maximum);
	void setSSpriteYLimit(SSprite *s, int16 minimum, int16 maximum);
	void setSSpriteStart(SSprite *s, int16 delay, int16 x, int16 y);
	void setSSpriteStop(SSprite *s, int16 delay);
	void setSSpritePath(SSprite *s, const int16 *path, int16 points, SSpritePathEnd pathEnd);
	void setSSpriteCollision(SSprite *s, const int16 *box);
	static Common::Point getSSpriteLoc(const SSprite *s);
	static void setSSpriteInfo(SSprite *s, int16 info) { s->info = info; }
	static int16 getSSpriteInfo(const SSprite *s) { return s->info; }
	static void freezeSSprite(SSprite *s) { s->flags |= SSprite::kFrozen; }
	static void unfreezeSSprite(SSprite *s) { s->flags &= ~SSprite::kFrozen; }
	// Edges count as inside; coordinates compare as unsigned 16-bit values.
	static bool inSSprite(const SSprite *s, int16 x, int16 y);
	static bool sSpriteCollide(const SSprite *a, const SSprite *b);
	void animateSSprite(SSprite *s, int16 layer);

	// --- References ---
	// Resolves the big-endian reference field into a handle, or defers it.
	void resolveIt(byte *field);
	void resolvePendingFixups();
	void resolveFunction(byte *field);
	void resolveAllRefs();
	byte *getResolvedPtr(const byte *base, int offset) const;
	void setResolvedPtr(byte *base, int offset, byte *pointer);

	// --- Fields ---
	const ADGameDescription *_gameDescription;
	Common::RandomSource _rnd;
	DisplaySpecs _displaySpecs[2];
	Common::ScopedPtr<XpLib> _xp;
	bool _extendedViewport;
	bool _isDemo;
	bool _isCDi;

	Common::ScopedPtr<CdiCompositor> _cdiCompositor;
	bool _palMode;

	IntState _intState;
	IntState *_curIntState;
	IntNode *_intList;
	IntNode _fadeNode;
	IntNode _cycleNode;
	DrawInfo _drawInfo;

	ControllerData _controllers[4];
	int16 _controllerCount;
	uint32 _hostButtons;

	struct SignalSlot {
		SignalHandler handler = nullptr;
		int32 argument = 0;
		bool busy = false;
		byte deferred = 0; // runs still owed
	};
	SignalSlot _signals[kSignalSlots];
	int32 _videoSignal;
	uint32 _fieldClockStart;
	uint32 _fieldsRun;
	bool _clockStarted;
	int32 _heartbeatDepth;
	// A heartbeat that follows the last one with nothing run in between that writes plane
	// memory; every other heartbeat counts a write to it (for what the game ran before it).
	bool _quietHeartbeat;
	void quietHeartbeat() {
		_quietHeartbeat = true;
		pumpSignals();
	}
	// A page flip waits for the flip interval to run out.
	bool _flipPending;

	Common::ScopedPtr<CdiStreamPlayer> _cdiStreamPlayer;
	Common::ScopedPtr<CdiMpegPlayer> _cdiMpegPlayer;
	Common::ScopedPtr<CdiAudio> _cdiAudio;
	Common::ScopedPtr<CdiPointer> _cdiPointer;
	bool _mpegClipsPresent;
	Common::String _gameFailure;
	// Members told to be too short for what is read from them.
	mutable Common::Array<const byte *> _toldShortMembers;
	// Callback numbers told to be outside their tables, each with its library and table.
	struct ToldCallback {
		Common::String lib;
		const char *table;
		uint index;
	};
	Common::Array<ToldCallback> _toldCallbacks;
	// Faults of the data drawn or shown, each told once for its record and destination.
	struct ToldDisplayFault {
		const byte *record, *destination;
		const char *what;
	};
	Common::Array<ToldDisplayFault> _toldDisplayFaults;

	AlarmEntry _alarms[4];
	SoundmapDesc _soundmapDesc;
	FhAudioSlot _audioSlots[2][10];
	DsFile _rlaFile;
	DsBufferSet _rlaBufferSet;
	ControllerRecord _rlaController;

	// Resource libraries and references.
	byte _sectorBuffer[2324];
	QUONLib *_bufferLib;
	uint32 _bufferStart;
	const byte *_readCursor;
	const byte *_readEnd;
	int32 _readAvail;
	Common::Array<QUONCallback> _resolvedFunctions;
	QUONLib *_mainLib;
	QUONCallbacks _pcCallbacks;
	int16 _pendingCapacity;
	byte **_pendingFixups;
	// A handle is bit 31, a generation and an index into these: an entry whose block was released
	// is handed out again under its next generation, so that the table holds what is named now,
	// not every handle of the play, and a handle kept from before names nothing. An entry whose
	// generations are used up is left null for good.
	Common::Array<byte *> _resolvedPtrs;
	Common::Array<uint16> _resolvedGenerations;
	Common::Array<uint32> _freeHandles;
	bool _handlesFullTold = false;
	// The handles naming each address, by address: releasing a block visits only the handles into
	// it, and gives back their entries here.
	struct HandlesAt {
		uint32 first = 0;
		Common::Array<uint32> more;
	};
	std::map<const byte *, HandlesAt> _handlesAt;
	// Set once more addresses are named than the index holds: a release then walks every handle.
	bool _handleIndexDropped = false;
	// Handles visited by forgetResolvedPtrs, for the tests of its cost.
	uint32 _forgetSteps = 0;
	Common::File *_cachedFile;
	uint32 _cachedFilePos;
	QUONLib *_curLib;
	QUONHeader _header;
	QUONGroupEntry *_curGroup;
	int16 _loadDepth;
	byte *_curDirectory;
	QUONMemberEntry *_curMember;
	int16 _pendingCount;

	// CD-i callback records, colour cycling, view ports and fading.
	CdiCallbackTables _cdiTables[2];
	QUONCallbacks _cdiCallbacks[2];
	byte *_cycleSet;
	uint16 _cycleFlags;
	byte *_viewPortList;
	byte *_viewPortEntries;
	uint16 _fadeState; // the first word of the CD-i fade state
	Common::Array<AddRectHook> _addRectHooks;

	// The animation file the game plays from, the stream reader and the player.
	RTFResource *_avFile;
	RTFReaderState _rtf;
	byte *_avRing;
	uint32 _avRingSize;
	uint32 _avNextBufferSize;
	int16 _avSkipLevel;
	byte *_avPalette1;
	byte *_avPalette0;
	uint32 _avSavedInactivity;
	uint32 _avSavedSaver;
	int16 _avSkipAccount;
	int16 _avX, _avY;
	XPPicDesc _avPics[2];
	int16 _animSavedInactivity;
	byte *_animBuffer;

	// Record store.
	int32 _vramCount;
	int32 _vramUsed;
	byte *_vramBlock;
	int32 _vramCapacity;
	int32 _vramStatus;

private:
	const byte *mirrorSourcePixels(const byte *source, const byte *picture) const;
	// Whether count pixels from offset lie in those of a loaded picture that others share.
	bool sharedPixelsFit(const byte *source, const byte *sourcePixels, uint32 offset, uint32 count) const;
	void freeAllPackets();
	RTFPacket *nextSoundPacket(const RTFPacket *packet) const;
	void sendSound(RTFPacket *packet);
	// readPacket; the end mark ends the reading.
	void readOnePacket();
	// The frame-skipping rule for frames that may be dropped.
	bool frameDue(const RTFPacket &packet);
	// Runs the callback of the library's table that index names; an index outside the table is
	// told once, naming the library.
	// kind names the table in what is told: "type load", "member free" and so on.
	void runCallback(const QUONLib *lib, QUONCallback *table, uint32 tableSize, uint index, const char *kind);
	void swapWords(const uint32 *offsets, int count);
	// Bytes from pointer to the end of the loaded member that holds it (0: none does).
	uint32 loadedBytesFrom(const byte *pointer) const;
	// Whether pointer lies in a loaded member or at its end, and the member's bytes from there.
	bool inLoadedMember(const byte *pointer, uint32 &left) const;
	// The loaded member that holds pointer, else one it ends (null: none); holder, when given,
	// receives its library.
	const QUONMemberEntry *loadedMemberAt(const byte *pointer, const QUONLib **holder = nullptr) const;

	int16 recordTotal(int32 offset) const;
	int16 recordNameLength(int32 offset) const;
	void runSSpriteTimers(SSprite *s);
	void drawSSprite(SSprite *s, int16 layer);
	// decompressCDi into a given buffer.
	byte *unpackWindow(byte *dest, uint32 size, byte flags);
	// Follows the codes of the read window for an output of size bytes, writing them into dest
	// unless it is null; returns the bytes written, and in fault the warning of a stream that
	// broke off (null when it ended well).
	uint32 walkWindow(byte *dest, uint32 size, byte flags, const char *&fault);
	// Points the read window at the member m of the current group.
	bool openReadWindow(QUONLib *lib, QUONGroupEntry &group, const QUONMemberEntry &m);
	QUONGroupEntry *groupEntry(QUONLib *lib, uint16 id) const;
	// The entry of a member whose group's directory is loaded, or null.
	QUONMemberEntry *loadedDirectoryMember(QUONLib *lib, uint16 id) const;
	// Makes the group of id current and loads its member directory.
	bool enterGroup(QUONLib *lib, uint16 id);
	// enterGroup, then makes the member current; null when there is no such member.
	QUONMemberEntry *enterMember(QUONLib *lib, uint16 id);
	uint32 storedLength(const QUONGroupEntry &group, uint index) const;
	// The bytes a library file holds for its members (on the disc, the sectors' user data).
	uint32 libFileSize(Common::File *file) const;
	// Whether a member's bytes lie in its library file and it is no larger than a member can be;
	// a member that is not is told as routine's, naming the library.
	bool memberFitsLibrary(QUONLib *lib, const QUONGroupEntry &group, uint index, const char *routine) const;
	uint32 appendResolved(byte *pointer);
	void releaseHandle(uint32 index);
	// What a handle's value names now: null for a value that is no handle or one released.
	byte *handleTarget(uint32 value) const;
	// Clears the handles into a released member.
	void forgetResolvedPtrs(const byte *data, uint32 size);
	// The faults told once of the bytes of a block being released: told again of what is
	// loaded there next, and not kept for every block a long play loads.
	void forgetToldFaults(const byte *data, uint32 size);

	Common::Array<Common::ScopedPtr<QUONLib>> _openLibs;
	Common::Array<Common::ScopedPtr<RTFResource>> _rtfResources;
	Common::Array<Common::ScopedPtr<RTFPacket>> _rtfPackets;
};

// The one engine object; plain-function callbacks reach the engine through it.
extern QuonEngine *g_engine;

// The game's clock in milliseconds: the host's clock without the time the engine was paused
// (the host's menu open), which a load does not set back, so that timers, frame pacing, sound
// deadlines and the disc's play take up where they were. Without an engine, the host's clock.
uint32 gameMillis();

// Trampolines of the per-field fade and colour-cycle nodes and of the CD-i devices.
void doFadeIntCb();
void doCycleIntCb();
void dispatchSignalCb(int32 signal);
void videoSigCb(int32 ignored);
void dsFmvInterceptCb(int32 value);
// Trampolines of the disc animation player.
void rlNextCb(uint32 reason, DsBuffer *buffer);
void demoRlNextCb(uint32 reason, DsBuffer *buffer);
void clutNextCb(uint32 reason, DsBuffer *buffer);
void rlDoneCb(uint32 reason, uint32 value);
// Trampolines of the disc stream system's signals.
void dsVideoSignalHandlerCb(int32 channel);
void dsAudioSignalHandlerCb(int32 channel);
void dsDataSignalHandlerCb(int32 channel);
void dsPcbSignalHandlerCb(int32 code);
void dsSeekSignalHandlerCb(int32 code);
void dsReadDataSignalHandlerCb(int32 code);
void dsDefaultDiscErrorCb();

// The PC per-type callbacks.
void noOpCb();
void swapAllWordsCb();
void swapAllLongsCb();
void swapPicHeaderCb();
void swapAndResolvePicDescCb();
void swapFirstWordCb();
void swapFirstTwoWordsCb();
void swapFirstFourWordsCb();
void swapSpriteHeaderCb();
void freeSpriteCleanUpCb();

// The CD-i per-type callbacks and the CD-i layer's view-port and sound-map callbacks.
void initDefaultCb();
void initDefaultWordsCb();
void initDefaultLongsCb();
void initDefaultTwoWordsCb();
void initDefaultFourWordsCb();
void initPtrCb();
void initPicCb();
void initCMapCb();
void initCyclCb();
void initSoundMapCb();
void initViewPortCb();
void initViewPortListCb();
void termDefaultCb();
void termPicCb();
void termCyclCb();
void termCyclRotCb();
void termViewPortListCb();
void termSoundMapCb();
void initVPGroupCb();
void termVPGroupCb();
void addRectNoSaveBackCb(byte *viewPort, uint16 value, byte *data);

} // End of namespace Quon

#endif
