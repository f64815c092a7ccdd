// The engine's side of the CD-i display: the start-up that builds the field and line control
// tables, the 256-colour table and its upload, the contribution factors, the line-table swap of
// page flipping, and the per-field colour fades and colour cycles.

#include "common/endian.h"
#include "common/textconsole.h"

#include "quon/cdi/compositor.h"
#include "quon/quon.h"

namespace Quon {

namespace {

// Programs the display by writing 32-bit instruction words into two field tables (_fctA and _fctB)
// and into the line tables linked behind them. initGraphicsCDi has to run first, since initColor,
// setICF and setLCT write into tables it creates. Colour changes go into _colorTable and widen the
// range _colorLow to _colorHigh, which uploadChangedColors later sends in one write. Fade and
// cycle steps do the same and raise _colorChanged instead of uploading themselves. The two also
// share the fade work table: a rotation renumbers the entries of a running fade, so that the fade
// follows its colours.
const int32 kFctALength = 350;
const int32 kFctBLength = 16;
const uint32 kBankSelect = 0xC3000000;
const uint32 kFactorA = 0xDB000000;
const uint32 kFactorB = 0xDC000000;
const uint32 kBlackBackdrop = 0xD8000000;
const uint32 kPalExternalVideo = 0xC0041010;
const uint32 kBlack = 0x101010;

// Fade flags.
const uint16 kFadeRunning = 1;
// Has the same value as kFadeAtFlip below, and startFade copies the options into _fadeState. A
// stepped fade with that option therefore begins held, and doFadeInt makes no step until the bit
// is cleared.
const uint16 kFadeHeld = 2;
// Fade resource options.
const byte kFadeAtFlip = 2;
const byte kFadeOneColour = 4;

// One entry of the fade work table: R, G, B (8.8), their steps, the colour index, spare.
const int kFadeEntrySize = 16;
const int kFadeEntryIndex = 12;

const int kCycleSlots = 4;
const int kScriptRecordSize = 6;

// The word of the colour table that holds colour index i.
int colorWord(int i) {
	// Each bank of 64 colours is preceded by its bank select word, so the table runs in groups of
	// 65. Colour 63 is word 64, word 65 selects bank 1, colour 64 is word 66 and colour 255 is
	// word 259.
	return i + i / 64 + 1;
}

// The register number is relative to the bank selected before it: colour 70 with 0x102030 gives
// 0x86102030, register 6 of bank 1.
uint32 colorRegister(int i, uint32 rgb) {
	return (uint32)(0x80 + i % 64) << 24 | (rgb & 0xFFFFFF);
}

} // End of anonymous namespace

// A plain function without an object argument, so it reaches the engine through g_engine and does
// nothing while there is none.
void doFadeIntCb() {
	if (g_engine)
		g_engine->doFadeInt();
}

void doCycleIntCb() {
	if (g_engine)
		g_engine->doCycleInt();
}

bool QuonEngine::openVPath() {
	_videoPath = osOpen(csdDevname(3, 1), 0);
	return _videoPath >= 0;
}

// "625" in the device parameters also forces mode 0, whether or not "TV" is there. The
// compositor's own result goes to *result, and the return value tells only whether it was zero.
bool QuonEngine::setCompMode(int16 *pal, int32 *result) {
	Common::String params = csdDevparam(csdDevname(3, 1));
	int32 mode = 1;
	*pal = 0;
	if (params.contains("TV"))
		mode = 0;
	if (params.contains("625")) {
		*pal = 1;
		mode = 0;
	}
	*result = _cdiCompositor->dcSetcmp(_videoPath, mode);
	return *result == 0;
}

bool QuonEngine::initGraphicsCDi() {
	openVPath();
	_audioPath = osOpen(csdDevname(2, 1), 0);
	if (_audioPath < 0)
		return false;
	scAtten(_audioPath, 0xFF00FF00);
	_curIntState->countdownReload = 1;
	_recordRects = 1;
	int32 result;
	setCompMode(&_cdiPal, &result);
	// The link line lies two lines before the end of the header table in both cases (42 of 44, 2
	// of 4). setLCT and showBumper link at the same _linkLine.
	if (_cdiPal) {
		_headerLines = 44;
		_linkLine = 42;
		_displayLines = 520;
	} else {
		_headerLines = 4;
		_linkLine = 2;
		_displayLines = 480;
	}
	CdiCompositor &c = *_cdiCompositor;
	c.gcOrg(_videoPath, 0, 0);

	if ((_fctA = c.dcCrfct(_videoPath, 0, kFctALength, 0)) < 0 ||
	    (_fctB = c.dcCrfct(_videoPath, 1, kFctBLength, 0)) < 0)
		return false;
	// Each plane gets one fixed header table and two display tables. A page flip only changes
	// which display table the header links to.
	for (int plane = 0; plane < 2; plane++) {
		if ((_headerLct[plane] = c.dcCrlct(_videoPath, plane, _headerLines, 0)) < 0)
			return false;
		for (int i = 0; i < 2; i++) {
			if ((_displayLct[plane][i] = c.dcCrlct(_videoPath, plane, _displayLines, 0)) < 0)
				return false;
		}
	}
	_videoSignal = addSignal(videoSigCb, 0);
	// Display table 1 is linked first, which has to agree with _shownLct and _hiddenLct set
	// further down; otherwise the first setLCT would link the table already on screen.
	for (int plane = 0; plane < 2; plane++) {
		if (c.dcLlnk(_videoPath, _headerLct[plane], _linkLine, _displayLct[plane][1], 0) < 0)
			return false;
	}
	if (c.dcFlnk(_videoPath, _fctA, _headerLct[0], 0) < 0 || c.dcFlnk(_videoPath, _fctB, _headerLct[1], 0) < 0)
		return false;
	if (_cdiPal) {
		for (int i = 0; i < 2; i++) {
			if (c.dcWrli(_videoPath, _displayLct[0][i], 480, 0, kPalExternalVideo) < 0)
				return false;
		}
	}
	setICF(0, 0);
	c.dcWrfi(_videoPath, _fctA, 8, kBlackBackdrop);
	c.dcExec(_videoPath, _fctA, _fctB);
	for (int plane = 0; plane < 2; plane++) {
		_hiddenLct[plane] = _displayLct[plane][0];
		_shownLct[plane] = _displayLct[plane][1];
	}
	c.dcIntl(_videoPath, 0);
	initCursor();
	return true;
}

// Links the tables as initGraphicsCDi does, with display table 1 behind each header, but leaves
// _shownLct and _hiddenLct as they are.
void QuonEngine::showBumper() {
	CdiCompositor &c = *_cdiCompositor;
	c.setErrno(0);
	setICF(0, 0);
	for (int plane = 0; plane < 2; plane++)
		c.dcLlnk(_videoPath, _headerLct[plane], _linkLine, _displayLct[plane][1], 0);
	c.dcFlnk(_videoPath, _fctA, _headerLct[0], 0);
	c.dcFlnk(_videoPath, _fctB, _headerLct[1], 0);
}

bool QuonEngine::initColor() {
	addIntNode(&_fadeNode);
	addIntNode(&_cycleNode);
	// Fills all 260 words: a bank select at 0, 65, 130 and 195, each followed by 64 black colours.
	// Later partial uploads rely on these select words, because a range that starts inside a bank
	// does not send the one before it.
	for (int bank = 0; bank < 4; bank++) {
		_colorTable[bank * 65] = kBankSelect | (uint32)bank;
		for (int n = 0; n < 64; n++)
			_colorTable[colorWord(bank * 64 + n)] = colorRegister(n, kBlack);
	}
	byte words[kColorTableWords * 4];
	for (int i = 0; i < kColorTableWords; i++)
		WRITE_BE_UINT32(words + 4 * i, _colorTable[i]);
	_cdiCompositor->dcWrfct(_videoPath, _fctA, kColorTableInstruction, kColorTableWords, words);
	// Low above high marks the empty range. With 256 and 0, the first call to widen replaces both
	// ends.
	_colorLow = 256;
	_colorHigh = 0;
	return true;
}

void QuonEngine::uploadChangedColors() {
	if (_colorLow <= _colorHigh) {
		// The same mapping as colorWord, worked out for both ends. Colours 60 to 70 become words
		// 61 to 72, a count of 12 that includes the select word at 65 on the way.
		uint16 b = (uint16)_colorLow + ((uint16)_colorLow + 64) / 64;
		uint16 e = (uint16)_colorHigh + ((uint16)_colorHigh + 64) / 64;
		int32 count = (int32)e - (int32)b + 1;
		if (count <= kColorTableWords && b <= kColorTableWords - 1) {
			byte words[kColorTableWords * 4];
			for (int32 i = 0; i < count; i++)
				WRITE_BE_UINT32(words + 4 * i, _colorTable[b + i]);
			_cdiCompositor->dcWrfct(_videoPath, _fctA, kColorTableInstruction + b, count, words);
		}
	}
	_colorLow = 256;
	_colorHigh = 0;
}

// Only the low six bits of a factor reach the instruction, so 63 is the highest value and -1 is
// written as 63. Both field tables must exist.
void QuonEngine::setICF(int16 factorA, int16 factorB) {
	_cdiCompositor->dcWrfi(_videoPath, _fctA, 4, kFactorA | (uint32)(factorA & 0x3F));
	_cdiCompositor->dcWrfi(_videoPath, _fctB, 4, kFactorB | (uint32)(factorB & 0x3F));
}

void QuonEngine::setPlaneTransparency(int16 mix, int16 keyA, int16 keyB) {
	uint32 word = 0xC1000000 | (mix == 0 ? 0x800000 : 0) | (keyA != 0 ? 1 : 0) | (keyB != 0 ? 0x100 : 0);
	// Writes both display tables of plane 0, so the transparency does not change when the pages
	// flip.
	for (int i = 0; i < 2; i++)
		_cdiCompositor->dcWrli(_videoPath, _displayLct[0][i], 0, 2, word);
}

void QuonEngine::fadeICF(int16 fromA, int16 toA, int16 fromB, int16 toB, int16 steps) {
	if (steps == 0)
		warning("QuonEngine::fadeICF(): The number of steps is zero");
	auto stepOf = [steps](uint16 from, uint16 to) -> int32 {
		if (steps == 0 || from == to)
			return 0;
		// The span counts both ends, so that small remainders do not slow the ramp: 0 to 63 in 16
		// steps gives 64 / 16 = 4 and the factors 0, 4, ... 60. The division truncates, so the
		// loop need not land on the target.
		int32 span = from < to ? (int32)to - from + 1 : (int32)to - from - 1;
		return span / steps;
	};
	int32 stepA = stepOf((uint16)fromA, (uint16)toA), stepB = stepOf((uint16)fromB, (uint16)toB);
	uint16 a = (uint16)fromA, b = (uint16)fromB;
	for (int i = 0; i < steps; i++) {
		setICF((int16)a, (int16)b);
		// After the first step only the mixing factors change between heartbeats.
		waitFields(1, i > 0);
		a = (uint16)(a + stepA);
		b = (uint16)(b + stepB);
	}
	// Sets the exact end values the loop may have missed, such as 63 after 60. With zero or
	// negative steps this is the only write.
	setICF(toA, toB);
}

// Bit 0 of planes flips plane 0 and bit 1 flips plane 1. The hidden and shown tables trade places,
// and relinking the header brings the new one on screen. Code that draws has to read _hiddenLct
// again after the call.
void QuonEngine::setLCT(int16 planes) {
	for (int plane = 0; plane < 2; plane++) {
		if (!(planes & (1 << plane)))
			continue;
		int32 shown = _hiddenLct[plane];
		_hiddenLct[plane] = _shownLct[plane];
		_shownLct[plane] = shown;
		_cdiCompositor->dcLlnk(_videoPath, _headerLct[plane], _linkLine, shown, 0);
	}
	if (planes & 3)
		_flipPending = true;
}

namespace {

// Both ends are inclusive. The range only grows here, so one upload may also send unchanged
// colours lying between two changed ones.
void widen(int16 &low, int16 &high, int16 first, int16 last) {
	if (first < low)
		low = first;
	if (last > high)
		high = last;
}

} // End of anonymous namespace

// Changes the table in memory only. The colour reaches the display with the next
// uploadChangedColors, for instance through changeColorsImm.
void QuonEngine::setPackedColor(uint16 index, uint32 rgb) {
	if (index > 255) {
		warning("QuonEngine::setPackedColor(): The color index %u is out of range", index);
		return;
	}
	_colorTable[colorWord(index)] = colorRegister(index, rgb);
	widen(_colorLow, _colorHigh, (int16)index, (int16)index);
}

uint32 QuonEngine::getPackedColor(uint16 index) {
	if (index > 255) {
		warning("QuonEngine::getPackedColor(): The color index %u is out of range", index);
		return 0;
	}
	return _colorTable[colorWord(index)] & 0xFFFFFF;
}

void QuonEngine::changeColorsImm() {
	if (_colorLow <= _colorHigh)
		uploadChangedColors();
}

// Returns null and zero entries when there is no view port list or no table behind it. Callers
// must check both the pointer and the count before they index the table, as startFade and
// doFadeInt do.
byte *QuonEngine::fadeWorkTable(int32 &entries) const {
	entries = 0;
	byte *work = _viewPortList ? getResolvedPtr(_viewPortList, 4) : nullptr;
	if (!work)
		return nullptr;
	// The list counts the table's entries; a table in a loaded member has no more than it holds.
	entries = MAX<int32>(READ_BE_INT16(_viewPortList + 2), 0);
	uint32 held;
	if (inLoadedMember(work, held))
		entries = MIN<int32>(entries, (int32)(held / kFadeEntrySize));
	return work;
}

// The fade resource holds the step count, the options, the first and last colour index as 16-bit
// words and then, from byte 6, the target colours at three bytes each. The call waits for a
// running fade to end before it sets up its own.
void QuonEngine::startFade(byte *fade) {
	// A held fade makes no steps, so its running bit would never clear and the wait below would
	// not end. Releasing it comes first.
	_fadeState &= ~kFadeHeld;
	while ((_fadeState & kFadeRunning) && !shouldQuit())
		pumpSignals();
	while (_colorChanged && !shouldQuit())
		pumpSignals();

	// Both interrupts stay off while the colours and the work table are rewritten, so no step sees
	// them half done. Each way out below has to restore cycleFlags, or colour cycling would stop
	// for good.
	uint16 cycleFlags = _cycleNode.flags;
	_cycleNode.flags |= IntNode::kFlagDisabled;
	_fadeNode.flags |= IntNode::kFlagDisabled;

	byte steps = fade[0], options = fade[1];
	// The colour range is in host order, as the colour-map load callback leaves it.
	uint16 first = READ_UINT16(fade + 2), last = READ_UINT16(fade + 4);
	if (first > 255 || last > 255) {
		warning("QuonEngine::startFade(): The color range %u to %u is out of range", first, last);
		first = MIN<uint16>(first, 255);
		last = MIN<uint16>(last, 255);
	}
	const byte *target = fade + 6;
	// A loaded map bounds the colours read from it: a range that claims more is cut.
	const uint32 held = memberBytes(fade);
	if (held && last >= first) {
		// Six bytes of header and three per colour: a map of 306 bytes holds 100 colours. Under 9
		// bytes there is not even one. With a single shared colour the map's size no longer limits
		// the range, hence 256.
		const uint32 colours = held < 9 ? 0 : (options & kFadeOneColour) ? 256 : (held - 6) / 3;
		if ((uint32)(last - first) >= colours) {
			warning("QuonEngine::startFade(): The color map holds %u of the colors %u to %u", colours, first, last);
			if (!colours) {
				_cycleNode.flags = cycleFlags;
				return;
			}
			last = (uint16)(first + colours - 1);
		}
	}

	// With zero or one step there is nothing to interpolate: the targets go straight into the
	// colour table and the fade node stays disabled.
	if (steps < 2) {
		uint16 i = first;
		do {
			_colorTable[colorWord(i)] = colorRegister(i, READ_BE_UINT24(target));
			if (!(options & kFadeOneColour))
				target += 3;
		} while (++i <= last);
		_fadeNode.flags |= IntNode::kFlagDisabled;
		_fadeStepsLeft = 0;
		_fadeState = 0;
		widen(_colorLow, _colorHigh, (int16)first, (int16)last);
		// At this option the change is left to _deferNextFlip, and _colorChanged is not raised for
		// it.
		if (options & kFadeAtFlip)
			_deferNextFlip = 1;
		else
			_colorChanged |= 1;
		_cycleNode.flags = cycleFlags;
		return;
	}

	int32 entries;
	byte *work = fadeWorkTable(entries);
	if (!work || last >= entries) {
		// Steps into a table that is not there would land in foreign memory.
		warning("QuonEngine::startFade(): The fade work table has no entry for the color %u", last);
		_cycleNode.flags = cycleFlags;
		return;
	}
	_fadeFirst = (int16)first;
	_fadeLast = (int16)last;
	_fadeStepsLeft = steps;
	_fadeState = options | kFadeRunning;
	uint16 i = first;
	do {
		// Entries are addressed by colour index, not by position in the fade, which is why last
		// was checked against the entry count above.
		byte *entry = work + kFadeEntrySize * i;
		uint32 colour = getPackedColor(i);
		for (int c = 0; c < 3; c++) {
			int32 current = (int32)(colour >> (16 - 8 * c) & 0xFF) * 256;
			// Half a unit (128) is added to the target so that truncation does not leave the fade
			// one short. From 16 to 32 in 10 steps: (8320 - 4096) / 10 = 422, and 4096 + 4220 =
			// 8316, whose high byte is 32. Up to 128 steps the result is exact.
			int32 step = ((int32)target[c] * 256 + 128 - current) / steps;
			WRITE_BE_UINT16(entry + 2 * c, (uint16)current);
			// A falling step is stored as its 16-bit two's complement. doFadeInt adds it modulo
			// 65536, which subtracts.
			WRITE_BE_UINT16(entry + 6 + 2 * c, (uint16)step);
		}
		WRITE_BE_UINT16(entry + kFadeEntryIndex, i);
		if (!(options & kFadeOneColour))
			target += 3;
	} while (++i <= last);
	// Enabled last, once each entry of the range is filled in.
	_fadeNode.flags &= ~IntNode::kFlagDisabled;
	_cycleNode.flags = cycleFlags;
}

// Makes one step of the running fade: adds the step to each component, writes the high bytes to
// the colour table and, at the last step, switches its own node off and clears the running bit
// that startFade waits for.
void QuonEngine::doFadeInt() {
	if (_fadeState & kFadeHeld)
		return;
	int32 entries;
	byte *work = fadeWorkTable(entries);
	if (!work || _fadeLast >= entries) {
		// A table gone from under a running fade ends it: nothing waits on it for ever.
		_fadeNode.flags |= IntNode::kFlagDisabled;
		_fadeState &= ~kFadeRunning;
		return;
	}
	for (int i = _fadeFirst; i <= _fadeLast; i++) {
		byte *entry = work + kFadeEntrySize * i;
		uint16 value[3];
		for (int c = 0; c < 3; c++) {
			value[c] = (uint16)(READ_BE_UINT16(entry + 2 * c) + READ_BE_UINT16(entry + 6 + 2 * c));
			WRITE_BE_UINT16(entry + 2 * c, value[c]);
		}
		// The index is read from the entry instead of taken from i, because doCycleInt may have
		// moved this colour to another place since the fade began.
		int16 index = READ_BE_INT16(entry + kFadeEntryIndex);
		if (index > 255)
			return;
		if (index < 0) {
			displayFault(work, entry, "QuonEngine::doFadeInt(): The color index %d is negative", index);
			return;
		}
		_colorTable[colorWord(index)] = colorRegister(index, (uint32)(value[0] >> 8) << 16 | (value[1] >> 8) << 8 | value[2] >> 8);
	}
	widen(_colorLow, _colorHigh, _fadeFirst, _fadeLast);
	_colorChanged |= 1;
	if (_fadeStepsLeft > 0)
		_fadeStepsLeft--;
	if (_fadeStepsLeft == 0) {
		_fadeNode.flags |= IntNode::kFlagDisabled;
		_fadeState &= ~kFadeRunning;
	}
}

// A cycle set starts with four 16-bit slot types (0 for an unused slot), followed from byte 8 by a
// four-byte reference for each slot. The set is not copied, so it must stay in memory while the
// cycle runs.
void QuonEngine::startCycleCDi(byte *cycleSet, int16 mode) {
	if (!cycleSet) {
		warning("QuonEngine::startCycleCDi(): The cycle set is missing");
		return;
	}
	// Its slot types are read at every step: a set too short for them is as missing (told once).
	if (!readable(cycleSet, 2 * kCycleSlots))
		return;
	_cycleNode.flags |= IntNode::kFlagDisabled;
	_cycleSet = cycleSet;
	for (int slot = 0; slot < kCycleSlots; slot++) {
		// The load callback leaves the slot types in host order.
		if (READ_UINT16(cycleSet + 2 * slot) != 0)
			_cycleRecord[slot] = getResolvedPtr(cycleSet, 8 + 4 * slot);
		// Zero makes each used slot act at the very first doCycleInt, since the countdown is
		// lowered before it is tested.
		_cycleCountdown[slot] = 0;
	}
	_cycleFlags = (uint16)mode | 1;
	_cycleNode.flags &= ~IntNode::kFlagDisabled;
}

void QuonEngine::doCycleInt() {
	for (int slot = 0; slot < kCycleSlots && _cycleSet; slot++) {
		uint16 type = READ_UINT16(_cycleSet + 2 * slot);
		if (type == 0)
			continue;
		// A delay of 3 counts 2, 1, 0 and acts at the third call. Delays of 0 and 1, and negative
		// ones, act at each call.
		if (--_cycleCountdown[slot] >= 1)
			continue;
		byte *record = _cycleRecord[slot];
		if (!record) {
			displayFault(_cycleSet + 2 * slot, nullptr, "QuonEngine::doCycleInt(): The cycle slot %d has no record", slot);
			continue;
		}
		// A rotation and a colour script's record are both six bytes.
		if (!readable(record, kScriptRecordSize))
			continue;
		if (type == 1) {
			// Rotation: first and last in host order (the load callback swaps them), delay, direction.
			_cycleCountdown[slot] = record[4];
			uint16 first = READ_UINT16(record), last = READ_UINT16(record + 2);
			byte direction = record[5];
			if (first > 255 || last > 255) {
				displayFault(record, nullptr, "QuonEngine::doCycleInt(): The color range %u to %u is out of range", first, last);
				continue;
			}
			if (first >= last)
				continue;
			// Direction 0 moves each colour up one index and the last one round to the first: A B
			// C becomes C A B. The loop runs from the top down, so a colour is read before it is
			// overwritten.
			if (direction == 0) {
				uint32 carried = getPackedColor(last);
				for (uint16 i = last; i > first; i--)
					_colorTable[colorWord(i)] = colorRegister(i, getPackedColor(i - 1));
				_colorTable[colorWord(first)] = colorRegister(first, carried);
			} else {
				// The other direction turns A B C into B C A and runs upwards for the same reason.
				uint32 carried = getPackedColor(first);
				for (int i = first; i < last; i++)
					_colorTable[colorWord(i)] = colorRegister(i, getPackedColor(i + 1));
				_colorTable[colorWord(last)] = colorRegister(last, carried);
			}
			widen(_colorLow, _colorHigh, (int16)first, (int16)last);
			_colorChanged |= 1;
			int32 entries;
			byte *work = fadeWorkTable(entries);
			// A running fade would otherwise write its next values to the old places and undo the
			// rotation. Entries inside the range get the index their colour has moved to, with the
			// same wrap at the ends.
			if ((_fadeState & kFadeRunning) && work) {
				for (int e = 0; e < entries; e++) {
					byte *p = work + kFadeEntrySize * e + kFadeEntryIndex;
					int16 index = READ_BE_INT16(p);
					if (index < (int16)first || index > (int16)last)
						continue;
					if (direction == 0)
						index = index == (int16)last ? (int16)first : index + 1;
					else
						index = index == (int16)first ? (int16)last : index - 1;
					WRITE_BE_UINT16(p, (uint16)index);
				}
			}
		} else if (type == 2) {
			// Colour script: big-endian index, signed delay, R, G, B; bit 15 of the index ends it.
			auto apply = [this](const byte *r) {
				uint16 index = READ_BE_UINT16(r);
				if (index > 255) {
					displayFault(r, nullptr, "QuonEngine::doCycleInt(): The color index %u is out of range", index);
					return;
				}
				_colorTable[colorWord(index)] = colorRegister(index, READ_BE_UINT24(r + 3));
				widen(_colorLow, _colorHigh, (int16)index, (int16)index);
			};
			// Applies the current record and then those after it with a zero delay, all in one
			// step. With delays 5, 0, 0, 10 the first three change together and the fourth follows
			// 10 steps later: a delay is the wait before its own record.
			apply(record);
			for (;;) {
				record += kScriptRecordSize;
				// A script its member ends before the end mark ends there too.
				if (!readable(record, kScriptRecordSize) || (READ_BE_UINT16(record) & 0x8000)) {
					// Back to the first record, without applying it yet. Leaving the loop here
					// also keeps a script whose delays are all zero from running round for ever
					// within one call.
					record = getResolvedPtr(_cycleSet, 8 + 4 * slot);
					if (!record) {
						displayFault(_cycleSet + 2 * slot, nullptr, "QuonEngine::doCycleInt(): The cycle slot %d has no first record",
						             slot);
						return;
					}
					break;
				}
				if ((int8)record[2] != 0)
					break;
				apply(record);
			}
			_cycleRecord[slot] = record;
			_cycleCountdown[slot] = (int8)record[2];
			_colorChanged |= 1;
		}
	}
}

} // End of namespace Quon
