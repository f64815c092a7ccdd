// The MPEG devices "/mv" and "/ma" as the game calls them, and the full-motion-video layer of
// the disc stream system: it opens both devices, starts them for the MPEG channel of a play and
// turns the decoder's events into the game's video and audio callbacks.

#include "common/endian.h"

#include "quon/cdi/compositor.h"
#include "quon/cdi/devices.h"
#include "quon/quon.h"

namespace Quon {

namespace {

// Fields of the MPEG channel's label entry that a play hands to the devices.
const uint32 kLabelVideoStream = 6;
// A big-endian 16-bit stream number like the video one at 6. The select and audio control fields
// below are single bytes.
const uint32 kLabelAudioStream = 8;
const uint32 kLabelSelect = 10;
const uint32 kLabelAudioControl = 11;
// The decoder's picture area, in its double-resolution units.
const int32 kFmvWidth = 768;
const int32 kFmvHeight625 = 560;
const int32 kFmvHeight525 = 480;
const uint32 kFmvFullVolume = 0x00800080;
// Trigger bits the layer always asks for, and its events.
const uint32 kVideoTriggerBase = 0x1141;
// Besides the class bit, each base holds the events its handler needs whatever the game asks for.
// 0x1141 is 0x1000 with ended, stopped and abort, and 0x809 is 0x800 with stopped and ended. The
// decoded bit 0x02 is left out because dsFmvSetVideoTriggers adds it when needed.
const uint32 kAudioTriggerBase = 0x809;
const uint32 kVideoClass = 0x1000;
const uint32 kAudioClass = 0x0800;
const int32 kVideoDecoded = 0x02;
const int32 kVideoEnded = 0x40;
const int32 kVideoStopped = 0x100;
const int32 kVideoAbortEvent = 0x01;
const int32 kAudioEnded = 0x01;
const int32 kAudioStopped = 0x08;

} // End of anonymous namespace

// A plain function in front of the member, reaching the engine through g_engine. A code that comes
// while there is no engine is dropped.
void dsFmvInterceptCb(int32 value) {
	if (g_engine)
		g_engine->dsFmvIntercept(value);
}

// --- Device calls ---

bool QuonEngine::checkMpegVideo(int32 path) {
	// The device has one fixed path number, so an equality test is enough. Without a player the
	// path counts as bad too, and the errno tells the caller why the call returned -1.
	if (_cdiMpegPlayer && path == kCdiMpegVideoPath)
		return true;
	_cdiCompositor->setErrno(kCdiErrBadPath);
	return false;
}

bool QuonEngine::checkMpegAudio(int32 path) {
	if (_cdiMpegPlayer && path == kCdiMpegAudioPath)
		return true;
	_cdiCompositor->setErrno(kCdiErrBadPath);
	return false;
}

// The device calls share this shape: the path check comes first and sets the errno, and the player
// is reached only when it passes.
int32 QuonEngine::mvCreate(int32 path, int32 mode) {
	return checkMpegVideo(path) ? _cdiMpegPlayer->videoCreate(mode) : -1;
}

int32 QuonEngine::mvClose(int32 path, int32 channel) {
	return checkMpegVideo(path) ? _cdiMpegPlayer->videoClose(channel) : -1;
}

int32 QuonEngine::mvRelease(int32 path) {
	return checkMpegVideo(path) ? _cdiMpegPlayer->videoRelease() : -1;
}

int32 QuonEngine::mvOff(int32 path) {
	return checkMpegVideo(path) ? _cdiMpegPlayer->videoOff() : -1;
}

int32 QuonEngine::mvAbort(int32 path) {
	return checkMpegVideo(path) ? _cdiMpegPlayer->videoAbort() : -1;
}

int32 QuonEngine::mvHide(int32 path) {
	return checkMpegVideo(path) ? _cdiMpegPlayer->videoHide() : -1;
}

int32 QuonEngine::mvShow(int32 path, int32 ignored) {
	(void)ignored;
	return checkMpegVideo(path) ? _cdiMpegPlayer->videoShow() : -1;
}

int32 QuonEngine::mvBorcol(int32 path, int32 channel, int32 r, int32 g, int32 b) {
	(void)channel;
	return checkMpegVideo(path) ? _cdiMpegPlayer->videoBorder(r, g, b) : -1;
}

int32 QuonEngine::mvSelstrm(int32 path, int32 channel, int32 stream, int32 a, int32 b, int32 c) {
	(void)channel;
	(void)a;
	(void)b;
	(void)c;
	return checkMpegVideo(path) ? _cdiMpegPlayer->videoSelectStream(stream) : -1;
}

int32 QuonEngine::mvOrg(int32 path, int32 channel, int32 x, int32 y, int32 ignored) {
	(void)channel;
	(void)ignored;
	return checkMpegVideo(path) ? _cdiMpegPlayer->videoOrigin(x, y) : -1;
}

int32 QuonEngine::mvPos(int32 path, int32 channel, int32 x, int32 y, int32 ignored) {
	(void)channel;
	(void)ignored;
	return checkMpegVideo(path) ? _cdiMpegPlayer->videoPosition(x, y) : -1;
}

int32 QuonEngine::mvImgsize(int32 path, int32 channel, int32 w, int32 h, int32 ignored) {
	(void)channel;
	(void)w;
	(void)h;
	(void)ignored;
	// The size is accepted but not passed on, so a wrong path is the one way this call fails.
	return checkMpegVideo(path) ? 0 : -1;
}

int32 QuonEngine::mvWindow(int32 path, int32 channel, int32 x, int32 y, int32 w, int32 h, int32 ignored) {
	(void)channel;
	(void)ignored;
	return checkMpegVideo(path) ? _cdiMpegPlayer->videoWindow(x, y, w, h) : -1;
}

int32 QuonEngine::mvTrigger(int32 path, int32 mask) {
	return checkMpegVideo(path) ? _cdiMpegPlayer->videoTrigger(mask) : -1;
}

int32 QuonEngine::mvStatus(int32 path, byte *out) {
	return checkMpegVideo(path) ? _cdiMpegPlayer->videoStatus(out) : -1;
}

int32 QuonEngine::mvCdplay(int32 path, int32 channel, int32 flags, int32 stream, const DsPcl *list, DsStatBlock *status,
                           int32 mode, int32 ignored) {
	(void)channel;
	(void)stream;
	(void)status;
	(void)ignored;
	if (!checkMpegVideo(path))
		return -1;
	// A play with flags is refused with its own errno, so the caller can tell it from a bad path.
	if (flags != 0) {
		_cdiCompositor->setErrno(kCdiErrBadArgument);
		return -1;
	}
	return _cdiMpegPlayer->videoPlay(list, mode);
}

int32 QuonEngine::maCreate(int32 path, int32 mode) {
	return checkMpegAudio(path) ? _cdiMpegPlayer->audioCreate(mode) : -1;
}

int32 QuonEngine::maClose(int32 path, int32 channel) {
	return checkMpegAudio(path) ? _cdiMpegPlayer->audioClose(channel) : -1;
}

int32 QuonEngine::maRelease(int32 path) {
	return checkMpegAudio(path) ? _cdiMpegPlayer->audioRelease() : -1;
}

int32 QuonEngine::maAbort(int32 path) {
	return checkMpegAudio(path) ? _cdiMpegPlayer->audioAbort() : -1;
}

int32 QuonEngine::maCntrl(int32 path, int32 channel, uint32 attenuation, int32 x) {
	(void)channel;
	return checkMpegAudio(path) ? _cdiMpegPlayer->audioControl(attenuation, x) : -1;
}

int32 QuonEngine::maTrigger(int32 path, int32 mask) {
	return checkMpegAudio(path) ? _cdiMpegPlayer->audioTrigger(mask) : -1;
}

int32 QuonEngine::maCdplay(int32 path, int32 channel, int32 stream, const DsPcl *list, DsStatBlock *status,
                           int32 syncPath, int32 ignored) {
	(void)channel;
	(void)stream;
	(void)status;
	(void)ignored;
	// The player is told just whether the sound follows the video device, so the path number is
	// reduced to a yes or no here.
	return checkMpegAudio(path) ? _cdiMpegPlayer->audioPlay(list, syncPath == kCdiMpegVideoPath) : -1;
}

// --- The full-motion-video layer ---

namespace {

// A call of the layer fails with -1, unless there was only nothing to abort.
bool failed(const CdiCompositor &compositor, int32 result) {
	// The errno is read only for a result of -1, so a value left from an earlier call cannot turn
	// a success into a failure.
	return result == -1 && compositor.getErrno() != kCdiErrNothingToAbort;
}

} // End of anonymous namespace

// Without both device names nothing is opened and the result is still 0, so ordinary streams work
// without MPEG. If a later step fails, what is already open stays in the members, and dsInit then
// runs dsTerm, which closes it through dsFmvTerm.
int32 QuonEngine::dsFmvInit() {
	const Common::String videoName = csdDevnameMem('Z', 1);
	const Common::String audioName = csdDevnameMem('[', 1);
	if (videoName.empty() || audioName.empty())
		return 0;
	const CdiCompositor &c = *_cdiCompositor;
	_dsMpegVideoPath = osOpen(videoName, 0);
	if (failed(c, _dsMpegVideoPath))
		return -1;
	_fmvVideoMap = mvCreate(_dsMpegVideoPath, 1);
	if (failed(c, _fmvVideoMap) || failed(c, dsFmvSetVideoTriggers(0)))
		return -1;
	_dsMpegAudioPath = osOpen(audioName, 0);
	if (failed(c, _dsMpegAudioPath))
		return -1;
	_fmvAudioMap = maCreate(_dsMpegAudioPath, 1);
	if (failed(c, _fmvAudioMap) || failed(c, dsFmvSetAudioTriggers(0)))
		return -1;
	// The results are not checked, so a failure here does not fail the init. The picture stays
	// hidden until the first decoded one is placed by dsFmvVideoSignalHandler.
	mvBorcol(_dsMpegVideoPath, _fmvVideoMap, 16, 16, 16);
	mvHide(_dsMpegVideoPath);
	return 0;
}

// Two masks result. The stored one is the game's own, cut to ten bits, and later filters what the
// callback gets. The word for the device adds the events the layer needs. A mask of 0x04 is sent
// as 0x1145, or as 0x1147 while the first picture is awaited.
int32 QuonEngine::dsFmvSetVideoTriggers(uint32 mask) {
	_fmvVideoTriggerMask = mask & 0x3FF;
	uint32 word = mask | kVideoTriggerBase;
	// dsFmvPlay sets the triggers before it resets _fmvFirstPictureShown, which may still be 1
	// from an earlier play. The test of _dsMpegActive gets the decoded event requested in that
	// case as well.
	if (_dsMpegActive == 0 || _fmvFirstPictureShown == 0)
		word |= kVideoDecoded;
	return failed(*_cdiCompositor, mvTrigger(_dsMpegVideoPath, (int32)word)) ? -1 : 0;
}

int32 QuonEngine::dsFmvSetAudioTriggers(uint32 mask) {
	// Five bits of the game's mask are kept for the callback. A mask of 0 still sends 0x809 to the
	// device, so the layer hears of the end and the stop.
	_fmvAudioTriggerMask = mask & 0x1F;
	return failed(*_cdiCompositor, maTrigger(_dsMpegAudioPath, (int32)(mask | kAudioTriggerBase))) ? -1 : 0;
}

int32 QuonEngine::dsFmvPlay() {
	// MPEG play alternates between two buffers of each list.
	for (DsChannel &channel : _dsChannels) {
		for (int kind = 0; kind < 3; kind++) {
			// The next dsPlay closes the rings over three entries again through linkRings, so this
			// linking lasts for one play.
			channel.pcls[kind][0].next = &channel.pcls[kind][1];
			channel.pcls[kind][1].next = &channel.pcls[kind][0];
		}
	}
	// dsSeek must have given the channel its label and dsPlay must have picked the MPEG channel
	// before this runs.
	if (_dsMpegChannel < 0 || _dsMpegChannel >= kDsChannels || !_dsChannels[_dsMpegChannel].label)
		return -1;
	const DsChannel &channel = _dsChannels[_dsMpegChannel];
	const byte *label = channel.label;
	const CdiCompositor &c = *_cdiCompositor;
	const int32 video = _dsMpegVideoPath;
	const int32 audio = _dsMpegAudioPath;
	// The chain ends at the first call that fails. It hides the picture and puts origin, position
	// and window back to the full area, so nothing of an earlier clip's placement remains before
	// the first picture is centred.
	if (failed(c, mvSelstrm(video, _fmvVideoMap, label[kLabelSelect], 0, 0, 0)) ||
	    failed(c, mvOrg(video, _fmvVideoMap, 0, 0, 0)) || failed(c, mvHide(video)) ||
	    failed(c, mvImgsize(video, _fmvVideoMap, kFmvWidth, kFmvHeight625, 30)) || failed(c, mvPos(video, _fmvVideoMap, 0, 0, 0)) ||
	    failed(c, mvWindow(video, _fmvVideoMap, 0, 0, kFmvWidth, kFmvHeight625, 0)) ||
	    failed(c, maCntrl(audio, _fmvAudioMap, kFmvFullVolume, label[kLabelAudioControl])) ||
	    failed(c, dsFmvSetVideoTriggers(_fmvVideoTriggerMask)) || failed(c, dsFmvSetAudioTriggers(_fmvAudioTriggerMask)))
		return -1;
	_fmvVideoStatus = DsStatBlock();
	if (failed(c, mvCdplay(video, _fmvVideoMap, 0, READ_BE_UINT16(label + kLabelVideoStream), channel.current[0],
	                       &_fmvVideoStatus, -2, 0)))
		return -1;
	_fmvAudioStatus = DsStatBlock();
	// The video path goes in as the path to follow, which maCdplay turns into the request to run
	// with the pictures.
	if (failed(c, maCdplay(audio, _fmvAudioMap, READ_BE_UINT16(label + kLabelAudioStream), channel.current[1],
	                       &_fmvAudioStatus, video, 0)))
		return -1;
	// The state changes only once both devices have taken the play.
	_fmvFirstPictureShown = 0;
	_fmvAbortAtEnd = false;
	_dsMpegActive = 1;
	_fmvStatus |= kFmvVideoPlaying | kFmvAudioPlaying;
	// A finished bit left from an earlier clip would make dsFmvPlayEnded cut this one off as soon
	// as the disc data ends.
	_fmvStatus &= ~(uint32)(kFmvVideoFinished | kFmvVideoStopped | kFmvAudioFinished | kFmvAudioStopped);
	return 0;
}

void QuonEngine::dsFmvIntercept(int32 code) {
	// The top five bits of the low word give the class. 0x1042 gives 0x1000 and goes to the video
	// handler, 0x0809 gives 0x0800 and goes to the audio handler. A code with both class bits
	// gives 0x1800, matches neither and is forwarded.
	const uint32 kind = (uint32)code & 0xF800;
	if (kind == kVideoClass)
		dsFmvVideoSignalHandler(code);
	else if (kind == kAudioClass)
		dsFmvAudioSignalHandler(code);
	else if (_dsSignalForwarder)
		_dsSignalForwarder(code);
}

// One word can carry several events, so each bit is tested by itself. The game's callback comes
// last and finds the status already brought up to date.
void QuonEngine::dsFmvVideoSignalHandler(int32 events) {
	if ((events & kVideoDecoded) && !_fmvFirstPictureShown) {
		// The first picture comes up centred on the screen.
		byte status[32];
		// Width and height are copied in the machine's own byte order, unlike the big-endian label
		// fields. If the status call fails, the picture is shown where dsFmvPlay put it.
		if (mvStatus(_dsMpegVideoPath, status) != -1) {
			uint16 w, h;
			memcpy(&w, status + 10, 2);
			memcpy(&h, status + 12, 2);
			const int32 height = _dsPal ? kFmvHeight625 : kFmvHeight525;
			// For a 704 by 480 picture on a 560 line screen this gives x = (768 - 704) / 2 = 32
			// and y = (560 - 480) / 2 = 40.
			mvPos(_dsMpegVideoPath, _fmvVideoMap, (kFmvWidth - w) / 2, (height - h) / 2, 0);
			mvWindow(_dsMpegVideoPath, _fmvVideoMap, 0, 0, w, h, 0);
		}
		mvShow(_dsMpegVideoPath, 0);
		// The flag must be set before the triggers are sent again, since dsFmvSetVideoTriggers
		// reads it. In the other order the decoded event would stay requested for the rest of the
		// clip.
		_fmvFirstPictureShown = 1;
		dsFmvSetVideoTriggers(_fmvVideoTriggerMask);
	}
	if (events & kVideoEnded) {
		_fmvStatus |= kFmvVideoFinished;
		// The disc data ended earlier and dsFmvPlayEnded left the abort to this event.
		if (_fmvAbortAtEnd)
			dsFmvAbort();
	}
	if (events & kVideoStopped) {
		_fmvStatus |= kFmvVideoStopped;
		dsFmvVideoAbort();
	}
	if (events & kVideoAbortEvent)
		dsFmvVideoAbort();
	// The layer's own events are filtered out here. With a game mask of 0x40, events 0x1042 give
	// 0x40, while with a mask of 0 there is no callback.
	const uint32 r = _fmvVideoTriggerMask & (uint32)events & 0x3FF;
	if (r != 0)
		dsCallback(kFmvReasonVideo, _fmvVideoCb, r);
}

void QuonEngine::dsFmvAudioSignalHandler(int32 events) {
	// The end of the sound is just noted. The playing bit stays until dsFmvAudioAbort, so
	// _dsMpegActive stays set as well.
	if (events & kAudioEnded)
		_fmvStatus |= kFmvAudioFinished;
	if (events & kAudioStopped) {
		_fmvStatus |= kFmvAudioStopped;
		dsFmvAudioAbort();
	}
	const uint32 r = _fmvAudioTriggerMask & (uint32)events & 0x1F;
	if (r != 0)
		dsCallback(kFmvReasonAudio, _fmvAudioCb, r);
}

void QuonEngine::dsFmvVideoAbort() {
	// The playing bit keeps a second abort from reaching the device again. The finished bit is set
	// for an aborted clip too, because dsFmvTerm releases the device only when it finds it.
	if (_fmvStatus & kFmvVideoPlaying) {
		mvAbort(_dsMpegVideoPath);
		_fmvStatus &= ~(uint32)kFmvVideoPlaying;
		_fmvStatus |= kFmvVideoFinished;
	}
	// Whichever of the two aborts comes last clears _dsMpegActive, so their order does not matter.
	if (!(_fmvStatus & kFmvAudioPlaying))
		_dsMpegActive = 0;
}

void QuonEngine::dsFmvAudioAbort() {
	if (_fmvStatus & kFmvAudioPlaying) {
		maAbort(_dsMpegAudioPath);
		_fmvStatus &= ~(uint32)kFmvAudioPlaying;
		_fmvStatus |= kFmvAudioFinished;
	}
	if (!(_fmvStatus & kFmvVideoPlaying))
		_dsMpegActive = 0;
}

void QuonEngine::dsFmvPlayEnded() {
	// The pictures run behind the disc by their pre-roll; stopping with the disc would lose
	// the end of every clip.
	if (_cdiMpegPlayer && _cdiMpegPlayer->showing() && !(_fmvStatus & kFmvVideoFinished)) {
		// The abort is put off until the decoder reports the end of the pictures. With nothing
		// showing, or the pictures already finished, it happens at once below.
		_fmvAbortAtEnd = true;
		return;
	}
	dsFmvAbort();
}

void QuonEngine::dsFmvAbort() {
	// Cleared even when nothing is active, so a delayed abort cannot carry over into another play.
	_fmvAbortAtEnd = false;
	if (_dsMpegActive) {
		dsFmvVideoAbort();
		dsFmvAudioAbort();
	}
}

// Each path and map is tested by itself, so this also cleans up after an init that stopped
// halfway. The map is closed before the path it belongs to, and the -1 left behind makes a second
// call skip the device.
int32 QuonEngine::dsFmvTerm() {
	if (_dsMpegVideoPath != -1) {
		mvOff(_dsMpegVideoPath);
		if (_fmvStatus & kFmvVideoFinished)
			mvRelease(_dsMpegVideoPath);
		if (_fmvVideoMap != -1) {
			mvClose(_dsMpegVideoPath, _fmvVideoMap);
			_fmvVideoMap = -1;
		}
		osClose(_dsMpegVideoPath);
		_dsMpegVideoPath = -1;
	}
	if (_dsMpegAudioPath != -1) {
		if (_fmvAudioMap != -1)
			maCntrl(_dsMpegAudioPath, _fmvAudioMap, CdiMpegPlayer::kMuted, 0);
		if (_fmvStatus & kFmvAudioFinished)
			maRelease(_dsMpegAudioPath);
		if (_fmvAudioMap != -1) {
			maClose(_dsMpegAudioPath, _fmvAudioMap);
			_fmvAudioMap = -1;
		}
		osClose(_dsMpegAudioPath);
		_dsMpegAudioPath = -1;
	}
	_fmvVideoCb = nullptr;
	_fmvAudioCb = nullptr;
	_fmvVideoTriggerMask = 0;
	_fmvAudioTriggerMask = 0;
	return 0;
}

} // End of namespace Quon
