// The help screens of Quibly's chase: three objects over the frozen maze that light up under the
// cursor; a click leaves the game, goes on playing or plays the spoken instructions, during which
// the second and third objects blink in step with the speech.

#include "quon/festrel/festrel.h"

#include "common/endian.h"
#include "common/textconsole.h"

#include "quon/xplib/xplib.h"

namespace Festrel {

using namespace Quon;

namespace {

// Offsets of a help entry (host order once loaded).
enum {
	kEntryKind = 0,
	kEntryPicture = 4,
	kEntryFlags = 6,
	kEntryFirst = 10,
	kEntryCount = 12,
	// Thirteen colours of 4 bytes fill offsets 14 to 65, so the normal colours start at 66.
	kEntryHighlight = 14,
	kEntryNormal = 66,
	// The smallest entry accepted ends where the normal colours begin; quiblyHelpColours() works
	// out how many of those fit.
	kEntryBytes = kEntryNormal
};
const uint32 kEntryLit = 1;
const int16 kHelpColours = 13;
const uint32 kHelpLabel = 0xBBB30001;
const uint32 kRecordEnded = 0x100000;

FestrelEngine *engine() {
	return static_cast<FestrelEngine *>(Quon::g_engine);
}

} // End of anonymous namespace

int16 FestrelEngine::quiblyHelpKind(const byte *entry) {
	return (int16)READ_UINT32(entry + kEntryKind);
}

bool FestrelEngine::quiblyHelpLit(const byte *entry) {
	return entry && (READ_UINT32(entry + kEntryFlags) & kEntryLit);
}

// Returns how many colours of the entry may be used; the entry must not be null. An entry of 96
// bytes has 30 left after the header and the highlight colours, which is 7 colours of 4 bytes on
// the CD-i and 10 of 3 bytes on the PC. A larger stored count is cut to that with a warning, and a
// negative one becomes 0.
int16 FestrelEngine::quiblyHelpColours(const byte *entry) const {
	// The colours reach the palette from the entry's own bytes: no more than it holds.
	const int16 count = (int16)READ_UINT16(entry + kEntryCount);
	const uint32 size = memberBytes(entry);
	const int16 per = _isCDi ? 4 : 3;
	const int16 held = size > kEntryNormal ? (int16)MIN<uint32>((size - kEntryNormal) / per, kHelpColours) : 0;
	if (count > held) {
		warning("FestrelEngine::hiliteQuiblyHelpObject(): The help object has %d colors; %d are used", count, held);
		return held;
	}
	return MAX<int16>(count, 0);
}

Common::Rect FestrelEngine::quiblyHelpBox(const byte *picture) {
	if (!picture)
		return Common::Rect();
	const int16 x = pictureShort(picture, kPictureX), y = pictureShort(picture, kPictureY);
	return Common::Rect(x, y, (int16)(x + pictureShort(picture, kPictureWidth)),
	                    (int16)(y + pictureShort(picture, kPictureHeight)));
}

// Tests the objects in order, so the first one wins where boxes overlap. With a left edge of 10, x
// = 10 is a hit on the CD-i but not on the PC. An object without a picture can't be hit.
byte *FestrelEngine::quiblyHelpObjectAt(int16 x, int16 y) const {
	for (int j = 0; j < 3; j++) {
		const Common::Rect r = quiblyHelpBox(_quiblyHelpPictures[j]);
		if (!_quiblyHelpEntries[j] || !_quiblyHelpPictures[j])
			continue;
		// The PC test is strict on every edge; the CD-i one takes the left and top edges in.
		const bool inside = _isCDi ? (r.left <= x && x < r.right && r.top <= y && y < r.bottom)
		                           : (r.left < x && x < r.right && r.top < y && y < r.bottom);
		if (inside)
			return _quiblyHelpEntries[j];
	}
	return nullptr;
}

// Sends the lit or the normal colours to the palette and notes the state in the entry's own flags,
// where quiblyHelpLit() reads it for the blinking. A null entry is ignored, so callers can pass
// the blinking or hovered object without a test.
void FestrelEngine::hiliteQuiblyHelpObject(byte *entry, int16 on) {
	if (!entry)
		return;
	const int16 count = quiblyHelpColours(entry);
	setHelpColors(entry + (on ? kEntryHighlight : kEntryNormal), (int16)READ_UINT16(entry + kEntryFirst), count,
	              kHelpColours, false);
	const uint32 flags = READ_UINT32(entry + kEntryFlags);
	WRITE_UINT32(entry + kEntryFlags, on ? (flags | kEntryLit) : (flags & ~kEntryLit));
}

// Turns the current member from big-endian to host order in place. It must run once per load: on a
// little-endian host a second run would undo the first. The normal colours are left alone, because
// they are filled from the palette when the help opens.
void FestrelEngine::swapQuiblyHelpEntry() {
	QUONMemberEntry *m = engine()->_curMember;
	if (!m || !m->data || m->size < (uint32)kEntryBytes)
		return;
	byte *p = m->data;
	WRITE_UINT32(p + kEntryKind, READ_BE_UINT32(p + kEntryKind));
	WRITE_UINT16(p + kEntryPicture, READ_BE_UINT16(p + kEntryPicture));
	WRITE_UINT32(p + kEntryFlags, READ_BE_UINT32(p + kEntryFlags));
	WRITE_UINT16(p + kEntryFirst, READ_BE_UINT16(p + kEntryFirst));
	WRITE_UINT16(p + kEntryCount, READ_BE_UINT16(p + kEntryCount));
	if (engine()->_isCDi) {
		for (int k = 0; k < kHelpColours; k++)
			WRITE_UINT32(p + kEntryHighlight + 4 * k, READ_BE_UINT32(p + kEntryHighlight + 4 * k));
	} else {
		unpackColors(kHelpColours, p + kEntryHighlight);
	}
}

void initQuiblyHelpEntryCb() {
	// The default handler goes first, because the swap works on the data of the current member.
	engine()->initDefault();
	FestrelEngine::swapQuiblyHelpEntry();
}

void FestrelEngine::fillQuiblyCallbacks() {
	_cdiTables[0].typeLoad[28] = initQuiblyHelpEntryCb;
}

// Brings Quibly to a standstill before the help is shown: it decides on a stopping direction, then
// runs frames until the transition under way has ended. Directions -2 and -3 are the stopped ones;
// facing 2 gives -2, any other facing -3.
void FestrelEngine::stopQuiblyForHelp() {
	QuiblyState &q = _quibly;
	if (q.currentDirection != -2 && q.currentDirection != -3) {
		q.walkVelocity[0] = q.walkVelocity[1] = 0;
		q.decidedDirection = q.facing == 2 ? -2 : -3;
		_quiblyConfirmed = -1;
		_quiblyRepeat = 0;
		_quiblyDecided = 1;
	}
	const auto frame = [this]() {
		updateQuiblyTransition();
		updateQuiblyWalls();
		if (_isCDi) {
			flipPage();
			waitFlip();
		} else {
			_xp->updateDisplay();
		}
	};
	if (!_isCDi)
		frame();
	while (_quiblyTransition && !(_isCDi && shouldQuit()))
		frame();
	// On the CD-i each frame flips the page, so two more of them carry the final pose to both
	// pages.
	frame();
	frame();
}

// The three objects are consecutive members starting at the number in level word 12: 40 gives 40,
// 41 and 42. Each entry names its picture. The CD-i fails on the first missing piece, while the PC
// leaves a null in the slot and goes on.
bool FestrelEngine::loadQuiblyHelpEntries() {
	QUONLib *lib = _games[kQuibly].lib;
	for (int16 j = 0; j < 3; j++) {
		byte *entry = memberAddr(lib, (int16)(quiblyLevelWord(12) + j));
		if (entry && memberBytes(entry) < (uint32)kEntryBytes)
			entry = nullptr;
		byte *picture = entry ? memberAddr(lib, (int16)READ_UINT16(entry + kEntryPicture)) : nullptr;
		// quiblyHelpBox() reads position and size from the header, so a picture shorter than that
		// counts as missing.
		if (picture && memberBytes(picture) < kPictureHeaderSize)
			picture = nullptr;
		_quiblyHelpEntries[j] = entry;
		_quiblyHelpPictures[j] = picture;
		if (_isCDi && !entry) {
			warning("FestrelEngine::initQuiblyLevelAssets(): The help object %d is missing", j);
			return false;
		}
		if (_isCDi && !picture) {
			warning("FestrelEngine::initQuiblyLevelAssets(): The picture of the help object %d is missing", j);
			return false;
		}
	}
	return true;
}

// Drops the pointers without freeing anything, since they point into members of the library. A
// blink step of -1 means that no blinking sequence is running.
void FestrelEngine::forgetQuiblyHelp() {
	for (int j = 0; j < 3; j++)
		_quiblyHelpEntries[j] = _quiblyHelpPictures[j] = nullptr;
	_quiblyHovered = _quiblyBlinking = _quiblyAnimObject = nullptr;
	_quiblyBlinkStep = -1;
	_quiblyBlinkCounter = 0;
}

// Puts the cursor 10 pixels in from the lower right corner of the second picture: a box ending at
// 180, 90 gives 170, 80.
void FestrelEngine::placeQuiblyHelpCursor() {
	const Common::Rect box = quiblyHelpBox(_quiblyHelpPictures[1]);
	_cursorX = (int16)(box.right - 10);
	_cursorY = (int16)(box.bottom - 10);
}

// Acts on a change of object only, so resting on one sends no colours. The blinking object is left
// to its blinking, and the object of the spoken instructions is not put out here: the callers do
// that once the speech is over.
void FestrelEngine::hoverQuiblyHelp(byte *found) {
	if (found == _quiblyHovered)
		return;
	if (_quiblyHovered && _quiblyHovered != _quiblyBlinking && _quiblyHovered != _quiblyAnimObject)
		hiliteQuiblyHelpObject(_quiblyHovered, 0);
	_quiblyHovered = found;
	if (_quiblyHovered && _quiblyHovered != _quiblyBlinking)
		hiliteQuiblyHelpObject(_quiblyHovered, 1);
	if (_isCDi)
		_colorChanged |= 1;
}

void FestrelEngine::closeQuiblyHelp() {
	hiliteQuiblyHelpObject(_quiblyHelpEntries[0], 0);
	if (_isCDi) {
		_colorChanged |= 1;
		// The first object goes dark a third of a second before the others: 16 frames at 50 Hz, 20
		// at 60 Hz.
		waitFrame((_palMode ? 50 : 60) / 3);
	}
	for (byte *entry : _quiblyHelpEntries)
		hiliteQuiblyHelpObject(entry, 0);
	_quiblyHovered = _quiblyBlinking = nullptr;
	animateSSprite(&_quiblySprite, 0);
}

bool FestrelEngine::openQuiblyHelp() {
	if (!loadQuiblyHelpEntries() || !_quiblyHelpEntries[0] || !_quiblyHelpPictures[0]) {
		warning("FestrelEngine::helpQuibly(): The help objects are missing");
		return false;
	}
	stopQuiblyForHelp();
	_xp->setFrameRate(0);
	_xp->setInactivityTimer(0);
	animateSSprite(&_quiblySprite, 0);
	_quiblyAnimObject = nullptr;
	for (byte *entry : _quiblyHelpEntries) {
		if (!entry)
			continue;
		if (quiblyHelpKind(entry) == 2)
			_quiblyAnimObject = entry;
		WRITE_UINT32(entry + kEntryFlags, READ_UINT32(entry + kEntryFlags) & ~kEntryLit);
	}
	for (const byte *picture : _quiblyHelpPictures)
		if (picture)
			displayPic(picture, 0, 0, 0);
	_xp->updateDisplay();
	// The normal colours are read back from the palette here, before the first highlight; read
	// later, they would hold the lit colours and the object could not be put out.
	for (byte *entry : _quiblyHelpEntries)
		if (entry)
			_xp->getPalette((int16)READ_UINT16(entry + kEntryFirst), quiblyHelpColours(entry), entry + kEntryNormal);
	placeQuiblyHelpCursor();
	_xp->setCursorPos(_cursorX, _cursorY);
	_xp->setCursorColor(0, 127, 127);
	_xp->disableController();
	_xp->showCursor();
	_quiblyHovered = _quiblyBlinking = nullptr;
	for (byte *entry : _quiblyHelpEntries)
		if (entry && quiblyHelpKind(entry) == 1)
			_quiblyHovered = entry;
	hiliteQuiblyHelpObject(_quiblyHovered, 1);
	// The event loop runs while the result is neither 0 nor 1, so the state is reset on each
	// opening to drop the choice of the last visit.
	_quiblyHelpPC = QuiblyHelpPC();
	return true;
}

void FestrelEngine::killQuiblyBlinkTimer() {
	if (_quiblyHelpPC.blinkTimer)
		_xp->killTimer(_quiblyHelpPC.blinkTimer);
	_quiblyHelpPC.blinkTimer = 0;
}

// Handles one event of the PC help. While the instructions play, the audio is serviced first, with
// the sound-done mark left by an earlier event; that mark is then used up.
void FestrelEngine::quiblyHelpEvent(int16 type, uint32 value) {
	QuiblyHelpPC &h = _quiblyHelpPC;
	if (h.animating) {
		if (!maintainAudioPlay(h.soundDone)) {
			hiliteQuiblyHelpObject(_quiblyAnimObject, _quiblyAnimObject == _quiblyHovered);
			h.animating = false;
		}
		h.soundDone = false;
	}
	switch (type) {
	case kXPEventTimer:
		// The timer is started anew each time it fires, every 500 ms. An event from an older timer
		// has another id and is ignored.
		if (_quiblyBlinking && value == h.blinkTimer) {
			h.blinkTimer = _xp->startTimer(500);
			hiliteQuiblyHelpObject(_quiblyBlinking, quiblyHelpLit(_quiblyBlinking) ? 0 : 1);
		}
		break;
	case kXPEventCursorMoved:
		// The position is packed with x in the upper 16 bits and y in the lower: 0x00C00078 is
		// 192, 120.
		hoverQuiblyHelp(quiblyHelpObjectAt((int16)(value >> 16), (int16)(value & 0xFFFF)));
		if (quiblyHelpLit(_quiblyAnimObject) && _quiblyAnimObject != _quiblyHovered &&
		    _quiblyAnimObject != _quiblyBlinking && !h.animating)
			hiliteQuiblyHelpObject(_quiblyAnimObject, 0);
		break;
	case kXPEventButtonDown: {
		// A click during the instructions only stops them.
		const bool wasAnimating = h.animating;
		if (wasAnimating) {
			killQuiblyBlinkTimer();
			hiliteQuiblyHelpObject(_quiblyAnimObject, _quiblyAnimObject == _quiblyHovered);
			hiliteQuiblyHelpObject(_quiblyBlinking, _quiblyBlinking == _quiblyHovered);
			_quiblyBlinking = nullptr;
			stopAnimation();
			h.animating = false;
		}
		// The hovered kind is taken even if the click has just stopped the speech, so 0 or 1 also
		// closes the help. Kind 2 then doesn't restart the speech, because wasAnimating keeps the
		// state from before the stop.
		if (_quiblyHovered) {
			h.result = quiblyHelpKind(_quiblyHovered);
			if (h.result == 2 && !wasAnimating && startAnimation(_avFile, _isDemo ? 23 : 28)) {
				_quiblyBlinkStep = 0;
				h.animating = true;
			}
		}
		break;
	}
	case kXPEventSoundDone:
		h.soundDone = true;
		break;
	case kXPEventTrigger:
		if (h.animating && _quiblyBlinkStep >= 0) {
			hiliteQuiblyHelpObject(_quiblyBlinking, _quiblyBlinking == _quiblyHovered);
			// The steps run: 0 lights the second object, 1 puts it out, 2 lights the third, 3 puts
			// that out.
			_quiblyBlinking = _quiblyBlinkStep == 0 ? _quiblyHelpEntries[1]
			                  : _quiblyBlinkStep == 2 ? _quiblyHelpEntries[2]
			                                          : nullptr;
			if (_quiblyBlinking)
				h.blinkTimer = _xp->startTimer(500);
			else
				killQuiblyBlinkTimer();
			hiliteQuiblyHelpObject(_quiblyBlinking, 1);
			_quiblyBlinkStep++;
		}
		break;
	default:
		break;
	}
}

void FestrelEngine::closeQuiblyHelpPC() {
	if (_quiblyHelpPC.animating)
		stopAnimation();
	_quiblyHelpPC.animating = false;
	killQuiblyBlinkTimer();
	_xp->hideCursor();
	_xp->enableController();
	closeQuiblyHelp();
	_xp->updateDisplay();
	_xp->setFrameRate(12);
}

int16 FestrelEngine::helpQuibly() {
	// Without help objects the game goes on as though play had been chosen.
	if (!openQuiblyHelp())
		return 1;
	while (!shouldQuit() && _quiblyHelpPC.result != 0 && _quiblyHelpPC.result != 1) {
		uint32 value = 0;
		const int16 type = _xp->getEvent(kXPEventNone, value, nullptr);
		quiblyHelpEvent(type, value);
	}
	closeQuiblyHelpPC();
	return _quiblyHelpPC.result;
}

// The CD-i help polls the controller once a frame and moves the cursor by its deltas. It returns 0
// to leave and 1 to play on; a quit gives 0. The entries and pictures must have been loaded
// before.
int16 FestrelEngine::helpQuiblyCDi() {
	const int16 rate = _palMode ? 50 : 60;
	int16 result = 0;
	byte *vp0 = viewPortAt(0);
	animateSSprite(&_quiblySprite, 0);
	for (byte *picture : _quiblyHelpPictures)
		if (picture && vp0)
			drawPic(picture, vp0, 0, 0);
	if (vp0)
		setFlip(vp0);
	flipPage();
	waitFlip();
	_quiblyAnimObject = nullptr;
	for (byte *entry : _quiblyHelpEntries) {
		if (!entry)
			continue;
		if (quiblyHelpKind(entry) == 2)
			_quiblyAnimObject = entry;
		const int16 count = quiblyHelpColours(entry);
		// Saves the current palette as the normal colours, which has to happen before the loop
		// below lights anything.
		for (int k = 0; k < count; k++)
			WRITE_UINT32(entry + kEntryNormal + 4 * k, getPackedColor((uint16)(READ_UINT16(entry + kEntryFirst) + k)));
		WRITE_UINT32(entry + kEntryFlags, READ_UINT32(entry + kEntryFlags) & ~kEntryLit);
	}
	placeQuiblyHelpCursor();
	cursorPos(_cursorX, _cursorY);
	_cursorColor = 0xFFFF;
	cursorColor(0xFFFF, kCursorBlink);
	showCursor();
	_quiblyHovered = _quiblyBlinking = nullptr;
	bool chosen = false;
	while (!chosen && !shouldQuit()) {
		waitFrame(1);
		ccReadController(0, &_quiblyController);
		_cursorX = (int16)(_cursorX + _quiblyController.dx);
		_cursorY = (int16)(_cursorY + _quiblyController.dy);
		clampCursor(&_cursorX, &_cursorY);
		cursorPos(_cursorX, _cursorY);
		hoverQuiblyHelp(quiblyHelpObjectAt(_cursorX, _cursorY));
		// Sampled before the click is handled, so a click that aborts the speech doesn't start it
		// again further down.
		const bool speaking = _quiblyHelpOpen && _dsPlaying;
		if (quiblyHelpLit(_quiblyAnimObject) && !speaking && _quiblyAnimObject != _quiblyHovered &&
		    _quiblyAnimObject != _quiblyBlinking) {
			hiliteQuiblyHelpObject(_quiblyAnimObject, 0);
			_colorChanged |= 1;
		}
		// Half a second between changes: 30 frames at 60 Hz, 25 at 50 Hz.
		if (_quiblyBlinking && ++_quiblyBlinkCounter >= rate / 2) {
			_quiblyBlinkCounter = 0;
			hiliteQuiblyHelpObject(_quiblyBlinking, quiblyHelpLit(_quiblyBlinking) ? 0 : 1);
			_colorChanged |= 1;
		}
		if (!((_quiblyController.button1 | _quiblyController.button2) & 1))
			continue;
		if (speaking) {
			hiliteQuiblyHelpObject(_quiblyAnimObject, _quiblyAnimObject == _quiblyHovered);
			_colorChanged |= 1;
			dsAbort();
		}
		if (!_quiblyHovered)
			continue;
		switch (const int16 kind = quiblyHelpKind(_quiblyHovered)) {
		case 0:
			chosen = true;
			result = 0;
			break;
		case 1:
			// Cleared so that the play loop doesn't open the help by itself again.
			_quiblyFirstHelp = 0;
			chosen = true;
			result = 1;
			break;
		case 2:
			if (!speaking && _quiblyHelpOpen && dsSeek(&_quiblyHelpFile, 1, &kHelpLabel) != -1) {
				DsBufferSet *sets[1] = { &_quiblyHelpSet };
				// The blink sequence is armed only once playback has started;
				// flashQuiblyHelpObject() then moves it on.
				if (dsPlay(sets, 5) != -1)
					_quiblyBlinkStep = 0;
			}
			break;
		default:
			warning("FestrelEngine::helpQuiblyCDi(): Unknown help object ID %d", kind);
			break;
		}
	}
	hideCursor();
	closeQuiblyHelp();
	if (vp0)
		setFlip(vp0);
	flipPage();
	waitFlip();
	return result;
}

// Moves the blinking on by one step per finished record, in the order used on the PC: second
// object, none, third object, none. After step 3 the records pass without effect. An abort, an
// error or the last record ends the sequence.
void FestrelEngine::flashQuiblyHelpObject(uint32 reason, uint32 status) {
	(void)status;
	const bool ended = (reason & kRecordEnded) != 0;
	if (_quiblyBlinkStep >= 0 && _quiblyBlinkStep <= 3) {
		hiliteQuiblyHelpObject(_quiblyBlinking, _quiblyBlinking == _quiblyHovered);
		// An abort or an error only puts the blinking object back: it is not lit again.
		if (ended) {
			_quiblyBlinking = _quiblyBlinkStep == 0 ? _quiblyHelpEntries[1]
			                  : _quiblyBlinkStep == 2 ? _quiblyHelpEntries[2]
			                                          : nullptr;
			_quiblyBlinkCounter = 0;
			hiliteQuiblyHelpObject(_quiblyBlinking, 1);
		}
		_quiblyBlinkStep++;
		_colorChanged |= 1;
	}
	if (!ended || _dsRecordsLeft == 0) {
		_quiblyBlinkStep = -1;
		_quiblyBlinking = nullptr;
	}
}

void flashQuiblyHelpObjectCb(uint32 reason, uint32 status) {
	engine()->flashQuiblyHelpObject(reason, status);
}

} // End of namespace Festrel
