// The CD-i flavour of the entrance and the booths: the per-field booth interrupt (cursor, hover
// highlights, blinking, the attract blink, presses) and the colour-cycle sets of the screens.

#include "common/endian.h"
#include "common/textconsole.h"

#include "quon/festrel/festrel.h"

namespace Festrel {

using namespace Quon;

namespace {

const int kCycleSlots = 4;
const int kCycleSetBytes = 8 + 4 * kCycleSlots;
const uint16 kRotationSlot = 1;
const int16 kHelpGroup = 2;
const int16 kEntranceHelpGroup = 8;

FestrelEngine *engine() {
	return static_cast<FestrelEngine *>(Quon::g_engine);
}

} // End of anonymous namespace

const FestrelEngine::BoothBlinkGroup FestrelEngine::kBoothBlinkOrder[5] = {
	{ &FestrelEngine::_blinkArrows, { 0, 1 }, 2 }, { &FestrelEngine::_blinkTour, { 7, 0 }, 1 },
	{ &FestrelEngine::_blinkReset, { 6, 0 }, 1 },  { &FestrelEngine::_blinkExit, { 5, 0 }, 1 },
	{ &FestrelEngine::_blinkDoor, { 3, 0 }, 1 }
};

void FestrelEngine::shiftCycleSpecs(byte *set, int16 amount) {
	if (!set || memberBytes(set) < kCycleSetBytes) {
		warning("FestrelEngine::shiftCycleSpecs(): The cycle set is missing");
		return;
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
}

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

void FestrelEngine::boothInt() {
	ccReadController(8, &_controller);
	if (_cursorMoves) {
		_cursorX = (int16)(_cursorX + _controller.dx);
		_cursorY = (int16)(_cursorY + _controller.dy);
		clampCursor(&_cursorX, &_cursorY);
		cursorPos(_cursorX, _cursorY);

		for (int16 i = 0; i < _hotSpotCount; i++) {
			if (!_hotSpotRects[i].contains(_cursorX, _cursorY) || hoverPassedOver(i))
				continue;
			if (!(i == kHelpGroup && _attractBlink))
				setColors(i);
			if (_onHotSpot && _hotSpot != i)
				restoreHovered();
			_hotSpot = i;
			_onHotSpot = 1;
			break;
		}
		if (_onHotSpot && (_hotSpot < 0 || _hotSpot >= kHotSpots || !_hotSpotRects[_hotSpot].contains(_cursorX, _cursorY))) {
			_onHotSpot = 0;
			restoreHovered();
		}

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
		_buttonDown = !(_helpPlaying && _hotSpot == kHelpGroup);
		if (_onHotSpot)
			_pressedHotSpot = _hotSpot;
	}
}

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
