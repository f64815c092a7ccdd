// The gift-shuffle game on the CD-i: the board in view port 0 over the background in view port 1,
// paced by the video fields. The interrupt node moves the pointer and queues presses; the loop
// takes one press at a time, and prepares a shuffle in the hidden page while it is idle.

#include <utility>

#include "common/endian.h"
#include "common/textconsole.h"
#include "common/util.h"

#include "quon/festrel/booths/zimm_layout.h"
#include "quon/festrel/festrel.h"

namespace Festrel {

using namespace Quon;
using namespace ZimmLayout;

namespace {

// The upper 16 bits of kHelpStart equal kHelpFileNumber, and kHelpStart is the label dsSeek() is
// given before the help is played, so the two have to change together.
constexpr uint16 kHelpFileNumber = 0xBBAF;
constexpr uint32 kHelpStart = 0xBBAF0001;
constexpr int16 kStartX = 192, kStartY = 120;
constexpr uint32 kBackdropGreen = 0x00FF00;
constexpr int32 kPointerColour = -1;
constexpr uint16 kFadeRunning = 1, kFadeHeld = 2;
// The hot spots' rectangles in the CD-i level record.
constexpr int kHelpSpot = 130, kLeaveSpot = 148;

} // End of anonymous namespace

void zimmIntCb() {
	zimmEngine()->zimmInt();
}

void zimmHandleTriggerCb(uint32, uint32) {
	zimmEngine()->zimmHandleTrigger();
}

// The record stores each rectangle as left, right, top, bottom, while Common::Rect takes left,
// top, right, bottom, hence the word order 0, 4, 2, 6. Words of 10, 40, 20, 60 give Rect(10, 20,
// 40, 60). The words are read in native byte order.
Common::Rect FestrelEngine::zimmHotSpot(int offset) const {
	const auto word = [&](int at) { return (int16)READ_UINT16(_zimmLevelRecord + offset + at); };
	return Common::Rect(word(0), word(4), word(2), word(6));
}

// A failed open is not fatal. With _zimmHelpOpen at 0, a press on the help spot still lights it
// and sets _zimmHelpPlaying, but nothing is played, and zimmHandleTimers() ends that state once it
// sees _dsPlaying clear.
void FestrelEngine::initZimmRtf() {
	_zimmHelpOpen = openRtf(&_zimmHelpFile, "zimm.rtf", kHelpFileNumber, _zimmHelpBuffers[0], _zimmHelpBuffers[1],
	                        nullptr, &_zimmHelpSet)
	                    ? 1
	                    : 0;
	if (!_zimmHelpOpen)
		warning("FestrelEngine::initZimmRtf(): The real-time file of the game could not be opened");
}

void FestrelEngine::initZimmDisplayCDi() {
	const ZimmState &s = _zimmState;
	_zimmMatchPending = _zimmSwapping = 0;
	_zimmHelpPlaying = 0;
	_zimmBlinking[0] = _zimmBlinking[1] = 0;
	_zimmLeave = 0;
	_zimmPointerX = kStartX;
	_zimmPointerY = kStartY;
	_zimmQueueRead = _zimmQueueWrite = _zimmQueueCount = 0;
	_zimmReady = 1;
	_zimmShown = _zimmState;

	byte *gifts = viewPortAt(0), *behind = viewPortAt(1);
	if (behind)
		setUpViewPort(behind, _zimmBackground, nullptr, setUpNoSaveBackCb, addRectNoSaveBackCb, restoreNoSaveBackCb);
	if (gifts)
		setUpViewPort(gifts, nullptr, nullptr, setUpNoSaveBackCb, addRectNoSaveBackCb, restoreNoSaveBackCb);
	if (gifts)
		fillPic(gifts, 0);
	drawZimmGifts();
	QuonEngine::stopCycle();
	// Picks still active in the state get their highlight back, so the board can be entered in the
	// middle of a selection. Each row is an active flag and its slot.
	const int16 picks[2][2] = { { s.firstPickActive, s.firstPick }, { s.secondPickActive, s.secondPick } };
	for (const auto &pick : picks)
		if (pick[0])
			drawZimmHighlight(gifts, pick[1]);

	byte *colours = zimmMember((int16)READ_UINT16(_zimmVariantRecord));
	if (colours)
		startFade(colours);
	// The held bit is dropped first, then the loop pumps signals until the running bit and
	// _colorChanged are both clear. A quit request also ends the wait.
	_fadeState &= ~kFadeHeld;
	while (((_fadeState & kFadeRunning) || _colorChanged) && !shouldQuit())
		pumpSignals();
	setPackedColor(0, kBackdropGreen);

	if (behind && gifts) {
		// Both view ports are marked before the single flipPage(), so board and background change
		// together. The wait must come before the copy below, which reads the background page now
		// on screen and writes to the hidden one.
		setFlip(behind);
		setFlip(gifts);
		flipPage();
		waitFlip();
		// The other page of the background holds it too.
		drawPic(viewPortPagePic(behind), behind, 0, 0);
	}
	byte *cycle = zimmMember(zimmWord(kColorCycle));
	if (s.firstPickActive && cycle)
		startCycleCDi(cycle, 0);

	cursorPos(kStartX, kStartY);
	_cursorColor = kPointerColour;
	cursorColor(kPointerColour, kCursorBlink);
	showCursor();
	// From here on the interrupt can move the pointer and fill the queue at any moment, so both
	// have been reset above.
	addIntNode(&_zimmNode);

	// Each range is a pair of words, first and last color, both inclusive and moved up by 128.
	// Words 16 and 23 give entries 144 to 151, a count of 8.
	const int offsets[4] = { kRanges0, kRanges0 + 4, kRanges1, kRanges1 + 4 };
	for (int r = 0; r < 4; r++) {
		_zimmRanges[r][0] = (int16)(zimmWord(offsets[r]) + 128);
		_zimmRanges[r][1] = (int16)(zimmWord(offsets[r] + 2) + 128);
		int16 count = (int16)(_zimmRanges[r][1] - _zimmRanges[r][0] + 1);
		// _zimmSavedPacked has room for kRangeColours entries per range. A longer range is cut so
		// that the copy stays inside the array, and its remaining colors are not saved.
		if (count > kRangeColours) {
			warning("FestrelEngine::initZimmDisplayCDi(): The color range is longer than the saved colors");
			count = kRangeColours;
		}
		for (int i = 0; i < count; i++)
			_zimmSavedPacked[r][i] = getPackedColor((uint16)(_zimmRanges[r][0] + i));
	}
	// This one countdown has three uses: the idle time before the help spot starts to blink, the
	// period of a blink, and the delay before a second pick is judged. Code that reloads it
	// affects all three.
	_curIntState->ticks = _zimmIdleFields;
	_curIntState->tickStep = -1;
}

void FestrelEngine::zimmInt() {
	updateZimmCursor();
	cursorPos(_zimmPointerX, _zimmPointerY);
}

// This is the filling side of the press queue. It stores the pointer position at the time of the
// press, so a press handled late still counts where it was made.
void FestrelEngine::updateZimmCursor() {
	ControllerRecord record;
	ccReadController(0, &record);
	_zimmPointerX = (int16)(_zimmPointerX + record.dx);
	_zimmPointerY = (int16)(_zimmPointerY + record.dy);
	clampCursor(&_zimmPointerX, &_zimmPointerY);
	// A press that finds the queue full is dropped. The entry is written before the count goes up,
	// so the loop does not see a slot that is not filled yet.
	if (((record.button1 & 1) || (record.button2 & 1)) && _zimmQueueCount < kZimmQueue) {
		_zimmQueue[_zimmQueueWrite] = { _zimmPointerX, _zimmPointerY };
		_zimmQueueWrite = (int16)((_zimmQueueWrite + 1) % kZimmQueue);
		_zimmQueueCount++;
	}
}

void FestrelEngine::playZimmCDi() {
	// Finishing the level leaves this value in place. The leave spot replaces it with kZimmsBooth,
	// and quitting sets it to 0.
	_zimmNextShow = kWinALetter;
	while (!shouldQuit()) {
		pumpSignals();
		zimmHandleTimers();
		zimmUpdateHotSpotsCDi();
		// _zimmReady is the gate for presses. It stays 0 after two different gifts are picked,
		// until the pair is turned down or the matched pair has been cleared from the board.
		if (_zimmReady && _zimmQueueCount > 0) {
			_zimmReady = 0;
			zimmHandleActionButtonCDi();
			if (_zimmLeave)
				break;
		}
		resolveZimmSelectionCDi();
		// Clearing a matched pair goes before the shuffle because both draw into the same hidden
		// page. A shuffle already under way goes on even when presses are waiting.
		if (_zimmMatchPending) {
			checkZimmLevelCompleteCDi();
			if (_zimmLeave)
				break;
		} else if ((_zimmReady && _zimmQueueCount == 0) || _zimmSwapping) {
			giftSwap();
		}
	}
	if (shouldQuit())
		_zimmNextShow = 0;
}

void FestrelEngine::zimmHandleTimers() {
	const Common::Rect help = zimmHotSpot(kHelpSpot), leave = zimmHotSpot(kLeaveSpot);
	// The help has run to its end by itself. A spot under the pointer keeps its lit colors, as the
	// hot spot update would light it again at once.
	if (_zimmHelpPlaying && !_dsPlaying) {
		_zimmHelpPlaying = 0;
		_dsTriggerCb = nullptr;
		_zimmBlinking[0] = 0;
		if (!pointInRect(&help, _zimmPointerX, _zimmPointerY))
			restoreZimmColors(0);
		_zimmBlinking[1] = 0;
		if (!pointInRect(&leave, _zimmPointerX, _zimmPointerY))
			restoreZimmColors(1);
		_curIntState->ticks = _zimmIdleFields;
	}
	if (!_zimmBlinking[0] && _curIntState->ticks <= 0 && !_zimmHelpPlaying) {
		_zimmBlinking[0] = 1;
		_zimmBlinkPhase = 0;
	}
	// Both spots share the phase and the countdown. That works because they do not blink together:
	// the help spot does not start while the help plays, and the leave spot is set blinking only
	// by the help's triggers. The first toggle after a start takes phase 0 to 1, which restores
	// the normal colors.
	for (int16 spot = 0; spot < 2; spot++) {
		if (!_zimmBlinking[spot] || _curIntState->ticks > 0)
			continue;
		_zimmBlinkPhase = _zimmBlinkPhase == 0 ? 1 : 0;
		if (_zimmBlinkPhase)
			restoreZimmColors(spot);
		else
			setZimmColors(spot);
		_curIntState->ticks = zimmWord(kBlinkPeriod);
	}
}

// The help playback calls this at its triggers. The first one sets the leave spot blinking and the
// second one stops it; later ones are only counted. The record check comes first because the hot
// spots are read from it.
void FestrelEngine::zimmHandleTrigger() {
	if (!_zimmLevelRecord) {
		warning("FestrelEngine::zimmHandleTrigger(): The game is not running");
		return;
	}
	_zimmHelpTriggers++;
	if (_zimmHelpTriggers == 1) {
		setZimmColors(1);
		_zimmBlinking[1] = 1;
		_zimmBlinkPhase = 0;
		_curIntState->ticks = zimmWord(kBlinkPeriod);
	} else if (_zimmHelpTriggers == 2) {
		_zimmBlinking[1] = 0;
		const Common::Rect leave = zimmHotSpot(kLeaveSpot);
		if (!pointInRect(&leave, _zimmPointerX, _zimmPointerY))
			restoreZimmColors(1);
	}
}

// A blinking spot is left alone here, since zimmHandleTimers() owns its colors. The help spot also
// stays lit for as long as the help plays, wherever the pointer is.
void FestrelEngine::zimmUpdateHotSpotsCDi() {
	const Common::Rect help = zimmHotSpot(kHelpSpot), leave = zimmHotSpot(kLeaveSpot);
	if (pointInRect(&help, _zimmPointerX, _zimmPointerY)) {
		if (!_zimmBlinking[0])
			setZimmColors(0);
	} else if (!_zimmBlinking[0] && !_zimmHelpPlaying) {
		restoreZimmColors(0);
	}
	if (pointInRect(&leave, _zimmPointerX, _zimmPointerY)) {
		if (!_zimmBlinking[1])
			setZimmColors(1);
	} else if (!_zimmBlinking[1]) {
		restoreZimmColors(1);
	}
}

// The test keeps this from aborting playback that is not the help's. It looks at _zimmHelpPlaying,
// so callers clear that flag after the call, not before.
void FestrelEngine::abortZimmHelp() {
	if (_dsTriggerCb == zimmHandleTriggerCb || _zimmHelpPlaying) {
		if (_dsPlaying)
			dsAbort();
		_dsTriggerCb = nullptr;
	}
}

// Takes the oldest press and tries the hot spots first. A press elsewhere while the help plays
// stops the help and then still goes on to the gift test, so the same press can also pick a gift.
void FestrelEngine::zimmHandleActionButtonCDi() {
	_zimmClickX = _zimmQueue[_zimmQueueRead].x;
	_zimmClickY = _zimmQueue[_zimmQueueRead].y;
	_zimmQueueCount--;
	_zimmQueueRead = (int16)((_zimmQueueRead + 1) % kZimmQueue);
	bool hit = false;
	const Common::Rect help = zimmHotSpot(kHelpSpot), leave = zimmHotSpot(kLeaveSpot);
	if (pointInRect(&help, _zimmClickX, _zimmClickY)) {
		if (!_zimmHelpPlaying) {
			hit = true;
			_zimmReady = 1;
			_zimmHelpPlaying = 1;
			_zimmBlinking[0] = 0;
			setZimmColors(0);
			if (_zimmHelpOpen) {
				_zimmHelpTriggers = 0;
				_dsTriggerCb = zimmHandleTriggerCb;
				const uint32 labels[1] = { kHelpStart };
				dsSeek(&_zimmHelpFile, 1, labels);
				DsBufferSet *sets[1] = { &_zimmHelpSet };
				dsPlay(sets, 1);
			}
		} else {
			abortZimmHelp();
			_zimmHelpPlaying = 0;
			_zimmBlinking[0] = _zimmBlinking[1] = 0;
			_curIntState->ticks = _zimmIdleFields;
		}
	} else if (pointInRect(&leave, _zimmClickX, _zimmClickY)) {
		abortZimmHelp();
		setZimmColors(1);
		restoreZimmColors(0);
		_zimmNextShow = kZimmsBooth;
		_zimmLeave = 1;
	} else if (_zimmHelpPlaying) {
		abortZimmHelp();
		_zimmHelpPlaying = 0;
		_zimmBlinking[0] = _zimmBlinking[1] = 0;
		restoreZimmColors(1);
		restoreZimmColors(0);
		_curIntState->ticks = _zimmIdleFields;
	}
	byte *gifts = viewPortAt(0);
	// Color 0 on the shown page means that no gift was hit, so the next press may be taken.
	// Otherwise handleGiftSelectCDi() decides when _zimmReady is set again.
	if (!gifts || readPix(viewPortPagePic(gifts), _zimmClickX, _zimmClickY) == 0) {
		_zimmReady = 1;
	} else {
		hit = true;
		handleGiftSelectCDi();
	}
	// Besides ending the blinking, this restarts the countdown from which
	// resolveZimmSelectionCDi() measures its delay. It runs after the pick's sound has been waited
	// for, so the delay starts there.
	if (hit) {
		for (int16 spot = 0; spot < 2; spot++)
			if (_zimmBlinking[spot]) {
				_zimmBlinking[spot] = 0;
				restoreZimmColors(spot);
			}
		_curIntState->ticks = _zimmIdleFields;
	}
}

void FestrelEngine::handleGiftSelectCDi() {
	ZimmState &s = _zimmState;
	const int16 x = _zimmClickX, y = _zimmClickY;
	byte *page = viewPortPagePic(viewPortAt(0));
	byte *first = zimmPicture(s.giftPictures[0]);
	if (!first) {
		warning("FestrelEngine::handleGiftSelectCDi(): The first gift sprite is missing");
		_zimmReady = 1;
		return;
	}
	const int16 w = (int16)pictureWord(first, kPictureWidth), h = (int16)pictureWord(first, kPictureHeight);
	int16 slot = -1;
	// The slots are searched from last to first because the board is drawn in rising order, so
	// where gifts overlap the topmost one wins. With gx at 100 and a width of 32, x from 100 to
	// 131 is inside.
	for (int16 i = (int16)(zimmWord(kSlotCount) - 1); i >= 0 && slot < 0; i--) {
		const int16 gx = zimmWord(kSlotX + 2 * i), gy = zimmWord(kSlotY + 2 * i);
		if (s.removed[i] || x < gx || x > gx + w - 1 || y < gy || y > gy + h - 1)
			continue;
		// Gifts are taken to share slot 0's size; a smaller picture has no pixel out there.
		byte *p = zimmPicture(s.giftPictures[i]);
		// A pixel of 0 in the gift's own picture lets the search go on to a gift beneath it.
		if (p && x - gx < (int16)pictureWord(p, kPictureWidth) && y - gy < (int16)pictureWord(p, kPictureHeight) &&
		    readPix(p, (int16)(x - gx), (int16)(y - gy)) != 0)
			slot = i;
	}
	// The page also carries highlights, so a set pixel there does not prove that a gift is under
	// it.
	if (slot < 0) {
		warning("FestrelEngine::handleGiftSelectCDi(): No gift is under the click");
		_zimmReady = 1;
		return;
	}
	// A shuffle being prepared would move the gift just picked. It is cancelled in that case only;
	// a shuffle of two other slots goes on, and its last step draws the highlights again.
	const bool swapMovesSlot = _zimmSwapping && (_zimmSwapA == slot || _zimmSwapB == slot);
	if (!s.firstPickActive) {
		s.firstPickActive = 1;
		s.firstPickPicture = s.giftPictures[slot];
		s.firstPick = slot;
		playSoundMapZimm(zimmWord(kSoundFirst));
		// This draws straight into the page on screen, so the highlight shows without a flip.
		drawZimmHighlight(page, slot);
		byte *cycle = zimmMember(zimmWord(kColorCycle));
		if (cycle)
			startCycleCDi(cycle, 0);
		if (swapMovesSlot)
			cancelZimmSwap();
		_zimmReady = 1;
		waitSoundMapZimm();
	} else if (!s.secondPickActive) {
		s.secondPickActive = 1;
		s.secondPickPicture = s.giftPictures[slot];
		s.secondPick = slot;
		// Picking the same gift twice puts it back and clears both picks.
		if (slot == s.firstPick) {
			playSoundMapZimm(zimmWord(kSoundPutBack));
			redrawZimmGift(s.firstPick);
			QuonEngine::stopCycle();
			s.firstPickActive = s.secondPickActive = 0;
			s.firstPick = s.secondPick = -1;
			_zimmReady = 1;
			waitSoundMapZimm();
		} else {
			playSoundMapZimm(zimmWord(kSoundSecond));
			drawZimmHighlight(page, slot);
			if (swapMovesSlot)
				cancelZimmSwap();
			waitSoundMapZimm();
		}
	}
}

void FestrelEngine::resolveZimmSelectionCDi() {
	ZimmState &s = _zimmState;
	// The second highlight stays visible for a while before the pair is judged. If _zimmIdleFields
	// were 600 and _zimmThirdSecond 20, the pair would be judged once ticks is 580 or less.
	if (!s.secondPickActive || _curIntState->ticks > _zimmIdleFields - _zimmThirdSecond)
		return;
	QuonEngine::stopCycle();
	// The pictures are compared, not the slots. On a match the slot numbers and _zimmReady are
	// left as they are; checkZimmLevelCompleteCDi() resets them when the board has been redrawn.
	if (s.firstPickPicture == s.secondPickPicture) {
		playSoundMapZimm(zimmWord(kSoundMatched));
		s.removed[s.firstPick] = s.removed[s.secondPick] = 1;
		_zimmMatchPending = 1;
		_zimmRedrawStep = 0;
		s.firstPickActive = s.secondPickActive = 0;
		return;
	}
	playSoundMapZimm(zimmWord(kSoundNotMatched));
	redrawZimmGift(s.firstPick);
	redrawZimmGift(s.secondPick);
	s.firstPickActive = s.secondPickActive = 0;
	s.firstPick = s.secondPick = -1;
	_zimmReady = 1;
	waitSoundMapZimm();
}

// Nothing has to be undone in _zimmState, because giftSwapCDi() exchanges the gifts there only in
// its last step. The hidden page may be left half drawn; the next shuffle clears it first.
void FestrelEngine::cancelZimmSwap() {
	_zimmSwapStep = 0;
	_zimmSwapping = 0;
	_zimmShown = _zimmState;
}

void FestrelEngine::checkZimmLevelCompleteCDi() {
	ZimmState &s = _zimmState;
	byte *gifts = viewPortAt(0), *behind = viewPortAt(1);
	// The pair just matched is still counted in remaining, so 2 means that it was the last one.
	if (s.remaining == 2) {
		_zimmLeave = 1;
		s.newLevel = 1;
		s.firstPick = s.secondPick = -1;
		_zimmReady = 1;
		s.remaining = (int16)(s.remaining - 2);
		s.level = (int16)MIN<int>(s.level + 1, ZimmState::kLevels);
		cancelZimmSwap();
		_zimmMatchPending = 0;
		QuonEngine::hideCursor();
		if (gifts && behind) {
			fillPic(gifts, 0);
			setFlip(gifts);
			setFlip(behind);
			flipPage();
			waitFlip();
		}
		return;
	}
	// The board is redrawn in the hidden page one slot per call, so the loop keeps running in
	// between. The first call also clears the page, and the call for slot n - 1 shows it.
	const int16 k = _zimmRedrawStep, n = zimmWord(kSlotCount);
	if (gifts) {
		if (k == 0)
			fillPic(gifts, 0);
		byte *picture = s.removed[k] ? nullptr : zimmMember(s.giftPictures[k]);
		if (picture)
			drawPic(picture, gifts, zimmWord(kSlotX + 2 * k), zimmWord(kSlotY + 2 * k));
	}
	if (k >= n - 1) {
		if (gifts && behind) {
			setFlip(behind);
			setFlip(gifts);
			flipPage();
			waitFlip();
		}
		s.firstPick = s.secondPick = -1;
		_zimmReady = 1;
		s.remaining = (int16)(s.remaining - 2);
		// The redraw has overwritten any shuffle prepared in the hidden page, so that shuffle must
		// start over.
		cancelZimmSwap();
		_zimmShuffleIndex = (int16)MIN<int>(_zimmShuffleIndex + 1, 10);
		startZimmShuffleTimer();
		waitSoundMapZimm();
		_zimmMatchPending = 0;
	}
	_zimmRedrawStep++;
}

// Works in small steps, one per call, so that presses are still handled in between. With 12 slots,
// one call chooses the pair, one clears the hidden page and twelve draw a slot each; a later call
// shows the result.
void FestrelEngine::giftSwapCDi() {
	ZimmState &s = _zimmState;
	byte *gifts = viewPortAt(0);
	const int16 n = zimmWord(kSlotCount);
	if (!_zimmSwapping) {
		int16 a = -1, b = -1;
		if (!chooseZimmSwap(&a, &b))
			return;
		_zimmSwapping = 1;
		_zimmSwapStep = 0;
		_zimmSwapA = a;
		_zimmSwapB = b;
		_zimmShown = _zimmState;
		// Only the copy is changed here. Until the flip, presses are matched against _zimmState,
		// which still agrees with the page on screen.
		std::swap(_zimmShown.giftPictures[a], _zimmShown.giftPictures[b]);
		return;
	}
	if (_zimmSwapStep == 0) {
		if (gifts)
			fillPic(gifts, 0);
		_zimmSwapStep++;
		return;
	}
	if (_zimmSwapStep <= n) {
		const int16 slot = (int16)(_zimmSwapStep - 1);
		byte *picture = s.removed[slot] ? nullptr : zimmMember(_zimmShown.giftPictures[slot]);
		if (picture && gifts)
			drawPic(picture, gifts, zimmWord(kSlotX + 2 * slot), zimmWord(kSlotY + 2 * slot));
		_zimmSwapStep++;
		return;
	}
	// The page is ready, but it is held back until the shuffle timer has run out.
	if (_curIntState->count > 0)
		return;
	_zimmSwapping = 0;
	std::swap(s.giftPictures[_zimmSwapA], s.giftPictures[_zimmSwapB]);
	// The new page was drawn without highlights, so those of the active picks are added before it
	// is shown.
	const int16 picks[2][2] = { { s.firstPickActive, s.firstPick }, { s.secondPickActive, s.secondPick } };
	for (const auto &pick : picks)
		if (pick[0])
			drawZimmHighlight(gifts, pick[1]);
	if (gifts) {
		setFlip(gifts);
		flipPage();
		waitFlip();
	}
	startZimmShuffleTimer();
}

// The page may be the view port, which draws into the hidden page, or the picture of its shown
// page. A slot of -1, meaning no pick, draws nothing.
void FestrelEngine::drawZimmHighlight(byte *page, int16 slot) {
	byte *highlight = zimmMember(zimmWord(kHighlight));
	if (!highlight || !page || slot < 0 || slot >= zimmWord(kSlotCount))
		return;
	drawPic(highlight, page, (int16)(zimmWord(kSlotX + 2 * slot) + zimmWord(kHighlightX)),
	        (int16)(zimmWord(kSlotY + 2 * slot) + zimmWord(kHighlightY)));
}

// Removes a highlight by drawing the gift again on the shown page, clipped to the highlight's
// rectangle so that nothing outside it is touched.
void FestrelEngine::redrawZimmGift(int16 slot) {
	const ZimmState &s = _zimmState;
	byte *highlight = zimmPicture(zimmWord(kHighlight));
	byte *picture = zimmMember(s.giftPictures[slot]);
	byte *gifts = viewPortAt(0);
	if (!highlight || !picture || !gifts)
		return;
	const int16 x = zimmWord(kSlotX + 2 * slot), y = zimmWord(kSlotY + 2 * slot);
	// The clip holds x, y, width and height as big-endian words. A slot at 100, 60 with a
	// highlight of 24 by 20 offset by 4, 6 gives 104, 66, 24, 20.
	byte clip[8];
	WRITE_BE_UINT16(clip, (uint16)(x + zimmWord(kHighlightX)));
	WRITE_BE_UINT16(clip + 2, (uint16)(y + zimmWord(kHighlightY)));
	WRITE_BE_UINT16(clip + 4, pictureWord(highlight, kPictureWidth));
	WRITE_BE_UINT16(clip + 6, pictureWord(highlight, kPictureHeight));
	_clipRect = clip;
	drawPic(picture, viewPortPagePic(gifts), x, y);
	// _clipRect points at a local array, so it must be reset before returning; it would also clip
	// later drawing.
	_clipRect = nullptr;
}

} // End of namespace Festrel
