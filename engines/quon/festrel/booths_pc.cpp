// The main entrance and the six booths: loading and opening a screen, and the PC flavour of
// its event loop, hot spots, help, tour, reset and exit.

#include "common/endian.h"
#include "common/textconsole.h"

#include "quon/festrel/festrel.h"
#include "quon/xplib/xplib.h"

namespace Festrel {

using namespace Quon;

namespace {

// Drives a visit to any screen. boothShow() has openBooth() load the member groups, take pointers
// into them, show the picture and run the event loop, then closeBooth() free the groups, and it
// turns the hot spot returned into the id of the next show. In the PC loop _hotSpot is both the
// hovered spot and the result, and timer, inactivity and trigger events drive the blinking through
// flags such as _attractBlink and _helpPlaying. Those flags also tell the hover code which colours
// to leave alone.
const int16 kEntranceGroup = 0x0700;
const int16 kLettersGroup = 0x0800;
const int16 kGoodbyeGroup = 0x1800;
const int16 kLettersBit = 0x40;
const int16 kBlinkMillis = 500;
const int16 kInactivitySeconds = 30;
// The CD-i colour-cycle sets of the entrance.
const int16 kEntranceCycleSets[] = { 0x0719, 0x0720, 0x072A, 0x0731, 0x0736, 0x073F, 0x0745 };

} // End of anonymous namespace

// Both flavours' reset deletes the records of these names.
const char *const FestrelEngine::kGameRecords[6] = { "PraxBC", "TolverBE", "Zimm", "Quibly", "RimbexBF", "Nuzz" };

// Offsets from _memberBase, in the order the tour's triggers use them; a -1 starts no cycle at
// that step.
const int16 FestrelEngine::kTourCycleMembers[14] = { 0x0700, 0x0719, 0x071E, 0x0720, 0x0725, 0x072A, 0x072F,
	                                                 0x0731, -1,     0x0736, 0x073B, 0x073F, 0x0743, -1 };

// The screens form a ring: hot spot 0 goes to the one before and 1 to the one after, with the
// entrance between the last booth and the first. From id 5, 0 gives 4 and 1 gives 6. A result of 0
// ends the round of shows.
int16 FestrelEngine::boothShow(int16 id, int16 previousId) {
	_previousShow = previousId;
	const int16 r = openBooth(id);
	closeBooth();
	if (r == kBoothUnshown) {
		// A booth that cannot be shown sends the player back to the entrance, told which file
		// keeps it away; without the entrance the game cannot go on.
		if (id == kMainEntrance) {
			failGame("FestrelEngine::boothShow(): The main entrance of " + libName(_mainLib) + " cannot be shown");
			return 0;
		}
		tellBoothNotShown(libName(_mainLib));
		return kMainEntrance;
	}
	if (id == kMainEntrance) {
		switch (r) {
		case 0: return kRimbexsBooth;
		case 1: return kZimmsBooth;
		case 5:
		case -1: return _isDemo ? kEndDemo : 0;
		case 6: return _isDemo ? kEndDemo : kMainEntrance;
		default: return kMainEntrance;
		}
	}
	switch (r) {
	case -1: return 0;
	case 0: return id == kZimmsBooth ? kMainEntrance : id - 1;
	case 1: return id == kRimbexsBooth ? kMainEntrance : id + 1;
	case 3:
		// The demo shows its picture instead of the game for ids 3, 4 and 8, and for the others
		// once their count of wins is above 1. The entrance has returned already, so the index
		// into _demoWins starts at 0.
		if (_isDemo && (id == 3 || id == 4 || id == 8 || _demoWins[id - kZimmsBooth] > 1))
			return kDemoPicture;
		return id + kGameOffset;
	default: return id + kGameOffset;
	}
}

int16 FestrelEngine::zimmsBooth(int16 previousId) { return boothShow(3, previousId); }
int16 FestrelEngine::praxsBooth(int16 previousId) { return boothShow(4, previousId); }
int16 FestrelEngine::quiblysBooth(int16 previousId) { return boothShow(5, previousId); }
int16 FestrelEngine::nuzzsBooth(int16 previousId) { return boothShow(6, previousId); }
int16 FestrelEngine::tolversBooth(int16 previousId) { return boothShow(7, previousId); }
int16 FestrelEngine::rimbexsBooth(int16 previousId) { return boothShow(8, previousId); }
int16 FestrelEngine::mainEntrance(int16 previousId) { return boothShow(kMainEntrance, previousId); }

// Reads a member's first word; a missing or too short member counts as 0.
int16 FestrelEngine::wordOf(const byte *member) const {
	return member && memberBytes(member) >= 2 ? (int16)READ_UINT16(member) : 0;
}

// Each letter won moves on by one group, so two letters give base + 0x0A00. Since loading and
// freeing both use this, _lettersWon must not change while a group is loaded unless the group is
// exchanged with it.
int16 FestrelEngine::lettersGroup() const {
	return (int16)(_memberBase + kLettersGroup + 256 * _lettersWon);
}

// Bits 0 to 5 of _loadedGroups stand for the booths and kLettersBit for the entrance with its
// letters. A set bit makes this return at once, which also keeps the CD-i colours from being
// shifted twice. Id 5 uses bit 4 and group base + 0x0300.
bool FestrelEngine::loadBooth(int16 id) {
	if (id >= kZimmsBooth && id <= kRimbexsBooth) {
		const int16 bit = (int16)(1 << (id - kZimmsBooth));
		if (_loadedGroups & bit)
			return true;
		const int16 group = (int16)(_memberBase + (id - 2) * 256);
		if (!getQUONGroup(_mainLib, group, 1)) {
			Common::fileWarning(libName(_mainLib), "FestrelEngine::loadBooth(): The group %d of the booth could not be loaded",
			                    group);
			return false;
		}
		if (_isCDi)
			shiftScreenColours("the booth", &group, 1, (int16)(group + 18));
		_loadedGroups |= bit;
		return true;
	}
	if (id == kMainEntrance) {
		if (_loadedGroups & kLettersBit)
			return true;
		const int16 entrance = (int16)(_memberBase + kEntranceGroup);
		if (!getQUONGroup(_mainLib, entrance, 1)) {
			Common::fileWarning(libName(_mainLib), "FestrelEngine::loadBooth(): The group of the main entrance could not be loaded");
			return false;
		}
		if (!getQUONGroup(_mainLib, lettersGroup(), 1)) {
			Common::fileWarning(libName(_mainLib), "FestrelEngine::loadBooth(): The group of the letters could not be loaded");
			// One bit covers both groups, so the entrance's must not stay loaded alone:
			// unloadBooth() would not know to free it.
			freeQUONGroup(_mainLib, entrance, 1);
			return false;
		}
		if (_isCDi) {
			int16 sets[ARRAYSIZE(kEntranceCycleSets)];
			for (uint i = 0; i < ARRAYSIZE(sets); i++)
				sets[i] = (int16)(_memberBase + kEntranceCycleSets[i]);
			shiftScreenColours("the main entrance", sets, ARRAYSIZE(sets), (int16)(_memberBase + kEntranceGroup + 0x18));
		}
		_loadedGroups |= kLettersBit;
	}
	return true;
}

// Frees what the bits name. Pointers set by takeBoothMembers() are invalid after this.
void FestrelEngine::unloadBooth() {
	for (int i = 0; i < 6; i++) {
		if (_loadedGroups & (1 << i))
			freeQUONGroup(_mainLib, (int16)(_memberBase + (i + 1) * 256), 1);
	}
	if (_loadedGroups & kLettersBit) {
		freeQUONGroup(_mainLib, lettersGroup(), 1);
		freeQUONGroup(_mainLib, (int16)(_memberBase + kEntranceGroup), 1);
	}
	_loadedGroups = 0;
}

// Collects pointers into the loaded groups and returns the screen's picture, or null if there is
// none. The entrance and the booths number their members differently: rectangles start at 16 in
// the entrance and at 13 in a booth.
byte *FestrelEngine::takeBoothMembers(int16 id) {
	const bool entrance = id == kMainEntrance;
	_hotSpotCount = entrance ? 8 : 5;
	_colorSetCount = entrance ? 7 : 4;
	const int16 base = (int16)(_memberBase + (entrance ? kEntranceGroup : (id - 2) * 256));
	auto member = [&](int n) { return memberAddr(_mainLib, (int16)(base + n)); };
	_boothCycleSet = member(0);
	for (int i = 0; i < kDoorRanges; i++)
		_doorColorSets[i] = member(5 + i);
	for (int i = 0; i < _colorSetCount; i++)
		_hotSpotColorSets[i] = member(9 + i);
	const int rects = entrance ? 0x10 : 13;
	for (int i = 0; i < _hotSpotCount; i++) {
		const byte *r = member(rects + i);
		// A missing or short member gives an empty rectangle, which contains no point, so that hot
		// spot cannot be hovered.
		_hotSpotRects[i] = r && memberBytes(r) >= 8 ? memberToRect(r) : Common::Rect();
	}
	_boothColors = heldColorMap(member(entrance ? 0x18 : 18));
	byte *picture = heldPicture(entrance ? memberAddr(_mainLib, (int16)(lettersGroup() + (_displayMode == 0 ? 0 : 1)))
	                                     : member(_displayMode == 0 ? 19 : 20));
	if (_isCDi) {
		_boothFade = heldColorMap(member(entrance ? 0x47 : 20));
		_boothOverlay = heldPicture(member(entrance ? 0x48 : 21));
	} else if (entrance) {
		_helpOnPicture = heldPicture(member(0x47));
		_helpOffPicture = heldPicture(member(0x48));
	}
	return picture;
}

// Returns the hot spot that ended the screen, -1 on quitting, or kBoothUnshown when something
// needed is missing. The caller must run closeBooth() in each case, as groups may be loaded by
// then.
int16 FestrelEngine::openBooth(int16 id) {
	const int16 rate = _palMode ? 50 : 60;
	if (_isCDi) {
		// Half a second for a blink and thirty seconds for the two waits, counted in fields: 25
		// and 1500 at 50 a second, 30 and 1800 at 60.
		_blinkFields = (int16)(rate / 2);
		_idleFields = (int16)(rate * 30);
		_attractFields = (int16)(rate * 30);
	}
	_currentBooth = id;
	if (!loadBooth(id))
		return kBoothUnshown;
	byte *picture = takeBoothMembers(id);
	if (_isCDi) {
		_onHotSpot = 0;
		if (!_boothCycleSet || !_boothColors || !picture || !_boothFade || !_boothOverlay) {
			Common::fileWarning(libName(_mainLib), "FestrelEngine::openBooth(): The resources of the booth are missing");
			return kBoothUnshown;
		}
		_boothPictCDi = picture;
		displayBoothCDi();
		loadColors();
		// Comes after loadBooth() has shifted the specs, so the copy holds the shifted colours.
		copyCycleSpecs();
	} else {
		// A library without the screen's picture cannot show it.
		if (!picture) {
			Common::fileWarning(libName(_mainLib), "FestrelEngine::openBooth(): The picture of the screen is missing");
			return kBoothUnshown;
		}
		quonPict2Pict(&_boothPicture, picture);
		displayBooth(0);
		loadColors();
		_xp->setCursorColor(255, 255, 255);
	}
	// Just the first screen takes the cursor's place from the library; later ones keep where the
	// player left it.
	if (_firstOpen) {
		_cursorX = wordOf(memberAddr(_mainLib, (int16)(_memberBase + 1)));
		_cursorY = wordOf(memberAddr(_mainLib, (int16)(_memberBase + 2)));
		_firstOpen = 0;
	}
	if (_isCDi) {
		cursorPos(_cursorX, _cursorY);
		// Nothing read here moves the cursor, since boothInt() is not yet in the list and will
		// fill the record anew.
		ccReadController(8, &_controller);
		ccReadController(8, &_controller);
		// Must be set before the node is added: boothInt() would start the attract blink at once
		// if it found old ticks at 0.
		_curIntState->ticks = rate * 30;
		addIntNode(&_boothNode);
		_cursorColor = -1;
		cursorColor(-1, kCursorBlink);
		showCursor();
		boothEventLoopCDi();
		// The loop plays the idle animation only at a count of 0, so leaving the first screen
		// without it uses it up.
		if (_idleRlaCount == 0)
			_idleRlaCount = 1;
		return shouldQuit() ? -1 : _pressedHotSpot;
	}
	_xp->setCursorPos(_cursorX, _cursorY);
	flushInput();
	// The demo's entrance blinks from the start and does not wait for the inactivity event.
	if (_isDemo && id == kMainEntrance) {
		_attractBlink = 1;
		_blinkTimer = _xp->startTimer(kBlinkMillis);
	}
	return boothEventLoop();
}

// On CD-i the node goes first, because boothInt() uses colour sets that lie in the groups freed
// below. On PC the cursor's place is read back for the next screen.
void FestrelEngine::closeBooth() {
	if (_isCDi) {
		deleteIntNode(&_boothNode);
	} else {
		_xp->readCursor(nullptr, _cursorX, _cursorY);
		flushInput();
		_xp->fillDisplay(0, 0);
	}
	unloadBooth();
}

// With behind set, the picture lies under a cleared, transparent front on which an animation can
// play; with 0 it is in front again. The two calls are used in pairs around an animation.
void FestrelEngine::displayBooth(int16 behind) {
	_xp->setTransparency(behind != 0);
	_xp->displayPic(_boothPicture, (int16)_screenX, (int16)_screenY, behind);
	displayColors(_boothColors, behind, 0);
	if (behind)
		_xp->fillDisplay(0, 0);
	_xp->updateDisplay();
}

bool FestrelEngine::playAVOverBooth(int16 anim) {
	_xp->hideCursor();
	displayBooth(1);
	const bool ran = playAV(_avFile, anim, (int16)_screenWidth, (int16)_screenHeight, (int16)_screenX, (int16)_screenY);
	displayBooth(0);
	_xp->showCursor();
	return ran;
}

// The full game's animations are numbered three above the booth's id, so booth 5 plays 8, and the
// demo's have the id itself.
void FestrelEngine::playBoothAV() {
	if (_currentBooth >= kZimmsBooth && _currentBooth <= kRimbexsBooth)
		playAVOverBooth((int16)(_isDemo ? _currentBooth : _currentBooth + 3));
}

// The whole set is checked before anything starts, so a single short rotation spec keeps all four
// slots from running.
void FestrelEngine::startCycle(const byte *cycleSet) {
	// Four slot types and four references, and a whole cycle spec behind every rotation.
	if (!cycleSet || memberBytes(cycleSet) < 24)
		return;
	for (int slot = 0; slot < 4; slot++) {
		const byte *spec = READ_UINT16(cycleSet + 2 * slot) == 1 ? getResolvedPtr(cycleSet, 8 + 4 * slot) : nullptr;
		if (spec && memberBytes(spec) < 6)
			return;
	}
	XPCycleState states[4];
	quonCycleToXPCycle(cycleSet, states);
	_xp->startCycle(states);
}

// Drops the presses and releases still waiting, so that a click made on one screen does not act on
// the next.
void FestrelEngine::flushInput() {
	uint32 value;
	while (_xp->getEvent(kXPEventButtonDown, value, nullptr))
		;
	while (_xp->getEvent(kXPEventButtonUp, value, nullptr))
		;
}

// True while the help or a blink drives the hot spot's colours. Unlike the CD-i test, it does not
// stop the spot from being hovered; hoverHotSpot() merely leaves its colours alone.
bool FestrelEngine::hotSpotActive(int16 n) const {
	switch (n) {
	case 0:
	case 1: return _blinkArrows;
	case 2: return _helpPlaying || _attractBlink;
	case 3: return _blinkDoor;
	case 5: return _blinkExit;
	case 6: return _blinkReset;
	case 7: return _blinkTour;
	default: return false;
	}
}

// Ends with _hotSpot at the first rectangle under the cursor, or at _hotSpotCount when there is
// none. Setting _hotSpot to -1 before a call makes it light the current spot afresh, since -1
// never equals the result.
void FestrelEngine::hoverHotSpot() {
	int16 i = 0;
	while (i < _hotSpotCount && !pointInRect(&_hotSpotRects[i], _cursorX, _cursorY))
		i++;
	if (i == _hotSpot)
		return;
	if (_hotSpot >= 0 && _hotSpot < _hotSpotCount && !hotSpotActive(_hotSpot))
		restoreColors(_hotSpot);
	_hotSpot = i;
	if (i < _hotSpotCount && !hotSpotActive(i))
		setColors(i);
}

// Puts the waiting back to its beginning after a press or a help animation: no blink timer, no
// idle animation, and thirty seconds to the next inactivity event.
void FestrelEngine::resetInactivityState() {
	if (_blinkTimer) {
		_xp->killTimer(_blinkTimer);
		_blinkTimer = 0;
	}
	_idleAnimAllowed = 0;
	_xp->setInactivityTimer(kInactivitySeconds);
	// The colours are put back before the flag is cleared, as the flag is what tells that they may
	// be lit.
	if (_attractBlink) {
		restoreColors(2);
		if (_currentBooth == kMainEntrance)
			restoreColors(8);
	}
	_attractBlink = 0;
}

// Ends the help's blinking. The hot spot n, the one under the cursor, keeps its highlight. After
// the idle animation the attract blink goes on, so its timer is left running and the help group is
// not restored.
void FestrelEngine::finishPlayingHelp(int16 n) {
	_helpPlaying = 0;
	if (_idleAnimPlaying)
		_idleAnimPlaying = 0;
	else
		resetInactivityState();
	auto restoreUnless = [&](int16 group) {
		if (group != n)
			restoreColors(group);
	};
	restoreUnless(0);
	restoreUnless(1);
	if (!_attractBlink)
		restoreUnless(2);
	_blinkArrows = 0;
	if (_currentBooth != kMainEntrance) {
		restoreUnless(3);
		_blinkDoor = 0;
	} else {
		restoreUnless(7);
		restoreUnless(5);
		restoreUnless(6);
		_blinkTour = _blinkReset = _blinkExit = 0;
	}
}

// Handles one blink for the first flag set, in the order of the table. The timer has to be started
// again for each step, so with no flag set the blinking ends by itself.
void FestrelEngine::blinkTimerStep() {
	const struct {
		const int16 *flag;
		int16 groups[2];
		int count;
	} blinks[] = { { &_blinkArrows, { 0, 1 }, 2 }, { &_blinkTour, { 7, 0 }, 1 },  { &_blinkReset, { 6, 0 }, 1 },
		           { &_blinkExit, { 5, 0 }, 1 },   { &_blinkDoor, { 3, 0 }, 1 },  { &_attractBlink, { 2, 8 }, 2 } };
	for (const auto &b : blinks) {
		if (!*b.flag)
			continue;
		_blinkPhase = !_blinkPhase;
		auto apply = [&](int16 group) {
			if (_blinkPhase)
				setColors(group);
			else
				restoreColors(group);
		};
		apply(b.groups[0]);
		if (b.flag == &_attractBlink) {
			// Under a help animation that a click started, only the help hot spot blinks on.
			if (_helpPlaying && (!_idleAnimPlaying || _currentBooth != kMainEntrance))
				return;
			apply(b.groups[1]);
		} else if (b.count == 2) {
			apply(b.groups[1]);
		}
		_blinkTimer = _xp->startTimer(kBlinkMillis);
		return;
	}
}

// Returns the hot spot that asked to leave, or -1 on quitting. While help plays, each pass also
// feeds its sound, and finishPlayingHelp() runs as soon as that reports the end.
int16 FestrelEngine::boothEventLoop() {
	_xp->showCursor();
	_hotSpot = -1;
	hoverHotSpot();
	_xp->setInactivityTimer(kInactivitySeconds);
	bool leave = false;
	while (!leave && !shouldQuit()) {
		if (_helpPlaying) {
			_helpPlaying = maintainAudioPlay(false);
			if (!_helpPlaying)
				finishPlayingHelp(_hotSpot);
		}
		uint32 value = 0;
		switch (_xp->getEvent(kXPEventNone, value, nullptr)) {
		case kXPEventTimer:
			blinkTimerStep();
			break;
		case kXPEventCursorMoved:
			// The event packs x in the high word and y in the low one: 0x00A00064 is 160, 100.
			_cursorX = (int16)(value >> 16);
			_cursorY = (int16)(value & 0xFFFF);
			hoverHotSpot();
			break;
		case kXPEventButtonDown: {
			const bool helpWasPlaying = _helpPlaying;
			if (_helpPlaying) {
				stopAnimation();
				finishPlayingHelp(_hotSpot);
			}
			// A click on the help hot spot while help plays just stops it. A click elsewhere stops
			// it and then acts as usual.
			if ((helpWasPlaying && _hotSpot == 2) || _hotSpot == -1)
				break;
			leave = handleButtonPress(_hotSpot);
			if (!leave) {
				// The handler may have redrawn the screen without its highlight, so the hover is
				// worked out again from nothing.
				_hotSpot = -1;
				hoverHotSpot();
			}
			break;
		}
		case kXPEventSoundDone:
			if (_helpPlaying) {
				_helpPlaying = maintainAudioPlay(true);
				if (!_helpPlaying)
					finishPlayingHelp(_hotSpot);
			}
			break;
		case kXPEventInactivity:
			if (_helpPlaying)
				break;
			// The first event of this kind starts the attract blink and, if the idle animation is
			// still allowed, another wait of thirty seconds. The second then starts that
			// animation.
			if (!_attractBlink) {
				_attractBlink = 1;
				_blinkTimer = _xp->startTimer(kBlinkMillis);
				if (_idleAnimAllowed)
					_xp->setInactivityTimer(kInactivitySeconds);
			} else if (_idleAnimAllowed && startAnimation(_avFile, _isDemo ? 22 : 25)) {
				_idleAnimAllowed = 0;
				// The idle animation runs as help does, so its triggers and sound take the same
				// paths; _idleAnimPlaying marks the difference for finishPlayingHelp().
				_helpPlaying = 1;
				_idleAnimPlaying = 1;
			}
			break;
		case kXPEventTrigger:
			if (_helpPlaying) {
				if (_currentBooth == kMainEntrance)
					mainEntranceHelpBlink();
				else
					boothHelpBlink();
			}
			break;
		default:
			break;
		}
	}
	if (shouldQuit())
		return -1;
	_xp->hideCursor();
	return _hotSpot;
}

// Returns true when the screen is to be left. Each real press first resets the waiting, so a blink
// does not run on into what the press starts.
bool FestrelEngine::handleButtonPress(int16 n) {
	if (n != -1)
		resetInactivityState();
	if (n == 0 || n == 1)
		return true;
	const bool entrance = _currentBooth == kMainEntrance;
	if (n == 2) {
		// The help of id 3 is animation 18, or 15 in the demo. If it cannot start, no flag is set
		// and the screen simply goes on.
		if (startAnimation(_avFile, (int16)(_currentBooth + (_isDemo ? 12 : 15)))) {
			_helpPlaying = 1;
			setColors(2);
			_attractBlink = 0;
			_helpStep = 0;
		}
		return false;
	}
	if (!entrance) {
		if (n == 3) {
			startCycle(_boothCycleSet);
			_xp->startTimer(2000);
			return true;
		}
		if (n == 4) {
			restoreColors(4);
			playBoothAV();
		}
		return false;
	}
	switch (n) {
	case 3:
	case 4: {
		const byte *anims = n == 3 ? _leftShowAnims : _rightShowAnims;
		// Picks one of three animations by the letters won, in turn: five letters give 5 % 3 = 2,
		// the third entry.
		playAVOverBooth((int16)((_isDemo ? 9 : 12) + anims[_lettersWon % 3]));
		return false;
	}
	case 5:
		return _isDemo || leaveByExit();
	case 6:
		resetGame();
		// resetGame() sets _hotSpot to -1 when the picture without letters cannot be had. The loop
		// then returns -1 and boothShow() ends the game, or the demo.
		return _hotSpot == -1;
	case 7:
		playTour();
		return false;
	default:
		return false;
	}
}

// Returns true in either case. When playAV() reports false, a still goodbye picture with its own
// colours stands in for five seconds.
bool FestrelEngine::leaveByExit() {
	_xp->hideCursor();
	displayBooth(1);
	if (playAV(_avFile, 3, (int16)_screenWidth, (int16)_screenHeight, (int16)_screenX, (int16)_screenY))
		return true;
	fadeToBlack(1);
	_xp->setTransparency(false);
	const int16 goodbye = (int16)(_memberBase + kGoodbyeGroup);
	displayPic(heldPicture(getQUONMember(_mainLib, (int16)(goodbye + (_displayMode == 0 ? 1 : 2)))), (int16)_screenX,
	           (int16)_screenY, 0);
	_xp->updateDisplay();
	displayColors(heldColorMap(getQUONMember(_mainLib, goodbye)), 0, 0);
	_xp->updateDisplay();
	const uint32 timer = _xp->startTimer(5000);
	uint32 value = 0;
	while (!shouldQuit()) {
		// Just the number of the timer started here ends the wait, so one left over from before
		// cannot cut it short. Clicks are not asked for.
		if (_xp->getEvent(kXPEventTimer, value, nullptr) && value == timer)
			break;
	}
	fadeToBlack(32);
	return true;
}

// Deletes the records and shows the entrance without letters. On the two early returns the cursor
// stays hidden, as the screen is about to be left.
void FestrelEngine::resetGame() {
	_xp->hideCursor();
	for (const char *name : kGameRecords)
		vDelete(name);
	for (int16 &wins : _demoWins)
		wins = 0;
	displayBooth(1);
	playAV(_avFile, _isDemo ? 2 : 5, (int16)_screenWidth, (int16)_screenHeight, (int16)_screenX, (int16)_screenY);
	if (_lettersWon != 0) {
		freeQUONGroup(_mainLib, lettersGroup(), 1);
		// Has to stand between freeing and loading, since lettersGroup() depends on it: the call
		// above frees the old group, the one below loads group 0.
		_lettersWon = 0;
		if (!getQUONGroup(_mainLib, lettersGroup(), 1)) {
			_hotSpot = -1;
			return;
		}
		const byte *picture = heldPicture(memberAddr(_mainLib, (int16)(lettersGroup() + (_displayMode == 0 ? 0 : 1))));
		if (!picture) {
			_hotSpot = -1;
			return;
		}
		// The old picture's group is gone, so _boothPicture must be set anew before
		// displayBooth(0) draws it.
		quonPict2Pict(&_boothPicture, picture);
	}
	displayBooth(0);
	_lettersWon = 0;
	_xp->showCursor();
}

// Has an event loop of its own, in which a click stops the tour and the booth's hover and blinking
// do not run. If the tour cannot be prepared, nothing but the cursor changes.
void FestrelEngine::playTour() {
	_xp->hideCursor();
	_helpStep = 0;
	if (prepareAV(_avFile, _isDemo ? 1 : 4, (int16)_screenWidth, (int16)_screenHeight, (int16)_screenX,
	              (int16)_screenY)) {
		bool running = true;
		while (running && !shouldQuit()) {
			if (!maintainAV(false))
				break;
			uint32 value = 0;
			switch (_xp->getEvent(kXPEventNone, value, nullptr)) {
			case kXPEventButtonDown:
				stopAV();
				running = false;
				break;
			case kXPEventSoundDone:
				running = maintainAV(true);
				break;
			case kXPEventTrigger:
				tourPaletteCycleStep();
				break;
			default:
				break;
			}
		}
		if (shouldQuit())
			stopAV();
		// A cycle may still be running if the tour ended on an odd step, so it is stopped before
		// the screen's colours return.
		_xp->stopCycle();
		displayBooth(0);
	}
	_xp->showCursor();
}

// Odd steps start a cycle and even ones stop it. Step 5 gives k = 2 and member 0x071E; steps 17
// and 27 meet a -1 and start none, and from step 29 on k lies past the table.
void FestrelEngine::tourPaletteCycleStep() {
	++_helpStep;
	if (_helpStep % 2 == 0) {
		_xp->stopCycle();
		return;
	}
	const int16 k = _helpStep / 2;
	if (k <= 13 && kTourCycleMembers[k] != -1)
		startCycle(memberAddr(_mainLib, (int16)(_memberBase + kTourCycleMembers[k])));
}

} // End of namespace Festrel
