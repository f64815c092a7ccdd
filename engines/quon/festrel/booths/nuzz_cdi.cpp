// The disc edition of the basket-matching game: the board on the two view ports, the voices and
// the help from "nuzz.rtf", the pointer and the presses from the per-field interrupt.

#include "common/endian.h"
#include "common/textconsole.h"

#include "quon/festrel/booths/nuzz_level.h"
#include "quon/festrel/festrel.h"
#include "quon/xplib/xplib.h"

namespace Festrel {

using namespace Quon;
using namespace Festrel::Nuzz;

namespace {

// Plays the board with a polling loop in playNuzzCDi, fed by nuzzInt, which moves the pointer and
// puts presses in a small ring. The loop takes one press at a time while _nuzzReady is set, and a
// second pick keeps it clear until resolveNuzzSelectionCDi has compared the voices. Port 0 holds
// the baskets and port 1 the background. The page of port 0 that is not shown keeps a board of
// closed baskets, from which lids and wait pictures are wiped off. One countdown,
// _curIntState->ticks, serves both idle time and blinking.
const uint16 kNuzzFileNumber = 0xBC29;
const uint32 kNuzzHelpLabel = 0xBC2A0001;
const int16 kCursorStartX = 192, kCursorStartY = 120;
const int32 kCursorColour = (int32)0xFF0000FF;
const uint32 kBackdropGreen = 0x00FF00;
const uint16 kFadeHeld = 2;

// The sounds of the level record, in its order.
enum { kSoundOpened, kSoundFirstClosed, kSoundSecondClosed, kSoundMatched };

} // End of anonymous namespace

void nuzzIntCb() {
	engine()->nuzzInt();
}

void nuzzTriggerCb(uint32, uint32) {
	engine()->nuzzTrigger();
}

// Entry 19 gives number 20 and entry 20 gives 22, so the label of entry 20 is 0xBC290016. An entry
// out of range gives 0, which playNuzzRtf ignores.
uint32 FestrelEngine::nuzzVoiceLabel(int k) {
	if (k < 0 || k >= kNuzzVoiceLabels)
		return 0;
	// Entry k names the (k + 1)-th whole number from 1 on that is no multiple of 21.
	return ((uint32)kNuzzFileNumber << 16) + (uint32)(k + 1 + k / 20);
}

void FestrelEngine::initNuzzCDi() {
	_xp->randomize();
	_curIntState->countdownReload = 1;
	// Thirty seconds of fields, at 50 a second for PAL and 60 otherwise.
	_nuzzFieldsPer30s = _palMode ? 1500 : 1800;
}

void FestrelEngine::loadNuzzLevelTimesCDi() {
	const int rate = _palMode ? 50 : 60;
	// The times are turned from sixtieths of a second into fields inside the loaded record: 30
	// becomes 25 on PAL. A second pass over the same record would scale them again.
	for (int offset : { (int)kLevelBlinkPeriod, (int)kLevelTime })
		WRITE_UINT16(_nuzzLevel + offset, (uint16)(int16)(nuzzWord(offset) * rate / 60));
	_nuzzLidPic = memberAddr(_games[kNuzz].lib, nuzzWord(kLevelLidPic));
	for (int i = 0; i < 4; i++)
		_nuzzSoundFrames[i] = getNuzzSoundFrames(_games[kNuzz].lib, nuzzWord(kLevelSoundOpened + 2 * i));
}

int16 FestrelEngine::getNuzzSoundFrames(QUONLib *archive, int16 member) {
	return (int16)soundMapFrames(archive, memberAddr(archive, member));
}

void FestrelEngine::flipNuzzViewPorts() {
	setFlip(viewPortAt(1));
	setFlip(viewPortAt(0));
	flipPage();
	waitFlip();
}

void FestrelEngine::drawNuzzLevelCDi() {
	byte *vp0 = viewPortAt(0), *vp1 = viewPortAt(1);
	// The ring is emptied before the interrupt node is added at the end, so old presses do not
	// reach the new board.
	_nuzzClickRead = _nuzzClickWrite = _nuzzClickCount = 0;
	_nuzzReady = 1;
	if (!vp0 || !vp1) {
		warning("FestrelEngine::drawNuzzLevel(): The view ports are not loaded");
		return;
	}
	setUpViewPort(vp1, _nuzzBackground, nullptr, setUpNoSaveBackCb, addRectNoSaveBackCb, restoreNoSaveBackCb);
	setUpViewPort(vp0, nullptr, nullptr, setUpNoSaveBackCb, addRectNoSaveBackCb, restoreNoSaveBackCb);
	fillPic(vp0, 0);
	drawAllBaskets();
	QuonEngine::stopCycle();

	startFade(memberAddr(_games[kNuzz].lib, nuzzWord(kLevelColors)));
	_fadeState &= ~kFadeHeld;
	// The loop ends when bit 0 of _fadeState and _colorChanged are both clear, so the board is not
	// flipped in before the fade is done.
	while ((_fadeState & 1 || _colorChanged) && !shouldQuit())
		pumpSignals();
	setPackedColor(0, kBackdropGreen);

	flipNuzzViewPorts();
	drawPic(viewPortPagePic(vp1), vp1, 0, 0);
	fillPic(vp0, 0);
	// After the flip the hidden page gets the remaining baskets closed, even one that is picked,
	// because restoreNuzzArea copies from it to close a basket.
	for (int k = 0; k < nuzzBasketCount(); k++) {
		if (!_nuzz.removed[k])
			drawPic(_nuzzClosedPic, vp0, nuzzWord(kLevelBasketX + 2 * k), nuzzWord(kLevelBasketY + 2 * k));
	}

	cursorPos(kCursorStartX, kCursorStartY);
	_cursorColor = kCursorColour;
	cursorColor(kCursorColour, kCursorBlink);
	showCursor();
	addIntNode(&_nuzzNode);
}

void FestrelEngine::setNuzzRangeCDi(int16 spot, int lit, const char *caller) {
	if (spot != 0 && spot != 1)
		return;
	const int normal = 2 * spot;
	const int16 first = _nuzzRanges[normal][0];
	const int count = nuzzRangeCountCDi(normal, caller);
	for (int i = 0; i < count; i++)
		setPackedColor((uint16)(first + i), _nuzzPackedColors[normal + lit][i]);
	_colorChanged |= 1;
}

int FestrelEngine::nuzzRangeCountCDi(int range, const char *caller) const {
	const int16 first = _nuzzRanges[range][0];
	int count = _nuzzRanges[range][1] - first + 1;
	if (count > kNuzzSavedColors) {
		// The caller's name is passed in just for this message.
		warning("FestrelEngine::%s(): The color range is longer than the saved colors", caller);
		count = kNuzzSavedColors;
	}
	// A range from the data that leaves the colour table is cut at its end.
	if (first < 0 || first > 255)
		return 0;
	// A range from 254 to 256 yields two colours, and one whose end lies before its start yields
	// none.
	return MAX(0, MIN(count, 256 - first));
}

void FestrelEngine::nuzzInt() {
	updateNuzzCursor();
	cursorPos(_nuzzPointerX, _nuzzPointerY);
}

void FestrelEngine::updateNuzzCursor() {
	ccReadController(0, &_nuzzController);
	_nuzzPointerX = (int16)(_nuzzPointerX + _nuzzController.dx);
	_nuzzPointerY = (int16)(_nuzzPointerY + _nuzzController.dy);
	clampCursor(&_nuzzPointerX, &_nuzzPointerY);
	const bool first = _nuzzController.button1 & 1, second = _nuzzController.button2 & 1;
	// The press is stored with the pointer's place at that moment, since the loop may handle it
	// much later. When the ring is full the press is dropped, and button 1 wins if both are down.
	if ((first || second) && _nuzzClickCount < kNuzzClicks) {
		_nuzzClickCount++;
		NuzzClick &c = _nuzzClicks[_nuzzClickWrite];
		c.x = _nuzzPointerX;
		c.y = _nuzzPointerY;
		c.button = first ? 1 : 2;
		_nuzzClickWrite = (int16)((_nuzzClickWrite + 1) % kNuzzClicks);
	}
}

void FestrelEngine::stopNuzzBlinkingCDi(int16 spot) {
	_nuzzBlinkTimers[spot] = 0;
	// If the pointer rests on the spot, its colours are left for nuzzUpdateHotSpots to settle.
	if (!insideNuzzSpot(spot, _nuzzPointerX, _nuzzPointerY))
		restoreNuzzColors(spot);
}

void FestrelEngine::nuzzHandleTimers() {
	int32 &timer = _curIntState->ticks;
	// The help has no end signal here; it is over once the stream no longer plays. The idle
	// countdown then starts again from thirty seconds.
	if (_nuzzHelpPlaying && !_dsPlaying) {
		_nuzzHelpPlaying = 0;
		_dsTriggerCb = nullptr;
		stopNuzzBlinkingCDi(0);
		stopNuzzBlinkingCDi(1);
		timer = _nuzzFieldsPer30s;
	}
	// The blink timers are plain flags in this edition, and the time itself is kept in the shared
	// countdown.
	if (!_nuzzBlinkTimers[0] && timer <= 0 && !_nuzzHelpPlaying) {
		_nuzzBlinkTimers[0] = 1;
		_nuzzBlinkStates[0] = 0;
	}
	for (int16 spot = 0; spot < 2; spot++) {
		if (!_nuzzBlinkTimers[spot] || timer > 0)
			continue;
		// Both spots use state 0: a value of 0 means that the next change puts the normal colours
		// back, and 1 that it lights the spot.
		if (_nuzzBlinkStates[0] == 0) {
			_nuzzBlinkStates[0] = 1;
			restoreNuzzColors(spot);
		} else {
			_nuzzBlinkStates[0] = 0;
			setNuzzColors(spot);
		}
		timer = nuzzWord(kLevelBlinkPeriod);
	}
}

void FestrelEngine::nuzzTrigger() {
	_nuzzHelpTriggers++;
	if (_nuzzHelpTriggers == 1) {
		setNuzzColors(1);
		_nuzzBlinkTimers[1] = 1;
		// The spot was lit just above, so the state is set for the next change to darken it.
		_nuzzBlinkStates[0] = 0;
		_curIntState->ticks = nuzzWord(kLevelBlinkPeriod);
	} else if (_nuzzHelpTriggers == 2) {
		stopNuzzBlinkingCDi(1);
	}
}

void FestrelEngine::playNuzzRtf(uint32 label) {
	// A failed stream or a label of 0 makes this do nothing. Failures are not reported to the
	// caller, whose voice flag is cleared by the main loop once it sees that nothing plays.
	if (_nuzzStreamFailed || _nuzzRtf.tag != kTagFile || label == 0)
		return;
	const uint32 labels[1] = { label };
	if (dsSeek(&_nuzzRtf, 1, labels) == -1)
		warning("FestrelEngine::playNuzzRtf(): The seek in the real-time file failed");
	DsBufferSet *sets[1] = { &_nuzzBufferSet };
	if (dsPlay(sets, 1) == -1)
		warning("FestrelEngine::playNuzzRtf(): The play of the real-time file failed");
}

void FestrelEngine::stopNuzzRtf() {
	if (_nuzzStreamFailed || _nuzzRtf.tag != kTagFile)
		return;
	dsAbort();
	// Without this, a trigger could still reach nuzzTrigger after the help was stopped.
	_dsTriggerCb = nullptr;
}

void FestrelEngine::endNuzzHelpCDi() {
	stopNuzzRtf();
	_nuzzHelpPlaying = 0;
	_nuzzBlinkTimers[0] = _nuzzBlinkTimers[1] = 0;
}

void FestrelEngine::nuzzHandleActionButtonCDi() {
	// The caller has checked that a press is waiting. It is copied before the count drops, because
	// the interrupt may reuse the place as soon as the ring is no longer full.
	const NuzzClick click = _nuzzClicks[_nuzzClickRead];
	_nuzzClickCount--;
	_nuzzClickRead = (int16)((_nuzzClickRead + 1) % kNuzzClicks);
	const int16 x = click.x, y = click.y;
	bool hit = false;
	if (insideNuzzSpot(0, x, y)) {
		if (!_nuzzHelpPlaying) {
			hit = true;
			_nuzzReady = 1;
			if (_nuzzVoicePlaying && nuzzStreamPlays()) {
				stopNuzzRtf();
				_nuzzVoicePlaying = 0;
			}
			_nuzzHelpPlaying = 1;
			_nuzzBlinkTimers[0] = 0;
			setNuzzColors(0);
			_nuzzHelpTriggers = 0;
			_dsTriggerCb = nuzzTriggerCb;
			playNuzzRtf(kNuzzHelpLabel);
		} else {
			// A second press on the help spot ends the help instead of starting it anew.
			endNuzzHelpCDi();
			_curIntState->ticks = _nuzzFieldsPer30s;
		}
	} else if (insideNuzzSpot(1, x, y)) {
		if (_nuzzHelpPlaying) {
			stopNuzzRtf();
		} else if (_nuzzVoicePlaying && nuzzStreamPlays()) {
			stopNuzzRtf();
			_nuzzVoicePlaying = 0;
		}
		setNuzzColors(1);
		restoreNuzzColors(0);
		_nuzzNextShow = kNuzzsBooth;
		_nuzzLeave = 1;
	} else if (_nuzzHelpPlaying) {
		endNuzzHelpCDi();
		restoreNuzzColors(1);
		restoreNuzzColors(0);
		_curIntState->ticks = _nuzzFieldsPer30s;
	}
	byte *shown = viewPortAt(0) ? viewPortPagePic(viewPortAt(0)) : nullptr;
	// Colour 0 on the shown page means that no basket is there, so the next press may be taken.
	// Otherwise handleBasketSelectCDi decides when _nuzzReady is set again.
	if (!shown || readPix(shown, x, y) == 0) {
		_nuzzReady = 1;
	} else {
		hit = true;
		handleBasketSelectCDi(x, y);
	}
	if (hit) {
		for (int16 spot = 0; spot < 2; spot++) {
			if (_nuzzBlinkTimers[spot]) {
				_nuzzBlinkTimers[spot] = 0;
				restoreNuzzColors(spot);
			}
		}
		_curIntState->ticks = _nuzzFieldsPer30s;
	}
}

// xOffset and yOffset are places in the level record, not pixels; the words found there are added
// to the basket's position.
void FestrelEngine::drawOnNuzzSlot(const byte *picture, int16 slot, int xOffset, int yOffset) {
	byte *shown = viewPortAt(0) ? viewPortPagePic(viewPortAt(0)) : nullptr;
	if (!picture || !shown)
		return;
	drawPic(const_cast<byte *>(picture), shown, (int16)(nuzzWord(kLevelBasketX + 2 * slot) + nuzzWord(xOffset)),
	        (int16)(nuzzWord(kLevelBasketY + 2 * slot) + nuzzWord(yOffset)));
}

void FestrelEngine::restoreNuzzSlot(const byte *picture, int16 slot, int xOffset, int yOffset) {
	if (!picture)
		return;
	restoreNuzzArea((int16)(nuzzWord(kLevelBasketX + 2 * slot) + nuzzWord(xOffset)),
	                (int16)(nuzzWord(kLevelBasketY + 2 * slot) + nuzzWord(yOffset)), pictureShort(picture, kPictureWidth),
	                pictureShort(picture, kPictureHeight));
}

void FestrelEngine::restoreNuzzArea(int16 x, int16 y, int16 width, int16 height) {
	byte *vp0 = viewPortAt(0);
	byte *shown = vp0 ? viewPortPagePic(vp0) : nullptr;
	if (!shown)
		return;
	const int16 rect[4] = { x, y, width, height };
	// The clip rectangle is kept as four big-endian words: x, y, width and height.
	for (int i = 0; i < 4; i++)
		WRITE_BE_UINT16(_nuzzClipRect + 2 * i, (uint16)rect[i]);
	_clipRect = _nuzzClipRect;
	drawPic(vp0, shown, 0, 0);
	// Later drawing would stay confined to this area if the rectangle were left set.
	_clipRect = nullptr;
}

void FestrelEngine::playNuzzSoundCDi(int sound) {
	playSoundMap(memberAddr(_games[kNuzz].lib, nuzzWord(kLevelSoundOpened + 2 * sound)));
	// Blocks for the length of the sound and five frames more, so a sound of 20 frames holds the
	// game for 25.
	waitFrame(_nuzzSoundFrames[sound] + 5);
}

void FestrelEngine::playNuzzVoiceCDi(int16 voice) {
	// Voice 5 of set 2 is entry 37, whose label number is 39.
	const int k = _nuzzVoiceSet * 16 + voice;
	const uint32 label = nuzzVoiceLabel(k);
	if (!label)
		warning("FestrelEngine::handleBasketSelectCDi(): The voice index is out of range");
	playNuzzRtf(label);
	_nuzzVoicePlaying = 1;
}

void FestrelEngine::handleBasketSelectCDi(int16 x, int16 y) {
	const int16 slot = findBasket(x, y);
	if (slot < 0) {
		warning("FestrelEngine::handleBasketSelectCDi(): No basket was found at the click position");
		_nuzzReady = 1;
		return;
	}
	if (!_nuzz.firstPickActive) {
		_nuzz.firstPickActive = 1;
		_nuzz.firstPickVoice = _nuzz.basketVoices[slot];
		_nuzz.firstPick = slot;
		drawOnNuzzSlot(_nuzzLidPic, slot, kLevelLidX, kLevelLidY);
		playNuzzSoundCDi(kSoundOpened);
		playNuzzVoiceCDi(_nuzz.firstPickVoice);
		_nuzzReady = 1;
		return;
	}
	if (_nuzz.secondPickActive)
		return;
	_nuzz.secondPickActive = 1;
	_nuzz.secondPickVoice = _nuzz.basketVoices[slot];
	_nuzz.secondPick = slot;
	if (slot == _nuzz.firstPick) {
		if (_nuzzVoicePlaying) {
			if (nuzzStreamPlays())
				stopNuzzRtf();
			_nuzzVoicePlaying = 0;
		}
		restoreNuzzSlot(_nuzzLidPic, slot, kLevelLidX, kLevelLidY);
		playNuzzSoundCDi(kSoundFirstClosed);
		_nuzz.firstPickActive = _nuzz.secondPickActive = 0;
		_nuzz.firstPick = _nuzz.secondPick = -1;
		_nuzzReady = 1;
		return;
	}
	// The second basket stays closed under the wait picture until the first voice has ended. The
	// picture is then wiped off before the lid is drawn.
	if (_nuzzVoicePlaying) {
		drawOnNuzzSlot(_nuzzWaitPic, slot, kLevelWaitX, kLevelWaitY);
		while (nuzzStreamPlays() && !shouldQuit())
			pumpSignals();
		restoreNuzzSlot(_nuzzWaitPic, slot, kLevelWaitX, kLevelWaitY);
	}
	drawOnNuzzSlot(_nuzzLidPic, slot, kLevelLidX, kLevelLidY);
	playNuzzSoundCDi(kSoundOpened);
	// Returns while the second voice is still playing and _nuzzReady is 0. resolveNuzzSelectionCDi
	// finishes the turn on a later pass of the loop.
	playNuzzVoiceCDi(_nuzz.secondPickVoice);
}

void FestrelEngine::resolveNuzzSelectionCDi() {
	// This runs on each pass of the loop and does nothing until two baskets are open and the
	// second voice has ended.
	if (!_nuzz.secondPickActive || _curIntState->ticks > _nuzzFieldsPer30s || _nuzzVoicePlaying)
		return;
	if (_nuzz.firstPickVoice == _nuzz.secondPickVoice) {
		// The flags come first because the redraw in handleNuzzMatchCDi skips removed baskets.
		_nuzz.removed[_nuzz.firstPick] = _nuzz.removed[_nuzz.secondPick] = 1;
		handleNuzzMatch();
		_nuzz.firstPickActive = _nuzz.secondPickActive = 0;
		return;
	}
	restoreNuzzSlot(_nuzzLidPic, _nuzz.firstPick, kLevelLidX, kLevelLidY);
	playNuzzSoundCDi(kSoundFirstClosed);
	restoreNuzzSlot(_nuzzLidPic, _nuzz.secondPick, kLevelLidX, kLevelLidY);
	playNuzzSoundCDi(kSoundSecondClosed);
	_nuzz.firstPickActive = _nuzz.secondPickActive = 0;
	_nuzz.firstPick = _nuzz.secondPick = -1;
	_nuzzReady = 1;
}

void FestrelEngine::handleNuzzMatchCDi(bool last) {
	byte *vp0 = viewPortAt(0);
	playSoundMap(memberAddr(_games[kNuzz].lib, nuzzWord(kLevelSoundOpened + 2 * kSoundMatched)));
	if (!vp0)
		return;
	if (last) {
		QuonEngine::hideCursor();
		fillPic(vp0, 0);
		flipNuzzViewPorts();
		return;
	}
	fillPic(vp0, 0);
	drawAllBaskets();
	flipNuzzViewPorts();
	// The new board is copied to the hidden page as well; without that, restoreNuzzArea would
	// bring the removed baskets back.
	drawPic(viewPortPagePic(vp0), vp0, 0, 0);
}

void FestrelEngine::playNuzzCDi() {
	_nuzzNextShow = kWinALetter;
	while (!shouldQuit()) {
		pumpSignals();
		nuzzHandleTimers();
		nuzzUpdateHotSpots(_nuzzPointerX, _nuzzPointerY);
		if (_nuzzReady && _nuzzClickCount > 0) {
			_nuzzReady = 0;
			nuzzHandleActionButtonCDi();
			if (_nuzzLeave)
				break;
		}
		resolveNuzzSelection();
		if (_nuzzLeave)
			break;
		// The flag drops at the end of a pass, after resolveNuzzSelection has been called, so the
		// picks are compared on the pass that follows.
		if (_nuzzVoicePlaying && !_dsPlaying)
			_nuzzVoicePlaying = 0;
	}
	if (shouldQuit())
		_nuzzNextShow = 0;
}

} // End of namespace Festrel
