// The help screens of the balloon and the asteroid game. Both share one design: over the
// frozen game scene the help objects light up under the cursor; a click leaves, plays, or
// starts the spoken help, during which the objects of the help sequence flash in step with
// the speech's triggers.

#include "common/endian.h"
#include "common/textconsole.h"
#include "quon/festrel/festrel.h"
#include "quon/xplib/xplib.h"

namespace Festrel {

using namespace Quon;

namespace {

// The first long of a help object tells what a click on it does; other values do nothing.
enum { kLeave = 0, kPlay = 1, kSpoken = 2 };
enum { kHighlighted = 1 };
// Each colour block has room for this many 32-bit values, so the layouts below place the normal
// block 28 bytes after the highlight block.
const int kMaxHelpColors = 7;
const int16 kFlashMillis = 500;
// The help stream's records: record 1 of the game's record map.
const uint32 kPraxHelpLabel = 0xBBA80001;
const uint32 kTolverHelpLabel = 0xBBAC0001;
const uint16 kTolverHelpFile = 0xBBAC;
// The trigger signal of a disc-stream play.
const uint32 kTriggerBit = 0x100000;

// Record layout: kind, picture, flags, first colour index, then by game the count and the
// highlight and normal colour blocks (the asteroid game's second index sits before the count).
struct HelpLayout {
	int count, highlight, normal;
};
// The asteroid game's offsets are 2 higher because its second colour index takes the word at 14,
// where the balloon game has its count.
const HelpLayout kPraxLayout = { 14, 16, 44 };
const HelpLayout kTolverLayout = { 16, 18, 46 };

const HelpLayout &layoutOf(const FestrelEngine::HelpGame &g) {
	return g.prax ? kPraxLayout : kTolverLayout;
}

uint32 kindOf(const byte *object) {
	return READ_UINT32(object + 0);
}

bool highlighted(const byte *object) {
	return READ_UINT32(object + 8) & kHighlighted;
}

// Changes bit 0 alone and keeps the other flags. The state lives in the object itself, so it
// outlasts a visit and is cleared when a help screen opens.
void setHighlighted(byte *object, bool on) {
	const uint32 flags = READ_UINT32(object + 8);
	WRITE_UINT32(object + 8, on ? flags | kHighlighted : flags & ~(uint32)kHighlighted);
}

int16 firstColor(const byte *object) {
	return (int16)READ_UINT16(object + 12);
}

FestrelEngine *helpEngine() {
	return static_cast<FestrelEngine *>(Quon::g_engine);
}

} // End of anonymous namespace

// --- The two games' help state ---

FestrelEngine::HelpGame FestrelEngine::praxHelpGame() {
	// Binds the balloon game's state to the routines both games share. The initialisers go by
	// position, so their order must follow the fields of HelpGame, here and in tolverHelpGame().
	return HelpGame{ true, "helpPrax", "helpPraxCDi", _praxHelpObjects, _praxHelpSequence, _praxHoverObject,
		             _praxFlashObject, _praxFlashTimer, _praxHelpStep, _praxShowHelp, _praxHelpOpen,
		             _praxFlashPeriod, _praxFlashCounter, &_praxHelpFile, &_praxHelpSet };
}

FestrelEngine::HelpGame FestrelEngine::tolverHelpGame() {
	return HelpGame{ false, "helpTolver", "helpTolverCDi", _tolverHelpObjects, _tolverHelpSequence,
		             _tolverHoverObject, _tolverFlashObject, _tolverFlashTimer, _tolverHelpStep, _tolverShowHelp,
		             _tolverHelpOpen, _tolverFlashPeriod, _tolverFlashCounter, &_tolverHelpFile, &_tolverHelpSet };
}

// A help object holds its kind, picture and flags, its colour count and its seven highlight
// and seven normal colours.
uint32 helpObjectBytes(const FestrelEngine::HelpGame &g) {
	// That is 44 + 28 = 72 bytes for the balloon game and 46 + 28 = 74 for the asteroid game.
	return (uint32)layoutOf(g).normal + 7 * 4;
}

// Returns entry i of a table of references that ends with a null one. All entries from 0 to i are
// tested, so an index beyond the end also gives null. An entry too short for its use ends the
// table as well, which lets the callers loop until null.
byte *FestrelEngine::helpTableEntry(const byte *table, int i, uint32 entryBytes) const {
	if (!table)
		return nullptr;
	// A table whose end reference is missing ends with its member.
	const uint32 size = memberBytes(table);
	for (int k = 0; k <= i; k++) {
		// Reference k needs the bytes up to 4 * (k + 1): a member of 12 bytes has entries 0 to 2.
		// A size of 0 skips this test.
		if (size && 4u * (uint32)(k + 1) > size)
			return nullptr;
		if (!getResolvedPtr(table, 4 * k))
			return nullptr;
	}
	byte *entry = getResolvedPtr(table, 4 * i);
	return readable(entry, entryBytes) ? entry : nullptr;
}

// Keeps the count within 0 to 7, so that loops over it stay inside the colour blocks. Only the
// setup of a screen asks for the warning, since highlighting calls this again and again.
int16 FestrelEngine::helpColorCount(const HelpGame &g, const byte *object, bool warn) const {
	int16 count = (int16)READ_UINT16(object + layoutOf(g).count);
	if (count > kMaxHelpColors || count < 0) {
		if (warn)
			warning("FestrelEngine::%s(): The help object has too many colors", _isCDi ? g.cdiName : g.pcName);
		count = count < 0 ? 0 : kMaxHelpColors;
	}
	return count;
}

// Finds the first object in table order whose picture holds the point, or null. With open set, the
// left and top edges do not count: a picture at 100 with width 20 is hit from 101 to 119,
// otherwise from 100 to 119.
byte *FestrelEngine::helpObjectAt(const HelpGame &g, int16 x, int16 y, bool open) const {
	for (int i = 0; byte *object = helpTableEntry(g.table, i, helpObjectBytes(g)); i++) {
		const byte *picture = getResolvedPtr(object, 4);
		if (!readable(picture, kPictureHeaderSize))
			continue;
		const int16 left = (int16)pictureWord(picture, 6), top = (int16)pictureWord(picture, 8);
		const int16 right = (int16)(left + (int16)pictureWord(picture, 10));
		const int16 bottom = (int16)(top + (int16)pictureWord(picture, 12));
		const bool inX = open ? (left < x && x < right) : (left <= x && x < right);
		const bool inY = open ? (top < y && y < bottom) : (top <= y && y < bottom);
		if (inX && inY)
			return object;
	}
	return nullptr;
}

// A null object is ignored, so callers may pass the hovered or flashing object without a test. The
// flag is set together with the colours, because the flashing and the CD-i loop read it to learn
// what is shown.
void FestrelEngine::hiliteHelpObject(const HelpGame &g, byte *object, bool on) {
	if (!object)
		return;
	const HelpLayout &l = layoutOf(g);
	setHelpColors(object + (on ? l.highlight : l.normal), firstColor(object), helpColorCount(g, object, false),
	              kMaxHelpColors, g.prax);
	setHighlighted(object, on);
	if (g.prax && !_isCDi)
		_xp->updateDisplay();
}

void FestrelEngine::hilitePraxHelpObject(byte *object, int16 on) {
	HelpGame g = praxHelpGame();
	hiliteHelpObject(g, object, on != 0);
}

void FestrelEngine::hiliteTolverHelpObject(byte *object, int16 on) {
	HelpGame g = tolverHelpGame();
	hiliteHelpObject(g, object, on != 0);
}

void FestrelEngine::drawHelpScene(const HelpGame &g) {
	if (g.prax)
		renderPraxScene();
	else
		drawFlyingObjects();
}

// --- The flash sequence ---

void FestrelEngine::stepHelpFlash(HelpGame &g, bool trigger) {
	// Steps 0 and 2 start the flashing of sequence entries 0 and 1, steps 1 and 3 end it. From
	// step 4 on, or at -1, signals change nothing until a new speech sets the step to 0.
	if (g.step >= 0 && g.step <= 3) {
		// The object that flashed until now first returns to the look the cursor gives it, lit if
		// hovered and normal otherwise.
		hiliteHelpObject(g, g.flashing, g.flashing == g.hovered);
		// On PC the balloon game flashes at each even step whatever the argument says; in the
		// other cases the signal must be a trigger.
		const bool flashes = g.prax && !_isCDi ? true : trigger;
		g.flashing = (g.step % 2 == 0 && flashes) ? helpTableEntry(g.sequence, g.step / 2, helpObjectBytes(g)) : nullptr;
		if (_isCDi)
			g.flashCounter = 0;
		else
			g.flashTimer = 0;
		hiliteHelpObject(g, g.flashing, true);
		if (!_isCDi && g.step % 2 == 0)
			g.flashTimer = _xp->startTimer(kFlashMillis);
		g.step++;
	}
	// On CD-i, a signal without the trigger bit, or one that finds no records left, ends the
	// sequence. This follows the step above, so the last flashing object has already been put
	// back.
	if (_isCDi && !(trigger && _dsPcb.records != 0))
		g.step = -1;
}

void FestrelEngine::helpAnimStep(bool trigger) {
	HelpGame g = praxHelpGame();
	stepHelpFlash(g, trigger);
}

void FestrelEngine::advanceHelpAnimation(bool trigger) {
	HelpGame g = tolverHelpGame();
	stepHelpFlash(g, trigger);
}

void flashPraxHelpObjectCb(uint32 event, uint32) {
	// The callback receives no object, so it reaches the game through the global engine. Only the
	// trigger bit of the event is passed on.
	helpEngine()->helpAnimStep((event & kTriggerBit) != 0);
}

void advanceHelpAnimationCb(uint32 event, uint32) {
	helpEngine()->advanceHelpAnimation((event & kTriggerBit) != 0);
}

void FestrelEngine::closeTolverHelpRtf() {
	// A second call does nothing, since the flag is cleared once the file is closed.
	if (!_tolverHelpOpen)
		return;
	closeHelpRtf(&_tolverHelpFile, kTolverHelpFile, &_tolverHelpBuffers[0], &_tolverHelpBuffers[1]);
	_tolverHelpOpen = 0;
}

// The first help object, and the start cursor 10 pixels inside its picture's lower right
// corner; null (with a warning) when the table is empty.
byte *FestrelEngine::helpStart(const HelpGame &g, int16 &x, int16 &y) {
	byte *first = helpTableEntry(g.table, 0, helpObjectBytes(g));
	if (!first) {
		const char *name = _isCDi ? g.cdiName : g.pcName;
		const Common::String file =
		    gameFileName(_games[g.prax ? kPrax : kTolver].lib, g.prax ? "prax.qnb" : "tolver.qnb");
		// Told once for the library, not at each visit.
		Common::fileWarning(file, g.prax ? "FestrelEngine::%s(): The help object table is empty"
		                                 : "FestrelEngine::%s(): The help objects are missing",
		                    name);
		// The game opens on its help screen: without it the game cannot be played.
		tellGameNotStarted(file);
		return nullptr;
	}
	const byte *picture = getResolvedPtr(first, 4);
	if (readable(picture, kPictureHeaderSize)) {
		// A picture at 40 with width 100 puts the cursor at 40 + 100 - 10 = 130. If the picture
		// cannot be read, the caller's start values stay.
		x = (int16)((int16)pictureWord(picture, 6) + (int16)pictureWord(picture, 10) - 10);
		y = (int16)((int16)pictureWord(picture, 8) + (int16)pictureWord(picture, 12) - 10);
	}
	return first;
}

// --- The PC help screen ---

int16 FestrelEngine::helpPrax() {
	if (_isCDi)
		return helpPraxCDi();
	HelpGame g = praxHelpGame();
	return runHelpScreenPC(g);
}

int16 FestrelEngine::helpTolver() {
	if (_isCDi)
		return helpTolverCDi();
	HelpGame g = tolverHelpGame();
	return runHelpScreenPC(g);
}

// Runs the help screen on PC until a click decides. Returns 1 to play, 0 to leave or when the help
// objects are missing, and -1 when the host quits.
int16 FestrelEngine::runHelpScreenPC(HelpGame &g) {
	int16 startX = 0, startY = 0;
	byte *first = helpStart(g, startX, startY);
	if (!first)
		return 0;
	const HelpLayout &l = layoutOf(g);
	byte *spoken = nullptr;
	int16 result = -1;
	bool playing = false, stopped = false, soundDone = false;

	_xp->setFrameRate(0);
	_xp->setInactivityTimer(0);
	_xp->stopSound();
	// The sound was just stopped, so the game's notes of current and waiting sounds are emptied
	// too; the update call at the end then starts from that state.
	if (g.prax)
		_praxCurrent = _praxLoop = _praxPending = _praxPendingLoop = nullptr;
	else
		_tolverCurrent = _tolverLoop = _tolverPending = _tolverPendingLoop = nullptr;

	drawHelpScene(g);
	for (int i = 0; byte *object = helpTableEntry(g.table, i, helpObjectBytes(g)); i++)
		displayPic(getResolvedPtr(object, 4), 0, 0, 0);
	_xp->updateDisplay();

	for (int i = 0; byte *object = helpTableEntry(g.table, i, helpObjectBytes(g)); i++) {
		const int16 count = helpColorCount(g, object, true);
		// The normal colours are read from the palette after the scene is shown, and are what
		// later puts out a highlight. The asteroid game also takes its highlight colours from the
		// palette, at its second index, while the balloon game's come with the object.
		_xp->getPalette(firstColor(object), count, object + l.normal);
		if (!g.prax)
			_xp->getPalette((int16)READ_UINT16(object + 14), count, object + l.highlight);
		setHighlighted(object, false);
		if (kindOf(object) == kSpoken)
			spoken = object;
	}

	_xp->setCursorPos(startX, startY);
	if (g.prax) {
		_xp->setCursorColor(255, 255, 0);
		_xp->disableController();
	} else {
		_xp->setCursorColor(0, 0, 255);
	}
	_xp->showCursor();
	// The cursor starts inside the first object, so that object is lit at once without waiting for
	// a move.
	g.hovered = first;
	hiliteHelpObject(g, g.hovered, true);

	const bool open = !g.prax;
	while (result == -1) {
		// The host's quit ends the help screen; the game's loop then ends through its own test.
		if (shouldQuit())
			return -1;
		if (playing) {
			// A result other than 1 means the speech is over, and the spoken object then stays lit
			// only under the cursor. soundDone carries the event from an earlier pass into this
			// call and is used once.
			if (maintainAudioPlay(soundDone) != 1) {
				hiliteHelpObject(g, spoken, spoken == g.hovered);
				playing = false;
			}
			soundDone = false;
		}
		uint32 value = 0;
		switch (_xp->getEvent(kXPEventNone, value, nullptr)) {
		case kXPEventTimer:
			// The number must match the running timer, so a late event of a replaced or stopped
			// timer does not toggle the object.
			if (g.flashing && value == g.flashTimer) {
				g.flashTimer = _xp->startTimer(kFlashMillis);
				hiliteHelpObject(g, g.flashing, !highlighted(g.flashing));
			}
			break;
		case kXPEventCursorMoved: {
			// The event packs x into the upper and y into the lower 16 bits.
			byte *found = helpObjectAt(g, (int16)(value >> 16), (int16)(value & 0xFFFF), open);
			if (found == g.hovered)
				break;
			// The flashing object, and the spoken one while it speaks, keep their look when the
			// cursor leaves them; the code that ends the flash or the speech puts them back.
			if (g.hovered && g.hovered != g.flashing && !(playing && g.hovered == spoken))
				hiliteHelpObject(g, g.hovered, false);
			g.hovered = found;
			if (g.hovered && g.hovered != g.flashing)
				hiliteHelpObject(g, g.hovered, true);
			break;
		}
		case kXPEventButtonDown:
			// Remembers for this press alone that it stopped the speech. Such a press on the
			// spoken object does not start it again, while leaving and playing still take effect.
			stopped = false;
			if (playing) {
				if (g.flashTimer) {
					_xp->killTimer(g.flashTimer);
					g.flashTimer = 0;
				}
				hiliteHelpObject(g, spoken, spoken == g.hovered);
				hiliteHelpObject(g, g.flashing, g.flashing == g.hovered);
				g.flashing = nullptr;
				stopAnimation();
				playing = false;
				stopped = true;
			}
			if (!g.hovered)
				break;
			switch (kindOf(g.hovered)) {
			case kLeave:
				result = 0;
				break;
			case kPlay:
				g.showHelp = 0;
				result = 1;
				break;
			case kSpoken:
				if (!playing && !stopped && startAnimation(_avFile, (int16)(g.prax ? 27 : (_isDemo ? 25 : 30)))) {
					// Step 0 arms stepHelpFlash() for the triggers of the new speech.
					g.step = 0;
					playing = true;
				}
				break;
			default:
				break;
			}
			break;
		case kXPEventSoundDone:
			soundDone = true;
			break;
		case kXPEventTrigger:
			// Triggers count only during the speech. The argument is true for the asteroid game;
			// the balloon game flashes on PC without it.
			if (playing)
				stepHelpFlash(g, !g.prax);
			break;
		default:
			break;
		}
	}

	_xp->hideCursor();
	_xp->enableController();
	// The chosen object alone is lit for one display, then all go back to normal before the scene
	// is drawn again. That also resets the palette entries the objects had changed.
	for (int i = 0; byte *object = helpTableEntry(g.table, i, helpObjectBytes(g)); i++)
		hiliteHelpObject(g, object, object == g.hovered);
	_xp->updateDisplay();
	for (int i = 0; byte *object = helpTableEntry(g.table, i, helpObjectBytes(g)); i++)
		hiliteHelpObject(g, object, false);
	drawHelpScene(g);
	_xp->updateDisplay();
	_xp->setFrameRate(g.prax ? 15 : 12);
	_xp->setInactivityTimer(30);
	if (g.prax)
		updatePraxSound();
	else
		updateTolverSound();
	return result;
}

// --- The CD-i help screen ---

int16 FestrelEngine::helpPraxCDi() {
	HelpGame g = praxHelpGame();
	return runHelpScreenCDi(g);
}

int16 FestrelEngine::helpTolverCDi() {
	HelpGame g = tolverHelpGame();
	return runHelpScreenCDi(g);
}

// The CD-i form polls the controller once per pass instead of waiting for events. Returns 1 to
// play and 0 to leave, when the help objects are missing and also when the host quits, where the
// PC form gives -1.
int16 FestrelEngine::runHelpScreenCDi(HelpGame &g) {
	int16 startX = 0, startY = 0;
	if (!helpStart(g, startX, startY))
		return 0;
	const HelpLayout &l = layoutOf(g);
	byte *vp0 = viewPortAt(0);
	byte *spoken = nullptr;
	auto flip = [&]() {
		setFlip(vp0);
		flipPage();
		waitFlip();
	};
	auto drawObjects = [&]() {
		for (int i = 0; byte *object = helpTableEntry(g.table, i, helpObjectBytes(g)); i++)
			drawPic(getResolvedPtr(object, 4), vp0, 0, 0);
	};
	if (g.prax) {
		renderPraxScene();
		drawObjects();
		flip();
	} else {
		// The asteroid scene is drawn and flipped once without the objects, then drawn again with
		// them, so two pages in turn receive it.
		drawFlyingObjects();
		flip();
		drawFlyingObjects();
		drawObjects();
		flip();
	}

	for (int i = 0; byte *object = helpTableEntry(g.table, i, helpObjectBytes(g)); i++) {
		if (kindOf(object) == kSpoken)
			spoken = object;
		const int16 count = helpColorCount(g, object, true);
		for (int c = 0; c < count; c++) {
			// The normal colours must be read before the first highlight, or putting it out would
			// bring back the lit colours.
			WRITE_UINT32(object + l.normal + 4 * c, getPackedColor((uint16)(firstColor(object) + c)));
			if (!g.prax)
				WRITE_UINT32(object + l.highlight + 4 * c,
				             getPackedColor((uint16)((int16)READ_UINT16(object + 14) + c)));
		}
		setHighlighted(object, false);
	}

	_cursorX = startX;
	_cursorY = startY;
	cursorPos(_cursorX, _cursorY);
	// The low 24 bits of these values are 0xFFFF00 and 0xFF0000.
	_cursorColor = g.prax ? -256 : -65536;
	cursorColor(_cursorColor, 0x8070);
	showCursor();
	// With nothing hovered at first, the first pass of the loop finds the object under the start
	// cursor and lights it.
	g.hovered = nullptr;

	ControllerRecord &controller = g.prax ? _praxController : _tolverController;
	auto speaking = [&]() { return g.streamOpen && _dsPlaying; };
	int16 result = -1;
	// The loop writes no plane memory but through calls that count their writes (colours, the
	// cursor and the help's speech are no plane memory): the fields after its first take the
	// planes as they were.
	bool quiet = false;
	while (result == -1) {
		// The two games leave on a quit by different ways: here the result stays -1 and the short
		// exit below follows, while the balloon game sets 0 after the wait and goes through the
		// full ending.
		if (!g.prax && shouldQuit())
			break;
		waitFields(1, quiet);
		quiet = true;
		if (g.prax && shouldQuit()) {
			result = 0;
			break;
		}
		ccReadController(0, &controller);
		_cursorX = (int16)(_cursorX + controller.dx);
		_cursorY = (int16)(_cursorY + controller.dy);
		clampCursor(&_cursorX, &_cursorY);
		cursorPos(_cursorX, _cursorY);

		byte *found = helpObjectAt(g, _cursorX, _cursorY, false);
		if (found != g.hovered) {
			// The spoken object is left out here because it may have to stay lit during its
			// speech; the test below puts it out once the speech is over.
			if (g.hovered && g.hovered != g.flashing && g.hovered != spoken)
				hiliteHelpObject(g, g.hovered, false);
			g.hovered = found;
			if (g.hovered && g.hovered != g.flashing)
				hiliteHelpObject(g, g.hovered, true);
			_colorChanged = 1;
		}
		if (spoken && highlighted(spoken) && !speaking() && spoken != g.hovered && spoken != g.flashing) {
			hiliteHelpObject(g, spoken, false);
			_colorChanged = 1;
		}
		// The counter rises once per pass, so a period of 25 toggles the object on every 25th
		// pass.
		if (g.flashing && ++g.flashCounter >= g.flashPeriod) {
			g.flashCounter = 0;
			hiliteHelpObject(g, g.flashing, !highlighted(g.flashing));
			_colorChanged = 1;
		}
		if (!(controller.button1 & 1) && !(controller.button2 & 1))
			continue;

		// Noted before dsAbort(), so that the press which stops the speech does not start it again
		// below.
		const bool playing = speaking();
		if (playing) {
			hiliteHelpObject(g, spoken, spoken == g.hovered);
			_colorChanged = 1;
			dsAbort();
		}
		if (!g.hovered)
			continue;
		switch (kindOf(g.hovered)) {
		case kLeave:
			result = 0;
			break;
		case kPlay:
			g.showHelp = 0;
			result = 1;
			break;
		case kSpoken:
			if (!playing && g.streamOpen) {
				const uint32 label = g.prax ? kPraxHelpLabel : kTolverHelpLabel;
				DsBufferSet *set = g.set;
				// The step is armed only when both the seek and the play succeed; otherwise
				// signals go on being ignored and a later press can try again.
				if (dsSeek(g.file, 1, &label) != -1 && dsPlay(&set, 5) != -1)
					g.step = 0;
			}
			break;
		default:
			break;
		}
	}

	if (result == -1) {
		// The host asked to quit.
		if (speaking())
			dsAbort();
		hideCursor();
		return 0;
	}
	hideCursor();
	for (int i = 0; byte *object = helpTableEntry(g.table, i, helpObjectBytes(g)); i++)
		hiliteHelpObject(g, object, object == g.hovered);
	_colorChanged = 1;
	// The two counts last about equally long at 50 and 60 per second: 16 / 50 = 0.32 and 20 / 60 =
	// 0.33. The chosen object stays lit for that time.
	waitFrame(_palMode ? 16 : 20);
	for (int i = 0; byte *object = helpTableEntry(g.table, i, helpObjectBytes(g)); i++)
		hiliteHelpObject(g, object, false);
	drawHelpScene(g);
	flip();
	return result;
}

} // End of namespace Festrel
