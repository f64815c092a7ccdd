// Zimm's gift-shuffle game: pairs of gifts to find on a board whose pictures keep swapping
// places while at least two pairs are left.

#include <assert.h>
#include <string.h>

#include "common/endian.h"
#include "common/memstream.h"
#include "common/textconsole.h"
#include "common/util.h"

#include "quon/festrel/booths/zimm_layout.h"
#include "quon/festrel/festrel.h"
#include "quon/xplib/events.h"
#include "quon/xplib/xplib.h"

namespace Festrel {

using namespace Quon;
using namespace ZimmLayout;

// Runs one visit to the game, from loading the saved board to saving it again. zimmGame opens the
// resources, initZimm resumes or deals a board, and on PC playZimm feeds events to handleEvent,
// while the disc build uses its own loop. Clicks become picks in handleGiftSelect and are settled
// by resolveZimmSelection; timer events lead to giftSwap. These steps share _zimmState, which is
// saved between visits, and the level record read through zimmWord, so loadZimmResources must
// succeed before anything is drawn or hit-tested. cleanUpZimm runs whether or not the board
// started.
FestrelEngine *ZimmLayout::zimmEngine() {
	return static_cast<FestrelEngine *>(Quon::g_engine);
}

namespace {

// Entries in the level record's table of shuffle intervals; _zimmShuffleIndex is held to 0..10 by
// clamping to kIntervals - 1.
constexpr int kIntervals = 11;
// In ticks, so 30 is half a second.
constexpr int16 kMinInterval = 30;
constexpr int16 kPCBase = 0x100;
constexpr int16 kCDiBase = 0x1800;
constexpr int16 kInactivitySeconds = 30;
constexpr int16 kDimmedSeconds = 1800;
constexpr int16 kHelpAnimation = 26;
constexpr int16 kSoundRate = 22050;
// The variant orders are 30 words, three per level, stored as one block of 60 bytes.
constexpr uint16 kGlobalSize = sizeof(int16) * 30;

// A time of the level record in ticks of 1/60 second, in milliseconds (up to 546 s; a negative
// one, which the record cannot mean, as 0).
uint32 ticksToMs(int16 ticks) {
	// The cast keeps the product unsigned: 30 ticks give 30 * 1000 / 60 = 500 ms.
	return ticks > 0 ? (uint32)ticks * 1000 / 60 : 0;
}

} // End of anonymous namespace

// The callback table holds plain functions, so this one and the next reach the engine object
// through zimmEngine().
void swapZimmWordArrayCb() {
	zimmEngine()->swapZimmWordArray();
}

void swapZimmWordsCb() {
	zimmEngine()->swapZimmWords();
}

void FestrelEngine::swapZimmWordArray() {
	swapAllWords();
}

void FestrelEngine::swapZimmWords() {
	swapFirstTwoWords();
}

// Writes the fields big-endian in a fixed order that read() must mirror exactly; a field added or
// moved in one has to change in the other.
void FestrelEngine::ZimmState::write(byte *record) const {
	Common::MemoryWriteStream out(record, kRecordSize);
	out.writeSint16BE(level);
	for (int16 v : variantCounters)
		out.writeSint16BE(v);
	out.writeSint16BE(newLevel);
	for (int16 v : giftPictures)
		out.writeSint16BE(v);
	for (int16 v : removed)
		out.writeSint16BE(v);
	const int16 tail[] = { remaining, firstPickActive, secondPickActive, firstPick, secondPick, firstPickPicture,
		                   secondPickPicture };
	for (int16 v : tail)
		out.writeSint16BE(v);
	// 0x86 bytes are 67 words: level, newLevel and the seven of the tail, which leaves 58 for the
	// counters and the two per-slot arrays. The check catches an array whose size changes the
	// saved layout.
	assert(out.pos() == 0x86);
}

void FestrelEngine::ZimmState::read(const byte *record) {
	Common::MemoryReadStream in(record, kRecordSize);
	level = in.readSint16BE();
	for (int16 &v : variantCounters)
		v = in.readSint16BE();
	newLevel = in.readSint16BE();
	for (int16 &v : giftPictures)
		v = in.readSint16BE();
	for (int16 &v : removed)
		v = in.readSint16BE();
	// Each entry sets one bit: a row of 2, 0, 1 gives 4 | 1 | 2 = 7, while 0, 0, 1 gives 3. One
	// bad row is enough to have the orders of all levels drawn afresh.
	int16 *tail[] = { &remaining, &firstPickActive, &secondPickActive, &firstPick, &secondPick, &firstPickPicture,
		              &secondPickPicture };
	for (int16 *v : tail)
		*v = in.readSint16BE();
	assert(in.pos() == 0x86);
}

// Offsets are given for the PC layout. In the disc's record the fields from kHighlight on lie one
// word earlier, so two bytes are taken off there.
int FestrelEngine::zimmOffset(int pcOffset) const {
	return _isCDi && pcOffset >= kHighlight ? pcOffset - 2 : pcOffset;
}

// Needs _zimmLevelRecord to be set, so it may be used only between a successful load and
// unloadZimmResources().
int16 FestrelEngine::zimmWord(int offset) const {
	return (int16)READ_UINT16(_zimmLevelRecord + zimmOffset(offset));
}

byte *FestrelEngine::zimmMember(int16 member) const {
	return memberAddr(_isCDi ? _mainLib : _games[kZimm].lib, member);
}

byte *FestrelEngine::zimmPicture(int16 member) const {
	// The hit tests and the work picture read plain rows; the disc's pictures keep their pixels
	// apart, and only their headers are read here.
	byte *picture = zimmMember(member);
	if (_isCDi)
		return isPicture(picture) ? picture : nullptr;
	return heldPlainPicture(picture);
}

// The record stores left, right, top, bottom, while Rect takes left, top, right, bottom, hence the
// crossed offsets 0, 4, 2, 6.
bool FestrelEngine::inZimmHotSpot(int16 spot, int16 x, int16 y) const {
	const int base = spot == 0 ? kHotSpot0 : kHotSpot1;
	const Common::Rect r(zimmWord(base), zimmWord(base + 4), zimmWord(base + 2), zimmWord(base + 6));
	return pointInRect(&r, x, y);
}

void FestrelEngine::setUpZimmCallbacks() {
	_zimmTypeLoadCallbacks[25] = swapZimmWordArrayCb;
	_zimmTypeLoadCallbacks[26] = swapZimmWordsCb;
}

// The PC build opens its own library and borrows the inactivity timer, giving both back at the
// end; the disc build works from _mainLib and does neither. If the library cannot be opened, the
// method returns before any state is loaded, so nothing is saved either.
int16 FestrelEngine::zimmGame(int16) {
	setUpZimmCallbacks();
	int16 previousTimeOut = 0;
	if (!_isCDi) {
		if (!openQUONLib(&_games[kZimm].lib, &_games[kZimm].callbacks, assetPath("zimm.qnb"))) {
			tellGameNotStarted("zimm.qnb");
			return _zimmNextShow;
		}
		previousTimeOut = _xp->setInactivityTimer(kInactivitySeconds);
	} else {
		_zimmNextShow = kZimmsBooth;
	}
	if (initZimm()) {
		if (_isCDi)
			playZimmCDi();
		else
			playZimm();
	} else {
		tellGameNotStarted(gameFileName(_mainLib, "zimm.qnb"));
	}
	// Also needed after a failed start, since a group may have been loaded before the failure.
	cleanUpZimm();
	if (!_isCDi) {
		_xp->setInactivityTimer(previousTimeOut);
		closeQUONLib(&_games[kZimm].lib);
	}
	return _zimmNextShow;
}

// Tells whether a saved board can be resumed. A counter of -1 means that no variant of that level
// has been dealt yet, which is fine for other levels but not for the current one, whose counter
// indexes _zimmVariantOrder.
bool FestrelEngine::zimmStateSound() const {
	const ZimmState &s = _zimmState;
	if (s.level < 1 || s.level > ZimmState::kLevels)
		return false;
	for (int16 v : s.variantCounters)
		if (v < -1 || v > 2)
			return false;
	return s.variantCounters[s.level - 1] >= 0;
}

bool FestrelEngine::initZimm() {
	// Must come before startZimmBoard(), which draws random numbers for the variant orders and the
	// deal.
	_xp->randomize();
	_zimmPendingSounds = 0;
	if (_isCDi) {
		// A page flip may follow the one before after a single field.
		_curIntState->countdownReload = 1;
		const int16 rate = _palMode ? 50 : 60;
		// 334 rather than 333 makes the division come out whole at 60 fields: 60 * 334 / 1000 =
		// 20, where 333 would give 19. At 50 fields the result is 16.
		_zimmThirdSecond = (int16)(rate * 334 / 1000);
		_zimmIdleFields = (int16)(rate * 30);
	}
	const bool started = startZimmBoard();
	if (_isCDi)
		initZimmRtf();
	return started;
}

// Restores two records: the variant orders under "ZimmGlobal" and the board under "Zimm". An
// unfinished, valid board is resumed with its gifts where they were; otherwise a new deal is made
// for the saved level, or for level 1.
bool FestrelEngine::startZimmBoard() {
	// Records are read through a buffer as large as the store, whatever they hold.
	byte record[kStoreSize] = {};
	bool orderSound = vLoad(record, "ZimmGlobal");
	if (orderSound) {
		memcpy(_zimmVariantOrder, record, kGlobalSize);
		for (const auto &row : _zimmVariantOrder) {
			const int seen = (1 << (row[0] & 3)) | (1 << (row[1] & 3)) | (1 << (row[2] & 3));
			orderSound = orderSound && seen == 7 && row[0] >= 0 && row[1] >= 0 && row[2] >= 0;
		}
	}
	// New orders make the old counters meaningless, so they start again at -1. A "Zimm" record
	// loaded below still replaces them.
	if (!orderSound) {
		for (int i = 0; i < ZimmState::kLevels; i++) {
			_zimmState.variantCounters[i] = -1;
			int16 *row = _zimmVariantOrder[i];
			// 3 marks a free place, as the variants are 0 to 2. Each variant goes to a random
			// place or the next free one: draws of 1, 1, 2 put 0 at place 1, 1 at place 2 and 2 at
			// place 0, giving 2, 0, 1.
			row[0] = row[1] = row[2] = 3;
			for (int16 k = 0; k < 3; k++) {
				int16 r = _xp->getRandom(3);
				while (row[r] != 3)
					r = (int16)((r + 1) % 3);
				row[r] = k;
			}
		}
	}
	// The buffer is used again, so the order bytes are cleared out before the board is read into
	// it.
	memset(record, 0, sizeof(record));
	if (vLoad(record, "Zimm")) {
		_zimmState.read(record);
		// checkZimmLevelComplete() sets newLevel after the last pair, so such a record leads to a
		// new deal instead of an empty board.
		if (_zimmState.newLevel == 0 && zimmStateSound())
			return resumeZimmLevel();
		// Level and counters are brought into range before initZimmLevel() uses them as indexes.
		if (_zimmState.level < 1 || _zimmState.level > ZimmState::kLevels)
			_zimmState.level = 1;
		for (int16 &v : _zimmState.variantCounters)
			if (v < -1 || v > 2)
				v = -1;
		return initZimmLevel();
	}
	_zimmState.level = 1;
	return initZimmLevel();
}

void FestrelEngine::cleanUpZimm() {
	if (_isCDi) {
		// Help is stopped before its file is closed.
		abortZimmHelp();
		if (_zimmHelpOpen)
			closeRtf(&_zimmHelpFile);
		_zimmHelpOpen = 0;
	}
	unloadZimmResources();
	if (_zimmWork.pixels) {
		_xp->freeMem(_zimmWork.pixels);
		_zimmWork.pixels = nullptr;
	}
	// The orders are saved as they lie in memory and copied back the same way, unlike the board,
	// which goes through write() in a fixed byte order.
	if (!vSave((const byte *)_zimmVariantOrder, kGlobalSize, "ZimmGlobal"))
		warning("FestrelEngine::cleanUpZimm(): The global state could not be saved");
	byte record[ZimmState::kRecordSize];
	_zimmState.write(record);
	if (!vSave(record, ZimmState::kRecordSize, "Zimm"))
		warning("FestrelEngine::cleanUpZimm(): The local state could not be saved");
	if (!_isCDi) {
		_xp->fillDisplay(0, 0);
		_xp->updateDisplay();
	}
}

// Loads the level's group and then the group of the variant whose turn it is. On failure some of
// it may stay loaded; the group numbers tell unloadZimmResources() what to free.
bool FestrelEngine::loadZimmResources() {
	QUONLib *lib = _isCDi ? _mainLib : _games[kZimm].lib;
	const int16 level = _zimmState.level;
	const int16 base = _isCDi ? kCDiBase : kPCBase;
	// Each level spans 0x400 numbers: its own group, then three variants at steps of 0x100. On PC
	// level 2 has group 0x500 and its variants 0x600, 0x700 and 0x800.
	_zimmLevelGroup = (int16)((level - 1) * 0x400 + base);
	if (!getQUONGroup(lib, _zimmLevelGroup, 1)) {
		Common::fileWarning(libName(lib), "FestrelEngine::loadZimmResources(): The gift group %d could not be loaded",
		                    _zimmLevelGroup);
		// A number of 0 keeps the unload from freeing a group that was not loaded. When the record
		// is refused below, the number stays, because that group is loaded.
		_zimmLevelGroup = 0;
		return false;
	}
	// The first word is the slot count. It must be even because gifts are dealt in pairs, and at
	// most kSlots because it bounds the loops over the state's arrays.
	byte *record = memberAddr(lib, _zimmLevelGroup);
	// A record shorter than its layout, or with more slots than the board has, is refused.
	if (!record || memberBytes(record) < (uint32)(_isCDi ? kCDiLevelRecordSize : kLevelRecordSize) || (int16)READ_UINT16(record) < 2 ||
	    (int16)READ_UINT16(record) > ZimmState::kSlots || (READ_UINT16(record) & 1)) {
		Common::fileWarning(libName(lib), "FestrelEngine::loadZimmResources(): The gift group %d could not be loaded",
		                    _zimmLevelGroup);
		return false;
	}
	_zimmLevelRecord = record;
	if (_isCDi) {
		// Ticks become video fields: the intervals in use, the blink period and one more time.
		const int16 rate = _palMode ? 50 : 60;
		Common::Array<int> times;
		// The shuffle stops with one pair left, so n slots use n / 2 - 1 intervals: 24 slots use
		// 11.
		for (int k = 0; k < READ_UINT16(record) / 2 - 1; k++)
			times.push_back(kShuffleIntervals + 2 * k);
		times.push_back(kBlinkPeriod);
		times.push_back(kConvertedTime);
		// The record is changed in place, so later zimmWord() calls return fields: 90 ticks become
		// 75 at 50 fields a second and stay 90 at 60.
		for (int t : times)
			WRITE_UINT16(record + zimmOffset(t), (uint16)(int16)(zimmWord(t) * rate / 60));
	} else {
		// Very short or non-positive intervals are raised to half a second, so the shuffle timer
		// is not started with 0 ms.
		for (int k = 0; k < kIntervals; k++)
			if (zimmWord(kShuffleIntervals + 2 * k) < kMinInterval)
				WRITE_UINT16(record + kShuffleIntervals + 2 * k, (uint16)kMinInterval);
	}
	_zimmBackground =
	    memberAddr(lib, zimmWord(_isCDi || _displayMode == 0 ? kBackground : kBackgroundWide));
	// The counter must be 0 to 2 here: initZimmLevel() has just advanced it, and a resumed board
	// has passed zimmStateSound().
	const int16 variant = _zimmVariantOrder[level - 1][_zimmState.variantCounters[level - 1]];
	_zimmVariantGroup = (int16)(((level - 1) * 4 + variant + 1) * 0x100 + base);
	if (!getQUONGroup(lib, _zimmVariantGroup, 1)) {
		Common::fileWarning(libName(lib), "FestrelEngine::loadZimmResources(): The variant group %d could not be loaded",
		                    _zimmVariantGroup);
		_zimmVariantGroup = 0;
		return false;
	}
	_zimmVariantRecord = memberAddr(lib, _zimmVariantGroup);
	// Two words are read from this record: the number of the colours and the number of the first
	// gift picture.
	if (!_zimmVariantRecord || memberBytes(_zimmVariantRecord) < 4) {
		Common::fileWarning(libName(lib), "FestrelEngine::loadZimmResources(): The variant group %d could not be loaded",
		                    _zimmVariantGroup);
		_zimmVariantRecord = nullptr;
		return false;
	}
	return true;
}

// Cycling and the cursor are stopped before the groups are freed. Clearing the numbers and
// pointers makes a second call free no group twice.
void FestrelEngine::unloadZimmResources() {
	QUONLib *lib = _games[kZimm].lib;
	if (_isCDi) {
		QuonEngine::stopCycle();
		QuonEngine::hideCursor();
		deleteIntNode(&_zimmNode);
		lib = _mainLib;
	} else {
		_xp->stopCycle();
		_xp->hideCursor();
	}
	if (_zimmVariantGroup)
		freeQUONGroup(lib, _zimmVariantGroup, 1);
	if (_zimmLevelGroup)
		freeQUONGroup(lib, _zimmLevelGroup, 1);
	_zimmVariantGroup = _zimmLevelGroup = 0;
	_zimmLevelRecord = _zimmVariantRecord = _zimmBackground = nullptr;
}

bool FestrelEngine::initZimmLevel() {
	ZimmState &s = _zimmState;
	int16 &counter = s.variantCounters[s.level - 1];
	// Runs -1, 0, 1, 2 and back to 0, so a level shows its three variants in their drawn order
	// before one repeats.
	counter = (int16)(counter + 1 > 2 ? 0 : counter + 1);
	if (!loadZimmResources())
		return false;
	const int16 n = zimmWord(kSlotCount);
	s.remaining = n;
	s.newLevel = 0;
	s.firstPickActive = s.secondPickActive = 0;
	s.firstPick = s.secondPick = -1;
	// 0 means that no gift has been dealt to the slot, which the loop below relies on.
	for (int i = 0; i < ZimmState::kSlots; i++)
		s.giftPictures[i] = s.removed[i] = 0;
	// Consecutive k share a picture: with first = 300 and four slots the numbers dealt are 300,
	// 300, 301, 301. A taken slot sends the gift on to the next free one, wrapping at n. Picture
	// numbers must be above 0, or a filled slot would look free.
	const int16 first = (int16)READ_UINT16(_zimmVariantRecord + 2);
	for (int k = 0; k < n; k++) {
		int16 r = _xp->getRandom((uint16)n);
		while (s.giftPictures[r] > 0)
			r = (int16)((r + 1) % n);
		s.giftPictures[r] = (int16)(first + k / 2);
	}
	if (_isCDi)
		initZimmDisplayCDi();
	else if (!initZimmDisplay())
		return false;
	// The index is reset before the timer is started, as it selects the interval.
	_zimmShuffleIndex = 0;
	startZimmShuffleTimer();
	if (_isCDi)
		_curIntState->countStep = -1;
	return true;
}

// Keeps the saved pictures and removed flags and repairs only what would index outside the board.
// This has to follow the load, because the slot count comes from the level record.
bool FestrelEngine::resumeZimmLevel() {
	if (!loadZimmResources())
		return false;
	ZimmState &s = _zimmState;
	const int16 n = zimmWord(kSlotCount);
	// A pick outside the board is no pick.
	if (s.firstPick < 0 || s.firstPick >= n)
		s.firstPickActive = 0, s.firstPick = -1;
	if (s.secondPick < 0 || s.secondPick >= n)
		s.secondPickActive = 0, s.secondPick = -1;
	if (s.remaining < 0 || s.remaining > n)
		s.remaining = n;
	if (_isCDi)
		initZimmDisplayCDi();
	else if (!initZimmDisplay())
		return false;
	if (s.remaining > 2) {
		// One step per pair already found, as in checkZimmLevelComplete(): with 24 slots and 18
		// gifts left the index is 3.
		_zimmShuffleIndex = (int16)MIN<int>((n - s.remaining) / 2, kIntervals - 1);
		startZimmShuffleTimer();
	}
	if (_isCDi)
		_curIntState->countStep = -1;
	return true;
}

void FestrelEngine::startZimmCycle() {
	XPCycleState states[4];
	const byte *cycle = zimmMember(zimmWord(kColorCycle));
	if (!cycle)
		return;
	quonCycleToXPCycle(cycle, states);
	_xp->startCycle(states);
}

// Prepares the PC screen for a dealt or resumed board: work buffer, background, gifts, cursor and
// the saved hot spot colours. Fails only if the work buffer cannot be allocated.
bool FestrelEngine::initZimmDisplay() {
	const ZimmState &s = _zimmState;
	const byte *colours = memberAddr(_games[kZimm].lib, (int16)READ_UINT16(_zimmVariantRecord));
	_zimmHelpPlaying = 0;
	_zimmBlinkTimers[0] = _zimmBlinkTimers[1] = 0;
	_zimmLeave = 0;
	const int16 n = zimmWord(kSlotCount);
	uint32 size = 0;
	for (int k = 0; k < n; k++) {
		const byte *p = zimmPicture(s.giftPictures[k]);
		// Sized for the largest gift on the board. Swaps only exchange pictures between slots, so
		// the buffer stays large enough for the whole level.
		if (p)
			size = MAX(size, (uint32)pictureWord(p, kPictureWidth) * pictureWord(p, kPictureHeight));
	}
	// At least one byte is asked for, so a null result can only mean a failed allocation.
	_zimmWork.pixels = _xp->allocMem(size ? size : 1);
	if (!_zimmWork.pixels)
		return false;
	waitEvent(kXPEventTimer);
	_xp->stopCycle();
	_xp->setTransparency(false);
	displayColors(colours, 1, 1);
	displayPic(_zimmBackground, (int16)_screenX, (int16)_screenY, 0);
	_xp->updateDisplay();
	_xp->setTransparency(true);
	displayColors(colours, 0, 0);
	displayColors(colours, 1, 1);
	// The background now lies in 1, while gifts, highlights and clears go to 0, so removing a gift
	// needs no redraw of the background.
	displayPic(_zimmBackground, (int16)_screenX, (int16)_screenY, 1);
	_xp->fillDisplay(0, 0);
	_xp->updateDisplay();
	drawZimmGifts();
	_xp->updateDisplay();
	// A board saved with one gift picked comes back with its highlight cycling.
	if (s.firstPickActive)
		startZimmCycle();
	_zimmPointerX = 192;
	_zimmPointerY = 120;
	_xp->setCursorPos(192, 120);
	_xp->setCursorColor(255, 255, 255);
	_xp->showCursor();
	// Each hot spot has two ranges, normal then lit, so spot s uses entries 2s and 2s + 1. Both
	// ends are inclusive and shifted by 128: 10 to 17 becomes 138 to 145, eight colours. They are
	// read after displayColors() so that the level's own colours are saved.
	const int offsets[4] = { kRanges0, kRanges0 + 4, kRanges1, kRanges1 + 4 };
	for (int r = 0; r < 4; r++) {
		_zimmRanges[r][0] = (int16)(zimmWord(offsets[r]) + 128);
		_zimmRanges[r][1] = (int16)(zimmWord(offsets[r] + 2) + 128);
		const int16 count = (int16)CLIP(_zimmRanges[r][1] - _zimmRanges[r][0] + 1, 0, kRangeColours);
		if (count > 0)
			_xp->getPalette(_zimmRanges[r][0], count, _zimmSavedColors[r]);
	}
	return true;
}

void FestrelEngine::drawZimmGifts() {
	const ZimmState &s = _zimmState;
	const int16 n = zimmWord(kSlotCount);
	if (_isCDi) {
		byte *gifts = viewPortAt(0);
		for (int k = 0; k < n; k++) {
			byte *picture = s.removed[k] ? nullptr : zimmMember(s.giftPictures[k]);
			if (picture && gifts)
				drawPic(picture, gifts, zimmWord(kSlotX + 2 * k), zimmWord(kSlotY + 2 * k));
		}
		return;
	}
	_xp->fillDisplay(0, 0);
	// Drawing in slot order puts later slots on top where gifts overlap; findGift() searches
	// backwards to match.
	for (int k = 0; k < n; k++)
		if (!s.removed[k])
			displayPic(zimmPicture(s.giftPictures[k]), zimmWord(kSlotX + 2 * k), zimmWord(kSlotY + 2 * k), 0);
	const byte *highlight = zimmPicture(zimmWord(kHighlight));
	const int16 picks[2][2] = { { s.firstPickActive, s.firstPick }, { s.secondPickActive, s.secondPick } };
	for (const auto &pick : picks)
		if (pick[0])
			displayPic(highlight, (int16)(zimmWord(kSlotX + 2 * pick[1]) + zimmWord(kHighlightX)),
			           (int16)(zimmWord(kSlotY + 2 * pick[1]) + zimmWord(kHighlightY)), 0);
}

// Redraws one slot's area without touching the rest. Every gift still on the board that overlaps
// it is composed in slot order into the work buffer, which is then shown in one go. It also serves
// a slot just removed: its picture still gives the size, and the gift itself is left out.
void FestrelEngine::drawGift(int16 slot) {
	const ZimmState &s = _zimmState;
	const byte *picture = zimmPicture(s.giftPictures[slot]);
	if (!picture || !_zimmWork.pixels)
		return;
	const int16 w = (int16)pictureWord(picture, kPictureWidth), h = (int16)pictureWord(picture, kPictureHeight);
	byte *buffer = _zimmWork.pixels;
	memset(buffer, 0, (size_t)w * h);
	const int16 sx = zimmWord(kSlotX + 2 * slot), sy = zimmWord(kSlotY + 2 * slot);
	const Common::Rect area(sx, sy, sx + w, sy + h);
	const int16 n = zimmWord(kSlotCount);
	for (int j = 0; j < n; j++) {
		const byte *q = s.removed[j] ? nullptr : zimmPicture(s.giftPictures[j]);
		if (!q)
			continue;
		const int16 qw = (int16)pictureWord(q, kPictureWidth), qh = (int16)pictureWord(q, kPictureHeight);
		const int16 qx = zimmWord(kSlotX + 2 * j), qy = zimmWord(kSlotY + 2 * j);
		const Common::Rect other(qx, qy, qx + qw, qy + qh);
		Common::Rect cut;
		if (!intersectRect(&area, &other, &cut))
			continue;
		const byte *pixels = getResolvedPtr(q, kPicturePixels);
		// The cut is in screen coordinates and is made relative to each picture: for an area at x
		// 100, 40 wide, and a gift at x 130, copying starts at source column 0 and buffer column
		// 30.
		XpLib::maskBlit(pixels + (cut.top - qy) * qw + (cut.left - qx), (uint16)qw,
		                buffer + (cut.top - sy) * w + (cut.left - sx), (uint16)w, (uint16)cut.width(),
		                (uint16)cut.height());
	}
	const byte *highlight = zimmPicture(zimmWord(kHighlight));
	if (highlight && ((s.firstPickActive && slot == s.firstPick) || (s.secondPickActive && slot == s.secondPick))) {
		// The highlight is cut to the gift's area.
		const int16 hx = zimmWord(kHighlightX), hy = zimmWord(kHighlightY);
		const int16 hw = (int16)pictureWord(highlight, kPictureWidth);
		// This rectangle is relative to the gift's corner, so an offset of -2 starts two columns
		// into the highlight.
		const Common::Rect frame(hx, hy, hx + hw, hy + (int16)pictureWord(highlight, kPictureHeight));
		const Common::Rect work(0, 0, w, h);
		Common::Rect cut;
		if (intersectRect(&frame, &work, &cut))
			XpLib::maskBlit(getResolvedPtr(highlight, kPicturePixels) + (cut.top - hy) * hw + (cut.left - hx),
			                (uint16)hw, buffer + cut.top * w + cut.left, (uint16)w, (uint16)cut.width(),
			                (uint16)cut.height());
	}
	_zimmWork.width = w;
	_zimmWork.height = h;
	_zimmWork.palette = nullptr;
	_zimmWork.paletteCount = 0;
	_zimmWork.flags = 0;
	_xp->displayPic(_zimmWork, sx, sy, 0);
}

// Returns the topmost gift with a visible pixel at the point, or -1. Pixels of value 0 do not
// count, so a click there falls through to a gift underneath.
int16 FestrelEngine::findGift(int16 x, int16 y) {
	const ZimmState &s = _zimmState;
	const byte *first = zimmPicture(s.giftPictures[0]);
	if (!first)
		return -1;
	const int16 w = (int16)pictureWord(first, kPictureWidth), h = (int16)pictureWord(first, kPictureHeight);
	for (int16 i = (int16)(zimmWord(kSlotCount) - 1); i >= 0; i--) {
		const int16 gx = zimmWord(kSlotX + 2 * i), gy = zimmWord(kSlotY + 2 * i);
		if (s.removed[i] || x < gx || x > gx + w - 1 || y < gy || y > gy + h - 1)
			continue;
		// Gifts are taken to share slot 0's size; a smaller picture has no pixel out there.
		const byte *p = zimmPicture(s.giftPictures[i]);
		const int16 col = (int16)(x - gx), row = (int16)(y - gy);
		if (!p || col >= (int16)pictureWord(p, kPictureWidth) || row >= (int16)pictureWord(p, kPictureHeight))
			continue;
		if (getResolvedPtr(p, kPicturePixels)[row * pictureWord(p, kPictureWidth) + col] != 0)
			return i;
	}
	return -1;
}

// Turns a click into a first pick, a second pick or, on the gift already picked, putting it back.
// The flags change before drawGift() is called, since it reads them to decide on the highlight.
// Returns true whenever a gift was hit.
bool FestrelEngine::handleGiftSelect(int16 x, int16 y) {
	ZimmState &s = _zimmState;
	const int16 slot = findGift(x, y);
	if (slot < 0)
		return false;
	if (!s.firstPickActive) {
		s.firstPickActive = 1;
		s.firstPickPicture = s.giftPictures[slot];
		s.firstPick = slot;
		playSoundMapZimm(zimmWord(kSoundFirst));
		drawGift(slot);
		_xp->updateDisplay();
		startZimmCycle();
	} else if (!s.secondPickActive) {
		if (slot == s.firstPick) {
			s.firstPickActive = 0;
			s.firstPick = -1;
			playSoundMapZimm(zimmWord(kSoundPutBack));
			drawGift(slot);
			_xp->updateDisplay();
			_xp->stopCycle();
		} else {
			s.secondPickActive = 1;
			s.secondPickPicture = s.giftPictures[slot];
			s.secondPick = slot;
			playSoundMapZimm(zimmWord(kSoundSecond));
			drawGift(slot);
			_xp->updateDisplay();
		}
	}
	waitSoundMapZimm();
	// Restarting here gives the player a full interval after a click on a gift.
	startZimmShuffleTimer();
	return true;
}

// Runs after each button press and does nothing until two gifts are picked. The pictures noted at
// pick time can be compared because chooseZimmSwap() leaves picked slots alone.
void FestrelEngine::resolveZimmSelection() {
	ZimmState &s = _zimmState;
	if (!s.secondPickActive)
		return;
	_xp->stopCycle();
	// Cleared before the redraws, so that both gifts are drawn without the highlight.
	s.firstPickActive = s.secondPickActive = 0;
	if (s.firstPickPicture == s.secondPickPicture) {
		playSoundMapZimm(zimmWord(kSoundMatched));
		s.removed[s.firstPick] = s.removed[s.secondPick] = 1;
		checkZimmLevelComplete();
		return;
	}
	playSoundMapZimm(zimmWord(kSoundNotMatched));
	drawGift(s.firstPick);
	drawGift(s.secondPick);
	_xp->updateDisplay();
	// Reset only now, as the two redraws above still need the slot numbers.
	s.firstPick = s.secondPick = -1;
	waitSoundMapZimm();
}

void FestrelEngine::checkZimmLevelComplete() {
	ZimmState &s = _zimmState;
	// The count still includes the pair just found, so 2 means that the board is finished. After
	// the last level the number stays at kLevels, and newLevel makes the next visit deal its next
	// variant.
	if (s.remaining == 2) {
		_zimmLeave = 1;
		s.newLevel = 1;
		s.level = (int16)MIN<int>(s.level + 1, ZimmState::kLevels);
		_xp->fillDisplay(0, 0);
	} else {
		drawGift(s.firstPick);
		drawGift(s.secondPick);
	}
	s.firstPick = s.secondPick = -1;
	s.remaining = (int16)(s.remaining - 2);
	_xp->updateDisplay();
	waitSoundMapZimm();
	_zimmShuffleIndex = (int16)MIN(_zimmShuffleIndex + 1, kIntervals - 1);
	// With two gifts or fewer left on PC, this only stops the running timer.
	startZimmShuffleTimer();
}

// Returns whether the timer was running, which callers use to decide if blinking colours need to
// be set right.
bool FestrelEngine::killZimmTimer(uint32 *id) {
	if (!*id)
		return false;
	_xp->killTimer(*id);
	*id = 0;
	return true;
}

// The PC timer is started anew for each swap. The disc build only reloads its field counter.
void FestrelEngine::startZimmShuffleTimer() {
	if (_isCDi) {
		_curIntState->count = zimmWord(kShuffleIntervals + 2 * _zimmShuffleIndex);
		return;
	}
	killZimmTimer(&_zimmShuffleTimer);
	if (_zimmState.remaining > 2)
		_zimmShuffleTimer = _xp->startTimer(ticksToMs(zimmWord(kShuffleIntervals + 2 * _zimmShuffleIndex)));
}

// Picks two different movable slots at random, leaving out removed and picked gifts. Returns false
// without touching the outputs when at most one pair is left or the count does not fit the board.
bool FestrelEngine::chooseZimmSwap(int16 *slotAOut, int16 *slotBOut) {
	ZimmState &s = _zimmState;
	if (s.remaining <= 2)
		return false;
	// The number of movable gifts: with 6 left and one picked it is 5. Draws of 4 and 4 then
	// become 4 and 0.
	const int16 n = s.secondPickActive ? (int16)(s.remaining - 2)
	                                   : s.firstPickActive ? (int16)(s.remaining - 1) : s.remaining;
	const int16 a = _xp->getRandom((uint16)n);
	int16 b = _xp->getRandom((uint16)n);
	if (b == a)
		b = (int16)((b + 1) % n);
	const int16 slots = zimmWord(kSlotCount);
	auto movable = [&](int16 i) {
		return !s.removed[i] && !(s.firstPickActive && i == s.firstPick) &&
		       !(s.secondPickActive && i == s.secondPick);
	};
	int16 slotA = -1, slotB = -1;
	// Maps the two draws to slots by counting movable ones: if these are 1, 4 and 5, a draw of 2
	// means slot 5.
	for (int i = 0, c = 0; i < slots; i++) {
		if (!movable(i))
			continue;
		if (c == a)
			slotA = i;
		if (c == b)
			slotB = i;
		c++;
	}
	if (slotA < 0 || slotB < 0)
		return false;
	// Swapping equal pictures would change nothing, so the second slot moves on. A picture is
	// dealt to just two slots, so with three or more movable gifts the next one differs. The
	// search ends at the latest on the slot it started from.
	if (s.giftPictures[slotA] == s.giftPictures[slotB]) {
		do
			slotB = (int16)((slotB + 1) % slots);
		while (!movable(slotB) || slotB == slotA);
	}
	*slotAOut = slotA;
	*slotBOut = slotB;
	return true;
}

void FestrelEngine::giftSwap() {
	if (_isCDi) {
		giftSwapCDi();
		return;
	}
	ZimmState &s = _zimmState;
	int16 slotA = -1, slotB = -1;
	if (!chooseZimmSwap(&slotA, &slotB))
		return;
	const int16 moved = s.giftPictures[slotA];
	s.giftPictures[slotA] = s.giftPictures[slotB];
	s.giftPictures[slotB] = moved;
	// Both pictures are exchanged before either slot is drawn, as the two areas may overlap. The
	// caller updates the display.
	drawGift(slotA);
	drawGift(slotB);
}

// Handles a click in order: running help is stopped, then the hot spots are tried, then the gifts.
void FestrelEngine::zimmHandleActionButton(int16 x, int16 y) {
	bool stopped = false, handled = false;
	if (_zimmHelpPlaying) {
		_zimmHelpPlaying = 0;
		stopped = true;
		stopAnimation();
		killZimmTimer(&_zimmBlinkTimers[1]);
		// Called after the flag and the timer are cleared, because it skips a spot that is
		// blinking or, for spot 0, while help plays.
		zimmUpdateHotSpots(_zimmPointerX, _zimmPointerY);
	}
	if (inZimmHotSpot(0, x, y)) {
		handled = true;
		if (killZimmTimer(&_zimmBlinkTimers[0]))
			setZimmColors(0);
		// A click that has just stopped the help does not start it again, so the hot spot works as
		// a switch.
		if (!_zimmHelpPlaying && !stopped) {
			_zimmHelpPlaying = startAnimation(_avFile, kHelpAnimation) ? 1 : 0;
			_zimmHelpTriggers = 0;
		}
	} else if (inZimmHotSpot(1, x, y)) {
		setZimmColors(1);
		restoreZimmColors(0);
		_zimmNextShow = kZimmsBooth;
		_zimmLeave = 1;
	}
	if (handleGiftSelect(x, y))
		handled = true;
	if (handled) {
		// Picking a gift also ends the blinking of spot 0. After a click on the spot itself the
		// timer is already gone, so its colours stay lit.
		if (killZimmTimer(&_zimmBlinkTimers[0]))
			restoreZimmColors(0);
		_xp->setInactivityTimer(kInactivitySeconds);
	}
}

// Lights the spot under the pointer, but leaves colours alone while a blink timer or the help
// controls them.
void FestrelEngine::zimmUpdateHotSpots(int16 x, int16 y) {
	if (!_zimmBlinkTimers[0] && !_zimmHelpPlaying) {
		if (inZimmHotSpot(0, x, y))
			setZimmColors(0);
		else
			restoreZimmColors(0);
	}
	if (!_zimmBlinkTimers[1]) {
		if (inZimmHotSpot(1, x, y))
			setZimmColors(1);
		else
			restoreZimmColors(1);
	}
}

void FestrelEngine::zimmToggleBlinking(int16 *state, int16 spot) {
	*state = *state == 0 ? 1 : 0;
	if (*state == 0)
		restoreZimmColors(spot);
	else
		setZimmColors(spot);
}

// The colours are written to the spot's normal range in both cases; lit only selects which saved
// set is used.
void FestrelEngine::putZimmColors(int16 spot, bool lit) {
	if (spot != 0 && spot != 1)
		return;
	const int16 first = _zimmRanges[spot * 2][0];
	const int16 length = (int16)(_zimmRanges[spot * 2][1] - first + 1);
	const int16 count = (int16)CLIP<int16>(length, 0, kRangeColours);
	if (_isCDi) {
		if (length > kRangeColours)
			warning("FestrelEngine::%s(): The color range is longer than the saved colors",
			        lit ? "setZimmColors" : "restoreZimmColors");
		for (int i = 0; i < count; i++)
			setPackedColor((uint16)(first + i), _zimmSavedPacked[spot * 2 + (lit ? 1 : 0)][i]);
		_colorChanged |= 1;
		return;
	}
	if (count > 0)
		_xp->setPalette(count, first, _zimmSavedColors[spot * 2 + (lit ? 1 : 0)]);
}

void FestrelEngine::setZimmColors(int16 spot) {
	putZimmColors(spot, true);
}

void FestrelEngine::restoreZimmColors(int16 spot) {
	putZimmColors(spot, false);
}

void FestrelEngine::playSoundMapZimm(int16 sound) {
	if (_isCDi) {
		byte *map = zimmMember(sound);
		if (map)
			playSoundMap(map);
		return;
	}
	QUONLib *lib = _games[kZimm].lib;
	const byte *data = getQUONMember(lib, sound);
	// Counted only if the sound started, so that waitSoundMapZimm() does not wait for an event
	// that will not come.
	if (data && _xp->playSound(data, memberSize(lib, sound), kSoundRate))
		_zimmPendingSounds++;
}

void FestrelEngine::waitSoundMapZimm() {
	if (_isCDi) {
		waitSoundMap();
		return;
	}
	// Takes one finished sound off the count; the others are counted down when handleEvent() sees
	// them end.
	if (_zimmPendingSounds != 0 && waitEvent(kXPEventSoundDone))
		_zimmPendingSounds--;
}

void FestrelEngine::playZimm() {
	// The result for a finished board; the second hot spot replaces it with kZimmsBooth, and
	// quitting with 0.
	_zimmNextShow = kWinALetter;
	while (!shouldQuit() && !_zimmLeave) {
		uint32 value = 0;
		const int16 type = _xp->getEvent(kXPEventNone, value, nullptr);
		if (type)
			handleEvent(type, value);
		if (_zimmHelpPlaying) {
			_zimmHelpPlaying = maintainAudioPlay(false) ? 1 : 0;
			// Hot spot 0 is not updated while help plays, so it is brought in line with the
			// pointer now.
			if (!_zimmHelpPlaying)
				zimmUpdateHotSpots(_zimmPointerX, _zimmPointerY);
		}
	}
	if (shouldQuit())
		_zimmNextShow = 0;
}

void FestrelEngine::handleEvent(int16 type, uint32 value) {
	const int16 period = zimmWord(kBlinkPeriod);
	switch (type) {
	case kXPEventTimer:
		for (int16 spot = 0; spot < 2; spot++)
			if (value && value == _zimmBlinkTimers[spot]) {
				zimmToggleBlinking(&_zimmBlinkStates[spot], spot);
				_zimmBlinkTimers[spot] = _xp->startTimer(ticksToMs(period));
				return;
			}
		if (value && value == _zimmShuffleTimer) {
			giftSwap();
			_xp->updateDisplay();
			startZimmShuffleTimer();
		}
		break;
	case kXPEventCursorMoved:
		// The position is packed with x in the high half: 0x00C00078 is x 192, y 120. Button
		// events use the position stored here.
		_zimmPointerX = (int16)(value >> 16);
		_zimmPointerY = (int16)(value & 0xFFFF);
		zimmUpdateHotSpots(_zimmPointerX, _zimmPointerY);
		break;
	case kXPEventButtonDown:
		zimmHandleActionButton(_zimmPointerX, _zimmPointerY);
		resolveZimmSelection();
		break;
	case kXPEventSoundDone:
		if (_zimmHelpPlaying) {
			_zimmHelpPlaying = maintainAudioPlay(true) ? 1 : 0;
			if (!_zimmHelpPlaying)
				zimmUpdateHotSpots(_zimmPointerX, _zimmPointerY);
		}
		if (_zimmPendingSounds > 0)
			_zimmPendingSounds--;
		break;
	case kXPEventInactivity:
		// The first idle period makes hot spot 0 blink and sets a longer one. If that also runs
		// out while the spot still blinks, the screen is dimmed.
		if (!_zimmBlinkTimers[0]) {
			_zimmBlinkTimers[0] = _xp->startTimer((int16)ticksToMs(period));
			// Starting from 0, the toggle lights the spot at once instead of after one period.
			_zimmBlinkStates[0] = 0;
			zimmToggleBlinking(&_zimmBlinkStates[0], 0);
			_xp->setInactivityTimer(kDimmedSeconds);
			break;
		}
		_xp->setScreenBrightness(25);
		while (!shouldQuit()) {
			uint32 next = 0;
			const int16 got = _xp->getEvent(kXPEventNone, next, nullptr);
			// A finished sound is counted once, by the handler below.
			const bool woken = got != kXPEventSoundDone;
			if (woken) {
				_xp->setScreenBrightness(100);
				_xp->setInactivityTimer(kDimmedSeconds);
			}
			// The event that ends the dimming is handled like any other, so a click that wakes the
			// screen can also pick a gift.
			handleEvent(got, next);
			if (woken)
				break;
		}
		break;
	case kXPEventTrigger:
		// The first trigger of the help animation starts hot spot 1 blinking and the second stops
		// it; later ones change nothing. The count is reset when help starts.
		_zimmHelpTriggers++;
		if (_zimmHelpTriggers == 1) {
			_zimmBlinkTimers[1] = _xp->startTimer((int16)ticksToMs(period));
			_zimmBlinkStates[1] = 0;
			zimmToggleBlinking(&_zimmBlinkStates[1], 1);
		} else if (_zimmHelpTriggers == 2) {
			killZimmTimer(&_zimmBlinkTimers[1]);
			restoreZimmColors(1);
		}
		break;
	default:
		break;
	}
}

} // End of namespace Festrel
