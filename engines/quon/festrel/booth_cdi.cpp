// The CD-i services of the booth game: the screen saver, unreadable disc files, controller
// reads that wake the screen, page pictures of view ports, and the game's real-time files.

#include "common/endian.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "gui/dialogs.h"

#include "quon/festrel/festrel.h"
#include "quon/xplib/xplib.h"

namespace Festrel {

using namespace Quon;

namespace {

const int16 kDimmed = 10;
const int16 kFullBright = 63;
const int kViewPortPageWord = 10;
const int kViewPortPages = 40;
const uint32 kHelpBlock = 2048;

} // End of anonymous namespace

// Each call counts one idle field. While one of the busy states holds, the count stands still but
// is not reset, so it goes on from its old value afterwards.
void FestrelEngine::screenSaverInt() {
	const bool busy = _showTitle || _tourPlaying || _helpPlaying || _idleRlaPlaying || _screenSaverOn || _awardRunning;
	// A disc error overrides the busy states, so the screen can still dim while discReadError()
	// shows its message.
	if (busy && !_discError)
		return;
	if (++_idleFieldCount >= (uint32)_screenSaverLimit) {
		_screenSaverOn = 1;
		setICF(kDimmed, kDimmed);
		cursorColor(0, kCursorBlink);
	}
}

bool FestrelEngine::ccReadController(int16 port, ControllerRecord *record) {
	const bool result = readController(port, record);
	// A direction other than -1 or bit 0 of either button counts as activity and restarts the idle
	// count, even when the screen is not dimmed.
	if (record->direction != -1 || (record->button1 & 1) || (record->button2 & 1)) {
		_idleFieldCount = 0;
		if (_screenSaverOn) {
			_screenSaverOn = 0;
			setICF(kFullBright, kFullBright);
			cursorColor(_cursorColor, kCursorBlink);
		}
	}
	return result;
}

void FestrelEngine::discReadError() {
	// Raised before the message and lowered after it, because screenSaverInt() reads this flag.
	_discError = 1;
	_streamAbort = 1;
	if (!shouldQuit()) {
		GUIErrorMessage(_("A file of the game could not be read. Check that the game files are complete and not damaged."));
		// The game ends with an error naming the file, not as if the player had quit.
		failGame(_dsErrorFile.empty() ? Common::String("FestrelEngine::discReadError(): A disc file could not be read")
		                              : "FestrelEngine::discReadError(): The file " + _dsErrorFile + " could not be read");
		quitGame();
	}
	_discError = 0;
}

byte *FestrelEngine::viewPortPagePic(byte *viewPort) {
	const uint16 page = READ_BE_UINT16(viewPort + kViewPortPageWord);
	// The references are four bytes each: page 2 is read at 40 + 4 * 2 = 48.
	return getResolvedPtr(viewPort, kViewPortPages + 4 * page);
}

void FestrelEngine::setDsCallbacks(DsCallback callback) {
	_dsRecordCb = callback;
	_dsAbortCb = callback;
	_dsErrorCb = callback;
}

// On failure after the open, the file is closed again here, so the caller has only its buffers to
// release. The second map is optional and skipped when its buffer is null.
bool FestrelEngine::openRtf(DsFile *file, const Common::String &name, uint16 fileNumber, byte *openBuffer,
                            byte *firstMap, byte *secondMap, DsBufferSet *set) {
	if (!_dsInitialized) {
		warning("FestrelEngine::openRtf(): The disc stream is not initialized");
		return false;
	}
	if (dsOpen(file, name, fileNumber, openBuffer, 1) == -1) {
		discReadWarning("FestrelEngine::openRtf(): The file %s could not be opened", name.c_str());
		return false;
	}
	// The file number fills the upper 16 bits and the map's index the lower ones: file 0xBBAC
	// gives 0xBBAC0000 for the first map and 0xBBAC0001 for the second.
	const int32 map = (int32)((uint32)fileNumber << 16);
	if (dsPreloadRtrMap(file, map, firstMap, 1) == -1) {
		discReadWarning("FestrelEngine::openRtf(): The first RTR map of %s could not be loaded", name.c_str());
		dsClose(file);
		return false;
	}
	if (secondMap && dsPreloadRtrMap(file, map + 1, secondMap, 1) == -1) {
		discReadWarning("FestrelEngine::openRtf(): The second RTR map of %s could not be loaded", name.c_str());
		dsClose(file);
		return false;
	}
	dsBufferSetInit(set, nullptr, nullptr, nullptr);
	return true;
}

void FestrelEngine::closeRtf(DsFile *file) {
	// The tag marks an open file, so a file without it is left alone.
	if (file->tag == kTagFile)
		dsClose(file);
}

bool FestrelEngine::openHelpRtf(DsFile *file, const Common::String &name, uint16 fileNumber, byte **bufferA,
                                byte **bufferB, DsBufferSet *set, DsCallback callback) {
	*bufferA = _xp->allocMem(kHelpBlock);
	*bufferB = _xp->allocMem(kHelpBlock);
	// Buffer A serves the opening of the file and buffer B its first map. The callbacks are set
	// only once the file is open; on failure both pointers end as null.
	if (*bufferA && *bufferB && openRtf(file, name, fileNumber, *bufferA, *bufferB, nullptr, set)) {
		setDsCallbacks(callback);
		return true;
	}
	_xp->freeMem(*bufferB);
	_xp->freeMem(*bufferA);
	*bufferA = *bufferB = nullptr;
	return false;
}

void FestrelEngine::closeHelpRtf(DsFile *file, uint16 fileNumber, byte **bufferA, byte **bufferB) {
	// The order matters: the play stops before its callbacks go, the map is dropped before its
	// buffer B is freed, and the file is closed before buffer A.
	if (_dsPlaying)
		dsAbort();
	setDsCallbacks(nullptr);
	dsDumpRtrMap(file, (int32)((uint32)fileNumber << 16));
	_xp->freeMem(*bufferB);
	*bufferB = nullptr;
	closeRtf(file);
	_xp->freeMem(*bufferA);
	*bufferA = nullptr;
}

} // End of namespace Festrel
