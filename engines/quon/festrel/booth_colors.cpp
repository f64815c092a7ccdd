// Hot-spot highlighting by palette colours, the help blinking, and the small services the
// booths and mini-games share.

#include "common/endian.h"
#include "common/textconsole.h"

#include "quon/festrel/festrel.h"
#include "quon/xplib/xplib.h"

namespace Festrel {

using namespace Quon;

namespace {

// A colour range as loaded: first entry, count, then count red, green and blue words.
int16 rangeFirst(const byte *range) {
	return (int16)READ_UINT16(range);
}

int16 rangeCount(const byte *range) {
	return (int16)READ_UINT16(range + 2);
}

const uint32 kRangeHead = 4;
const uint32 kRangeColour = 6;

// Each component is stored as a word of which the low byte is used. Component 1 of colour 2 lies
// at 4 + 6 * 2 + 2 * 1 = 18.
byte rangeComponent(const byte *range, int colour, int component) {
	return (byte)READ_UINT16(range + 4 + 6 * colour + 2 * component);
}

// Red goes to bits 16 to 23, green to bits 8 to 15 and blue to the lowest byte, the form
// setPackedColor() is given.
uint32 rangePacked(const byte *range, int colour) {
	return (uint32)rangeComponent(range, colour, 0) << 16 | (uint32)rangeComponent(range, colour, 1) << 8 |
	       rangeComponent(range, colour, 2);
}

const int16 kUpperHalf = 128;

} // End of anonymous namespace

const int32 FestrelEngine::kSoundMapRates[6] = { 37800, 75600, 18900, 37800, 9450, 18900 };

// The ranges that one hot-spot group lights, paired with the areas that keep their unlit colours.
// pickColorGroup() fills it and restoreColors() reads it; only as many ranges as the returned
// count are set.
struct FestrelEngine::ColorGroup {
	struct Range {
		byte *range;
		// The number of colours the save areas hold; savedCount() cuts longer ranges to it.
		int limit;
		byte *savedRgb;
		uint32 *savedPacked;
	};
	Range ranges[kDoorRanges];
	int16 offset = kUpperHalf; // where the CD-i screen's colours sit
	bool helpPicture = false;  // the PC entrance's help hot spot: pictures, no ranges
};

// In the main entrance, groups 0 to 2 take ranges 0 to 2, groups 5 to 7 take ranges 3 to 5 and
// group 8 takes range 6. In the other booths group 4 takes range 3 and group 3 the doors. Returns
// the number of ranges filled, which is 0 for an unknown group or for the help picture.
// setColors() repeats this mapping, so the two must change together.
int FestrelEngine::pickColorGroup(int16 group, ColorGroup *out) const {
	FestrelEngine *self = const_cast<FestrelEngine *>(this);
	auto hotSpotRange = [&](int i) {
		return ColorGroup::Range { self->_hotSpotColorSets[i], kRangeColors, self->_savedColors[i],
			                       self->_savedPackedColors[i] };
	};
	int range = -1;
	if (_currentBooth == kMainEntrance) {
		if (group >= 0 && group <= 2)
			range = group;
		else if (group >= 5 && group <= 7)
			range = group - 2;
		else if (group == 8) {
			if (!_isCDi) {
				out->helpPicture = true;
				return 0;
			}
			// This range is written to the CD-i palette without the shift of 128, so it must be
			// restored there too.
			out->offset = 0;
			range = 6;
		}
	} else {
		if (group >= 0 && group <= 2)
			range = group;
		else if (group == 4)
			range = 3;
		else if (group == 3) {
			for (int i = 0; i < kDoorRanges; i++)
				out->ranges[i] = ColorGroup::Range { self->_doorColorSets[i], kDoorColors, self->_savedDoorColors[i],
					                                 self->_savedDoorPackedColors[i] };
			return kDoorRanges;
		}
	}
	if (range < 0)
		return 0;
	out->ranges[0] = hotSpotRange(range);
	return 1;
}

bool FestrelEngine::inPalette(int16 first, int16 n) const {
	// The range may end exactly at 256: 6 colours from entry 250 pass, 7 do not.
	if (first >= 0 && first + n <= 256)
		return true;
	Common::fileWarning(libName(_mainLib), "FestrelEngine: a colour range of %d colours from entry %d lies outside the palette",
	                    n, first);
	return false;
}

// On CD-i, mode 1 writes the range 128 entries higher and other modes write it in place. On PC
// only mode 1 changes the palette, and without a shift.
void FestrelEngine::blastColors(byte *const *ranges, int16 index, int16 mode) {
	const byte *range = ranges[index];
	const int16 n = colorsHeld(range);
	if (n < 0)
		return;
	const int16 first = rangeFirst(range);
	if (_isCDi && !inPalette((int16)(first + (mode == 1 ? kUpperHalf : 0)), n))
		return;
	Common::Array<byte> triplets;
	for (int j = 0; j < n; j++) {
		if (_isCDi) {
			setPackedColor((uint16)(first + j + (mode == 1 ? kUpperHalf : 0)), rangePacked(range, j));
		} else {
			for (int c = 0; c < 3; c++)
				triplets.push_back(rangeComponent(range, j, c));
		}
	}
	// The flag tells that palette entries changed on CD-i; the PC palette is set in one call
	// instead.
	if (_isCDi)
		_colorChanged |= 1;
	else if (mode == 1 && n > 0)
		_xp->setPalette(n, first, triplets.data());
}

void FestrelEngine::setColors(int16 group) {
	if (_currentBooth == kMainEntrance) {
		if (group >= 0 && group <= 2)
			blastColors(_hotSpotColorSets, group, 1);
		else if (group >= 5 && group <= 7)
			blastColors(_hotSpotColorSets, (int16)(group - 2), 1);
		else if (group == 8) {
			if (_isCDi) {
				blastColors(_hotSpotColorSets, 6, 0);
			} else {
				displayPic(_helpOnPicture, 0, 0, 0);
				_xp->updateDisplay();
			}
		}
		return;
	}
	if (group >= 0 && group <= 2) {
		blastColors(_hotSpotColorSets, group, 1);
	} else if (group == 3) {
		for (int16 i = 0; i < kDoorRanges; i++)
			blastColors(_doorColorSets, i, 1);
	} else if (group == 4) {
		blastColors(_hotSpotColorSets, 3, 1);
	}
}

// Returns -1 when not even the head is there, and 0 for a negative count. Otherwise the count is
// cut to the colours the member has room for: 22 bytes hold (22 - 4) / 6 = 3, so a stored count of
// 5 becomes 3. Writers and readers of ranges go through this, so they stay inside the member.
int16 FestrelEngine::colorsHeld(const byte *range) const {
	const uint32 bytes = range ? memberBytes(range) : 0;
	if (bytes < kRangeHead)
		return -1;
	const int16 n = rangeCount(range);
	if (n < 0)
		return 0;
	const uint32 held = (bytes - kRangeHead) / kRangeColour;
	return (uint32)n > held ? (int16)held : n;
}

// The count of a range that its save area holds: longer ranges are cut, with a warning, in
// both flavours (the save areas are fixed).
int16 FestrelEngine::savedCount(const byte *range, int limit, const char *routine) const {
	int16 n = colorsHeld(range);
	if (n > limit) {
		warning("FestrelEngine::%s(): The palette has more colors than the saved colors hold", routine);
		n = (int16)limit;
	}
	// A missing range, -1 from colorsHeld(), counts as empty here.
	return n < 0 ? 0 : n;
}

// The limit and offset must be those saveRange() was given, or the colours return to other entries
// than they came from.
void FestrelEngine::restoreRange(byte *range, int limit, const byte *savedRgb, const uint32 *savedPacked, int16 offset) {
	if (colorsHeld(range) < 0)
		return;
	const int16 first = rangeFirst(range), n = savedCount(range, limit, "restoreColors");
	if (_isCDi && !inPalette((int16)(first + offset), n))
		return;
	if (_isCDi) {
		for (int j = 0; j < n; j++)
			setPackedColor((uint16)(first + j + offset), savedPacked[j]);
	} else if (n > 0) {
		_xp->setPalette(n, first, savedRgb);
	}
}

// Keeps the colours now shown at the entries the range will overwrite, not the colours of the
// range itself. CD-i saves packed values and PC saves byte triplets, each in its own area.
void FestrelEngine::saveRange(byte *range, int limit, byte *savedRgb, uint32 *savedPacked, int16 offset) {
	if (colorsHeld(range) < 0)
		return;
	const int16 first = rangeFirst(range), n = savedCount(range, limit, "loadColors");
	if (_isCDi && !inPalette((int16)(first + offset), n))
		return;
	if (_isCDi) {
		for (int j = 0; j < n; j++)
			savedPacked[j] = getPackedColor((uint16)(first + j + offset));
	} else if (n > 0) {
		_xp->getPalette(first, n, savedRgb);
	}
}

void FestrelEngine::restoreColors(int16 group) {
	ColorGroup chosen;
	const int count = pickColorGroup(group, &chosen);
	if (chosen.helpPicture) {
		displayPic(_helpOffPicture, 0, 0, 0);
		_xp->updateDisplay();
		return;
	}
	for (int i = 0; i < count; i++) {
		const ColorGroup::Range &r = chosen.ranges[i];
		restoreRange(r.range, r.limit, r.savedRgb, r.savedPacked, chosen.offset);
	}
	if (_isCDi)
		_colorChanged |= 1;
}

// Must run while the hot spots are unlit, since restoreColors() puts back whatever was in the
// palette at this moment.
void FestrelEngine::loadColors() {
	for (int i = 0; i < _colorSetCount && i < kColorRanges; i++)
		saveRange(_hotSpotColorSets[i], kRangeColors, _savedColors[i], _savedPackedColors[i], kUpperHalf);
	if (_currentBooth == kMainEntrance) {
		// The help hot spot's range is written without the offset.
		const int last = kColorRanges - 1;
		// This comes after the loop because the loop may already have saved the same range from
		// the upper half; the later save is the one that holds.
		saveRange(_hotSpotColorSets[last], kRangeColors, _savedColors[last], _savedPackedColors[last], 0);
	}
	for (int i = 0; i < kDoorRanges; i++)
		saveRange(_doorColorSets[i], kDoorColors, _savedDoorColors[i], _savedDoorPackedColors[i], kUpperHalf);
}

// Adds the amount to the words at bytes 2 and 4, hence the minimum of 6 bytes. The member is
// changed in place, so a second call shifts it again.
bool FestrelEngine::shiftColorMap(byte *member, int16 amount, bool tell) {
	if (!member || memberBytes(member) < 6) {
		if (tell)
			warning("FestrelEngine::shiftColorMap(): The color map is missing");
		return false;
	}
	for (int word = 1; word <= 2; word++)
		WRITE_UINT16(member + 2 * word, (uint16)(READ_UINT16(member + 2 * word) + amount));
	return true;
}

// The two flavours expect different data: byte triplets on PC, 32-bit packed colours on CD-i. The
// limit is applied on CD-i alone.
void FestrelEngine::setHelpColors(const void *values, int16 first, int16 count, int16 limit, bool flag) {
	(void)flag;
	if (!_isCDi) {
		_xp->setPalette(count, first, (const byte *)values);
		return;
	}
	if (count > limit) {
		warning("FestrelEngine::setHelpColors(): The help object has too many colors");
		count = limit;
	}
	const byte *packed = (const byte *)values;
	for (int i = 0; i < count; i++)
		setPackedColor((uint16)(first + i), READ_UINT32(packed + 4 * i));
}

// Lights the groups and starts the time until the next blink step, 500 ms by a timer on PC or
// _blinkFields ticks on CD-i.
void FestrelEngine::blinkOn(int16 *flag, const int16 *groups, int count) {
	for (int i = 0; i < count; i++)
		setColors(groups[i]);
	*flag = 1;
	_blinkPhase = 1;
	if (_isCDi)
		_curIntState->ticks = _blinkFields;
	else
		_blinkTimer = _xp->startTimer(500);
}

void FestrelEngine::blinkOff(int16 *flag, const int16 *groups, int count) {
	*flag = 0;
	_blinkPhase = 0;
	for (int i = 0; i < count; i++) {
		const int16 g = groups[i];
		// A group whose hot spot lies under the cursor stays lit, as the cursor itself would light
		// it. The group number doubles as the hot spot's index.
		if (g >= 0 && g < kHotSpots && pointInRect(&_hotSpotRects[g], _cursorX, _cursorY))
			continue;
		restoreColors(g);
	}
}

// Odd steps light a stage and even steps put it out: steps 1 and 2 belong to stage 0, steps 3 and
// 4 to stage 1. With four stages the sequence ends at step 8, and later calls only raise the
// counter.
void FestrelEngine::helpBlinkStep(const BlinkStage *stages, int count) {
	const int16 step = ++_helpStep;
	if (step < 1 || step > 2 * count)
		return;
	const BlinkStage &stage = stages[(step - 1) / 2];
	if (step % 2) {
		blinkOn(stage.flag, stage.groups, stage.count);
		return;
	}
	blinkOff(stage.flag, stage.groups, stage.count);
	// After the last stage no blink timer is noted any more.
	if (step == 2 * count)
		_blinkTimer = 0;
}

void FestrelEngine::mainEntranceHelpBlink() {
	static const int16 arrows[] = { 0, 1 }, tour[] = { 7 }, reset[] = { 6 }, exitSpot[] = { 5 };
	const BlinkStage stages[] = { { &_blinkArrows, arrows, 2 }, { &_blinkTour, tour, 1 }, { &_blinkReset, reset, 1 },
		                          { &_blinkExit, exitSpot, 1 } };
	helpBlinkStep(stages, 4);
}

void FestrelEngine::boothHelpBlink() {
	static const int16 arrows[] = { 0, 1 }, door[] = { 3 };
	const BlinkStage stages[] = { { &_blinkDoor, door, 1 }, { &_blinkArrows, arrows, 2 } };
	helpBlinkStep(stages, 2);
}

// Converts the length of a sound into page flips, from the count word at byte 2 and the rate
// chosen by byte 1. The result is at least 1.
int32 FestrelEngine::soundMapFrames(const QUONLib *lib, const byte *member) {
	if (!member || memberBytes(member) < 4) {
		// Told once for its library, not at each visit of the game that plays it.
		Common::fileWarning(libName(lib), "FestrelEngine::soundMapFrames(): a sound member is not loaded");
		return 1;
	}
	int index;
	switch (member[1]) {
	case 16: index = 0; break;
	case 17: index = 1; break;
	case 0: index = 2; break;
	case 1: index = 3; break;
	case 5: index = 5; break;
	default: index = 4; break;
	}
	// The factor 256 keeps eight fraction bits through the divisions. A count of 100 at 37800
	// gives 75; times 60 is 4500, divided by a reload of 2 is 2250, and the shift by 8 leaves 8.
	// The largest count, 65535, gives a product of 1879019520, which still fits int32.
	int32 v = (int32)READ_UINT16(member + 2) * 112 * 256 / kSoundMapRates[index];
	v *= _palMode ? 50 : 60;
	const int32 reload = _curIntState->countdownReload;
	if (reload == 0)
		warning("FestrelEngine::soundMapFrames(): The flip reload is zero");
	else
		v /= reload;
	v >>= 8;
	return v ? v : 1;
}

void FestrelEngine::fadeToBlack(int16 steps) {
	byte palette[256 * 3];
	_xp->getPalette(0, 256, palette);
	_xp->setFrameRate(32);
	for (int16 k = steps; k >= 1; k--) {
		// Each step scales the already darkened copy, which makes the fade even: with 4 steps the
		// factors 3/4, 2/3, 1/2 and 0 leave 3/4, 1/2, 1/4 and none of the start. The last step, k
		// = 1, is fully black.
		for (byte &c : palette)
			c = (byte)(c * (k - 1) / k);
		for (int16 layer = 0; layer < 2; layer++) {
			XPPicDesc desc;
			// Layer 0 takes entries 1 to 127 of the copy and layer 1 entries 129 to 255. Entries 0
			// and 128 are passed over.
			desc.palette = palette + 3 * (1 + kUpperHalf * layer);
			desc.paletteStart = 1;
			desc.paletteCount = 127;
			_xp->displayPic(desc, 0, 0, layer);
		}
		_xp->updateDisplay();
	}
	_xp->setFrameRate(0);
}

void FestrelEngine::clampCursor(int16 *x, int16 *y) {
	*x = CLIP<int16>(*x, 0, 383);
	*y = CLIP<int16>(*y, 0, 239);
}

} // End of namespace Festrel
