/*
 * Keeps the game's colours in a working and a displayed copy of two 64-colour banks and turns the
 * displayed first bank into the host's RGB palette. Script records are queued as events, which
 * processEventQueue() steps to change the working copy and raise a changed flag for the bank;
 * update() then copies flagged banks to the displayed copy and refreshes the host. The displayed
 * second bank supplies the colours that the line interrupt swaps in partway down the screen. Saves
 * hold both copies, and loaded colours wait until postLoadProcess() merges them with the queued
 * events.
 */
#include "veltrink/palette_scd.h"

#include "common/system.h"
#include "common/textconsole.h"

#include <string.h>

namespace Veltrink {

namespace {

// Indices of variables in the shared graphics state. In kVarPaletteChanged bit 0 marks the first
// bank, bit 1 the second, and bit 2 asks for a white screen.
enum {
	kVarStateBits = 1,
	kVarEventsSuppressed = 2,
	kVarPaletteReload = 5,
	kVarPaletteChanged = 7,
	kVarLoading = 8,
	kVarPortraitSplit = 11
};

// A colour is 0x0BGR with the lowest bit of each digit unused, so components run over the even
// values 0 to 14 and one intensity step is 2.
const uint16 kRed = 0x000E, kGreen = 0x00E0, kBlue = 0x0E00;
const uint16 kWhite = 0x0EEE;

const uint16 kDefaultColors[8] = {0x0000, 0x0EEE, 0x00EE, 0x086E, 0x0EE0, 0x0E42, 0x04E0, 0x0000};

const uint16 kPresetColors[7][16] = {
	{0x0EEE, 0x0000, 0x0CCC, 0x0AAA, 0x0888, 0x0222, 0x0CAA, 0x0AAA, 0x0A88, 0x0888, 0x0866, 0x0866, 0x0644, 0x0644, 0x0444, 0x0422},
	{0x0EEE, 0x0000, 0x008E, 0x008C, 0x006C, 0x004A, 0x00EE, 0x00CE, 0x00CE, 0x00AE, 0x00AC, 0x008C, 0x008C, 0x006C, 0x006C, 0x004A},
	{0x0EEE, 0x0000, 0x006E, 0x004C, 0x004C, 0x0028, 0x008E, 0x006E, 0x004E, 0x000C, 0x000C, 0x000A, 0x000A, 0x0008, 0x0008, 0x0006},
	{0x0000, 0x0000, 0x0000, 0x0020, 0x0040, 0x0060, 0x0080, 0x00A0, 0x00C0, 0x0AEA, 0x06C6, 0x08E8, 0x0EEE, 0x0000, 0x0000, 0x0000},
	{0x0000, 0x0000, 0x0600, 0x0800, 0x0A00, 0x0E00, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000},
	{0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0060, 0x0080, 0x00A0, 0x00C0, 0x0AEA, 0x06C6, 0x08E8, 0x0EEE, 0x0000, 0x0000, 0x0000},
	{0x0000, 0x0EEE, 0x00EE, 0x000E, 0x0EE0, 0x0E00, 0x00E0, 0x0600, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000},
};

// A 3-bit intensity as an 8-bit component.
uint8 component(uint16 field) {
	return (uint8)(field * 255 / 7);
}

} // End of anonymous namespace

void SCDPalette::Event::clear() {
	// Opcode 0 is what marks a slot as free.
	opcode = delay = delayCounter = firstColor = bank = numColors = step = 0;
	dataList = ResourcePointer();
	dataListStart = ResourcePointer();
	module = ResourcePointer();
}

// Indexed by opcode. Entry 0 is null because free slots are skipped before the table is used.
const SCDPalette::EventProc SCDPalette::kEventProcs[11] = {
	nullptr,
	&SCDPalette::event_palSet,
	&SCDPalette::event_palFadeFromBlack,
	&SCDPalette::event_palFadeToBlack,
	&SCDPalette::event_palFadeFromWhite,
	&SCDPalette::event_palFadeToWhite,
	&SCDPalette::event_palCycle,
	&SCDPalette::event_palFadeToColor,
	&SCDPalette::event_palFadeToGrey,
	&SCDPalette::event_palFadeToPal,
	&SCDPalette::event_palClear,
};

SCDPalette::SCDPalette(const Graphics::PixelFormat *format, PaletteManager *pm, GfxState &state)
	: _blocked(0), _refreshCountdown(0), _pixelFormat(format ? *format : Graphics::PixelFormat::createFormatCLUT8()),
	  _paletteManager(pm), _gfxState(state), _queuePos(0), _hintHandler(-1), _hintLineCount(0) {
	if (!pm)
		error("SCDPalette: no pm");
	// All 256 entries exist because setPalette() sends the full table; those above the first 64
	// stay black.
	_systemPalette.resize(256 * 3, 0);
	memset(_colorRam, 0, sizeof(_colorRam));
	memset(_displayColorRam, 0, sizeof(_displayColorRam));
}

bool SCDPalette::cancelsRefresh(uint8 type) {
	// These opcodes set colours or fade toward given ones, so they replace the delayed refresh
	// that unblock() schedules.
	return type == 1 || type == 2 || type == 4 || type == 7 || type == 9;
}

// ---- the event queue ----

bool SCDPalette::enqueueEvent(const ResourcePointer &record) {
	int slot = -1;
	// The search starts after the slot used last. If all are taken, _queuePos has gone full circle
	// and is back where it was.
	for (int n = 0; n < kEvents; n++) {
		_queuePos = (_queuePos + 1) % kEvents;
		if (_events[_queuePos].opcode == 0) {
			slot = _queuePos;
			break;
		}
	}
	if (slot < 0)
		return false;
	Event &e = _events[slot];
	e.module = record;
	e.opcode = record[0];
	e.delay = record[1];
	e.delayCounter = 0;
	// Byte 2 is a byte offset into colour RAM at two bytes per colour: 0xA0 gives colour 80, in
	// bank 1. Byte 3 is the count less one, so 15 means 16 colours.
	e.bank = record[2] >> 7;
	e.firstColor = record[2] >> 1;
	e.numColors = (uint8)(record[3] + 1);
	e.dataList = e.dataListStart = record + 4;
	e.step = 0;
	// The top bit of the opcode is a request to stop running cycles: 0x81 is queued as opcode 1
	// and frees the slots holding opcode 6.
	if (e.opcode & 0x80) {
		e.opcode &= 0x7F;
		for (Event &other : _events)
			if (other.opcode == 6)
				other.opcode = 0;
	}
	if (_refreshCountdown && cancelsRefresh(e.opcode))
		_refreshCountdown = 0;
	return true;
}

void SCDPalette::processEventQueue() {
	if (_gfxState.getVar(kVarLoading))
		return;
	_gfxState.setVar(kVarEventsSuppressed, 0);
	// Starts behind the slot filled last, so that slot runs last and the newest event's colours
	// win where ranges overlap.
	for (int n = 1; n <= kEvents; n++) {
		Event &e = _events[(_queuePos + n) % kEvents];
		if (e.opcode == 0)
			continue;
		if (e.opcode >= ARRAYSIZE(kEventProcs))
			error("%sSCDPalette::processEventQueue(): Invalid opcode 0x%02x", filePrefix(e.module).c_str(), e.opcode);
		if (_refreshCountdown && cancelsRefresh(e.opcode))
			_refreshCountdown = 0;
		const EventProc proc = kEventProcs[e.opcode];
		(this->*proc)(e);
	}
}

void SCDPalette::clearEvents() {
	for (Event &e : _events)
		e.clear();
}

// True when the event may act now. The counter starts at 0, so the first call acts; with a delay
// of 2 the next two calls return false and the fourth call acts again.
bool SCDPalette::updateDelay(Event &e) {
	if (e.delayCounter) {
		e.delayCounter--;
		return false;
	}
	e.delayCounter = e.delay;
	_gfxState.setFlag(kVarPaletteChanged, e.bank);
	return true;
}

int SCDPalette::rangeEnd(const Event &e) const {
	// Cutting the range at kColors keeps a record that reaches past the end from writing outside
	// the colour arrays.
	int end = e.firstColor + e.numColors;
	return end > kColors ? kColors : end;
}

ResourcePointer SCDPalette::currentColors(const Event &e) const {
	return e.module.makePtr(e.dataList.readUINT32());
}

void SCDPalette::fillRange(const Event &e, uint16 colour) {
	for (int i = e.firstColor; i < rangeEnd(e); i++)
		_colorRam[i] = colour;
}

void SCDPalette::copyList(Event &e, bool cycle) {
	if (!updateDelay(e))
		return;
	ResourcePointer src = currentColors(e);
	for (int i = e.firstColor; i < rangeEnd(e); i++)
		_colorRam[i] = src.readIncrUINT16();
	// Each step uses one 4-byte list entry. 0xFFFF in the next one ends the list: a cycle rewinds
	// to its start, a plain set frees its slot.
	e.dataList += 4;
	if (e.dataList.readUINT16() == 0xFFFF) {
		if (cycle)
			e.dataList = e.dataListStart;
		else
			e.opcode = 0;
	}
}

void SCDPalette::event_palSet(Event &e) {
	copyList(e, false);
}

void SCDPalette::event_palCycle(Event &e) {
	copyList(e, true);
}

void SCDPalette::event_palFadeFromBlack(Event &e) {
	fillRange(e, 0);
	// Becoming opcode 9 makes the fill happen once; later frames go straight to the fade, which
	// also takes its first step now.
	e.opcode = 9;
	event_palFadeToPal(e);
}

void SCDPalette::event_palFadeFromWhite(Event &e) {
	fillRange(e, kWhite);
	e.opcode = 9;
	event_palFadeToPal(e);
}

void SCDPalette::event_palFadeToBlack(Event &e) {
	if (!updateDelay(e))
		return;
	// Testing each component before subtracting avoids a borrow from its neighbour: 0x0E42 goes to
	// 0x0C20, then 0x0A00.
	for (int i = e.firstColor; i < rangeEnd(e); i++) {
		uint16 &c = _colorRam[i];
		if (c & kRed)
			c -= 0x0002;
		if (c & kGreen)
			c -= 0x0020;
		if (c & kBlue)
			c -= 0x0200;
	}
	// Ends on the eighth step; the brightest component, 14, is already 0 after seven.
	if (e.step++ == 7)
		e.opcode = 0;
}

void SCDPalette::event_palFadeToWhite(Event &e) {
	if (!updateDelay(e))
		return;
	for (int i = e.firstColor; i < rangeEnd(e); i++) {
		uint16 &c = _colorRam[i];
		// The limits stop each component at 14, so that no carry spills into the next digit.
		if ((c & 0x000F) <= 13)
			c += 0x0002;
		if ((c & 0x00F0) < 0x00E0)
			c += 0x0020;
		if ((c & 0x0F00) < 0x0E00)
			c += 0x0200;
	}
	if (e.step++ == 7)
		e.opcode = 0;
}

// Moves each component one step toward its target, given already shifted into place. Targets must
// be even, or a component would swing around its target without meeting it.
void SCDPalette::fadeStep(uint16 &colour, uint16 r, uint16 g, uint16 b) {
	const uint16 target[3] = {r, g, b};
	const uint16 masks[3] = {0x000F, 0x00F0, 0x0F00};
	const uint16 steps[3] = {0x0002, 0x0020, 0x0200};
	for (int f = 0; f < 3; f++) {
		uint16 v = colour & masks[f];
		if (v < target[f])
			colour += steps[f];
		else if (v > target[f])
			colour -= steps[f];
	}
}

// kind 7: toward one colour; 8: toward the greys of the list's colours; 9: toward the colours.
void SCDPalette::fadeSteps(Event &e, int kind) {
	if (!updateDelay(e))
		return;
	ResourcePointer src = currentColors(e);
	for (int i = e.firstColor; i < rangeEnd(e); i++) {
		// Kind 7 rereads the same word for the whole range; the others take one word per colour.
		uint16 t = kind == 7 ? src.readUINT16() : src.readIncrUINT16();
		uint16 r = t & 0x000F, g = (t >> 4) & 0x000F, b = (t >> 8) & 0x000F;
		if (kind == 8) {
			// Rounded down to an even value that fadeStep() can reach: 0x0EE0 sums to 28, a third
			// is 9, and the target becomes 0x0888.
			uint16 grey = ((r + g + b) / 3) & ~1;
			r = g = b = grey;
		}
		fadeStep(_colorRam[i], r, g << 4, b << 8);
	}
	if (++e.step == 8)
		e.opcode = 0;
}

void SCDPalette::event_palFadeToColor(Event &e) {
	fadeSteps(e, 7);
}

void SCDPalette::event_palFadeToGrey(Event &e) {
	fadeSteps(e, 8);
}

void SCDPalette::event_palFadeToPal(Event &e) {
	fadeSteps(e, 9);
}

void SCDPalette::event_palClear(Event &e) {
	if (!updateDelay(e))
		return;
	fillRange(e, 0);
	e.opcode = 0;
}

// ---- defaults and colours ----

void SCDPalette::setDefaults(int mode) {
	if (mode == 0) {
		// Colours 0 to 15 survive unless one of these two variables asks for a full clear. Read
		// them before the flag is cleared below.
		bool all = _gfxState.testFlag(kVarStateBits, 1) || _gfxState.getVar(kVarPaletteReload);
		for (int i = all ? 0 : 16; i < 64; i++)
			_colorRam[i] = 0;
		_gfxState.clearFlag(kVarStateBits, 1);
		if (_gfxState.testFlag(kVarStateBits, 2)) {
			_gfxState.clearFlag(kVarStateBits, 2);
			// In the second bank the first 16 colours, 64 to 79, are kept.
			for (int i = 80; i < 128; i++)
				_colorRam[i] = 0;
			_gfxState.setFlag(kVarPaletteChanged, 1);
		}
	} else if (mode == 1) {
		memcpy(_colorRam, kDefaultColors, sizeof(kDefaultColors));
	}
	_gfxState.setFlag(kVarPaletteChanged, 0);
}

void SCDPalette::selectPalettes(uint32 presets) {
	for (int k = 0; k < 4; k++) {
		uint8 p = presets >> (24 - 8 * k);
		if (p == 0xFF)
			continue;
		if (p >= ARRAYSIZE(kPresetColors))
			error("SCDPalette::selectPalettes(): p < ARRAYSIZE(_presetColors) fails for %d", p);
		memcpy(_colorRam + 16 * k, kPresetColors[p], sizeof(kPresetColors[p]));
	}
	_gfxState.setFlag(kVarPaletteChanged, 0);
}

void SCDPalette::getPresetColor(int preset, int index, uint8 &c1, uint8 &c2, uint8 &c3) const {
	if (preset < 0 || preset >= ARRAYSIZE(kPresetColors))
		error("SCDPalette::getPresetColor(): pal < ARRAYSIZE(_presetColors) fails for %d", preset);
	if (index < 0 || index >= ARRAYSIZE(kPresetColors[0]))
		error("SCDPalette::getPresetColor(): index < ARRAYSIZE(_presetColors[0]) fails for %d", index);
	uint16 c = kPresetColors[preset][index];
	c1 = (c >> 8) & 15;
	c2 = (c >> 4) & 15;
	c3 = c & 15;
}

void SCDPalette::setColor(int index, uint8 c1, uint8 c2, uint8 c3) {
	if (index < 0 || index >= 64)
		error("SCDPalette::setColor(): index >= 0 && index < 64 fails for %d", index);
	// Components come in the order blue, green, red, and the masks drop their lowest bit: 15, 4, 3
	// is stored as 0x0E42.
	_colorRam[index] = ((c1 << 8) & kBlue) | ((c2 << 4) & kGreen) | (c3 & kRed);
	_gfxState.setFlag(kVarPaletteChanged, 0);
}

void SCDPalette::getColor(int index, uint8 &c1, uint8 &c2, uint8 &c3) const {
	if (index < 0 || index >= 64)
		error("SCDPalette::getColor(): index >= 0 && index < 64 fails for %d", index);
	uint16 c = _colorRam[index];
	c1 = (c >> 8) & 15;
	c2 = (c >> 4) & 15;
	c3 = c & 15;
}

void SCDPalette::adjustColor(int index, int8 d1, int8 d2, int8 d3) {
	if (index < 0 || index >= 64)
		error("SCDPalette::adjustColor(): index >= 0 && index < 64 fails for %d", index);
	uint16 c = _colorRam[index];
	// Sums wrap within the digit instead of stopping at its ends: 4 with -2 is (4 + 14) & 14 = 2,
	// while 14 with 2 becomes 0.
	uint16 b = (((c >> 8) & 15) + (d1 & 0x0E)) & 0x0E;
	uint16 g = (((c >> 4) & 15) + (d2 & 0x0E)) & 0x0E;
	uint16 r = ((c & 15) + (d3 & 0x0E)) & 0x0E;
	_colorRam[index] = (b << 8) | (g << 4) | r;
	_gfxState.setFlag(kVarPaletteChanged, 0);
}

// ---- the frame ----

void SCDPalette::update() {
	if (_refreshCountdown && --_refreshCountdown == 0)
		updateSystemPalette();
	uint8 changed = _gfxState.getVar(kVarPaletteChanged);
	uint8 split = _gfxState.getVar(kVarPortraitSplit);
	if (!changed && !split)
		return;
	// 255 ends the split. Marking the first bank as changed brings back the displayed colours that
	// the interrupt had replaced.
	if (split == 255) {
		if (isValidHINTHandler()) {
			_gfxState.setFlag(kVarPaletteChanged, 0);
			setHINTHandler(-1);
		}
		_gfxState.setVar(kVarPortraitSplit, 0);
		split = 0;
	} else if (split) {
		// Called anew on each frame with a split, because it also resets the line count that the
		// interrupt handler compares.
		setHINTHandler(0);
	}
	changed = _gfxState.getVar(kVarPaletteChanged);
	bool refresh = false;
	// During a split the first bank is copied even when unchanged, since the interrupt overwrote
	// part of it on the frame before.
	if ((changed & 1) || split) {
		memcpy(_displayColorRam, _colorRam, 64 * sizeof(uint16));
		refresh = true;
	}
	// No refresh is needed: the host palette is made from the first 64 displayed colours.
	if (changed & 2)
		memcpy(_displayColorRam + 64, _colorRam + 64, 64 * sizeof(uint16));
	changed &= ~3;
	if (changed & 4) {
		for (int i = 0; i < 64; i++)
			_displayColorRam[i] = kWhite;
		// White goes to the displayed copy alone. Leaving bit 0 set makes the next update()
		// restore the real colours.
		changed = (changed & ~4) | 1;
		refresh = true;
	}
	_gfxState.setVar(kVarPaletteChanged, changed);
	if (refresh)
		updateSystemPalette();
}

void SCDPalette::updateSystemPalette() {
	if (_blocked)
		return;
	for (int i = 0; i < 64; i++) {
		uint16 c = _displayColorRam[i];
		// For 0x0E42 the three-bit fields are red 1, green 2 and blue 7, giving 36, 72 and 255.
		_systemPalette[3 * i] = component((c >> 1) & 7);
		_systemPalette[3 * i + 1] = component((c >> 5) & 7);
		_systemPalette[3 * i + 2] = component((c >> 9) & 7);
	}
	if (_pixelFormat.bytesPerPixel == 1)
		_paletteManager->setPalette(_systemPalette.data(), 0, 256);
}

void SCDPalette::block() {
	// While this is set, colour changes still reach both copies but not the host, which stays
	// black.
	_blocked = 1;
	memset(_systemPalette.data(), 0, _systemPalette.size());
	if (_pixelFormat.bytesPerPixel == 1)
		_paletteManager->setPalette(_systemPalette.data(), 0, 256);
}

void SCDPalette::unblock() {
	_blocked = 0;
	// The palette returns when update() has counted this down, or sooner if a changed first bank
	// causes a refresh.
	_refreshCountdown = 50;
}

// ---- saves ----

namespace {

const uint32 kSaveMagic = 0x564B5452; // "VKTR"

} // End of anonymous namespace

void SCDPalette::saveState(Common::WriteStream *stream) const {
	const uint16 *banks[4] = {_displayColorRam, _displayColorRam + 64, _colorRam, _colorRam + 64};
	uint8 mask = 0;
	for (int b = 0; b < 4; b++)
		for (int i = 0; i < 64; i++)
			if (banks[b][i]) {
				mask |= 1 << b;
				break;
			}
	for (int k = 0; k < 2; k++) {
		// A working bank is stored relative to its displayed one where both have colours: bits 6
		// and 7 mean equal, bits 4 and 5 an XOR difference follows. Equal first banks turn a mask
		// of 0x05 into 0x41.
		if ((mask & (1 << k)) && (mask & (4 << k))) {
			mask &= ~(4 << k);
			mask |= memcmp(banks[k], banks[k + 2], 64 * sizeof(uint16)) == 0 ? 0x40 << k : 0x10 << k;
		}
	}
	stream->writeUint32BE(kSaveMagic);
	stream->writeByte(mask);
	for (int b = 0; b < 4; b++)
		if (mask & (1 << b))
			for (int i = 0; i < 64; i++)
				stream->writeUint16BE(banks[b][i]);
	for (int k = 0; k < 2; k++)
		if (mask & (0x10 << k))
			for (int i = 0; i < 64; i++)
				stream->writeUint16BE(banks[k + 2][i] ^ banks[k][i]);
}

bool SCDPalette::readBlock(Common::ReadStream *stream, Common::Array<uint16> &colours) {
	if (stream->readUint32BE() != kSaveMagic || stream->eos())
		return false;
	// Banks that the mask doesn't mention were all black when saved, so zero is their value.
	colours.resize(256, 0);
	uint8 mask = stream->readByte();
	for (int b = 0; b < 4; b++)
		if (mask & (1 << b))
			for (int i = 0; i < 64; i++)
				colours[b * 64 + i] = stream->readUint16BE();
	// Runs after the plain banks, as both forms are rebuilt from the displayed bank.
	for (int k = 0; k < 2; k++) {
		if (mask & (0x10 << k)) {
			for (int i = 0; i < 64; i++)
				colours[(k + 2) * 64 + i] = colours[k * 64 + i] ^ stream->readUint16BE();
		} else if (mask & (0x40 << k)) {
			for (int i = 0; i < 64; i++)
				colours[(k + 2) * 64 + i] = colours[k * 64 + i];
		}
	}
	return !stream->eos() && !stream->err();
}

bool SCDPalette::checkState(Common::ReadStream *stream) const {
	Common::Array<uint16> colours;
	return readBlock(stream, colours);
}

void SCDPalette::loadState(Common::ReadStream *stream) {
	Common::Array<uint16> colours;
	if (!readBlock(stream, colours)) {
		_loadedColors.clear();
		error("%s(): Save file invalid or corrupt", "loadState");
	}
	// Only set aside here; the colour arrays change in postLoadProcess().
	_loadedColors = colours;
}

void SCDPalette::postLoadProcess() {
	if (_loadedColors.empty())
		return;
	// The graphics script run after the load sets or fades in the colours of its own ranges;
	// the saved colours come back everywhere else (such as those of the last dialog box).
	bool setByEvent[kColors] = {};
	bool setsColours = false;
	for (const Event &e : _events) {
		if (e.opcode != 1 && e.opcode != 2)
			continue;
		setsColours = true;
		for (int i = e.firstColor; i < rangeEnd(e); i++)
			setByEvent[i] = true;
	}
	// With no event to set colours, a queued clear would blank the restored ones, so it is
	// dropped.
	if (!setsColours) {
		for (Event &e : _events)
			if (e.opcode == 10)
				e.clear();
	}
	for (int i = 0; i < kColors; i++) {
		if (setByEvent[i])
			continue;
		_displayColorRam[i] = _loadedColors[i];
		// The loaded array holds the displayed colours first and the working ones from kColors on.
		_colorRam[i] = _loadedColors[kColors + i];
	}
	_loadedColors.clear();
}

// ---- the line interrupt ----

void SCDPalette::setHINTHandler(int8 handler) {
	if (handler >= 2)
		error("%s(): Invalid HINT handler %d", "setHINTHandler", handler);
	_hintHandler = handler < 0 ? -1 : handler;
	_hintLineCount = 0;
}

void SCDPalette::hINTCallback(Graphics::SegaRenderer *renderer) {
	// Needs both an active split and a handler, which also keeps -1 from indexing the table below.
	if (!_gfxState.getVar(kVarPortraitSplit) || !isValidHINTHandler())
		return;
	static const HINTProc kHintProcs[2] = {&SCDPalette::hIntHandler_characterChatPortraitPalette,
	                                        &SCDPalette::hIntHandler_dummy};
	const HINTProc proc = kHintProcs[_hintHandler];
	(this->*proc)(renderer);
	updateSystemPalette();
	renderer->setRenderColorTable(_systemPalette.data(), 0, 64);
}

void SCDPalette::hIntHandler_characterChatPortraitPalette(Graphics::SegaRenderer *renderer) {
	// Passes on the 137th call since the count was reset, then swaps in the second bank's last 48
	// colours; the first 16 stay. Switching the interrupt off prevents further calls.
	if (_hintLineCount++ != 136)
		return;
	memcpy(_displayColorRam + 16, _displayColorRam + 80, 48 * sizeof(uint16));
	renderer->hINT_setCounter(255);
	renderer->hINT_enable(false);
}

void SCDPalette::hIntHandler_dummy(Graphics::SegaRenderer *) {
}

} // End of namespace Veltrink
