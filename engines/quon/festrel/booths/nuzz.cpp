// The basket-matching game: baskets hide voices in pairs; two baskets opened one after the
// other with the same voice leave the board, and a cleared board wins a letter.

#include <assert.h>
#include <string.h>

#include "common/endian.h"
#include "common/memstream.h"
#include "common/textconsole.h"

#include "quon/festrel/booths/nuzz_level.h"
#include "quon/festrel/festrel.h"
#include "quon/xplib/xplib.h"

namespace Festrel {

using namespace Quon;
using namespace Festrel::Nuzz;

namespace {

// Runs one visit to the basket board and holds the rules and helpers that the disc edition shares.
// nuzzGame opens the archive, initNuzz loads the background and resumes or deals a board, playNuzz
// passes events to handleNuzzEvent until _nuzzLeave is set, and cleanUpNuzz saves and releases. A
// press travels through nuzzHandleActionButton to handleBasketSelect, which records the picks and
// gives a pair to resolveNuzzSelection. Drawing follows the picks and removed flags in _nuzz, so
// these must change before a redraw. Positions, sounds and colours are read from the level record
// by nuzzWord, which needs loadNuzzLevel first.
const int16 kVoiceSets = 10;
const int16 kVoices = 16;
// One past the last voice, 15, so it can mark a free place in a voice order or a basket that has
// not been dealt a voice.
const int16 kNoVoice = 16;

// The state's words in record order.
template<typename State, typename Visit>
void visitNuzzWords(State &s, Visit visit) {
	// Reading and writing both walk this one list, so the two cannot drift apart. Moving a line
	// here changes the layout of the saved record.
	visit(s.level);
	visit(s.voiceSetCounter);
	for (auto &v : s.nextVoice)
		visit(v);
	for (auto &v : s.voiceSetOrder)
		visit(v);
	visit(s.newLevel);
	for (auto &v : s.basketVoices)
		visit(v);
	for (auto &v : s.removed)
		visit(v);
	visit(s.remaining);
	visit(s.firstPickActive);
	visit(s.secondPickActive);
	visit(s.firstPick);
	visit(s.secondPick);
	visit(s.firstPickVoice);
	visit(s.secondPickVoice);
}

} // End of anonymous namespace

void swapNuzzFirstWordCb() {
	engine()->swapNuzzFirstWord();
}

void swapNuzzAllWordsCb() {
	engine()->swapNuzzAllWords();
}

void FestrelEngine::swapNuzzFirstWord() {
	swapFirstWord();
}

void FestrelEngine::swapNuzzAllWords() {
	swapAllWords();
}

void FestrelEngine::writeNuzzState(const NuzzState &state, byte *out) {
	Common::MemoryWriteStream stream(out, kNuzzStateBytes);
	visitNuzzWords(state, [&](const int16 &v) { stream.writeSint16BE(v); });
	// 0x9C bytes are 78 words of two bytes. A word added to the visitor without a matching change
	// of the record size trips this check in builds that keep asserts.
	assert(stream.pos() == 0x9C && "nuzzStateWriteStream->pos() == 0x9C");
}

void FestrelEngine::readNuzzState(const byte *in, NuzzState &state) {
	Common::MemoryReadStream stream(in, kNuzzStateBytes);
	visitNuzzWords(state, [&](int16 &v) { v = stream.readSint16BE(); });
	assert(stream.pos() == 0x9C && "nuzzStateReadStream->pos() == 0x9C");
}

int16 FestrelEngine::nuzzGame(int16) {
	GameArea &area = _games[kNuzz];
	if (_isCDi) {
		// The disc edition keeps the game's members in the booths archive.
		area.lib = _mainLib;
		if (initNuzz())
			playNuzz();
		else
			tellGameNotStarted(gameFileName(area.lib, "nuzz.qnb"));
		cleanUpNuzz();
		// The archive was borrowed from _mainLib, so the pointer is dropped and the archive stays
		// open.
		area.lib = nullptr;
		return _nuzzNextShow;
	}
	if (!openQUONLib(&area.lib, &area.callbacks, assetPath("nuzz.qnb"))) {
		tellGameNotStarted("nuzz.qnb");
		return _nuzzNextShow;
	}
	// The value returned here is put back after the game, so the 30 set for this board does not
	// outlast it.
	const int16 inactivity = _xp->setInactivityTimer(30);
	if (initNuzz())
		playNuzz();
	else
		tellGameNotStarted("nuzz.qnb");
	// Clean-up also runs after a failed initNuzz, so it has to cope with a level or background
	// that was loaded in part or not at all. It must come before the archive is closed, since it
	// frees groups from it.
	cleanUpNuzz();
	_xp->setInactivityTimer(inactivity);
	closeQUONLib(&area.lib);
	return _nuzzNextShow;
}

bool FestrelEngine::initNuzz() {
	if (_isCDi)
		initNuzzCDi();
	else
		_nuzzPendingSounds = 0;
	if (!loadNuzzBgPic())
		return false;
	// Without a stored table, each of the ten sets gets its own random order of the sixteen
	// voices, and the sets themselves are taken in the order 0 to 9.
	if (!vLoad((byte *)_nuzzVoiceOrders, "NuzzGlobal")) {
		for (int16 s = 0; s < kVoiceSets; s++) {
			_nuzz.voiceSetOrder[s] = s;
			_nuzz.nextVoice[s] = 0;
			int16 *row = _nuzzVoiceOrders[s];
			for (int16 k = 0; k < kVoices; k++)
				row[k] = kNoVoice;
			for (int16 k = 0; k < kVoices; k++) {
				int16 r = _xp->getRandom(kVoices);
				// A taken place sends the voice to the next free one, wrapping at the end: with 14
				// and 15 taken, a draw of 14 lands on 0 if that is free. Fewer than sixteen places
				// are filled at this point, so the search ends.
				while (row[r] != kNoVoice)
					r = (int16)((r + 1) % kVoices);
				row[r] = k;
			}
		}
	}
	byte record[kNuzzStateBytes] = {};
	if (vLoad(record, "Nuzz")) {
		readNuzzState(record, _nuzz);
		// newLevel is 0 while a board is unfinished, and that board is then shown again as it was
		// left. After a cleared board it is 1 and a new one is dealt.
		return _nuzz.newLevel == 0 ? resumeNuzzLevel() : initNuzzLevel();
	}
	_nuzz.level = 1;
	// initNuzzLevel advances the counter before using it, so -1 makes the first board take entry
	// 0.
	_nuzz.voiceSetCounter = -1;
	return initNuzzLevel();
}

bool FestrelEngine::loadNuzzBgPic() {
	if (_isCDi) {
		if (!getQUONGroup(_games[kNuzz].lib, 0x4D00, 1))
			return false;
		_nuzzBgGroup = 0x4D00;
		_nuzzBackground = memberAddr(_games[kNuzz].lib, 0x4D01);
		_nuzzStreamFailed = 0;
		if (!openRtf(&_nuzzRtf, "nuzz.rtf", 0xBC29, _nuzzRtfBuffers[0], _nuzzRtfBuffers[1], _nuzzRtfBuffers[2],
		             &_nuzzBufferSet)) {
			warning("FestrelEngine::loadNuzzBgPic(): The real-time file could not be opened");
			// A missing stream does not stop the game. The flag makes playNuzzRtf and stopNuzzRtf
			// return at once, and the board is played without voices or spoken help.
			_nuzzStreamFailed = 1;
		}
		return true;
	}
	if (_displayMode != 0 && _displayMode != 1)
		return false;
	// Display mode 0 uses group 0x100 and mode 1 uses 0x200, with the picture one number above its
	// group, as in 0x201.
	const int16 group = (int16)(_displayMode == 0 ? 0x100 : 0x200);
	if (!getQUONGroup(_games[kNuzz].lib, group, 1))
		return false;
	_nuzzBgGroup = group;
	_nuzzBackground = memberAddr(_games[kNuzz].lib, (int16)(group + 1));
	return true;
}

void FestrelEngine::unloadNuzzBgPic() {
	if (_isCDi)
		closeRtf(&_nuzzRtf);
	// Zero stands for no group held, which is the case when loadNuzzBgPic failed before recording
	// one.
	if (_nuzzBgGroup)
		freeQUONGroup(_games[kNuzz].lib, _nuzzBgGroup, 1);
	_nuzzBgGroup = 0;
	_nuzzBackground = nullptr;
}

int16 FestrelEngine::nuzzBasketCount() const {
	// The count comes from the game's data: an even count of at most the slots.
	return CLIP<int16>((int16)(nuzzWord(kLevelBaskets) & ~1), 0, kNuzzSlots);
}

// The offset is in bytes and is not checked here; loadNuzzLevel refuses a record shorter than
// kLevelRecordBytes. Without a level the answer is 0.
int16 FestrelEngine::nuzzWord(int offset) const {
	return _nuzzLevel ? (int16)READ_UINT16(_nuzzLevel + offset) : 0;
}

// Loads the group of the current level, checks its record and pictures, and sets the basket size
// used for hit tests. A false return can leave the group loaded, to be freed by
// unloadNuzzResources.
bool FestrelEngine::loadNuzzLevel() {
	QUONLib *lib = _games[kNuzz].lib;
	// Level 3 is group 0x500, or 0x5000 on the disc. Level 10, the highest that handleNuzzMatch
	// sets, is group 0xC00, just below the voice groups that begin at 0xD00.
	const int16 group = (int16)((_isCDi ? 0x4E00 : 0x300) + (_nuzz.level - 1) * 0x100);
	if (!getQUONGroup(lib, group, 1))
		return false;
	// The number is noted before the record is checked, so that a level refused further down is
	// still freed.
	_nuzzLevelGroup = group;
	_nuzzLevel = memberAddr(lib, group);
	// Every word of the level record is read: a shorter member is no level.
	if (!_nuzzLevel || memberSize(lib, group) < kLevelRecordBytes) {
		_nuzzLevel = nullptr;
		return false;
	}
	// This also sets _nuzzLidPic, so it has to come before the picture check below, which includes
	// the lid.
	if (_isCDi)
		loadNuzzLevelTimesCDi();
	_nuzzClosedPic = memberAddr(lib, nuzzWord(kLevelClosedPic));
	_nuzzOpenPic = memberAddr(lib, nuzzWord(kLevelOpenPic));
	_nuzzWaitPic = memberAddr(lib, nuzzWord(kLevelWaitPic));
	if (_isCDi) {
		// The disc's pictures keep their pixels apart; their headers are read here. A wait or
		// lid picture cut short is drawn as none.
		for (byte **pic : { &_nuzzClosedPic, &_nuzzOpenPic, &_nuzzWaitPic, &_nuzzLidPic })
			*pic = isPicture(*pic) ? *pic : nullptr;
	} else {
		// The baskets are drawn and hit-tested from their plain rows; the wait picture is
		// only drawn, and only its header and pixels need be there.
		_nuzzClosedPic = heldPlainPicture(_nuzzClosedPic);
		_nuzzOpenPic = heldPlainPicture(_nuzzOpenPic);
		_nuzzWaitPic = heldPicture(_nuzzWaitPic);
	}
	if (!_nuzzClosedPic || !_nuzzOpenPic)
		Common::fileWarning(libName(lib),
		                    "FestrelEngine::loadNuzzLevel(): The basket pictures of group 0x%04X are missing or cut short",
		                    (uint16)group);
	if (_isCDi) {
		if (!_nuzzClosedPic || !_nuzzOpenPic)
			return false;
		_nuzzBasketWidth = pictureShort(_nuzzClosedPic, kPictureWidth);
		_nuzzBasketHeight = pictureShort(_nuzzClosedPic, kPictureHeight);
		return true;
	}
	// The work buffer must hold the largest picture that drawBasket may be asked to compose. Sizes
	// of 60 by 40 and 64 by 44 give 2816 bytes.
	uint32 largest = 0;
	for (const byte *pic : { _nuzzClosedPic, _nuzzOpenPic, _nuzzWaitPic }) {
		if (pic)
			largest = MAX<uint32>(largest, (uint32)(uint16)pictureShort(pic, kPictureWidth) *
			                                   (uint16)pictureShort(pic, kPictureHeight));
	}
	_xp->freeMem(_nuzzWorkBuffer);
	_nuzzWorkBuffer = _xp->allocMem(largest);
	if (!_nuzzWorkBuffer || !_nuzzClosedPic || !_nuzzOpenPic)
		return false;
	_nuzzBasketWidth = pictureShort(_nuzzClosedPic, kPictureWidth);
	_nuzzBasketHeight = pictureShort(_nuzzClosedPic, kPictureHeight);
	return true;
}

void FestrelEngine::unloadNuzzResources() {
	QUONLib *lib = _games[kNuzz].lib;
	if (_isCDi) {
		QuonEngine::hideCursor();
		if (!_nuzzLevel)
			warning("FestrelEngine::unloadNuzzResources(): No level is loaded");
		deleteIntNode(&_nuzzNode);
	} else {
		_xp->hideCursor();
		// Voices are fetched singly by playSoundMapNuzz and do not belong to the level group, so
		// their group is freed separately. Set 2 is group 0xF00.
		freeQUONGroup(lib, (int16)(0xD00 + _nuzzVoiceSet * 0x100), 1);
	}
	if (_nuzzLevelGroup)
		freeQUONGroup(lib, _nuzzLevelGroup, 1);
	_nuzzLevelGroup = 0;
	// These point into the level group and would dangle after the free. A null _nuzzLevel also
	// makes nuzzWord return 0.
	_nuzzLevel = _nuzzClosedPic = _nuzzOpenPic = _nuzzWaitPic = _nuzzLidPic = nullptr;
}

// Moves on to the next voice set and deals a fresh board from it. The new state replaces the old
// picks, removed flags and basket voices, so an unfinished board must go through resumeNuzzLevel
// instead.
bool FestrelEngine::initNuzzLevel() {
	_nuzz.voiceSetCounter = (int16)(_nuzz.voiceSetCounter >= kVoiceSets - 1 ? 0 : _nuzz.voiceSetCounter + 1);
	_nuzzVoiceSet = _nuzz.voiceSetOrder[_nuzz.voiceSetCounter];
	if (!loadNuzzLevel())
		return false;
	const int16 n = nuzzBasketCount();
	_nuzz.remaining = n;
	_nuzz.newLevel = 0;
	_nuzz.firstPickActive = _nuzz.secondPickActive = 0;
	_nuzz.firstPick = _nuzz.secondPick = -1;
	for (int k = 0; k < kNuzzSlots; k++) {
		_nuzz.basketVoices[k] = kNoVoice;
		_nuzz.removed[k] = 0;
	}
	const int16 *order = _nuzzVoiceOrders[_nuzzVoiceSet];
	// The place in a set's order is kept between boards, so the next board that uses this set goes
	// on with the voices after those dealt last time.
	int16 p = _nuzz.nextVoice[_nuzzVoiceSet];
	int16 v = order[p];
	for (int k = 0; k < n; k++) {
		int16 r = _xp->getRandom((uint16)n);
		while (_nuzz.basketVoices[r] != kNoVoice)
			r = (int16)((r + 1) % n);
		_nuzz.basketVoices[r] = v;
		// The voice changes after each second basket, which makes the pairs. With six baskets and
		// p at 15, the voices are order[15], order[0] and order[1], and p ends at 2.
		if (k & 1) {
			p = (int16)((p + 1) % kVoices);
			v = order[p];
		}
	}
	_nuzz.nextVoice[_nuzzVoiceSet] = p;
	drawNuzzLevel();
	return true;
}

bool FestrelEngine::resumeNuzzLevel() {
	// The counter comes from the saved record, so it is held within the table before it is used as
	// an index.
	_nuzzVoiceSet = _nuzz.voiceSetOrder[CLIP<int16>(_nuzz.voiceSetCounter, 0, kVoiceSets - 1)];
	if (!loadNuzzLevel())
		return false;
	drawNuzzLevel();
	return true;
}

void FestrelEngine::drawNuzzLevel() {
	QUONLib *lib = _games[kNuzz].lib;
	const byte *colours = memberAddr(lib, nuzzWord(kLevelColors));
	_nuzzVoicePlaying = 0;
	_nuzzHelpPlaying = 0;
	_nuzzBlinkTimers[0] = _nuzzBlinkTimers[1] = 0;
	_nuzzLeave = 0;
	_nuzzPointerX = 192;
	_nuzzPointerY = 120;
	if (_isCDi) {
		drawNuzzLevelCDi();
		// The colours must be saved after the level's palette is in place, or the hot spots would
		// later be given colours of an earlier screen.
		saveNuzzRanges();
		_curIntState->ticks = _nuzzFieldsPer30s;
		_curIntState->tickStep = -1;
		return;
	}

	waitEvent(kXPEventTimer);
	_xp->stopCycle();
	_xp->setTransparency(false);
	displayColors(colours, 1, 0);
	displayPic(_nuzzBackground, (int16)_screenX, (int16)_screenY, 0);
	_xp->updateDisplay();
	_xp->setTransparency(true);
	displayColors(colours, 0, 0);
	displayColors(colours, 1, 1);
	displayPic(_nuzzBackground, (int16)_screenX, (int16)_screenY, 1);
	drawAllBaskets();
	_xp->updateDisplay();
	_xp->setCursorPos(192, 120);
	_xp->setCursorColor(0, 0, 255);
	_xp->showCursor();
	saveNuzzRanges();
}

void FestrelEngine::saveNuzzRanges() {
	// The order matters: for spot s, entry 2 * s is the normal range and 2 * s + 1 the lit one.
	// setNuzzRange and setNuzzRangeCDi rely on this.
	const int offsets[4] = { kLevelHelpNormal, kLevelHelpLit, kLevelLeaveNormal, kLevelLeaveLit };
	for (int r = 0; r < 4; r++) {
		_nuzzRanges[r][0] = (int16)(nuzzWord(offsets[r]) + 128);
		_nuzzRanges[r][1] = (int16)(nuzzWord(offsets[r] + 2) + 128);
		if (_isCDi) {
			const int count = nuzzRangeCountCDi(r, "drawNuzzLevel");
			for (int i = 0; i < count; i++)
				_nuzzPackedColors[r][i] = getPackedColor((uint16)(_nuzzRanges[r][0] + i));
			continue;
		}
		const int16 count = nuzzRangeCount(r);
		if (count > 0)
			_xp->getPalette(_nuzzRanges[r][0], count, _nuzzSavedColors[r]);
	}
}

int16 FestrelEngine::nuzzRangeCount(int range) const {
	const int16 first = _nuzzRanges[range][0], last = _nuzzRanges[range][1];
	// The save areas hold five colours of a range, inside the palette.
	if (first < 0 || first > 255 || last < first)
		return 0;
	// A range from 253 to 260 has eight colours, is cut to the five that can be saved, and then to
	// the three left before the palette ends.
	return (int16)MIN<int>(MIN<int>(last - first + 1, kNuzzSavedColors), 256 - first);
}

const byte *FestrelEngine::nuzzSlotPicture(int16 slot) const {
	// A cleared pick is -1 and matches no slot, so that basket is shown closed.
	return slot == _nuzz.firstPick || slot == _nuzz.secondPick ? _nuzzOpenPic : _nuzzClosedPic;
}

void FestrelEngine::drawAllBaskets() {
	if (!_isCDi)
		_xp->fillDisplay(0, 0);
	for (int k = 0; k < nuzzBasketCount(); k++) {
		if (_nuzz.removed[k])
			continue;
		if (_isCDi) {
			drawPic(const_cast<byte *>(nuzzSlotPicture(k)), viewPortAt(0), nuzzWord(kLevelBasketX + 2 * k),
			        nuzzWord(kLevelBasketY + 2 * k));
			continue;
		}
		displayPic(nuzzSlotPicture(k), nuzzWord(kLevelBasketX + 2 * k), nuzzWord(kLevelBasketY + 2 * k), 0);
	}
}

// Composes the area of one basket from the baskets that overlap it, in slot order, and shows it in
// one piece, so neighbours keep their overlap. The picture passed in gives only the size of the
// area; what is drawn depends on the picks and removed flags. Redrawing a removed basket therefore
// erases it.
void FestrelEngine::drawBasket(int16 slot, const byte *picture) {
	if (!picture || !_nuzzWorkBuffer)
		return;
	const uint16 w = (uint16)pictureShort(picture, kPictureWidth), h = (uint16)pictureShort(picture, kPictureHeight);
	memset(_nuzzWorkBuffer, 0, (uint32)w * h);
	const int16 sx = nuzzWord(kLevelBasketX + 2 * slot), sy = nuzzWord(kLevelBasketY + 2 * slot);
	const Common::Rect area(sx, sy, (int16)(sx + w), (int16)(sy + h));
	for (int j = 0; j < nuzzBasketCount(); j++) {
		if (_nuzz.removed[j])
			continue;
		const byte *pic = nuzzSlotPicture(j);
		const byte *pixels = pic ? getResolvedPtr(pic, kPicturePixels) : nullptr;
		if (!pixels)
			continue;
		const int16 jx = nuzzWord(kLevelBasketX + 2 * j), jy = nuzzWord(kLevelBasketY + 2 * j);
		const uint16 jw = (uint16)pictureShort(pic, kPictureWidth);
		Common::Rect r(jx, jy, (int16)(jx + jw), (int16)(jy + pictureShort(pic, kPictureHeight)));
		r.clip(area);
		if (r.isEmpty())
			continue;
		// The source starts where the clipped area begins inside basket j. If the area begins at
		// (100, 50) and the basket at (90, 40), copying starts at row 10, column 10 of its
		// picture.
		XpLib::maskBlit(pixels + (r.top - jy) * jw + (r.left - jx), jw,
		                _nuzzWorkBuffer + (r.top - sy) * w + (r.left - sx), w, (uint16)r.width(), (uint16)r.height());
	}
	_nuzzWorkPic = XPPicDesc();
	_nuzzWorkPic.pixels = _nuzzWorkBuffer;
	_nuzzWorkPic.width = (int16)w;
	_nuzzWorkPic.height = (int16)h;
	_xp->displayPic(_nuzzWorkPic, sx, sy, 0);
}

int16 FestrelEngine::findBasket(int16 x, int16 y) {
	const int16 w = _nuzzBasketWidth, h = _nuzzBasketHeight;
	// Later slots are drawn over earlier ones, so the search runs backwards and finds the topmost
	// basket first. A pixel of 0 is see-through and lets the search go on to a basket beneath.
	for (int16 i = (int16)(nuzzBasketCount() - 1); i >= 0; i--) {
		if (_nuzz.removed[i])
			continue;
		const int16 bx = nuzzWord(kLevelBasketX + 2 * i), by = nuzzWord(kLevelBasketY + 2 * i);
		if (x < bx || x > bx + w - 1 || y < by || y > by + h - 1)
			continue;
		const byte *pic = nuzzSlotPicture(i);
		// The open picture may be smaller than the closed one the area is measured by.
		if (!pic || x - bx >= pictureShort(pic, kPictureWidth) || y - by >= pictureShort(pic, kPictureHeight))
			continue;
		// The two readers take their coordinates in opposite order: readPix wants x then y,
		// getPixel wants row then column.
		const uint16 pixel = _isCDi ? readPix(const_cast<byte *>(pic), (int16)(x - bx), (int16)(y - by))
		                            : getPixel(pic, (int16)(y - by), (int16)(x - bx));
		if (pixel != 0)
			return i;
	}
	return -1;
}

bool FestrelEngine::handleBasketSelect(int16 x, int16 y) {
	const int16 slot = findBasket(x, y);
	if (slot < 0)
		return false;
	// Set 3 is group 0x1000, and its voice 5 is member 0x1005.
	const int16 voiceGroup = (int16)(0xD00 + _nuzzVoiceSet * 0x100);
	if (!_nuzz.firstPickActive) {
		_nuzz.firstPickActive = 1;
		_nuzz.firstPickVoice = _nuzz.basketVoices[slot];
		_nuzz.firstPick = slot;
		playSoundMapNuzz(nuzzWord(kLevelSoundOpened));
		drawBasket(slot, _nuzzOpenPic);
		_xp->updateDisplay();
		waitSoundMapNuzz();
		// The first voice is not waited for, so the player can choose the second basket while it
		// is still speaking.
		playSoundMapNuzz((int16)(voiceGroup + _nuzz.firstPickVoice));
		return true;
	}
	if (_nuzz.secondPickActive)
		return true;
	// Pressing the open basket again closes it and takes the pick back. The pick is cleared before
	// drawBasket, which would otherwise draw it open.
	if (slot == _nuzz.firstPick) {
		_nuzz.firstPickActive = 0;
		_nuzz.firstPick = -1;
		stopSoundNuzz();
		playSoundMapNuzz(nuzzWord(kLevelSoundFirstClosed));
		drawBasket(slot, _nuzzClosedPic);
		_xp->updateDisplay();
		waitSoundMapNuzz();
		return true;
	}
	_nuzz.secondPickActive = 1;
	_nuzz.secondPickVoice = _nuzz.basketVoices[slot];
	_nuzz.secondPick = slot;
	// If the first voice is still heard, the wait picture stays on the second basket until that
	// sound is done. Opening the basket then draws over it.
	if (_nuzzVoicePlaying) {
		displayPic(_nuzzWaitPic, (int16)(nuzzWord(kLevelBasketX + 2 * slot) + nuzzWord(kLevelWaitX)),
		           (int16)(nuzzWord(kLevelBasketY + 2 * slot) + nuzzWord(kLevelWaitY)), 0);
		_xp->updateDisplay();
		waitSoundMapNuzz();
	}
	playSoundMapNuzz(nuzzWord(kLevelSoundOpened));
	drawBasket(slot, _nuzzOpenPic);
	_xp->updateDisplay();
	waitSoundMapNuzz();
	playSoundMapNuzz((int16)(voiceGroup + _nuzz.secondPickVoice));
	waitSoundMapNuzz();
	resolveNuzzSelection();
	return true;
}

void FestrelEngine::resolveNuzzSelection() {
	if (_isCDi) {
		resolveNuzzSelectionCDi();
		return;
	}
	if (_nuzz.firstPickVoice == _nuzz.secondPickVoice) {
		// The flags are set before handleNuzzMatch, whose calls to drawBasket then leave these two
		// baskets out.
		_nuzz.removed[_nuzz.firstPick] = _nuzz.removed[_nuzz.secondPick] = 1;
		handleNuzzMatch();
		_nuzz.firstPickActive = _nuzz.secondPickActive = 0;
		return;
	}
	// The slots are copied because each pick is cleared before its basket is redrawn closed.
	const int16 first = _nuzz.firstPick, second = _nuzz.secondPick;
	_nuzz.firstPickActive = 0;
	_nuzz.firstPick = -1;
	drawBasket(first, _nuzzClosedPic);
	_xp->updateDisplay();
	playSoundMapNuzz(nuzzWord(kLevelSoundFirstClosed));
	waitSoundMapNuzz();
	_nuzz.secondPickActive = 0;
	_nuzz.secondPick = -1;
	drawBasket(second, _nuzzClosedPic);
	_xp->updateDisplay();
	playSoundMapNuzz(nuzzWord(kLevelSoundSecondClosed));
	waitSoundMapNuzz();
}

void FestrelEngine::handleNuzzMatch() {
	// This is tested before remaining is lowered, so 2 means that the pair just matched was the
	// last.
	const bool last = _nuzz.remaining == 2;
	if (last) {
		_nuzzLeave = 1;
		// The flag and the raised level are saved by cleanUpNuzz, so the next visit deals a new
		// board. Level 9 becomes 10, and 10 stays 10.
		_nuzz.newLevel = 1;
		_nuzz.level = (int16)MIN<int>(_nuzz.level + 1, 10);
	}
	if (_isCDi) {
		handleNuzzMatchCDi(last);
		_nuzz.firstPick = _nuzz.secondPick = -1;
		_nuzz.remaining = (int16)(_nuzz.remaining - 2);
		_nuzzReady = 1;
		return;
	}
	playSoundMapNuzz(nuzzWord(kLevelSoundMatched));
	if (last) {
		_xp->fillDisplay(0, 0);
	} else {
		drawBasket(_nuzz.firstPick, _nuzzOpenPic);
		drawBasket(_nuzz.secondPick, _nuzzOpenPic);
	}
	// The picks are cleared only now because the redraws above need their slot numbers.
	_nuzz.firstPick = _nuzz.secondPick = -1;
	_nuzz.remaining = (int16)(_nuzz.remaining - 2);
	_xp->updateDisplay();
	waitSoundMapNuzz();
}

bool FestrelEngine::insideNuzzSpot(int16 spot, int16 x, int16 y) const {
	const int base = spot == 0 ? kLevelHelpSpot : kLevelLeaveSpot;
	// The four words are left, right, top and bottom, and the edges count as inside.
	return nuzzWord(base) <= x && x <= nuzzWord(base + 2) && nuzzWord(base + 4) <= y && y <= nuzzWord(base + 6);
}

void FestrelEngine::nuzzHandleActionButton(int16 x, int16 y) {
	bool stopped = false, handled = false;
	// A press anywhere ends the help. The stopped flag then keeps a press on the help spot from
	// starting it again at once.
	if (_nuzzHelpPlaying) {
		_nuzzHelpPlaying = 0;
		stopped = true;
		stopAnimation();
		if (_nuzzBlinkTimers[1]) {
			_xp->killTimer(_nuzzBlinkTimers[1]);
			_nuzzBlinkTimers[1] = 0;
		}
		nuzzUpdateHotSpots(_nuzzPointerX, _nuzzPointerY);
	}
	if (insideNuzzSpot(0, x, y)) {
		handled = true;
		stopSoundNuzz();
		if (_nuzzBlinkTimers[0]) {
			_xp->killTimer(_nuzzBlinkTimers[0]);
			_nuzzBlinkTimers[0] = 0;
			setNuzzColors(0);
		}
		if (!_nuzzHelpPlaying && !stopped) {
			_nuzzHelpPlaying = startAnimation(_avFile, _isDemo ? 24 : 29);
			// handleNuzzEvent acts on the first and second trigger of a run of the help, so the
			// count starts afresh.
			_nuzzHelpTriggers = 0;
		}
	} else if (insideNuzzSpot(1, x, y)) {
		stopSoundNuzz();
		setNuzzColors(1);
		restoreNuzzColors(0);
		_nuzzNextShow = kNuzzsBooth;
		_nuzzLeave = 1;
	}
	// Baskets are tested even when a hot spot was hit. The call returns after the sounds of the
	// choice, and after the comparison if it was the second pick.
	if (handleBasketSelect(x, y))
		handled = true;
	if (handled) {
		if (_nuzzBlinkTimers[0]) {
			_xp->killTimer(_nuzzBlinkTimers[0]);
			_nuzzBlinkTimers[0] = 0;
			restoreNuzzColors(0);
		}
		_xp->setInactivityTimer(30);
	}
}

void FestrelEngine::nuzzUpdateHotSpots(int16 x, int16 y) {
	// While a spot blinks, its timer owns its colours and pointer moves leave them alone.
	if (!_nuzzBlinkTimers[0]) {
		if (insideNuzzSpot(0, x, y)) {
			if (!_nuzzHelpPlaying || _isCDi)
				setNuzzColors(0);
		} else if (!_nuzzHelpPlaying) {
			restoreNuzzColors(0);
		}
	}
	if (!_nuzzBlinkTimers[1]) {
		if (insideNuzzSpot(1, x, y))
			setNuzzColors(1);
		else
			restoreNuzzColors(1);
	}
}

void FestrelEngine::nuzzToggleBlinking(int16 spot, int16 *state) {
	*state = *state == 0 ? 1 : 0;
	if (*state)
		setNuzzColors(spot);
	else
		restoreNuzzColors(spot);
}

void FestrelEngine::setNuzzRange(int16 spot, int lit) {
	if (spot != 0 && spot != 1)
		return;
	const int normal = 2 * spot;
	const int16 count = nuzzRangeCount(normal);
	// The target is the normal range in both cases; lit chooses which saved colours go there.
	// Lighting spot 1 writes the colours saved from range 3 into the entries of range 2.
	if (count > 0)
		_xp->setPalette(count, nuzzRangeFirst(normal), _nuzzSavedColors[normal + lit]);
}

void FestrelEngine::setNuzzColors(int16 spot) {
	if (_isCDi)
		setNuzzRangeCDi(spot, 1, "setNuzzColors");
	else
		setNuzzRange(spot, 1);
}

void FestrelEngine::restoreNuzzColors(int16 spot) {
	if (_isCDi)
		setNuzzRangeCDi(spot, 0, "restoreNuzzColors");
	else
		setNuzzRange(spot, 0);
}

void FestrelEngine::playSoundMapNuzz(int16 sound) {
	QUONLib *lib = _games[kNuzz].lib;
	const byte *data = getQUONMember(lib, sound);
	// A missing sound is not counted as pending, so waitSoundMapNuzz does not wait for an end that
	// would not come.
	if (!data)
		return;
	_xp->playSound(data, memberSize(lib, sound), 22050);
	_nuzzVoicePlaying = 1;
	_nuzzPendingSounds++;
}

void FestrelEngine::waitSoundMapNuzz() {
	if (_nuzzPendingSounds == 0)
		return;
	waitEvent(kXPEventSoundDone);
	_nuzzVoicePlaying = 0;
	// A sound's end is counted off here when it was waited for, and in handleNuzzEvent when it
	// arrives through the main loop.
	_nuzzPendingSounds--;
}

void FestrelEngine::stopSoundNuzz() {
	if (!_nuzzVoicePlaying)
		return;
	_xp->stopSound();
	_nuzzVoicePlaying = 0;
}

void FestrelEngine::playNuzz() {
	if (_isCDi) {
		playNuzzCDi();
		return;
	}
	// Clearing the board leaves this choice as it is, while the leave spot replaces it with
	// kNuzzsBooth.
	_nuzzNextShow = kWinALetter;
	while (!shouldQuit() && !_nuzzLeave) {
		uint32 value = 0;
		const int16 type = _xp->getEvent(0, value, nullptr);
		if (type)
			handleNuzzEvent(type, value);
		if (_nuzzHelpPlaying) {
			_nuzzHelpPlaying = maintainAudioPlay(false);
			if (!_nuzzHelpPlaying)
				nuzzUpdateHotSpots(_nuzzPointerX, _nuzzPointerY);
		}
	}
	if (shouldQuit())
		_nuzzNextShow = 0;
}

void FestrelEngine::handleNuzzEvent(int16 type, uint32 value) {
	// The level gives the period in sixtieths of a second and timers take milliseconds: 30 becomes
	// 500.
	const int16 period = (int16)(nuzzWord(kLevelBlinkPeriod) * 1000 / 60);
	switch (type) {
	case kXPEventTimer:
		for (int16 spot = 0; spot < 2; spot++) {
			if (_nuzzBlinkTimers[spot] && value == _nuzzBlinkTimers[spot]) {
				nuzzToggleBlinking(spot, &_nuzzBlinkStates[spot]);
				// A new timer is started for each change of colour, and its identifier replaces
				// the one that has just run out.
				_nuzzBlinkTimers[spot] = _xp->startTimer(period);
				break;
			}
		}
		break;
	case kXPEventCursorMoved:
		// The pointer position arrives packed, with x in the upper sixteen bits and y in the
		// lower.
		_nuzzPointerX = (int16)(value >> 16);
		_nuzzPointerY = (int16)(value & 0xFFFF);
		nuzzUpdateHotSpots(_nuzzPointerX, _nuzzPointerY);
		break;
	case kXPEventButtonDown:
		nuzzHandleActionButton(_nuzzPointerX, _nuzzPointerY);
		break;
	case kXPEventSoundDone:
		if (_nuzzHelpPlaying) {
			// While the help runs, the end of a sound is passed to maintainAudioPlay, which
			// reports whether the help goes on.
			_nuzzHelpPlaying = maintainAudioPlay(true);
			if (!_nuzzHelpPlaying)
				nuzzUpdateHotSpots(_nuzzPointerX, _nuzzPointerY);
		} else {
			_nuzzVoicePlaying = 0;
		}
		if (_nuzzPendingSounds)
			_nuzzPendingSounds--;
		break;
	case kXPEventInactivity:
		if (!_nuzzBlinkTimers[0]) {
			_nuzzBlinkTimers[0] = _xp->startTimer(period);
			_nuzzBlinkStates[0] = 0;
			nuzzToggleBlinking(0, &_nuzzBlinkStates[0]);
		}
		break;
	case kXPEventTrigger:
		_nuzzHelpTriggers++;
		// The first trigger in the help starts the leave spot blinking and the second stops it;
		// later ones are just counted.
		if (_nuzzHelpTriggers == 1) {
			_nuzzBlinkTimers[1] = _xp->startTimer(period);
			_nuzzBlinkStates[1] = 0;
			nuzzToggleBlinking(1, &_nuzzBlinkStates[1]);
		} else if (_nuzzHelpTriggers == 2) {
			_xp->killTimer(_nuzzBlinkTimers[1]);
			_nuzzBlinkTimers[1] = 0;
			restoreNuzzColors(1);
		}
		break;
	default:
		break;
	}
}

void FestrelEngine::cleanUpNuzz() {
	_xp->freeMem(_nuzzWorkBuffer);
	_nuzzWorkBuffer = nullptr;
	if (!vSave((const byte *)_nuzzVoiceOrders, kNuzzGlobalBytes, "NuzzGlobal") && _isCDi)
		warning("FestrelEngine::cleanUpNuzz(): The Nuzz global state could not be saved");
	byte record[kNuzzStateBytes];
	// The state is written on each way out, so a board left half played can be resumed.
	writeNuzzState(_nuzz, record);
	if (!vSave(record, kNuzzStateBytes, "Nuzz") && _isCDi)
		warning("FestrelEngine::cleanUpNuzz(): The Nuzz state could not be saved");
	unloadNuzzResources();
	unloadNuzzBgPic();
	if (_isCDi)
		return;
	_xp->stopCycle();
	_xp->fillDisplay(0, 0);
	_xp->updateDisplay();
}

} // End of namespace Festrel
