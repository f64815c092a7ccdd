// The CD-i flavour of the entrance and the booths: the screens on the two view ports, the
// per-field booth interrupt (cursor, hover highlights, blinking, the attract blink, presses), the
// event loop and the clicks with their disc animations, and the colour-cycle sets of the screens.

#include "common/endian.h"
#include "common/textconsole.h"

#include "quon/festrel/festrel.h"

namespace Festrel {

using namespace Quon;

namespace {

// Runs one CD-i screen at a time. displayBoothCDi() puts it on the planes, then
// boothEventLoopCDi() polls while boothInt(), called as an interrupt node, moves the cursor and
// records presses in _onHotSpot, _pressedHotSpot and _buttonDown. The loop hands a press to the
// entrance or booth handler, whose true result ends the screen. A handler that rebuilds the planes
// pauses boothInt() first, so the two do not change colours at the same time. Disc animations go
// through prepareRla() and then playRla(), in that order, and screen colours lie 128 above the
// overlay's.
const int kCycleSlots = 4;
// Four type words take 8 bytes and four references of 4 bytes take 16, so a whole set is 24 bytes.
const int kCycleSetBytes = 8 + 4 * kCycleSlots;
const uint16 kRotationSlot = 1;
const int16 kHelpGroup = 2;
const int16 kEntranceHelpGroup = 8;
// The largest contribution factor a plane can have; 0 makes the plane black.
const int16 kFullBright = 63;
// Colour 0 of the overlay's plane, shown where its pictures are clear.
const uint32 kBackdropGreen = 0x00FF00;
const int16 kDoorCycleMillis = 2000;

// The title at the first entrance display.
const char *const kTitleFile = "title.rtf";
const uint16 kTitleRecord = 47638;
const uint32 kTitleStart = 0xBA160000;
const uint32 kTitleLabels[3] = { 0xBA160002, 0xBA160003, 0xBA160004 };
// Entry i belongs to label i of kTitleLabels; prepareRla() copies the two arrays side by side.
const uint16 kTitleNumbers[3] = { 7, 94, 94 };

// The entrance's animations: the map label of each row is kEntranceMaps + its entry.
const char *const kEntranceFile = "mainbooth.rtf";
const uint16 kEntranceRecord = 47737;
const uint32 kEntranceMaps = 0xBA790000;
// A row's number also gives its start label, which is kEntranceMaps plus the row shifted left by
// 16. Row 8 gives 0xBA790000 + 0x00080000 = 0xBA810000, the value of kHelpStart.
enum { kMapReset = 6, kMapExit = 7, kMapHelp = 8, kMapTourVideo = 9, kMapTour = 10, kMapIdle = 11 };
const uint32 kHelpStart = 0xBA810000;
const uint32 kExitLabels[3] = { 0xBA800000, 0xBA800002, 0xBA800003 };
const uint16 kExitNumbers[3] = { 834, 888, 1060 };
const uint32 kResetStart = 0xBA7F0000;
const uint16 kResetHeldAfter = 15;
const uint32 kTourVideoStart = 0xBA820000;
const uint32 kTourStart = 0xBA830000;
const uint32 kIdleStart = 0xBA840000;
const int16 kLettersGroup = 0x0800;

// The cast is unchecked, so the callbacks below may run only while the global engine is a
// FestrelEngine.
FestrelEngine *engine() {
	return static_cast<FestrelEngine *>(Quon::g_engine);
}

} // End of anonymous namespace

// Indexed by the booth's id less kZimmsBooth, so the order must follow the ids. The number is the
// file's first record, and shifted left by 16 it becomes a start label.
const FestrelEngine::BoothFile FestrelEngine::kBoothFiles[6] = {
	{ "zimmbooth.rtf", 0xBAA1 },  { "praxbooth.rtf", 0x9F29 },  { "quiblybooth.rtf", 0xBAB6 },
	{ "nuzzbooth.rtf", 0xBAC7 },  { "tolverbooth.rtf", 0xBAD4 }, { "rimbexbooth.rtf", 0xBAE7 }
};

// The order is a priority: boothInt() blinks the first entry whose flag is set and leaves the rest
// alone. With a count of 1 the second group is filler and is not read.
const FestrelEngine::BoothBlinkGroup FestrelEngine::kBoothBlinkOrder[5] = {
	{ &FestrelEngine::_blinkArrows, { 0, 1 }, 2 }, { &FestrelEngine::_blinkTour, { 7, 0 }, 1 },
	{ &FestrelEngine::_blinkReset, { 6, 0 }, 1 },  { &FestrelEngine::_blinkExit, { 5, 0 }, 1 },
	{ &FestrelEngine::_blinkDoor, { 3, 0 }, 1 }
};

// Adds the amount to the two leading words of each rotation's spec, in place: 16 and 31 with an
// amount of 128 become 144 and 159. A second call on the same set would move them again, so
// loadBooth() comes here only right after loading a group.
bool FestrelEngine::shiftCycleSpecs(byte *set, int16 amount, bool tell) {
	if (!set || memberBytes(set) < kCycleSetBytes) {
		if (tell)
			warning("FestrelEngine::shiftCycleSpecs(): The cycle set is missing");
		return false;
	}
	for (int slot = 0; slot < kCycleSlots; slot++) {
		if (READ_UINT16(set + 2 * slot) != kRotationSlot)
			continue;
		byte *spec = getResolvedPtr(set, 8 + 4 * slot);
		// A spec cut short by its member is left as it is.
		if (!spec || memberBytes(spec) < 4)
			continue;
		WRITE_UINT16(spec, (uint16)(READ_UINT16(spec) + amount));
		WRITE_UINT16(spec + 2, (uint16)(READ_UINT16(spec + 2) + amount));
	}
	return true;
}

// Moves a screen's colours to the upper half of the palette, where the plane behind takes them.
// Failures are gathered, so that a damaged library gives one warning for the screen and not one
// for each member.
void FestrelEngine::shiftScreenColours(const char *screen, const int16 *cycleSets, uint setCount, int16 colourMap) {
	Common::String missing;
	for (uint i = 0; i < setCount; i++)
		if (!shiftCycleSpecs(memberAddr(_mainLib, cycleSets[i]), 128, false))
			missing += Common::String::format(" 0x%04X", (uint16)cycleSets[i]);
	if (!shiftColorMap(memberAddr(_mainLib, colourMap), 128, false))
		missing += Common::String::format(" 0x%04X", (uint16)colourMap);
	if (!missing.empty())
		Common::fileWarning(libName(_mainLib),
		                    "FestrelEngine::loadBooth(): the colour cycles and colour map of %s miss the members%s, or they hold "
		                    "no such record",
		                    screen, missing.c_str());
}

// Rebuilds the booth's cycle set in the engine's own memory, with references to the copied specs.
// The door's cycle runs from this copy, so it does not depend on the group that closeBooth()
// frees. A missing set gives four slots of type 0, and a short spec gives one of zeros.
void FestrelEngine::copyCycleSpecs() {
	const bool held = _boothCycleSet && memberBytes(_boothCycleSet) >= kCycleSetBytes;
	for (int slot = 0; slot < kCycleSlots; slot++) {
		const uint16 type = held ? READ_UINT16(_boothCycleSet + 2 * slot) : 0;
		WRITE_UINT16(_cycleSetCopy + 2 * slot, type);
		const byte *spec = held ? getResolvedPtr(_boothCycleSet, 8 + 4 * slot) : nullptr;
		if (spec && memberBytes(spec) >= kCycleSpecBytes)
			memcpy(_cycleSpecCopy[slot], spec, kCycleSpecBytes);
		else
			memset(_cycleSpecCopy[slot], 0, kCycleSpecBytes);
		setResolvedPtr(_cycleSetCopy, 8 + 4 * slot, _cycleSpecCopy[slot]);
	}
}

// Runs at each trigger of the tour. The step is counted first, so step 1 takes entry 0 of the
// table; steps 9 and 14 meet a -1 and leave the running cycle as it is. Steps 15 and 16 lie past
// the table and are chosen here.
void FestrelEngine::castleTrigger() {
	const int16 s = ++_helpStep;
	int16 member = -1;
	if (s == 15)
		member = _fmvAvailable ? 0x0745 : 0x0700;
	else if (s == 16)
		member = 0x0700;
	else if (s >= 1 && s <= 14)
		member = kTourCycleMembers[s - 1];
	if (member != -1)
		startCycleCDi(memberAddr(_mainLib, (int16)(member + _memberBase)), 0);
}

// Tells whether a hot spot's colours are being driven by the help or by a blink. boothInt() then
// does not take it as hovered, since lighting it would disturb the blinking.
bool FestrelEngine::hoverPassedOver(int16 hotSpot) const {
	switch (hotSpot) {
	case 0:
	case 1: return _blinkArrows;
	case 2: return _helpPlaying;
	case 3: return _blinkDoor;
	case 5: return _blinkExit;
	case 6: return _blinkReset;
	case 7: return _blinkTour;
	default: return false;
	}
}

// Takes the highlight off _hotSpot, except from the help group while the help or the attract blink
// controls its colours.
void FestrelEngine::restoreHovered() {
	if (!(_hotSpot == kHelpGroup && (_helpPlaying || _attractBlink)))
		restoreColors(_hotSpot);
}

void FestrelEngine::showGroups(bool on, const int16 *groups, int count) {
	for (int k = 0; k < count; k++) {
		if (on)
			setColors(groups[k]);
		else
			restoreColors(groups[k]);
	}
}

// Works on state shared with the event loop and does no drawing of pictures itself. Without
// _cursorMoves the hover and blink parts are skipped, but the buttons are still read.
void FestrelEngine::boothInt() {
	ccReadController(8, &_controller);
	if (_cursorMoves) {
		_cursorX = (int16)(_cursorX + _controller.dx);
		_cursorY = (int16)(_cursorY + _controller.dy);
		clampCursor(&_cursorX, &_cursorY);
		cursorPos(_cursorX, _cursorY);

		// The lowest-numbered hot spot under the cursor wins, because the loop stops at the first
		// match. One that is passed over lets a later, overlapping one match.
		for (int i = 0; i < _hotSpotCount; i++) {
			if (!_hotSpotRects[i].contains(_cursorX, _cursorY) || hoverPassedOver(i))
				continue;
			// During the attract blink the help group still becomes the hovered one and can be
			// pressed, but its colours stay with the blink.
			if (!(i == kHelpGroup && _attractBlink))
				setColors(i);
			// This must come before _hotSpot changes, as restoreHovered() works on the old number.
			if (_onHotSpot && _hotSpot != i)
				restoreHovered();
			_hotSpot = i;
			_onHotSpot = 1;
			break;
		}
		// The range test comes first because _hotSpot indexes the rectangles. After the cursor
		// leaves, _hotSpot keeps its number and _onHotSpot alone says that nothing is hovered.
		if (_onHotSpot && (_hotSpot < 0 || _hotSpot >= kHotSpots || !_hotSpotRects[_hotSpot].contains(_cursorX, _cursorY))) {
			_onHotSpot = 0;
			restoreHovered();
		}

		// Setting ticks again at the end also keeps the attract blink below from running in the
		// same call, since that needs ticks at 0 or less.
		if ((_blinkArrows || _blinkTour || _blinkReset || _blinkExit || _blinkDoor) && _curIntState->ticks <= 0) {
			_blinkPhase = !_blinkPhase;
			for (const BoothBlinkGroup &g : kBoothBlinkOrder) {
				if (!(this->*g.flag))
					continue;
				showGroups(_blinkPhase, g.groups, g.count);
				break;
			}
			_curIntState->ticks = _blinkFields;
		}

		// Here ticks has run out with no help playing. The first time this starts the attract
		// blink and sets count, which the event loop waits on before the idle animation; later
		// passes just swap the phase every half second.
		if (!_helpPlaying && _curIntState->ticks <= 0) {
			if (!_attractBlink) {
				_attractBlink = 1;
				_curIntState->count = _attractFields;
				_curIntState->countStep = -1;
			}
			_attractPhase = !_attractPhase;
			const int16 attract[2] = { kHelpGroup, kEntranceHelpGroup };
			showGroups(_attractPhase, attract, _currentBooth == kMainEntrance ? 2 : 1);
			_curIntState->ticks = _blinkFields;
		}
	}
	if ((_controller.button1 & 1) || (_controller.button2 & 1)) {
		// A press on the help hot spot while its help plays is not passed on, so the help does not
		// start over when it ends.
		_buttonDown = !(_helpPlaying && _hotSpot == kHelpGroup);
		if (_onHotSpot)
			_pressedHotSpot = _hotSpot;
	}
}

void FestrelEngine::setUpViewPortsCDi() {
	// A view port shows as many pages as it has; one of a single page has no second to fill.
	for (int i = 0; i < 2; i++) {
		byte *vp = viewPortAt(i);
		for (int p = 0; vp && p < 2; p++) {
			byte *page = getResolvedPtr(vp, 40 + 4 * p);
			if (page)
				fillPic(page, 0);
		}
	}
	for (int i = 1; i >= 0; i--) {
		if (viewPortAt(i))
			setUpViewPort(viewPortAt(i), nullptr, nullptr, setUpFillRectCb, nullptr, restoreFillRectCb);
	}
}

// Must succeed before playRla() can play anything. Unused stream entries are filled with 0, and
// with no streams the label and number arrays are not read, so they may then be null.
void FestrelEngine::prepareRla(const char *name, uint16 first, uint32 mapLabel, int16 mode, int16 streams,
                               const uint32 *labels, const uint16 *numbers) {
	for (int i = 0; i < 3; i++) {
		_rlaRecords[i] = i < streams ? labels[i] : 0;
		_rlaCounts[i] = i < streams ? numbers[i] : 0;
	}
	// Without the disc stream system no file can be read (its reads would wait for ever).
	_rlaPrepared = _dsInitialized && initRla(name, first, (int32)mapLabel, streams, _rlaRecords, _rlaCounts, mode) == 0;
}

// Returns non-zero when the animation was broken off. The trigger callback is installed just for
// the length of doRla(), and termRla() closes what prepareRla() opened.
int16 FestrelEngine::playRla(uint32 start, ControllerRecord *record, DsCallback trigger) {
	// An animation that could not be opened counts as broken off; there is no file of it to
	// close (the player's file may by now name another file's path).
	if (!_rlaPrepared)
		return 1;
	// One preparation serves one playing; a second call without prepareRla() returns 1 at once.
	_rlaPrepared = false;
	if (trigger)
		_dsTriggerCb = trigger;
	const int16 broken = doRla(start, record);
	if (trigger)
		_dsTriggerCb = nullptr;
	termRla();
	return broken;
}

// Shows what was drawn into the view ports. The plane behind is flipped only when both is set,
// which callers do after drawing a picture into its view port.
void FestrelEngine::flipViewPortsCDi(bool both) {
	setFlip(viewPortAt(0));
	if (both)
		setFlip(viewPortAt(1));
	flipPage();
	waitFlip();
}

// The node stays in the list and is merely skipped. While paused, boothInt() moves no cursor,
// changes no highlight and records no press.
void FestrelEngine::pauseBoothInt(bool paused) {
	if (paused)
		_boothNode.flags |= IntNode::kFlagDisabled;
	else
		_boothNode.flags &= ~IntNode::kFlagDisabled;
}

// The caller still has to set colour 0 back to the backdrop, after the colours started here, and
// then flip.
void FestrelEngine::redrawOverlayCDi() {
	fillPic(viewPortAt(0), 0);
	drawPic(_boothOverlay, viewPortAt(0), 0, 0);
	startFade(_boothFade);
}

// Fades the overlay's plane from 63 to 0 while the plane behind rises from 0 to 63. It leaves the
// overlay dark, so callers must afterwards set both factors to full and the transparency back.
void FestrelEngine::dissolveToPictureCDi(int16 steps) {
	setICF(kFullBright, 0);
	waitFrame(1);
	setPlaneTransparency(1, 1, 1);
	fadeICF(kFullBright, 0, 0, kFullBright, steps);
}

// Shows the loaded screen in one of three ways: after the title, at once, or dissolved from the
// screen before. openBooth() must have set _boothPictCDi, _boothOverlay and both colour maps.
void FestrelEngine::displayBoothCDi() {
	const int16 rate = _palMode ? 50 : 60;
	byte *overlay = viewPortAt(0), *behind = viewPortAt(1);
	if (!overlay || !behind) {
		warning("FestrelEngine::displayBoothCDi(): The view ports are missing");
		return;
	}
	setUpViewPort(overlay, nullptr, nullptr, setUpFillRectCb, nullptr, restoreFillRectCb);
	setUpViewPort(behind, nullptr, nullptr, setUpFillRectCb, nullptr, restoreFillRectCb);

	if (_showTitle) {
		prepareRla(kTitleFile, kTitleRecord, 0, 2, 3, kTitleLabels, kTitleNumbers);
		// The title brings the entrance's picture behind: without it the entrance is drawn at
		// once, as the title would leave it, on both planes.
		const bool playable = _rlaPrepared;
		if (!playable) {
			if (!shouldQuit())
				Common::fileWarning(kTitleFile, "FestrelEngine::displayBoothCDi(): the title cannot be played");
			showViewPortPages();
			drawPic(_boothPictCDi, behind, 0, 0);
		}
		// A title broken off needs just the overlay again. One that ran through is dissolved into
		// the picture behind, over 25 or 30 steps.
		if (playable && playRla(kTitleStart, nullptr)) {
			redrawOverlayCDi();
		} else {
			if (playable)
				dissolveToPictureCDi((int16)(rate / 2));
			fillPic(overlay, 0);
			setICF(kFullBright, kFullBright);
			setPlaneTransparency(0, 1, 1);
			redrawOverlayCDi();
			startFade(_boothColors);
		}
		setPackedColor(0, kBackdropGreen);
		// The picture was drawn into the view port behind only when the title could not be played,
		// so only then does that one flip too.
		flipViewPortsCDi(!playable);
		_showTitle = 0;
		return;
	}

	if (_previousShow < kZimmsBooth || _previousShow > kMainEntrance) {
		// From a game, the letter prize or the start: the screen at once.
		fillPic(overlay, 0);
		drawPic(_boothPictCDi, behind, 0, 0);
		startFade(_boothFade);
		startFade(_boothColors);
		setPackedColor(0, kBackdropGreen);
		flipViewPortsCDi(true);
		return;
	}

	// From screen to screen: the old screen moves to the overlay's plane with its colours and
	// dissolves into the new one behind it.
	fillPic(overlay, 0);
	setPackedColor(0, kBackdropGreen);
	// Copies colours 129 to 255 onto 1 to 127, so the old picture keeps its look on the overlay's
	// plane. Colour 0 is left out because it holds the backdrop.
	for (uint16 i = 1; i <= 127; i++)
		setPackedColor(i, getPackedColor((uint16)(128 + i)));
	changeColorsImm();
	// The old picture must cover the overlay before the new one is drawn behind it, or the change
	// would be seen. Both go to the current pages, so the plane behind needs no flip later.
	drawPic(currentPage(behind), currentPage(overlay), 0, 0);
	drawPic(_boothPictCDi, currentPage(behind), 0, 0);
	startFade(_boothColors);
	changeColorsImm();
	dissolveToPictureCDi((int16)(rate / 10));
	if (_currentBooth == kMainEntrance)
		drawPic(_boothOverlay, overlay, 0, 0);
	else
		fillPic(overlay, 0);
	startFade(_boothFade);
	setPackedColor(0, kBackdropGreen);
	flipViewPortsCDi(false);
	setPlaneTransparency(0, 1, 1);
	setICF(kFullBright, kFullBright);
}

// Returns when a handler asks to leave or the game quits. The hot spot that caused it stays in
// _pressedHotSpot, which openBooth() passes on.
void FestrelEngine::boothEventLoopCDi() {
	_curIntState->ticks = _idleFields;
	_curIntState->tickStep = -1;
	// Only a press handled or an idle animation played between two heartbeats writes plane
	// memory.
	bool idle = false;
	while (!shouldQuit()) {
		if (idle)
			quietHeartbeat();
		else
			pumpSignals();
		idle = true;
		if (_buttonDown) {
			idle = false;
			// Cleared before the handler runs, so a press that boothInt() records during a help
			// animation survives and is handled on the next pass.
			_buttonDown = 0;
			if (_onHotSpot && handleButtonPressCDi()) {
				hideCursor();
				return;
			}
		}
		// The idle animation needs an untouched entrance, nothing playing and count at 0. Raising
		// _idleRlaCount keeps it from playing twice.
		if (_helpPlaying || _idleRlaPlaying || _curIntState->count != 0 || _entranceUsed || _idleRlaCount != 0)
			continue;
		idle = false;
		_idleRlaPlaying = 1;
		_idleRlaCount++;
		prepareRla(kEntranceFile, kEntranceRecord, kEntranceMaps + kMapIdle, 0);
		playRla(kIdleStart, &_controller);
		_idleRlaPlaying = 0;
	}
}

bool FestrelEngine::handleButtonPressCDi() {
	return _currentBooth == kMainEntrance ? handleEntrancePressCDi() : handleBoothPressCDi();
}

// Leaves the group of the latest press lit, as the loop is about to act on it.
void FestrelEngine::restoreUnlessPressed(const int16 *groups, int count) {
	for (int i = 0; i < count; i++) {
		if (groups[i] != _pressedHotSpot)
			restoreColors(groups[i]);
	}
}

// Returns true when the screen is to be left. The pressed number is copied first because
// boothInt() can change _pressedHotSpot while an animation plays.
bool FestrelEngine::handleEntrancePressCDi() {
	byte *overlay = viewPortAt(0), *behind = viewPortAt(1);
	const int16 pressed = _pressedHotSpot;
	switch (pressed) {
	case 0:
	case 1:
		_attractBlink = 0;
		restoreColors(kHelpGroup);
		restoreColors(kEntranceHelpGroup);
		return true;
	case 2: {
		_entranceUsed = 1;
		_helpPlaying = 1;
		setColors(kHelpGroup);
		restoreColors(kEntranceHelpGroup);
		prepareRla(kEntranceFile, kEntranceRecord, kEntranceMaps + kMapHelp, 0);
		// The blink callback counts its triggers in _helpStep, so the count has to start from 0
		// before the animation does.
		_helpStep = 0;
		playRla(kHelpStart, &_controller, mainEntranceHelpBlinkCb);
		// The press may have moved on while the help played.
		const int16 arrowsAndTour[3] = { 0, 1, 7 };
		restoreUnlessPressed(arrowsAndTour, 3);
		if (_pressedHotSpot != kHelpGroup) {
			restoreColors(kHelpGroup);
			restoreColors(kEntranceHelpGroup);
		}
		const int16 exitAndReset[2] = { 5, 6 };
		restoreUnlessPressed(exitAndReset, 2);
		_blinkPhase = _blinkArrows = _blinkTour = _blinkReset = _blinkExit = _attractBlink = _helpPlaying = 0;
		restoreColors(kHelpGroup);
		restoreColors(kEntranceHelpGroup);
		_curIntState->ticks = _idleFields;
		return false;
	}
	case 3:
	case 4: {
		_entranceUsed = 1;
		_cursorMoves = 0;
		hideCursor();
		pauseBoothInt(true);
		restoreColors(kHelpGroup);
		restoreColors(kEntranceHelpGroup);
		fillPic(overlay, 0);
		const byte *anims = pressed == 3 ? _leftShowAnims : _rightShowAnims;
		// The three entries are taken in turn: with four letters won, 4 % 3 = 1 picks the second.
		const uint32 k = anims[_lettersWon % 3];
		prepareRla(kEntranceFile, kEntranceRecord, kEntranceMaps + k, 0);
		playRla(kEntranceMaps + (k << 16), nullptr);
		redrawOverlayCDi();
		setPackedColor(0, kBackdropGreen);
		flipViewPortsCDi(false);
		_curIntState->ticks = _idleFields;
		_attractBlink = 0;
		pauseBoothInt(false);
		showCursor();
		_cursorMoves = 1;
		return false;
	}
	case 5:
		hideCursor();
		pauseBoothInt(true);
		restoreColors(kHelpGroup);
		restoreColors(kEntranceHelpGroup);
		fillPic(overlay, 0);
		prepareRla(kEntranceFile, kEntranceRecord, kEntranceMaps + kMapExit, 4, 3, kExitLabels, kExitNumbers);
		if (playRla(kExitLabels[0], nullptr)) {
			waitFrame(300);
			fadeICF(kFullBright, 0, 0, 0, 64);
			waitFrame(60);
		}
		pauseBoothInt(false);
		return true;
	case 6: {
		_entranceUsed = 1;
		hideCursor();
		pauseBoothInt(true);
		restoreColors(kHelpGroup);
		restoreColors(kEntranceHelpGroup);
		// Clears the overlay before the animation starts on it; the records are deleted and the
		// letters' picture exchanged while boothInt() is paused.
		fillPic(overlay, 0);
		for (const char *name : kGameRecords)
			vDelete(name);
		const uint32 resetLabels[1] = { kResetStart };
		const uint16 resetNumbers[1] = { kResetHeldAfter };
		prepareRla(kEntranceFile, kEntranceRecord, kEntranceMaps + kMapReset, 0, 1, resetLabels, resetNumbers);
		playRla(kResetStart, nullptr);
		if (_lettersWon != 0) {
			// lettersGroup() is worked out from _lettersWon, so the old group must be freed before
			// that becomes 0. With two letters won this frees base + 0x0A00 and then loads base +
			// 0x0800.
			freeQUONGroup(_mainLib, lettersGroup(), 1);
			const int16 noLetters = (int16)(_memberBase + kLettersGroup);
			if (!getQUONGroup(_mainLib, noLetters, 1))
				Common::fileWarning(libName(_mainLib),
				                    "FestrelEngine::handleButtonPressCDi(): The group of the letter could not be loaded");
			// The old picture went with its group: without the new one nothing is drawn.
			_boothPictCDi = heldPicture(memberAddr(_mainLib, noLetters));
		}
		fillPic(overlay, 0);
		drawPic(_boothOverlay, overlay, 0, 0);
		drawPic(_boothPictCDi, behind, 0, 0);
		startFade(_boothColors);
		startFade(_boothFade);
		setPackedColor(0, kBackdropGreen);
		flipViewPortsCDi(true);
		// From here lettersGroup() names the group just loaded, which is the one unloadBooth()
		// will free.
		_lettersWon = 0;
		_curIntState->ticks = _idleFields;
		_attractBlink = 0;
		pauseBoothInt(false);
		showCursor();
		return false;
	}
	case 7:
		_entranceUsed = 1;
		hideCursor();
		_tourPlaying = 1;
		pauseBoothInt(true);
		restoreColors(kHelpGroup);
		restoreColors(kEntranceHelpGroup);
		fillPic(overlay, 0);
		prepareRla(kEntranceFile, kEntranceRecord, kEntranceMaps + (_fmvAvailable ? kMapTourVideo : kMapTour), 3);
		_helpStep = 0;
		playRla(_fmvAvailable ? kTourVideoStart : kTourStart, nullptr, castleTriggerCb);
		// The last trigger may have left a cycle running, and it would go on turning colours under
		// the screen's own.
		stopCycle();
		// Drawn into the current page behind the tour's last image, then uncovered by the
		// dissolve, so no flip follows.
		drawPic(_boothPictCDi, currentPage(behind), 0, 0);
		startFade(_boothColors);
		changeColorsImm();
		dissolveToPictureCDi(_palMode ? 10 : 12);
		fillPic(overlay, 0);
		drawPic(_boothOverlay, overlay, 0, 0);
		startFade(_boothFade);
		setPackedColor(0, kBackdropGreen);
		changeColorsImm();
		setPlaneTransparency(0, 1, 1);
		setICF(kFullBright, kFullBright);
		_curIntState->ticks = _idleFields;
		_attractBlink = 0;
		pauseBoothInt(false);
		_tourPlaying = 0;
		showCursor();
		return false;
	default:
		return false;
	}
}

// Hot spots 0, 1 and 3 leave the booth, while the help and the character play and return to it.
bool FestrelEngine::handleBoothPressCDi() {
	switch (_pressedHotSpot) {
	case 0:
	case 1:
		_attractBlink = 0;
		restoreColors(kHelpGroup);
		return true;
	case 2: {
		const BoothFile &file = kBoothFiles[_currentBooth - kZimmsBooth];
		_helpPlaying = 1;
		setColors(kHelpGroup);
		_helpStep = 0;
		prepareRla(file.name, file.first, 0, 0);
		// The help starts one record after the file's first: 0xBAA1 gives 0xBAA20000.
		playRla((uint32)(file.first + 1) << 16, &_controller, boothHelpBlinkCb);
		const int16 groups[4] = { 0, 1, 2, 3 };
		restoreUnlessPressed(groups, 4);
		_blinkPhase = _blinkArrows = _blinkDoor = _attractBlink = _helpPlaying = 0;
		restoreColors(kHelpGroup);
		_curIntState->ticks = _idleFields;
		return false;
	}
	case 3:
		_attractBlink = 0;
		restoreColors(kHelpGroup);
		hideCursor();
		pauseBoothInt(true);
		// Runs the copy made by copyCycleSpecs() for two seconds, with boothInt() paused so that
		// no hover changes the colours meanwhile.
		startCycleCDi(_cycleSetCopy, 0);
		waitMilliseconds(kDoorCycleMillis);
		pauseBoothInt(false);
		return true;
	case 4:
		_cursorMoves = 0;
		hideCursor();
		restoreColors(kHelpGroup);
		restoreColors(4);
		doCharacterRla();
		showCursor();
		_cursorMoves = 1;
		_curIntState->ticks = _idleFields;
		_attractBlink = 0;
		return false;
	default:
		return false;
	}
}

// Plays the booth's character from the file's first record. Both planes are redrawn and flipped
// afterwards, whether or not the animation could be played.
void FestrelEngine::doCharacterRla() {
	pauseBoothInt(true);
	if (_currentBooth >= kZimmsBooth && _currentBooth <= kRimbexsBooth) {
		const BoothFile &file = kBoothFiles[_currentBooth - kZimmsBooth];
		const uint32 labels[1] = { (uint32)file.first << 16 };
		const uint16 numbers[1] = { 1 };
		prepareRla(file.name, file.first, 0, 0, 1, labels, numbers);
		playRla(labels[0], nullptr);
	}
	fillPic(viewPortAt(0), 0);
	drawPic(_boothPictCDi, viewPortAt(1), 0, 0);
	flipViewPortsCDi(true);
	pauseBoothInt(false);
}

// The interrupt node and the disc triggers take plain functions, so this and the ones below pass
// the call on to the engine.
void boothIntCb() {
	engine()->boothInt();
}

void castleTriggerCb(uint32, uint32) {
	engine()->castleTrigger();
}

void mainEntranceHelpBlinkCb(uint32, uint32) {
	engine()->mainEntranceHelpBlink();
}

void boothHelpBlinkCb(uint32, uint32) {
	engine()->boothHelpBlink();
}

} // End of namespace Festrel
