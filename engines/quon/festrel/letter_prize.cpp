// The letter prize: the side show that counts the letter a won game earns, plays its award and
// sends the player back to that game's booth. The PC plays the award from the booth animation
// file, the CD-i as a disc animation; the last letter of a set on a CD-i player with full-motion
// video first plays a lead-in, the letter on both planes and one of thirty clips in turn.

#include "common/endian.h"
#include "common/textconsole.h"

#include "quon/cdi/compositor.h"
#include "quon/cdi/devices.h"
#include "quon/festrel/festrel.h"
#include "quon/xplib/xplib.h"

namespace Festrel {

using namespace Quon;

namespace {

// Counts the letter a won game earns and plays its award: a PC booth animation, a CD-i disc
// animation, or a full-motion sequence of lead-in, letter and clip. The full-motion stages share
// one open file, one buffer set and the engine's letter blocks, so a stage must be finished with
// them before the next opens its file. While pumpLetterPlay waits, the picture, palette and video
// callbacks change what the two planes show and advance the counters it watches. letterFmvTerm
// releases everything, either between stages, keeping the pictures still on screen, or at the end.
FestrelEngine *letterEngine() {
	return static_cast<FestrelEngine *>(Quon::g_engine);
}

const int16 kFullSet = 15;
const int16 kLastLetter = 16;
const int16 kDemoLetters = 6;

// The disc animations of the letters: file, its records, each letter's picture count and the
// second label of the two endings.
const char *const kLetterFile = "winletr.rtf";
const uint16 kLetterRecord = 0x205B;
const uint16 kLetterCounts[kLastLetter] = { 5, 4, 6, 5, 9, 6, 7, 6, 8, 5, 3, 4, 4, 6, 6, 6 };
const uint32 kEndingLabels[2] = { 0x20690002, 0x206A0002 };
const uint16 kEndingCounts[2] = { 217, 200 };
const uint32 kFinishLabel = 0x206B0000;
const uint32 kFinishMap = 0x205B0010;
const uint16 kFinishCount = 11;

// The full-motion award's files.
const char *const kAwardFile = "winfmv.rtf";
const uint16 kAwardRecord = 0xBB9A;
const uint32 kLeadInMap = 0xBB9A0000;
const uint32 kLeadInLabels[6] = { 0xBB9A0003, 0xBB9A0001, 0xBB9A0004, 0xBB9A0006, 0xBB9A0002, 0xBB9A0005 };
// Runs in step with kLeadInLabels, as both are indexed by clip % 6. Clip 8 gives index 2, hence
// label 0xBB9A0004 and cycle set 1.
const byte kLeadInCycleSets[6] = { 0, 1, 1, 1, 0, 1 };
// By ending: the first (letter 15), the second (letter 16).
const uint32 kEndingAnimLabels[2] = { 0xBB9C0000, 0xBB9B0000 };
const uint32 kEndingMaps[2] = { 0xBB9A0002, 0xBB9A0001 };
// Picture counts at which plane B changes: first to the animation's opening picture, then to the
// lead-in picture. With { 10, 260 } the eleventh picture makes the first change, because the count
// is compared before it is raised.
const int16 kSwitchPoints[2][2] = { { 10, 260 }, { 10, 230 } };
const struct ClipFile {
	const char *name;
	uint16 id;
} kClipFiles[2] = { { "fmvclips1.rtf", 0xB4CA }, { "fmvclips2.rtf", 0x81CA } };
// Clips 0 to 14 lie in the first file and 15 to 29 in the second, so clip / 15 names the file and
// clip % 15 the entry in it.
const int16 kClipsPerFile = 15;
const uint32 kClipVideoBytes = 2324;
const uint32 kClipAudioBytes = 2304;

const char *const kClipRecord = "PennantsFestrel";

// Display instructions.
const uint32 kStartAddress = 0x40000000;
const uint32 kRunLengthPictures = 0x78000402;
const uint32 kNoOperation = 0x10000000;
const int32 kStartColumn = 0;
const int32 kFileTypeColumn = 3;
const int32 kLetterPaletteInstruction = 150;
const uint16 kViewPortFlipped = 0x0001;
const int kPicturePixels = 18;

// The user value of a palette buffer that waits to be loaded.
const uint32 kPaletteWaiting = 0x100;
const uint32 kRecordEntrySize = 20;

// The rotations of the two colour-cycle sets: first, last.
const uint16 kRotations[7][2] = { { 240, 242 }, { 243, 245 }, { 246, 248 },
	                              { 240, 242 }, { 244, 246 }, { 248, 250 }, { 252, 254 } };
const byte kRotationDelay = 9;

// A missing view port counts as not flipped. Here the flag marks a plane that letterFmvClear has
// blanked, and letterFmvAnim tests it to know that the plane must be switched on again.
bool viewPortFlipped(const byte *viewPort) {
	return viewPort && (READ_BE_UINT16(viewPort) & kViewPortFlipped);
}

// The view port must exist; callers test it first. The other flag bits are preserved.
void setViewPortFlag(byte *viewPort, bool flipped) {
	const uint16 flags = READ_BE_UINT16(viewPort);
	WRITE_BE_UINT16(viewPort, flipped ? (flags | kViewPortFlipped) : (flags & ~kViewPortFlipped));
}

} // End of anonymous namespace

void letterFmvAnimCb(uint32 reason, DsBuffer *buffer) {
	letterEngine()->letterFmvAnim(reason, buffer);
}

void letterFmvClutCb(uint32 reason, DsBuffer *buffer) {
	letterEngine()->letterFmvClut(reason, buffer);
}

void letterFmvVideoCb(uint32 reason, uint32 events) {
	letterEngine()->letterFmvVideo(reason, events);
}

// Returns the place to go next: the booth of the game just won, the main entrance when previousId
// is no game, or the end of the demo once its sixth letter is won.
int16 FestrelEngine::winALetter(int16 previousId) {
	if (_isCDi)
		_awardRunning = 1;
	_lettersWon++;
	if (_isDemo && _lettersWon == kDemoLetters)
		return kEndDemo;
	// The fifteenth win alternates between two endings. On the PC a toggle of 0 plays letter 15
	// and a toggle of 1 plays 16; on the CD-i it is the other way round. Flipping the toggle makes
	// the next full set take the other ending.
	if (_lettersWon == kFullSet) {
		if (_letterToggle != (_isCDi ? 1 : 0))
			_lettersWon = kLastLetter;
		_letterToggle = !_letterToggle;
	}
	if (!_isCDi) {
		// Letters follow one another in the booth file: the full game's letter 1 is animation 32
		// and letter 16 is 47, while the demo's letter 1 is 26.
		playAV(_avFile, (int16)(_lettersWon + (_isDemo ? 25 : 31)), (int16)_screenWidth, (int16)_screenHeight,
		       (int16)_screenX, (int16)_screenY);
	} else {
		const int16 n = _lettersWon;
		if (!_fmvAvailable || n < kFullSet) {
			if (n < 1 || n > kLastLetter) {
				warning("FestrelEngine::winALetter(): The letter count %d is out of range", n);
			} else {
				int16 labels = 1;
				// The record number goes in the upper 16 bits of the label. Letter 3 gives
				// 0x205D0000 with 6 pictures, and its map is entry 2 of the first record,
				// 0x205B0002.
				_rlaRecords[0] = (uint32)(kLetterRecord + n - 1) << 16;
				_rlaCounts[0] = kLetterCounts[n - 1];
				// The two endings have a second label in the same record: letter 15 plays
				// 0x20690000 and then has 0x20690002 with 217 pictures.
				if (n >= kFullSet) {
					_rlaRecords[1] = kEndingLabels[n - kFullSet];
					_rlaCounts[1] = kEndingCounts[n - kFullSet];
					labels = 2;
				}
				if (initRla(kLetterFile, kLetterRecord, (int32)(((uint32)kLetterRecord << 16) + n - 1), labels, _rlaRecords,
				            _rlaCounts, 0) == 0)
					doRla(_rlaRecords[0], nullptr);
			}
		} else {
			// The result is not needed: whether the sequence played through, was cut short or
			// failed, the finishing animation from the letter file follows.
			letterFmv(n == kFullSet, 0);
			_rlaRecords[0] = kFinishLabel;
			_rlaCounts[0] = kFinishCount;
			if (initRla(kLetterFile, kLetterRecord, (int32)kFinishMap, 1, _rlaRecords, _rlaCounts, 0) == 0)
				doRla(kFinishLabel, nullptr);
		}
		// Reached on every CD-i path, also when the letter was out of range or initRla failed.
		termRla();
	}
	// Either ending, 15 or 16, closes the set, so the next win counts as letter 1 again.
	if (_lettersWon > 14)
		_lettersWon = 0;
	if (_isCDi)
		_awardRunning = 0;
	if (previousId >= kZimmGame && previousId <= kRimbexGame) {
		if (_isDemo)
			_demoWins[previousId - kZimmGame]++;
		return boothOf(previousId);
	}
	return kMainEntrance;
}

// Returns the clip to play and stores the number after it, so that the clips continue in turn in a
// later session. 0xFF means that the number has not been fetched yet; if none was saved or the
// saved one is out of range, the turn starts at a random clip.
int16 FestrelEngine::letterFmvClip() {
	if (_letterClip == 0xFF) {
		if (!nvLoad(&_letterClip, kClipRecord, 1))
			_letterClip = (byte)_rnd.getRandomNumber(kLetterClips - 1);
		if (_letterClip >= kLetterClips) {
			warning("FestrelEngine::letterFmvClip(): The saved clip number %u is out of range", _letterClip);
			_letterClip = (byte)_rnd.getRandomNumber(kLetterClips - 1);
		}
	}
	const int16 clip = _letterClip;
	if (++_letterClip >= kLetterClips)
		_letterClip = 0;
	nvSave(&_letterClip, kClipRecord, 1);
	return clip;
}

// Builds both colour-cycle sets once. Set 0 takes the first three rows of kRotations and leaves
// its fourth slot unset; set 1 takes the remaining four. In a set, the 16-bit switches of the four
// slots come first, at bytes 0 to 7, and the pointers to the rotations follow from byte 8.
void FestrelEngine::fillLetterCycleSets() {
	if (_letterCyclesFilled)
		return;
	_letterCyclesFilled = true;
	int rotation = 0;
	for (int set = 0; set < 2; set++) {
		byte *s = _letterCycleSets[set];
		for (int slot = 0; slot < 4; slot++) {
			if (set == 0 && slot == 3)
				break;
			byte *r = _letterRotations[rotation];
			WRITE_UINT16(r, kRotations[rotation][0]);
			WRITE_UINT16(r + 2, kRotations[rotation][1]);
			r[4] = kRotationDelay;
			r[5] = 0;
			WRITE_UINT16(s + 2 * slot, 1);
			setResolvedPtr(s, 8 + 4 * slot, r);
			rotation++;
		}
	}
}

// Replaces whatever the block held, so earlier pointers into it are dead after this call. Pass
// shown for memory whose bus address goes into a display instruction; it is then registered with
// the compositor until the block is freed.
byte *FestrelEngine::allocLetterBlock(LetterBlock &block, uint32 size, bool shown) {
	freeLetterBlock(block);
	block.bytes.resize(size);
	memset(block.bytes.data(), 0, size);
	if (shown) {
		_cdiCompositor->registerBuffer(block.bytes.data(), size);
		block.registered = true;
	}
	return block.bytes.data();
}

// Unregistering needs the data pointer, so it comes before the bytes are dropped. A block that is
// already empty may be freed again.
void FestrelEngine::freeLetterBlock(LetterBlock &block) {
	if (block.registered && !block.bytes.empty())
		_cdiCompositor->unregisterBuffer(block.bytes.data());
	block.registered = false;
	block.bytes.clear();
}

// Loads the map named by the low 16 bits of the label into _letterMap. The file must be open,
// since the entry is looked up in its data record: the big-endian offset at byte 12 leads to a
// table of 20-byte entries, with the first sector at byte 4 and the sector count at byte 14.
bool FestrelEngine::loadLetterMap(const char *fileName, uint32 mapLabel) {
	const uint32 index = mapLabel & 0xFFFF;
	const byte *record = _letterFile.dataRecord;
	// The sum is 64 bits wide, so a large offset cannot wrap. For a record under 16 bytes the
	// all-ones value plus 20 wraps to 19, which still exceeds the record's size and is refused
	// below.
	const uint64 at = _letterFile.dataRecordSize >= 16 ? (uint64)READ_BE_UINT32(record + 12) + kRecordEntrySize * index : ~0ull;
	if (at + kRecordEntrySize > _letterFile.dataRecordSize)
		return false;
	const uint16 sectors = READ_BE_UINT16(record + at + 14);
	if (sectors == 0)
		return false;
	// The map is read from its sector on; a length running past the file's last sector would
	// only take memory (up to 128 MB) that no sector of the file can fill.
	const uint32 first = READ_BE_UINT32(record + at + 4);
	const uint32 fileSectors = _cdiStreamPlayer->fileSectors(_letterFile.path);
	// Testing first before subtracting keeps the difference from going below zero. In a file of
	// 100 sectors, a map at 90 may have 10 sectors but not 11.
	if (first >= fileSectors || sectors > fileSectors - first) {
		Common::fileWarning(fileName, "FestrelEngine::loadLetterMap(): The map of record %u runs past the end of the file",
		                    index);
		return false;
	}
	byte *map = allocLetterBlock(_letterMap, (uint32)sectors * kLetterBlock, false);
	return dsLoadRtrMap(&_letterFile, (int32)mapLabel, map, sectors) != -1;
}

// Seeks to the label and starts playing into the set. The play is not attempted when the seek
// fails; the caller then waits with pumpLetterPlay.
bool FestrelEngine::startLetterPlay(uint32 label, DsBufferSet *set) {
	DsBufferSet *sets[1] = { set };
	return dsSeek(&_letterFile, 1, &label) != -1 && dsPlay(sets, 1) != -1;
}

// Waits for the current play to end. False means that the program is quitting; a disc error also
// ends the wait but returns true, so callers must look at _discError themselves. cutShort may be
// null in plain mode, which ignores the buttons.
bool FestrelEngine::pumpLetterPlay(int16 mode, int16 *cutShort) {
	ControllerRecord controller;
	// A clip plays on after its last sector was read, until its video has shown what it got.
	while ((_dsPlaying || (mode == kLetterPlayClip && _dsMpegActive)) && !_discError) {
		if (mode != kLetterPlayPlain && readController(8, &controller) && ((controller.button1 | controller.button2) & 1)) {
			// Only once the first picture or the clip's first video event has come.
			const bool shown = mode == kLetterPlayLetter ? _letterPictureCount != 0 : _letterVideoEvents != 0;
			if (shown) {
				dsAbort();
				*cutShort = 1;
			}
		}
		// The planes are blanked once the first video event has come, so the letter stays up until
		// then. Repeating the call over events 1 to 29 costs little, as planes already blanked are
		// skipped.
		if (mode == kLetterPlayClip && _letterVideoEvents >= 1 && _letterVideoEvents <= 29)
			letterFmvClear();
		if (shouldQuit()) {
			dsAbort();
			return false;
		}
		pumpSignals();
	}
	return true;
}

// Returns true only if all three stages ran and nothing was cut short. The chain stops at the
// first stage that fails, yet letterFmvTerm still cleans up after it.
bool FestrelEngine::letterFmv(int16 firstEnding, int16 skipLetter) {
	// These descriptors are linked to one another and the animation callback reaches some of them
	// through engine members, so they must live in this function across all stages.
	DsBuffer leadInPicture, leadInPalette, pictures[4], palettes[2], video[2], audio[2];
	DsBufferSet set;
	int16 cutShort = 0;
	int16 clip = letterFmvClip();
	if (clip < 0 || clip >= kLetterClips) {
		warning("FestrelEngine::letterFmv(): The clip number %d is out of range", clip);
		clip = 0;
	}
	const bool played = letterFmvPlayLeadIn(clip, &leadInPicture, &leadInPalette, &set) &&
	                    letterFmvPlayLetter(firstEnding, skipLetter, clip, &leadInPicture, &leadInPalette, pictures,
	                                        palettes, &set, &cutShort) &&
	                    letterFmvPlayClip(clip, video, audio, &set, &cutShort);
	letterFmvTerm(0);
	return played && !cutShort;
}

// Opens the award file and reads the clip's lead-in picture and palette into memory. Nothing is
// displayed yet: letterFmvAnim puts them on plane B at the second switch point. On failure it
// returns at once and leaves the cleaning up to letterFmv.
bool FestrelEngine::letterFmvPlayLeadIn(int16 clip, DsBuffer *picture, DsBuffer *palette, DsBufferSet *set) {
	if (!_dsInitialized || _dsMpegVideoPath < 0 || _dsMpegAudioPath < 0)
		return false;
	_dsPlayFlags |= kDsChannelZero;
	_fmvVideoCb = letterFmvVideoCb;
	dsFmvSetVideoTriggers(2);
	byte *dataRecord = allocLetterBlock(_letterDataRecord, kLetterBlock, false);
	if (dsOpen(&_letterFile, kAwardFile, kAwardRecord, dataRecord, 1) == -1)
		return false;
	const uint32 label = kLeadInLabels[clip % 6];
	if (!loadLetterMap(kAwardFile, kLeadInMap))
		return false;
	const int32 size = dsBufferSize(&_letterFile, label, 1, 0, nullptr);
	if (size <= 0)
		return false;
	dsBufferInit(picture, nullptr, allocLetterBlock(_letterLeadInPicture, (uint32)size, true), (uint32)size, nullptr, 0);
	dsBufferInit(palette, nullptr, allocLetterBlock(_letterLeadInPalette, kLetterBlock, false), kLetterBlock,
	             letterFmvClutCb, 1);
	dsBufferSetInit(set, picture, nullptr, palette);
	// An error left from an earlier play would end the wait in pumpLetterPlay at once.
	_discError = 0;
	if (!startLetterPlay(label, set))
		return false;
	if (!pumpLetterPlay(kLetterPlayPlain, nullptr))
		return false;
	// A disc error here aborts the play but not the award; the letter still follows.
	if (_discError)
		dsAbort();
	_discError = 0;
	// The map is given up before its memory is freed, and the block is then used for the ending's
	// own map.
	dsDumpRtrMap(&_letterFile, (int32)kLeadInMap);
	freeLetterBlock(_letterMap);
	return true;
}

bool FestrelEngine::letterFmvPlayLetter(int16 firstEnding, int16 skipLetter, int16 clip, DsBuffer *leadInPicture,
                                        DsBuffer *leadInPalette, DsBuffer *pictures, DsBuffer *palettes,
                                        DsBufferSet *set, int16 *cutShort) {
	const int ending = firstEnding ? 0 : 1;
	const uint32 firstLabel = kEndingAnimLabels[ending], secondLabel = firstLabel + 2;
	if (!loadLetterMap(kAwardFile, kEndingMaps[ending]))
		return false;
	// Palette 0 belongs to plane B and palette 1 to plane A; the user value's low bit tells
	// letterFmvClut which instructions to build. Palette 1 is linked to itself, so it takes every
	// palette after the first.
	for (int k = 0; k < 2; k++)
		dsBufferInit(&palettes[k], &palettes[1], allocLetterBlock(_letterPalettes[k], kLetterBlock, false), kLetterBlock,
		             letterFmvClutCb, k == 0 ? 1 : 0);
	DsDecoder decoder;
	const int32 size = dsBufferSize(&_letterFile, firstLabel, 1, 0, &decoder);
	if (size <= 0)
		return false;
	// The animation's pictures are sized from its label's list, which ends; a label of MPEG
	// data has no list, only sectors one after another without end.
	if (decoder.mpeg) {
		warning("FestrelEngine::letterFmvPlayLetter(): The letter animation's label %08X is MPEG data", firstLabel);
		return false;
	}
	dsBufferInit(&pictures[0], &pictures[1], allocLetterBlock(_letterFirstPicture, (uint32)size, true), (uint32)size,
	             nullptr, 0);
	for (int32 &s : _letterAnimSizes)
		s = 0;
	// The animation's pictures go through three buffers in turn, so each buffer must hold the
	// largest of every third picture. Sizes 10, 20, 30, 40 give buffers of 40, 20 and 30. A size
	// of 0 ends the list and a negative one is a failure.
	for (int t = 0;; t++) {
		const int32 next = dsNextBufferSize(&decoder);
		if (next < 0)
			return false;
		if (next == 0)
			break;
		_letterAnimSizes[t % 3] = MAX(_letterAnimSizes[t % 3], next);
	}
	// The three buffers form a ring: 1 leads to 2, 2 to 3 and 3 back to 1. The opening picture
	// stands outside it and is filled once.
	for (int k = 0; k < 3 && _letterAnimSizes[k] > 0; k++) {
		const uint32 n = (uint32)_letterAnimSizes[k];
		// The buffer's user value names the palette buffer the picture belongs to.
		dsBufferInit(&pictures[k + 1], &pictures[(k + 1) % 3 + 1], allocLetterBlock(_letterAnimPictures[k], n, true), n,
		             letterFmvAnimCb, 0);
		_letterPaletteOf[k] = &palettes[1];
	}
	dsBufferSetInit(set, &pictures[0], nullptr, &palettes[0]);
	// These pairs are indexed by _letterPhase: entry 0 is the opening picture without colour
	// cycling, entry 1 the lead-in picture with the cycle set that goes with it.
	_letterPlaneBPictures[0] = &pictures[0];
	_letterPlaneBPictures[1] = leadInPicture;
	_letterPlaneBPalettes[0] = &palettes[0];
	_letterPlaneBPalettes[1] = leadInPalette;
	fillLetterCycleSets();
	_letterCycleSetsUsed[0] = nullptr;
	_letterCycleSetsUsed[1] = _letterCycleSets[kLeadInCycleSets[clip % 6]];
	_letterSwitchPoints = kSwitchPoints[ending];
	// The callback's state has to be reset before the play starts, since the first picture already
	// relies on it.
	_letterPhase = 0;
	_letterShownA = _letterShownB = nullptr;
	_letterPictureCount = 0;
	_letterVideoEvents = 0;

	if (!skipLetter && startLetterPlay(firstLabel, set)) {
		if (!pumpLetterPlay(kLetterPlayLetter, cutShort))
			return false;
		// A disc error is treated like a button press, so the shorter ending below still brings
		// the letter to its final state.
		if (_discError) {
			_discError = 0;
			dsAbort();
			*cutShort = 1;
		}
	}
	if (skipLetter || *cutShort) {
		// Jumps to the second switch: with the count at 260 or 230, the first picture to arrive
		// puts the lead-in picture on plane B. The set starts at the ring and palette 1, as the
		// opening picture is passed over.
		_letterPhase = 1;
		_letterPictureCount = (uint16)_letterSwitchPoints[1];
		dsBufferSetInit(set, &pictures[1], nullptr, &palettes[1]);
		if (startLetterPlay(secondLabel, set)) {
			dsAudioDisable(firstLabel);
			if (!pumpLetterPlay(kLetterPlayPlain, nullptr))
				return false;
		}
		if (_discError)
			dsAbort();
		_discError = 0;
	}
	waitFrame(_palMode ? 50 : 60);
	// Closes the award file and frees what is not on screen, so that the clip's file can take over
	// _letterFile and its data record while the letter stays visible.
	letterFmvTerm(1);
	return true;
}

// Shows a picture that has just been read on plane A and, when the count reaches a switch point,
// changes plane B first. The palette is found by comparing data pointers with the three animation
// blocks, so any other buffer is refused with a warning.
void FestrelEngine::letterFmvAnim(uint32 reason, DsBuffer *buffer) {
	(void)reason;
	DsBuffer *palette = nullptr;
	for (int k = 0; k < 3; k++) {
		if (buffer->data && buffer->data == _letterAnimPictures[k].bytes.data())
			palette = _letterPaletteOf[k];
	}
	if (!palette) {
		warning("FestrelEngine::letterFmvAnim(): The picture has no palette buffer");
		return;
	}
	CdiCompositor &c = *_cdiCompositor;
	if (_letterPhase < 2 && _letterSwitchPoints && _letterPictureCount >= _letterSwitchPoints[_letterPhase]) {
		byte *viewPort = viewPortAt(1);
		// letterFmvClear left a no-operation in place of the picture type, so a blanked plane
		// needs the type written back before its new address can show a picture.
		if (viewPortFlipped(viewPort)) {
			c.dcWrli(_videoPath, _shownLct[1], 0, kFileTypeColumn, kRunLengthPictures);
			setViewPortFlag(viewPort, false);
		}
		DsBuffer *picture = _letterPlaneBPictures[_letterPhase];
		_letterShownB = picture->data;
		c.dcWrli(_videoPath, _shownLct[1], 0, kStartColumn, kStartAddress | c.busAddress(picture->data));
		loadPaletteInstructions(_letterPlaneBPalettes[_letterPhase]->data, kLetterPaletteInstruction);
		// A phase with a cycle set starts it; one without stops the cycling of the phase before.
		if (_letterCycleSetsUsed[_letterPhase])
			startCycleCDi(_letterCycleSetsUsed[_letterPhase], 0);
		else if (_letterPhase > 0 && _letterCycleSetsUsed[_letterPhase - 1])
			stopCycle();
		_letterPhase++;
	}
	byte *viewPort = viewPortAt(0);
	if (viewPortFlipped(viewPort)) {
		c.dcWrli(_videoPath, _shownLct[0], 0, kFileTypeColumn, kRunLengthPictures);
		setViewPortFlag(viewPort, false);
	}
	_letterShownA = buffer->data;
	c.dcWrli(_videoPath, _shownLct[0], 0, kStartColumn, kStartAddress | c.busAddress(buffer->data));
	// A palette is loaded together with the first picture shown after it arrived, and not again
	// for the pictures that follow until new data sets the flag.
	if (palette->user & kPaletteWaiting) {
		loadPaletteInstructions(palette->data, kColorTableInstruction);
		palette->user &= ~kPaletteWaiting;
	}
	_letterPictureCount++;
}

// Turns the palette just read into display instructions in place, then marks it as waiting.
// Loading is left to letterFmvAnim, so the colours do not change ahead of the picture.
void FestrelEngine::letterFmvClut(uint32 reason, DsBuffer *buffer) {
	(void)reason;
	makePaletteInstructions(buffer->data, (buffer->user & 1) ? 2 : 0);
	buffer->user |= kPaletteWaiting;
}

// Counts the events for which letterFmvPlayLeadIn set the trigger mask 2. pumpLetterPlay uses the
// count to decide when a clip may be cut short and when to blank the planes.
void FestrelEngine::letterFmvVideo(uint32 reason, uint32 events) {
	(void)reason;
	if (events & 0x02)
		_letterVideoEvents++;
}

// Needs the award file closed, as it reuses _letterFile and the data record. Clip 17 opens the
// second file and plays label 0x81CA0002. A play that cannot start still returns true and leaves
// cutShort alone, whereas a disc error sets it.
bool FestrelEngine::letterFmvPlayClip(int16 clip, DsBuffer *video, DsBuffer *audio, DsBufferSet *set,
                                      int16 *cutShort) {
	const ClipFile &file = kClipFiles[clip >= kClipsPerFile ? 1 : 0];
	byte *dataRecord = allocLetterBlock(_letterDataRecord, kLetterBlock, false);
	if (dsOpen(&_letterFile, file.name, file.id, dataRecord, 1) == -1)
		return false;
	const uint32 label = ((uint32)file.id << 16) + (uint32)(clip % kClipsPerFile);
	if (!loadLetterMap(file.name, (uint32)file.id << 16))
		return false;
	// Both pairs are linked crosswise, so one buffer can be filled while the other is in use.
	for (int k = 0; k < 2; k++) {
		dsBufferInit(&video[k], &video[1 - k], allocLetterBlock(_letterClipVideo[k], kClipVideoBytes, false),
		             kClipVideoBytes, nullptr, 0);
		dsBufferInit(&audio[k], &audio[1 - k], allocLetterBlock(_letterClipAudio[k], kClipAudioBytes, false),
		             kClipAudioBytes, nullptr, 0);
	}
	dsBufferSetInit(set, &video[0], &audio[0], nullptr);
	if (!startLetterPlay(label, set))
		return true;
	if (!pumpLetterPlay(kLetterPlayClip, cutShort))
		return false;

	if (_discError) {
		_discError = 0;
		dsAbort();
		*cutShort = 1;
	}
	return true;
}

// Blanks both planes by pointing them at their own cleared page and replacing the picture type
// with a no-operation. This also takes the display off the award's picture blocks, which can then
// be freed.
void FestrelEngine::letterFmvClear() {
	CdiCompositor &c = *_cdiCompositor;
	for (int i = 0; i < 2; i++) {
		byte *viewPort = viewPortAt(i);
		if (!viewPort || viewPortFlipped(viewPort))
			continue;
		byte *page = viewPortPagePic(viewPort);
		byte *pixels = page ? getResolvedPtr(page, kPicturePixels) : nullptr;
		if (page)
			fillPic(page, 0);
		c.dcWrli(_videoPath, _shownLct[i], 0, kStartColumn, kStartAddress | (pixels ? c.busAddress(pixels) : 0));
		c.dcWrli(_videoPath, _shownLct[i], 0, kFileTypeColumn, kNoOperation);
		setViewPortFlag(viewPort, true);
		(i == 0 ? _letterShownA : _letterShownB) = nullptr;
	}
}

// With keepShown it frees all blocks except the pictures on the planes and leaves the play
// settings in force for the clip. Without it the planes are blanked first, because a block must
// not be freed while the display still points to it.
void FestrelEngine::letterFmvTerm(int16 keepShown) {
	if (!keepShown) {
		letterFmvClear();
		stopCycle();
		_dsPlayFlags &= ~(uint32)kDsChannelZero;
		_fmvVideoCb = nullptr;
		dsFmvSetVideoTriggers(0);
	}
	for (LetterBlock &b : _letterPalettes)
		freeLetterBlock(b);
	auto shownOn = [](const LetterBlock &b, const byte *shown) { return shown && !b.bytes.empty() && b.bytes.data() == shown; };
	for (int k = 0; k < 3; k++) {
		if (!(keepShown && shownOn(_letterAnimPictures[k], _letterShownA))) {
			freeLetterBlock(_letterAnimPictures[k]);
			_letterAnimSizes[k] = 0;
		}
	}
	// Plane B shows either the opening picture or the lead-in picture, so both are compared with
	// _letterShownB.
	if (!(keepShown && shownOn(_letterFirstPicture, _letterShownB)))
		freeLetterBlock(_letterFirstPicture);
	if (!(keepShown && shownOn(_letterLeadInPicture, _letterShownB)))
		freeLetterBlock(_letterLeadInPicture);
	for (int k = 0; k < 2; k++) {
		freeLetterBlock(_letterClipAudio[k]);
		freeLetterBlock(_letterClipVideo[k]);
	}
	freeLetterBlock(_letterLeadInPalette);
	// The tag tells whether a file is open, so this also works after a stage that failed before
	// opening one. The file is closed before its map and data record are freed.
	if (_letterFile.tag == kTagFile)
		dsClose(&_letterFile);
	freeLetterBlock(_letterMap);
	freeLetterBlock(_letterDataRecord);
}

} // End of namespace Festrel
