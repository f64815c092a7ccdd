// Quibly's moving-walls chase: a 5 x 5 maze whose moving walls sink and rise as Quibly reaches
// the centre of a new cell; walking off the maze at any side wins the level.

#include "quon/festrel/festrel.h"

#include "common/endian.h"
#include "common/memstream.h"
#include "common/textconsole.h"

#include "quon/cdi/devices.h"
#include "quon/xplib/xplib.h"

namespace Festrel {

using namespace Quon;

namespace {

// Cells are numbered row by row, so cell / 5 is the row and cell % 5 the column: cell 7 is the
// third cell of the second row.
const int16 kCells = 25;
// Pixels moved per pass. Centres are tested for equality, so the walk has to land on them exactly,
// which needs a cell width and height that are multiples of 3.
const int16 kStep = 3;
const int16 kQuiblySoundRate = 22050;

// The level-record offsets of the ten wall sounds, by id 1 to 10.
const int16 kWallSoundOffsets[10] = { 636, 638, 632, 634, 644, 646, 640, 642, 648, 650 };

// The first turning picture of a turn, by from- and to-direction (0, 2, 4, 6, -2, -3); 0: none.
const int16 kTurnPictures[6][6] = {
	{ 0, 31, 27, 32, 27, 28 },
	{ 31, 0, 33, 25, 29, 29 },
	{ 26, 33, 0, 34, 25, 26 },
	{ 32, 26, 34, 0, 30, 30 },
	{ 27, 29, 25, 30, 0, 0 },
	{ 28, 29, 26, 30, 0, 0 },
};

// Gives the row or column in kTurnPictures: 0, 2, 4 and 6 become 0 to 3, standing and facing right
// (-2) becomes 4, and standing and facing left (-3) becomes 5.
int turnIndex(int16 direction) {
	if (direction >= 0)
		return direction / 2;
	return direction == -2 ? 4 : 5;
}

bool walkingDirection(int16 d) {
	return d == 0 || d == 2 || d == 4 || d == 6;
}

// The velocity of a step in a walking direction.
void stepVelocity(int16 d, int16 *v) {
	// Indexed by d / 2, so d must satisfy walkingDirection(); -2 would index before the table. y
	// grows downwards, so direction 0, up, has -3 in v[1].
	static const int16 steps[4][2] = { { 0, -kStep }, { kStep, 0 }, { 0, kStep }, { -kStep, 0 } };
	v[0] = steps[d / 2][0];
	v[1] = steps[d / 2][1];
}

// The cast is unchecked and holds only while the global engine is a FestrelEngine.
FestrelEngine *quibly() {
	return static_cast<FestrelEngine *>(Quon::g_engine);
}

} // End of anonymous namespace

// The high half of value is the horizontal part and the low half the vertical one. Directions
// count clockwise from up in eighths, with the diagonals odd and -1 for a centred stick:
// 0x0001FFFF is (1, -1), right and up, and gives 1.
int16 FestrelEngine::xpDirToQUONDir(uint32 value) {
	const int16 h = (int16)(value >> 16), v = (int16)(value & 0xFFFF);
	static const struct {
		int16 h, v, direction;
	} table[] = { { -1, 0, 6 }, { -1, 1, 5 }, { -1, -1, 7 }, { 0, 0, -1 }, { 0, 1, 4 },
		          { 0, -1, 0 }, { 1, 0, 2 },  { 1, 1, 3 },   { 1, -1, 1 } };
	for (const auto &t : table)
		if (t.h == h && t.v == v)
			return t.direction;
	return 0;
}

// The seven cell fields take four bytes each on CD-i and two elsewhere, which makes the CD-i
// record 14 bytes longer.
int16 FestrelEngine::readQuiblyField(Common::ReadStream &stream, bool wide) {
	return wide ? (int16)stream.readSint32BE() : stream.readSint16BE();
}

void FestrelEngine::writeQuiblyField(Common::WriteStream &stream, int16 value, bool wide) {
	if (wide)
		stream.writeSint32BE(value);
	else
		stream.writeSint16BE(value);
}

// The order of the writes is the record format and must match readQuiblyState() field for field.
// True means the fields filled size exactly, so a new field also needs new record sizes.
bool FestrelEngine::writeQuiblyState(byte *out, uint16 size) const {
	memset(out, 0, size);
	Common::MemoryWriteStream s(out, size);
	const QuiblyState &q = _quibly;
	s.writeSint16BE(q.level);
	for (int16 c : q.layoutCounters)
		s.writeSint16BE(c);
	s.writeSint16BE(q.won);
	for (const auto &cell : q.walls)
		for (int16 w : cell)
			s.writeSint16BE(w);
	for (int16 f : { q.cell, q.wallCell, q.leftCell, q.rightCell, q.upperCell, q.lowerCell, q.centreCell })
		writeQuiblyField(s, f, _isCDi);
	for (int16 f : { q.x, q.y, q.walkVelocity[0], q.walkVelocity[1], q.decidedVelocity[0], q.decidedVelocity[1],
	                 q.decidedDirection, q.currentDirection, q.facing, q.frameCount })
		s.writeSint16BE(f);
	// These zeros hold the places of the picture pointers, which would mean nothing in a later
	// run.
	for (int i = 0; i < 6; i++)
		s.writeUint32BE(0);
	return !s.err() && s.pos() == size;
}

bool FestrelEngine::readQuiblyState(const byte *in, uint16 size) {
	Common::MemoryReadStream s(in, size);
	QuiblyState &q = _quibly;
	q.level = s.readSint16BE();
	for (int16 &c : q.layoutCounters)
		c = s.readSint16BE();
	q.won = s.readSint16BE();
	for (auto &cell : q.walls)
		for (int16 &w : cell)
			w = s.readSint16BE();
	for (int16 *f : { &q.cell, &q.wallCell, &q.leftCell, &q.rightCell, &q.upperCell, &q.lowerCell, &q.centreCell })
		*f = readQuiblyField(s, _isCDi);
	for (int16 *f : { &q.x, &q.y, &q.walkVelocity[0], &q.walkVelocity[1], &q.decidedVelocity[0],
	                  &q.decidedVelocity[1], &q.decidedDirection, &q.currentDirection, &q.facing, &q.frameCount })
		*f = s.readSint16BE();
	// The stored word is only skipped; the pointers stay null until the sprite's pictures are set
	// again.
	for (byte *&f : q.frames) {
		s.readUint32BE();
		f = nullptr;
	}
	return !s.err() && s.pos() == size;
}

// Returns false for an absent record as well as for one of the wrong size, and the caller then
// starts with fresh values. vLoad() is not told how large dest is, so the size has to be checked
// first. Only the lookup uses the padded name.
bool FestrelEngine::loadQuiblyRecord(const char *name, byte *dest, uint16 size) {
	// A record of another size is not the game's: it is left alone rather than copied over.
	int32 offset;
	Common::String stored(name);
	if (stored.size() % 2 == 0)
		stored += " "; // the store keeps names of odd length
	if (!findRecord(stored, offset))
		return false;
	if (dataSize(offset) != size) {
		warning("FestrelEngine::initQuibly(): The record %s has %u bytes, not %u", name, dataSize(offset), size);
		return false;
	}
	return vLoad(dest, name);
}

// Callers pass offsets in the PC layout. The CD-i record lacks the word at offset 4, so offsets
// from 6 on move down by 2: 18 is read at 16. A missing record or a word beyond its end reads as
// 0.
int16 FestrelEngine::quiblyLevelWord(int16 offset) const {
	const byte *record = _quiblyLevelRecord;
	if (!record || offset < 0)
		return 0;
	if (_isCDi && offset > 5)
		offset -= 2;
	if ((uint32)offset + 2 > memberBytes(record))
		return 0;
	return (int16)(_isCDi ? READ_BE_UINT16(record + offset) : READ_UINT16(record + offset));
}

void FestrelEngine::swapQuiblyWordArray() {
	quibly()->swapAllWords();
}

// Sides are 0 up, 1 right, 2 down and 3 left, which is a walking direction divided by 2; the
// opposite side is (side + 2) % 4. Cell 7 has the neighbours 2, 8, 12 and 6, while cell 4 gives -1
// for sides 0 and 1, as it lies in the top right corner.
int16 FestrelEngine::quiblyNeighbour(int16 cell, int16 side) {
	switch (side) {
	case 0:
		return cell < 5 ? -1 : (int16)(cell - 5);
	case 1:
		return cell % 5 == 4 ? -1 : (int16)(cell + 1);
	case 2:
		return cell >= 20 ? -1 : (int16)(cell + 5);
	default:
		return cell % 5 == 0 ? -1 : (int16)(cell - 1);
	}
}

void FestrelEngine::setQuiblyNeighbours(int16 cell) {
	_quibly.upperCell = quiblyNeighbour(cell, 0);
	_quibly.rightCell = quiblyNeighbour(cell, 1);
	_quibly.lowerCell = quiblyNeighbour(cell, 2);
	_quibly.leftCell = quiblyNeighbour(cell, 3);
}

// Plays one level at most. The result stays 5 when the chase cannot start; otherwise it is what
// playQuibly() returns.
int16 FestrelEngine::quiblyGame(int16) {
	int16 result = 5;
	GameArea &area = _games[kQuibly];
	int16 previousTimeout = 0;
	if (_isCDi) {
		// The chase's members lie in the booths archive.
		area.lib = _mainLib;
		// Member numbers computed in the code are added to this base, which is 0 for quibly.qnb.
		// Member numbers read from the level record are used as they stand.
		_quiblyBaseId = 0x4000;
		if (area.lib && initQuibly()) {
			if (_cdiPointer)
				_cdiPointer->setSteeringAllowed(true);
			result = playQuibly();
			if (_cdiPointer)
				_cdiPointer->setSteeringAllowed(false);
		} else {
			tellGameNotStarted(gameFileName(area.lib, "quibly.qnb"));
		}
		// cleanUpQuibly() frees its groups through area.lib, so it has to run before the pointer
		// is cleared. The archive is borrowed from _mainLib and is therefore dropped, not closed.
		if (area.lib)
			cleanUpQuibly();
		area.lib = nullptr;
		return result;
	}
	if (!openQUONLib(&area.lib, &area.callbacks, assetPath("quibly.qnb"))) {
		tellGameNotStarted("quibly.qnb");
		return result;
	}
	_quiblyBaseId = 0;
	previousTimeout = _xp->setInactivityTimer(30);
	if (initQuibly())
		result = playQuibly();
	else
		tellGameNotStarted("quibly.qnb");
	cleanUpQuibly();
	_xp->setInactivityTimer(previousTimeout);
	closeQUONLib(&area.lib);
	return result;
}

bool FestrelEngine::initQuibly() {
	_xp->randomize();
	if (_isCDi) {
		// The reload is 50 / 12 = 4 or 60 / 12 = 5, close to the frame rate of 12 set below for
		// the other platform. The idle limit is 1500 or 1800 counts, 30 seconds' worth at that
		// rate.
		const int16 rate = _palMode ? 50 : 60;
		_curIntState->countdownReload = (int16)(rate / 12);
		_quiblyIdleLimit = (int16)(rate * 30);
	}
	_quiblyDecided = 0;
	_quiblyTransition = 0;
	_quiblyAnimating = 0;
	_quiblyConfirmed = -1;
	_quiblyRepeat = 0;
	if (!loadQuiblyBaseAssets())
		return false;
	if (!loadQuiblyRecord("QuiblyGlobal", _quiblyOrder, kQuiblyGlobalSize)) {
		// Each row receives the layouts 0, 1 and 2 in random order, in every second byte, with 3
		// marking a free slot. A drawn slot that is taken passes to the next free one, going
		// round: if slot 2 is taken, slot 0 is tried. A free slot remains for each k, so the
		// search ends.
		for (int row = 0; row < 10; row++) {
			_quibly.layoutCounters[row] = 0;
			byte *slots = _quiblyOrder + 6 * row;
			for (int s = 0; s < 3; s++) {
				slots[2 * s] = 3;
				slots[2 * s + 1] = 0;
			}
			for (byte k = 0; k < 3; k++) {
				int16 s = _xp->getRandom(3);
				if (s < 0 || s > 2)
					s = 0;
				while (slots[2 * s] != 3)
					s = (int16)((s + 1) % 3);
				slots[2 * s] = k;
			}
		}
	}
	const uint16 size = _isCDi ? kQuiblyRecordCDi : kQuiblyRecordPC;
	// The CD-i record is the longer one, so this buffer serves both sizes.
	byte record[kQuiblyRecordCDi];
	if (!loadQuiblyRecord("Quibly", record, size)) {
		_quibly.level = 1;
		if (!initQuiblyLevel())
			return false;
	} else {
		if (!readQuiblyState(record, size))
			warning("quiblyStateReadStream->pos() == recordSize");
		// The level selects both the member group and the row of _quiblyOrder, so a value outside
		// 1 to 12 must not get through.
		if (_quibly.level < 1 || _quibly.level > 12)
			_quibly.level = 1;
		// After a win the saved level is already the next one, so it begins from its start cell.
		// With won at 0 the level was left midway and is taken up again.
		if (!(_quibly.won == 0 ? resumeQuiblyLevel() : initQuiblyLevel()))
			return false;
	}
	if (!_isCDi)
		_xp->setFrameRate(12);
	return true;
}

bool FestrelEngine::loadQuiblyBaseAssets() {
	QUONLib *lib = _games[kQuibly].lib;
	if (!getQUONGroup(lib, _quiblyBaseId, 1)) {
		if (_isCDi)
			Common::fileWarning(libName(lib), "FestrelEngine::loadQuiblyBaseAssets(): The base group could not be loaded");
		return false;
	}
	_quiblyBase = memberAddr(lib, _quiblyBaseId);
	if (!_isCDi)
		return true;
	// Failing to open the help file does not stop the chase. _quiblyHelpOpen records the outcome,
	// so that the clean-up closes only a file that was opened.
	_quiblyHelpOpen = openRtf(&_quiblyHelpFile, "quibly.rtf", 0xBBB3, _quiblyHelpBuffers[0], _quiblyHelpBuffers[1],
	                          nullptr, &_quiblyHelpSet)
	                      ? 1
	                      : 0;
	if (_quiblyHelpOpen)
		setDsCallbacks(flashQuiblyHelpObjectCb);
	else
		warning("FestrelEngine::loadQuiblyBaseAssets(): The real-time file could not be opened");
	return true;
}

void FestrelEngine::cleanUpQuiblyBaseAssets() {
	if (_isCDi && _quiblyHelpOpen) {
		// The callback goes before the file does, so that it cannot be called for a closed file.
		setDsCallbacks(nullptr);
		closeRtf(&_quiblyHelpFile);
		_quiblyHelpOpen = 0;
	}
	freeQUONGroup(_games[kQuibly].lib, _quiblyBaseId, 1);
	_quiblyBase = nullptr;
}

bool FestrelEngine::initQuiblyLevelAssets() {
	QUONLib *lib = _games[kQuibly].lib;
	// Each level has its own block of 256 member numbers: level 3 is group 768, or 0x4300 with the
	// CD-i base.
	_quiblyLevelGroup = (int16)(_quiblyBaseId + _quibly.level * 256);
	if (!getQUONGroup(lib, _quiblyLevelGroup, 1)) {
		Common::fileWarning(libName(lib), "FestrelEngine::initQuiblyLevelAssets(): The level group could not be loaded");
		return false;
	}
	_quiblyLevelRecord = memberAddr(lib, _quiblyLevelGroup);
	uint32 largest = 0;
	// Four upright wall pictures come first, then five level ones, each set numbered consecutively
	// from the member in word 6 or 8. For i = 5 that is the second level picture, word 8 plus 1.
	for (int i = 0; i < 9; i++) {
		const bool vertical = i < 4;
		byte *&wall = vertical ? _quiblyVerticalWalls[i] : _quiblyHorizontalWalls[i - 4];
		wall = memberAddr(lib, (int16)(quiblyLevelWord(vertical ? 6 : 8) + (vertical ? i : i - 4)));
		if (!_isCDi && wall && memberBytes(wall) >= kPictureHeaderSize) {
			clearPictMSb(wall);
			// A window copied through the scratch picture lies in the wall's pixels.
			const int16 w = pictureShort(wall, kPictureWidth), h = pictureShort(wall, kPictureHeight);
			const uint32 held = memberBytes(getResolvedPtr(wall, kPicturePixels));
			if (w > 0 && h > 0)
				largest = MAX<uint32>(largest, MIN<uint32>((uint32)w * (uint32)h, held));
		}
	}
	if (_isCDi && !loadQuiblyHelpEntries())
		return false;
	if (!_isCDi) {
		if (_quiblyScratch.pixels)
			_xp->freeMem(_quiblyScratch.pixels);
		_quiblyScratch = XPPicDesc();
		// drawMovingWalls() copies windows the size of a wall picture, so the largest wall sets
		// the size needed. At least one byte is requested, so a null result can only mean that the
		// allocation failed.
		_quiblyScratch.pixels = _xp->allocMem(MAX<uint32>(largest, 1));
		_quiblyScratchSize = _quiblyScratch.pixels ? largest : 0;
		if (!_quiblyScratch.pixels)
			return false;
	}
	// Levels 10 to 12 share the last row. Level 12 with counter 1 reads byte 6 * 9 + 2 = 56. A
	// counter outside 0 to 2 gives 3, no layout, and the walls then keep the values already in
	// _quibly.
	_quiblyCappedLevel = MIN<int16>(_quibly.level, 10);
	const int16 row = (int16)(_quiblyCappedLevel - 1);
	const int16 counter = _quibly.layoutCounters[row];
	_quiblyLayout = (counter >= 0 && counter < 3) ? _quiblyOrder[6 * row + 2 * counter] : 3;
	// A layout takes 202 bytes: the start cell's word at 26, then four wall words for each of the
	// 25 cells. Layout 1, cell 7, side 2 is at 28 + 202 + 56 + 4 = 290.
	if (_quiblyLayout >= 0 && _quiblyLayout <= 2)
		for (int16 c = 0; c < kCells; c++)
			for (int16 s = 0; s < 4; s++)
				_quibly.walls[c][s] = quiblyLevelWord((int16)(28 + 202 * _quiblyLayout + 8 * c + 2 * s));
	const int16 left = quiblyLevelWord(18), top = quiblyLevelWord(20);
	const int16 width = quiblyLevelWord(22), height = quiblyLevelWord(24);
	// Right and bottom edges are inclusive, so neighbouring cells do not overlap. With left 10 and
	// width 30, cell 7 in column 2 runs from 70 to 99 and has its centre at 85.
	for (int16 c = 0; c < kCells; c++) {
		QuiblyRect &r = _quiblyCells[c];
		r.left = (int16)(left + (c % 5) * width);
		r.right = (int16)(r.left + width - 1);
		r.top = (int16)(top + (c / 5) * height);
		r.bottom = (int16)(r.top + height - 1);
		_quiblyCentres[c][0] = (int16)(r.left + (uint16)width / 2);
		_quiblyCentres[c][1] = (int16)(r.top + (uint16)height / 2);
	}
	if (_isCDi) {
		for (int i = 0; i < 10; i++)
			_quiblyWallLengths[i] = getQuiblySoundInfo(quiblyLevelWord(kWallSoundOffsets[i]));
		_quiblyWalkLengths[0] = getQuiblySoundInfo((int16)(_quiblyBaseId + 36));
		_quiblyWalkLengths[1] = getQuiblySoundInfo((int16)(_quiblyBaseId + 37));
	}
	return true;
}

bool FestrelEngine::initQuiblyLevel() {
	if (!initQuiblyLevelAssets())
		return false;
	// The assets must be loaded by now, as they supply the layout, the walls and the centres.
	// Without a layout the start cell of layout 0 is used.
	int16 start = quiblyLevelWord((int16)(26 + 202 * (_quiblyLayout <= 2 ? _quiblyLayout : 0)));
	if (start < 0 || start >= kCells) {
		warning("FestrelEngine::initQuiblyLevel(): The start cell %d is out of the maze", start);
		start = 0;
	}
	QuiblyState &q = _quibly;
	// With wallCell equal to cell no wall moves until Quibly reaches the centre of another cell.
	q.cell = q.wallCell = q.centreCell = start;
	setQuiblyNeighbours(start);
	q.won = 0;
	q.x = _quiblyCentres[start][0];
	q.y = _quiblyCentres[start][1];
	q.walkVelocity[0] = q.walkVelocity[1] = q.decidedVelocity[0] = q.decidedVelocity[1] = 0;
	q.currentDirection = q.decidedDirection = -2;
	q.facing = 2;
	initQuiblyLevelGraphics();
	return true;
}

bool FestrelEngine::resumeQuiblyLevel() {
	if (!initQuiblyLevelAssets())
		return false;
	QuiblyState &q = _quibly;
	// Saved cells outside the maze come from a spoilt record: start from the first cell.
	for (int16 *c : { &q.wallCell, &q.centreCell })
		if (*c < 0 || *c >= kCells)
			*c = 0;
	// The walls are drawn for wallCell, the cell they last settled for, while Quibly stands at the
	// last centre he reached. If the level was left while walls were moving, the two differ, and
	// updateQuiblyWalls() then runs that movement again.
	q.cell = q.wallCell;
	setQuiblyNeighbours(q.cell);
	q.x = _quiblyCentres[q.centreCell][0];
	q.y = _quiblyCentres[q.centreCell][1];
	initQuiblyLevelGraphics();
	return true;
}

void FestrelEngine::initQuiblyLevelGraphics() {
	QUONLib *lib = _games[kQuibly].lib;
	byte *colours = memberAddr(lib, quiblyLevelWord(0));
	_quiblyMaze = memberAddr(lib, quiblyLevelWord((!_isCDi && _displayMode != 0) ? 4 : 2));
	if (_quiblyMaze && memberBytes(_quiblyMaze) < kPictureHeaderSize)
		_quiblyMaze = nullptr;
	if (_isCDi) {
		initQuiblyLevelGraphicsCDi(colours);
		return;
	}
	clearPictMSb(_quiblyMaze);
	waitEvent(kXPEventTimer);
	_xp->stopCycle();
	// The maze goes opaque into layer 0 and then, with transparency on, into layer 1. The moving
	// walls are drawn over it in layer 1, so drawAllMovingWalls() has to come after both.
	_xp->setTransparency(false);
	displayColors(colours, 1, 0);
	displayPic(_quiblyMaze, (int16)_screenX, (int16)_screenY, 0);
	_xp->updateDisplay();
	_xp->setTransparency(true);
	displayColors(colours, 0, 0);
	displayColors(colours, 1, 1);
	displayPic(_quiblyMaze, (int16)_screenX, (int16)_screenY, 1);
	drawAllMovingWalls();
	QuiblyState &q = _quibly;
	q.frameCount = 1;
	q.frames[0] = memberAddr(lib, (int16)(_quiblyBaseId + (q.facing == 6 ? 35 : 34)));
	setUpSSprite(&_quiblySprite, 1, q.frames, 1, 0, 0);
	setSSpriteFrames(&_quiblySprite, 1, q.frames, 1);
	setSSpriteVelocity(&_quiblySprite, q.walkVelocity[0], q.walkVelocity[1]);
	displaySSprite(&_quiblySprite, q.x, q.y);
	animateSSprite(&_quiblySprite, 0);
	const byte *cycle = memberAddr(lib, quiblyLevelWord(10));
	if (cycle && memberBytes(cycle) >= 24) {
		XPCycleState states[4];
		quonCycleToXPCycle(cycle, states);
		_xp->startCycle(states);
	}
	_xp->updateDisplay();
}

void FestrelEngine::cleanUpQuiblyLevelGraphics() {
	if (_isCDi)
		QuonEngine::stopCycle();
	else
		_xp->stopCycle();
	forgetQuiblyHelp();
	// The record is set only once the level's group is loaded, so a null record means there is no
	// group to free. The picture pointers lead into members of the groups and are cleared so that
	// nothing reads them after the groups are freed.
	if (_quiblyLevelRecord)
		freeQUONGroup(_games[kQuibly].lib, _quiblyLevelGroup, 1);
	_quiblyLevelRecord = nullptr;
	_quiblyMaze = nullptr;
	for (byte *&w : _quiblyVerticalWalls)
		w = nullptr;
	for (byte *&w : _quiblyHorizontalWalls)
		w = nullptr;
	for (byte *&f : _quibly.frames)
		f = nullptr;
}

void FestrelEngine::cleanUpQuibly() {
	if (!vSave(_quiblyOrder, kQuiblyGlobalSize, "QuiblyGlobal"))
		warning("FestrelEngine::cleanUpQuibly(): The global save data could not be saved");
	const uint16 size = _isCDi ? kQuiblyRecordCDi : kQuiblyRecordPC;
	byte record[kQuiblyRecordCDi];
	if (!writeQuiblyState(record, size))
		warning("quiblyStateWriteStream->pos() == recordSize");
	if (!vSave(record, size, "Quibly"))
		warning("FestrelEngine::cleanUpQuibly(): The level data could not be saved");
	cleanUpQuiblyLevelGraphics();
	cleanUpQuiblyBaseAssets();
	if (!_isCDi) {
		if (_quiblyScratch.pixels)
			_xp->freeMem(_quiblyScratch.pixels);
		_quiblyScratch = XPPicDesc();
		_quiblyScratchSize = 0;
		_xp->setFrameRate(0);
		_xp->fillDisplay(0, 0);
		_xp->updateDisplay();
	}
}

// Returns 16 for a win, 5 when the player leaves through the help and 0 on quitting. The order
// within a pass matters: the location gives the cell and position, the direction is decided from
// them, the transition applies the decision and moves the sprite, and the walls react to the cell.
int16 FestrelEngine::playQuibly() {
	if (_isCDi)
		return playQuiblyCDi();
	int16 input = -1;
	// The flag is cleared only if the player goes on from the help, so leaving here shows the help
	// again next time.
	if (_quiblyFirstHelp && helpQuibly() == 0)
		return 5;
	_quiblyFirstHelp = 0;
	_xp->enableController();
	while (!shouldQuit()) {
		updateQuiblyLocation();
		if (_quibly.won == 1)
			return 16;
		uint32 value = 0;
		switch (_xp->getEvent(kXPEventNone, value, nullptr)) {
		case kXPEventButtonDown:
		case kXPEventInactivity:
			if (helpQuibly() == 0)
				return 5;
			_quiblyDecided = 0;
			break;
		case kXPEventJoystick:
			// input keeps its value between events, so a held direction goes on counting without
			// new ones. Only a deflected stick restarts the inactivity timer; letting go does not.
			if (value != 0)
				_xp->setInactivityTimer(30);
			input = xpDirToQUONDir(value);
			break;
		case kXPEventSoundDone:
			// The wall sound took the place of the walking sound. It has to be marked as over
			// first, because updateQuiblySound() leaves a running wall sound alone when Quibly
			// stands still.
			_quiblyWallSound = 0;
			updateQuiblySound();
			break;
		default:
			break;
		}
		updateQuiblyDirection(input);
		updateQuiblyTransition();
		updateQuiblyWalls();
		_xp->updateDisplay();
	}
	return 0;
}

// Inside the maze this only refreshes the position, the cell and its neighbours. Outside it, the
// method does not return until Quibly has left the screen or the engine quits, and it then records
// the win.
void FestrelEngine::updateQuiblyLocation() {
	QuiblyState &q = _quibly;
	const Common::Point at = getSSpriteLoc(&_quiblySprite);
	q.x = at.x;
	q.y = at.y;
	q.cell = -1;
	for (int16 c = 0; c < kCells; c++) {
		const QuiblyRect &r = _quiblyCells[c];
		if (q.x >= r.left && q.x <= r.right && q.y >= r.top && q.y <= r.bottom) {
			q.cell = c;
			setQuiblyNeighbours(c);
			break;
		}
	}
	if (q.cell != -1)
		return;
	const int16 left = quiblyLevelWord(18), top = quiblyLevelWord(20);
	const int16 width = quiblyLevelWord(22), height = quiblyLevelWord(24);
	// The horizontal sides are tested first, so they decide at a corner. The numbers passed are
	// the first of six walking pictures: 6 left, 0 right, 12 up and 18 down.
	if (q.x < left) {
		q.walkVelocity[0] = -kStep, q.walkVelocity[1] = 0;
		setQuiblySpriteDirection(6);
	} else if (q.x >= left + 5 * width) {
		q.walkVelocity[0] = kStep, q.walkVelocity[1] = 0;
		setQuiblySpriteDirection(0);
	} else if (q.y < top) {
		q.walkVelocity[0] = 0, q.walkVelocity[1] = -kStep;
		setQuiblySpriteDirection(12);
	} else if (q.y >= top + 5 * (height - 1)) {
		q.walkVelocity[0] = 0, q.walkVelocity[1] = kStep;
		setQuiblySpriteDirection(18);
	} else {
		warning("FestrelEngine::updateQuiblyLocation(): Error detecting direction to walk off screen");
	}
	const int32 screenLeft = _isCDi ? 0 : _screenX, screenRight = _isCDi ? 383 : _screenX + _screenWidth;
	const int32 screenTop = _isCDi ? 0 : _screenY, screenBottom = _isCDi ? 239 : _screenY + _screenHeight;
	int16 w = 0, h = 0;
	// The position counts as the middle of the picture, so half its size is added beyond each
	// edge. On CD-i a picture 40 pixels wide is walked until x is -20 or less, or 403 or more.
	if (_quiblyBase && memberBytes(_quiblyBase) >= kPictureHeaderSize) {
		w = (int16)(pictureShort(_quiblyBase, kPictureWidth) / 2);
		h = (int16)(pictureShort(_quiblyBase, kPictureHeight) / 2);
		// Quibly is no larger than the screen: a picture that claims more would keep the walk
		// going for minutes on an empty screen. He walks off half a screen at most.
		const int16 mostW = (int16)((screenRight - screenLeft) / 2), mostH = (int16)((screenBottom - screenTop) / 2);
		if (w > mostW || h > mostH) {
			Common::fileWarning(libName(_games[kQuibly].lib),
			                    "FestrelEngine::updateQuiblyLocation(): Quibly's picture is %d x %d pixels, larger than the screen",
			                    pictureShort(_quiblyBase, kPictureWidth), pictureShort(_quiblyBase, kPictureHeight));
			w = MIN(w, mostW);
			h = MIN(h, mostH);
		}
	}
	int32 x = q.x, y = q.y;
	while (!shouldQuit() && screenLeft - w < x && x < screenRight + w && screenTop - h < y && y < screenBottom + h) {
		// A walk-off without a way out of the screen would never end.
		if (q.walkVelocity[0] == 0 && q.walkVelocity[1] == 0)
			break;
		// playQuibly() is waiting for this method, so the loop has to move the sprite, refresh the
		// display and keep the sound going by itself.
		setSSpriteVelocity(&_quiblySprite, q.walkVelocity[0], q.walkVelocity[1]);
		animateSSprite(&_quiblySprite, 0);
		if (_isCDi) {
			flipQuiblyFrame();
			maintainQuiblySound();
		} else {
			_xp->updateDisplay();
			uint32 value;
			if (_xp->getEvent(kXPEventSoundDone, value, nullptr) == kXPEventSoundDone)
				updateQuiblySound();
		}
		const Common::Point now = getSSpriteLoc(&_quiblySprite);
		x = now.x;
		y = now.y;
	}
	q.x = (int16)x;
	q.y = (int16)y;
	if (_isCDi)
		abortSoundMap();
	else
		_xp->stopSound();
	// The win counts even if the loop ended because the engine is quitting. After level 12 comes
	// level 10 again, so the last three levels repeat.
	q.won = 1;
	q.level = (int16)(q.level + 1);
	if (q.level == 13)
		q.level = 10;
	// _quiblyCappedLevel still belongs to the level just played, although q.level has moved on.
	// That row's counter goes 0, 1, 2 and back to 0, which selects another layout on the next
	// visit.
	int16 &counter = q.layoutCounters[_quiblyCappedLevel - 1];
	counter = (int16)(counter + 1);
	if (counter >= 3)
		counter = 0;
}

void FestrelEngine::clearPictMSb(byte *picture) {
	if (!picture || memberBytes(picture) < kPictureHeaderSize || (pictureWord(picture, 0) & 0x100))
		return;
	byte *pixels = getResolvedPtr(picture, kPicturePixels);
	const int16 w = pictureShort(picture, kPictureWidth), h = pictureShort(picture, kPictureHeight);
	if (!pixels || w <= 0 || h <= 0)
		return;
	// Clears the top bit of each pixel, so 0x85 becomes 0x05. The count is limited by the member's
	// real size, as the header may claim more pixels than it holds.
	const uint32 count = MIN<uint32>((uint32)w * (uint32)h, memberBytes(pixels));
	for (uint32 i = 0; i < count; i++)
		pixels[i] &= 0x7F;
}

// Draws only the window rect of a picture, given as x, y, width and height on the screen. The
// window is packed row by row into the scratch picture, which is then shown as a small picture of
// its own.
void FestrelEngine::displayPicClipHack(const byte *picture, int16 x, int16 y, const int16 rect[4], int16 layer) {
	if (!picture || !_quiblyScratch.pixels || memberBytes(picture) < kPictureHeaderSize)
		return;
	const byte *pixels = getResolvedPtr(picture, kPicturePixels);
	const int16 pw = pictureShort(picture, kPictureWidth), ph = pictureShort(picture, kPictureHeight);
	// This takes the picture's top left corner to lie at the screen origin, so a window left of or
	// above it is refused.
	const int16 col = (int16)(rect[0] - _screenX), row = (int16)(rect[1] - _screenY);
	int16 w = rect[2], h = rect[3];
	if (!pixels || (pictureWord(picture, 0) & 0x100) || col < 0 || row < 0 || w <= 0 || h <= 0)
		return;
	// Only the part of the window inside the picture and the scratch buffer is copied.
	w = MIN<int16>(w, (int16)(pw - col));
	h = MIN<int16>(h, (int16)(ph - row));
	// The second test finds the end of the window's last row. With a picture 384 wide, row 10,
	// height 4, column 20 and width 8, the pixels must reach 13 * 384 + 28 = 5020 bytes.
	if (w <= 0 || h <= 0 || (uint32)w * (uint32)h > _quiblyScratchSize ||
	    (uint32)(row + h - 1) * (uint32)pw + (uint32)(col + w) > memberBytes(pixels))
		return;
	XpLib::blit(pixels + row * pw + col, (uint16)pw, _quiblyScratch.pixels, (uint16)w, (uint16)w, (uint16)h);
	_quiblyScratch.width = w;
	_quiblyScratch.height = h;
	_quiblyScratch.flags = (pictureWord(picture, 0) & 2) ? XPPicDesc::kFlagTransparent : 0;
	_xp->displayPic(_quiblyScratch, (int16)(pictureShort(picture, kPictureX) + x + rect[0]),
	                (int16)(pictureShort(picture, kPictureY) + y + rect[1]), layer);
}

// --- Movement, turning and moving walls ---

void FestrelEngine::updateQuiblyDirection(int16 input) {
	// On CD-i the argument is ignored and the controller is read here instead.
	if (_isCDi) {
		ccReadController(0, &_quiblyController);
		input = _quiblyController.direction;
	}
	QuiblyState &q = _quibly;
	const int16 c = q.cell;
	const bool inMaze = c >= 0 && c < kCells;
	const bool onCentre = inMaze && q.x == _quiblyCentres[c][0] && q.y == _quiblyCentres[c][1];
	// At a centre, a walking direction without a fixed wall (2) takes effect at once, so that a
	// turn is not missed while the repeats are counted.
	if (onCentre && !_quiblyTransition && walkingDirection(input) && q.walls[c][input / 2] != 2) {
		_quiblyConfirmed = input;
		_quiblyRepeat = 3;
		_quiblyLastInput = input;
	} else if (input == _quiblyLastInput) {
		// Elsewhere an input has to hold: its first pass sets the count to 0 and the next three
		// raise it to 3, so it is confirmed on the fourth pass. Letting go (-1) is delayed in the
		// same way, and nothing is confirmed during a turn.
		_quiblyRepeat++;
		if (_quiblyRepeat > 2 && !_quiblyTransition)
			_quiblyConfirmed = _quiblyLastInput;
	} else {
		_quiblyRepeat = 0;
		_quiblyLastInput = input;
	}
	int16 d = _quiblyConfirmed;
	if (_quiblyConfirmed >= 0 && (_quiblyConfirmed & 1)) {
		// A diagonal: the orthogonal direction before it, or the one after it when only that
		// side is open.
		const int16 preferred = (int16)(_quiblyConfirmed == 7 ? 6 : _quiblyConfirmed - 1);
		// Direction 7 prefers 6 and falls back to (6 + 2) % 8 = 0; direction 3 prefers 2 and falls
		// back to 4.
		const int16 fallback = (int16)((preferred + 2) % 8);
		const auto blocking = [&](int16 dir) {
			const int16 w = inMaze ? q.walls[c][dir / 2] : 0;
			return w == 2 || w == 3;
		};
		// If both sides are blocked the preferred one is kept, and decideDirection() then deals
		// with the wall.
		d = (blocking(preferred) && !blocking(fallback)) ? fallback : preferred;
	}
	_quiblyDecided = 0;
	if (_quiblyConfirmed == -1) {
		_quiblyDecided = 1;
		q.decidedDirection = q.facing == 6 ? -3 : -2;
		q.decidedVelocity[0] = q.decidedVelocity[1] = 0;
	} else {
		q.decidedDirection = d;
		decideDirection();
		if (_isCDi)
			_curIntState->count = _quiblyIdleLimit;
	}
}

// Turns the wanted direction into a velocity that keeps Quibly on the lines through the cell
// centres. It may replace decidedDirection when he first has to return to a centre.
void FestrelEngine::decideDirection() {
	QuiblyState &q = _quibly;
	const int16 d = q.decidedDirection;
	if (!walkingDirection(d))
		return;
	_quiblyDecided = 1;
	const int16 c = q.cell;
	if (c < 0 || c >= kCells)
		return;
	const bool horizontal = d == 2 || d == 6;
	const int16 cx = _quiblyCentres[c][0], cy = _quiblyCentres[c][1];
	const int16 along = horizontal ? q.x : q.y, across = horizontal ? q.y : q.x;
	const int16 centreAlong = horizontal ? cx : cy, centreAcross = horizontal ? cy : cx;
	const int16 wall = q.walls[c][d / 2];
	if (across == centreAcross) {
		// Walls stop him only at the centre. A wall of kind 3 is up while its cell is the current
		// one, so it blocks like a fixed wall; the direction stays, and he walks on the spot.
		if (along == centreAlong && (wall == 2 || wall == 3))
			q.decidedVelocity[0] = q.decidedVelocity[1] = 0;
		else
			stepVelocity(d, q.decidedVelocity);
		return;
	}
	// He is between centres and wants to turn aside. Behind a fixed wall there is nothing to turn
	// into, so he stops where he is.
	if (wall == 2) {
		q.decidedVelocity[0] = q.decidedVelocity[1] = 0;
		return;
	}
	// Otherwise he first walks back to the centre. Wanting to go right at y 51 with the centre at
	// 45, he gets direction 0 and needs two steps of 3 before he can turn.
	if (horizontal)
		q.decidedDirection = cy < q.y ? 0 : 4;
	else
		q.decidedDirection = cx < q.x ? 6 : 2;
	stepVelocity(q.decidedDirection, q.decidedVelocity);
}

// n counts from 1, so picture 35 is member base + 34. The velocity is cleared because Quibly
// stands still while a turning picture shows.
void FestrelEngine::animateTransition(int16 n) {
	_quibly.frameCount = 1;
	_quibly.frames[0] = memberAddr(_games[kQuibly].lib, (int16)(_quiblyBaseId + n - 1));
	setSSpriteFrames(&_quiblySprite, 1, _quibly.frames, 1);
	_quibly.walkVelocity[0] = _quibly.walkVelocity[1] = 0;
}

void FestrelEngine::setQuiblySpriteDirection(int16 firstMember) {
	_quibly.frameCount = 6;
	for (int16 i = 0; i < 6; i++)
		_quibly.frames[i] = memberAddr(_games[kQuibly].lib, (int16)(_quiblyBaseId + firstMember + i));
	setSSpriteFrames(&_quiblySprite, 6, _quibly.frames, 1);
}

// A change of direction takes at least two passes: one shows the turning picture, a later one sets
// the walking or standing pictures and the velocity held in _quiblyPending. Going from up to down
// shows picture 27, then 25, and only then the walking pictures.
void FestrelEngine::updateQuiblyTransition() {
	QuiblyState &q = _quibly;
	if (_quiblyTransition) {
		const int16 t = _quiblyTo;
		bool ended = true;
		switch (t) {
		case -3:
			animateTransition(36);
			break;
		case -2:
			animateTransition(35);
			break;
		case 0:
		case 4:
			// A half turn shows a second turning picture before the walking pictures.
			if (_quiblyFrom == 4 - t) {
				animateTransition(t == 0 ? 28 : 25);
				// With _quiblyFrom now equal to the target, the next pass fails the half-turn test
				// and ends the turn.
				_quiblyFrom = t;
				ended = false;
			} else {
				setQuiblySpriteDirection(t == 0 ? 12 : 18);
			}
			break;
		case 2:
			setQuiblySpriteDirection(0);
			break;
		case 6:
			setQuiblySpriteDirection(6);
			break;
		default:
			break;
		}
		if (ended) {
			_quiblyTransition = 0;
			// The turning picture set the velocity to 0, so the one decided at the start of the
			// turn is put in place here. Standing keeps it at 0.
			if (walkingDirection(t)) {
				q.walkVelocity[0] = _quiblyPending[0];
				q.walkVelocity[1] = _quiblyPending[1];
			}
			q.currentDirection = t;
			// Only left and right change the facing, so after walking up or down Quibly stands
			// turned to the side he last faced.
			if (t == 6 || t == 2)
				q.facing = t;
		}
	} else if (_quiblyDecided) {
		_quiblyDecided = 0;
		if (q.decidedDirection == q.currentDirection) {
			q.walkVelocity[0] = q.decidedVelocity[0];
			q.walkVelocity[1] = q.decidedVelocity[1];
		} else {
			_quiblyTransition = 1;
			_quiblyFrom = q.currentDirection;
			_quiblyTo = q.decidedDirection;
			_quiblyPending[0] = q.decidedVelocity[0];
			_quiblyPending[1] = q.decidedVelocity[1];
			const int16 n = kTurnPictures[turnIndex(_quiblyFrom)][turnIndex(_quiblyTo)];
			if (n)
				animateTransition(n);
		}
	}
	setSSpriteVelocity(&_quiblySprite, q.walkVelocity[0], q.walkVelocity[1]);
	animateSSprite(&_quiblySprite, 0);
	if (_isCDi && viewPortAt(0))
		setFlip(viewPortAt(0));
	// Mode 1 is walking or turning, 0 standing, and 2 walking on the spot against a wall.
	int16 mode = 1;
	if (q.currentDirection == -2 || q.currentDirection == -3)
		mode = 0;
	else if (q.walkVelocity[0] == 0 && q.walkVelocity[1] == 0 && !_quiblyTransition)
		mode = 2;
	if (_isCDi)
		_quiblySoundMode = mode;
	else
		setQuiblySound(mode);
}

// Tells whether both cells hold a wall of kind 1 on their common side. Such a wall is down while
// Quibly is in either cell, so it must not move when he crosses between them.
bool FestrelEngine::quiblySharedSinker(int16 cell, int16 side, int16 other) const {
	return other >= 0 && quiblyNeighbour(cell, side) == other && _quibly.walls[other][(side + 2) % 4] == 1;
}

// A wall of kind 1 is down and one of kind 3 is up while Quibly is in its cell, and the reverse
// once he is elsewhere. Reaching a new centre therefore moves the walls of both the new cell and
// wallCell, the cell left behind.
void FestrelEngine::updateQuiblyWalls() {
	QuiblyState &q = _quibly;
	if (!_quiblyAnimating) {
		const int16 c = q.cell;
		if (c >= 0 && c < kCells && q.x == _quiblyCentres[c][0] && q.y == _quiblyCentres[c][1]) {
			q.centreCell = c;
			const int16 p = q.wallCell;
			if (c != p && p >= 0 && p < kCells) {
				_quiblySinking = _quiblyRising = 0;
				bool moving = false;
				for (int16 s = 0; s < 4; s++) {
					const int16 wc = q.walls[c][s], wp = q.walls[p][s];
					if (wc == 3)
						_quiblyRising++;
					// The two counts serve only to choose the sound; a shared wall of kind 1 is
					// left out of them because it stays down.
					if (wc == 1 && !quiblySharedSinker(c, s, p))
						_quiblySinking++;
					if (wp == 3)
						_quiblySinking++;
					if (wp == 1 && !quiblySharedSinker(p, s, c))
						_quiblyRising++;
					moving |= wc == 1 || wc == 3 || wp == 1 || wp == 3;
				}
				// Without moving walls wallCell keeps its old value. That does no harm, since
				// neither cell then has a wall that would need to move later.
				if (moving) {
					_quiblyAnimating = 1;
					_quiblyStep = 1;
					animateWalls();
				}
			}
		}
		return;
	}
	// Steps 2 to 5 follow one per pass, and a sixth pass draws step 5 again and ends the movement.
	// q.cell is read anew each time, so Quibly must still be in the same cell by then, up to 15
	// pixels past its centre.
	_quiblyStep++;
	if (_quiblyStep > 5) {
		_quiblyAnimating = 0;
		_quiblyStep = 5;
	}
	animateWalls();
	// This has to follow the last animateWalls(), which still needs the old wallCell to draw the
	// walls of the cell left behind.
	if (!_quiblyAnimating)
		q.wallCell = q.cell;
}

void FestrelEngine::animateWalls() {
	const int16 c = _quibly.cell, p = _quibly.wallCell, step = _quiblyStep;
	if (c < 0 || c >= kCells || p < 0 || p >= kCells)
		return;
	for (int16 s = 0; s < 4; s++) {
		const bool upright = s == 1 || s == 3;
		const int16 w = _quibly.walls[c][s];
		// For a sinking wall, step 1 shows level picture 4 or upright picture 3 and step 5 gives 0
		// and -1, which drawMovingWalls() limits to 0, no wall. Rising walls count up with the
		// step, and an upright one is full at 4.
		if (w == 1 && !quiblySharedSinker(c, s, p)) {
			drawMovingWalls(c, s, (int16)(5 - step), (int16)(4 - step));
			_quiblyWallSound = upright ? 1 : 5;
		} else if (w == 3) {
			drawMovingWalls(c, s, step, step);
			_quiblyWallSound = upright ? 4 : 8;
		}
	}
	for (int16 s = 0; s < 4; s++) {
		const bool upright = s == 1 || s == 3;
		const int16 w = _quibly.walls[p][s];
		if (w == 1 && !quiblySharedSinker(p, s, c)) {
			drawMovingWalls(p, s, step, step);
			_quiblyWallSound = upright ? 2 : 6;
		} else if (w == 3) {
			drawMovingWalls(p, s, (int16)(5 - step), (int16)(4 - step));
			_quiblyWallSound = upright ? 3 : 7;
		}
	}
	// The loops leave the sound of the last wall they drew. The first step replaces it with 9 when
	// several walls only sink, or with 10 when several rise or one rises while others sink; a lone
	// moving wall keeps its own sound.
	if (step == 1) {
		if (_quiblyRising == 0 && _quiblySinking > 1)
			_quiblyWallSound = 9;
		else if (_quiblyRising > 1 || (_quiblyRising == 1 && _quiblySinking > 0))
			_quiblyWallSound = 10;
		if (!_isCDi)
			playWallSound();
	} else if (_isCDi) {
		_quiblyWallSound = 0;
	}
	if (_isCDi && viewPortAt(1))
		setFlip(viewPortAt(1));
}

// h is the height picture of a level wall and v that of an upright one; side decides which is
// used, and 0 draws no wall. The maze is put back first over the full wall's area, as a lower
// picture would otherwise leave parts of the previous one showing.
void FestrelEngine::drawMovingWalls(int16 cell, int16 side, int16 h, int16 v) {
	if (cell < 0 || cell >= kCells)
		return;
	h = CLIP<int16>(h, 0, 5);
	v = CLIP<int16>(v, 0, 4);
	const QuiblyRect &r = _quiblyCells[cell];
	const int16 ix = quiblyLevelWord(14), iy = quiblyLevelWord(16);
	int16 x, y;
	switch (side) {
	// The sides meet at the same place: with left 70 and width 30, the right wall of cell 7 is at
	// 99 - ix, and the left wall of cell 8 at 100 - ix - 1.
	case 3:
		x = (int16)(r.left - ix - 1), y = (int16)(r.top + iy + 1);
		break;
	case 1:
		x = (int16)(r.right - ix), y = (int16)(r.top + iy + 1);
		break;
	case 0:
		x = (int16)(r.left + ix + 1), y = (int16)(r.top - iy - 1);
		break;
	default:
		x = (int16)(r.left + ix + 1), y = (int16)(r.bottom - iy);
		break;
	}
	const bool upright = side == 1 || side == 3;
	// The last picture of each set is the full wall, and its size serves as the window for each
	// height.
	const byte *sizer = upright ? _quiblyVerticalWalls[3] : _quiblyHorizontalWalls[4];
	const int16 frame = upright ? v : h;
	const byte *wall = frame ? (upright ? _quiblyVerticalWalls[frame - 1] : _quiblyHorizontalWalls[frame - 1]) : nullptr;
	int16 rect[4] = { x, y, 0, 0 };
	if (sizer && memberBytes(sizer) >= kPictureHeaderSize) {
		rect[2] = pictureShort(sizer, kPictureWidth);
		rect[3] = pictureShort(sizer, kPictureHeight);
	}
	const bool drawn = wall && memberBytes(wall) >= kPictureHeaderSize;
	if (_isCDi) {
		byte *vp1 = viewPortAt(1);
		if (!vp1)
			return;
		for (int i = 0; i < 4; i++)
			WRITE_BE_UINT16(_quiblyClip + 2 * i, (uint16)rect[i]);
		// The clip limits the maze to the wall's window. It has to be cleared again before the
		// wall is drawn, or it would go on limiting later drawing.
		_clipRect = _quiblyClip;
		if (_quiblyMaze)
			drawPic(_quiblyMaze, vp1, 0, 0);
		_clipRect = nullptr;
		if (drawn)
			drawPic(const_cast<byte *>(wall), vp1, x, y);
		return;
	}
	displayPicClipHack(_quiblyMaze, 0, 0, rect, 1);
	if (drawn)
		displayPic(wall, x, y, 1);
}

// Draws the walls at full height as they stand with Quibly in q.cell, without any movement.
void FestrelEngine::drawAllMovingWalls() {
	const QuiblyState &q = _quibly;
	for (int16 i = 0; i < kCells; i++)
		for (int16 s = 0; s < 4; s++) {
			const int16 n = quiblyNeighbour(i, s);
			// A fixed wall is drawn only if both cells have it as 2, so a side with 2 in one cell
			// alone gets none here. Each such wall is drawn twice, once from either cell, at the
			// same place.
			if (n >= 0 && q.walls[i][s] == 2 && q.walls[n][(s + 2) % 4] == 2)
				drawMovingWalls(i, s, 5, 4);
		}
	const int16 c = q.cell;
	for (int16 i = 0; i < kCells; i++) {
		// The current cell's walls of kind 1 are down, so that cell is skipped; a neighbour's wall
		// is left out too when it is the same shared wall.
		if (i == c)
			continue;
		for (int16 s = 0; s < 4; s++)
			if (q.walls[i][s] == 1 && !(c >= 0 && c < kCells && quiblyNeighbour(i, s) == c && q.walls[c][(s + 2) % 4] == 1))
				drawMovingWalls(i, s, 5, 4);
	}
	if (c >= 0 && c < kCells)
		for (int16 s = 0; s < 4; s++)
			if (q.walls[c][s] == 3)
				drawMovingWalls(c, s, 5, 4);
}

void FestrelEngine::playSoundMapQuibly(int16 member) {
	QUONLib *lib = _games[kQuibly].lib;
	if (_isCDi) {
		byte *map = memberAddr(lib, member);
		if (map)
			playSoundMap(map);
		return;
	}
	const byte *data = getQUONMember(lib, member);
	if (data && memberSize(lib, member))
		_xp->playSound(data, memberSize(lib, member), kQuiblySoundRate);
}

// Ids count from 1, so id 1 uses the first offset, 636, and 0 means there is nothing to play. The
// walking sound is stopped first and starts again when playQuibly() hears that the wall sound is
// done.
void FestrelEngine::playWallSound() {
	if (_quiblyWallSound == 0)
		return;
	if (!_isCDi)
		_xp->stopSound();
	if (_quiblyWallSound >= 1 && _quiblyWallSound <= 10)
		playSoundMapQuibly(quiblyLevelWord(kWallSoundOffsets[_quiblyWallSound - 1]));
}

void FestrelEngine::setQuiblySound(int16 mode) {
	// updateQuiblyTransition() calls this on each pass, so without this test the sound would start
	// over every time.
	if (mode == _quiblySoundMode)
		return;
	_quiblySoundMode = mode;
	updateQuiblySound();
}

// This also runs when a sound ends, which is what repeats the walking sound. In mode 0 the sound
// is stopped only if no wall sound is marked as playing, so that one can finish.
void FestrelEngine::updateQuiblySound() {
	if (_quiblySoundMode == 1)
		playSoundMapQuibly((int16)(_quiblyBaseId + 36));
	else if (_quiblySoundMode == 2)
		playSoundMapQuibly((int16)(_quiblyBaseId + 37));
	else if (_quiblyWallSound == 0 && !_isCDi)
		_xp->stopSound();
}

} // End of namespace Festrel
