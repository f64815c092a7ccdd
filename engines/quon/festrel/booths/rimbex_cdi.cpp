// The quiz show on the CD-i: Rimbex's idle pictures are shown by rewriting the first plane's
// display start ten times a second, his idle sound loops on mixer channel 1, and his speeches and
// answer animations stream from "rimbex.rtf" into buffers that reuse the first view port's pages.

#include "common/endian.h"
#include "common/textconsole.h"
#include "common/util.h"

#include "quon/cdi/compositor.h"
#include "quon/festrel/booths/rimbex_buttons.h"
#include "quon/festrel/festrel.h"

namespace Festrel {

using namespace Quon;
using namespace RimbexButtons;

namespace {

// Members of the mini-game library, group 0x2A.
enum : int16 {
	// The group number equals the id of its first member: getQUONGroup and freeQUONGroup are given
	// kGroup, and the member list is given kBackdropColors.
	kGroup = 0x2A00,
	kBackdropColors = 0x2A00,
	kFirstIdlePicture = 0x2A01,
	kIdleList = 0x2A0F,
	kIdleSound = 0x2A10,
	kColorMap = 0x2A11,
	kBackdrop = 0x2A12,
	kChosenPictures = 0x2A16,
	kChosenCycles = 0x2A17,
	kScoreLights = 0x2A21,
	kOrder = 0x2A22,
	kCounters = 0x2A23,
	kArrangements = 0x2A24,
	kLayouts = 0x2A25,
	kPositions = 0x2A26,
	kButtonList = 0x2A2D,
	kHelpList = 0x2A2E
};

// With the mixer running, the mode outlives the disc play: answerRlDone leaves it set, and
// playRimbexCDi puts it back to kSpeechNone once channel 2 has played out.
enum { kSpeechNone = 0, kSpeechHelp = 1, kSpeechReading = 2, kSpeechReadingAgain = 3, kSpeechScore = 4 };

// Label entries of record 0x20CF: the help speech, and the score speeches from score 0 (the
// winning speech follows them at 191).
const uint16 kHelpEntry = 142, kScoreEntry = 185;
const int16 kLightColorLimit = 5;
const uint16 kViewPortFlip = 0x0001, kViewPortSwitchLct = 0x0080;
const int kViewPortDrawingPage = 8;
const int kViewPortPages = 40;
const int kPicturePixels = 18;
const int kPictureWidth = 10;
const int kPictureHeight = 12;

// Display instructions of the first plane's line-control tables.
const uint32 kStartAddress = 0x40000000;
const uint32 kRunLengthPictures = 0x78000402;
const uint32 kNoOperation = 0x10000000;
const int32 kStartColumn = 0;
const int32 kFileTypeColumn = 3;

// Buffers carved out of the first view port's pages.
const uint32 kSector = 2048;
const uint32 kAudioSector = 2304;
const uint32 kVideoSector = 2324;
const uint32 kRecordEnded = 0x100000;
// Set together by openRimbexDisc and cleared together by cleanUpRimbexCDi, which leaves the other
// bits of _dsPlayFlags as they were.
const uint32 kPlayFlags = 0x100 | 0x400;

// The label entry of the reading of question q in arrangement a is the start of its run plus
// the question's place in it.
const struct ReadingRun {
	// Both question bounds are inclusive, and the two runs of an arrangement together cover
	// questions 0 to 59 without overlap.
	int16 arrangement, firstQuestion, lastQuestion;
	uint16 firstEntry;
} kReadingRuns[6] = { { 0, 0, 45, 1 }, { 0, 46, 59, 80 }, { 1, 0, 31, 48 },
	                  { 1, 32, 59, 113 }, { 2, 0, 17, 95 }, { 2, 18, 59, 143 } };

// Searches the runs for the one holding the question. Arrangement 1, question 40 falls in the run
// from 32 to 59, which starts at entry 113, so the result is 113 + 40 - 32 = 121. A pair outside
// the runs gives 0.
uint16 readingEntry(int16 arrangement, int16 question) {
	for (const ReadingRun &r : kReadingRuns) {
		if (r.arrangement == arrangement && question >= r.firstQuestion && question <= r.lastQuestion)
			return (uint16)(r.firstEntry + question - r.firstQuestion);
	}
	return 0;
}

// The record goes in the high word and the entry in the low one: record 0x20CF with entry 142
// (0x8E) gives 0x20CF008E.
uint32 discLabel(uint16 record, uint16 entry) {
	return (uint32)record << 16 | entry;
}

// Bit 0 of the flags word is the lit state, which the main loop reads back to toggle a blinking
// button. A null record counts as dark.
bool isLit(const byte *record) {
	return record && (READ_UINT16(record + kFlags) & 1);
}

FestrelEngine *engine() {
	return static_cast<FestrelEngine *>(Quon::g_engine);
}

// The interrupt node, the disc stream and the mixer take plain functions, so these wrappers pass
// their calls on to the engine's methods.
void rimbexIntCb() {
	engine()->rimbexInt();
}

void playAudioDataCb(uint32 reason, DsBuffer *buffer) {
	engine()->playAudioData(reason, buffer);
}

void answerRlNextCb(uint32 reason, DsBuffer *buffer) {
	engine()->answerRlNext(reason, buffer);
}

void answerRlDoneCb(uint32 reason, uint32 status) {
	engine()->answerRlDone(reason, status);
}

void lightSeqNextCb(uint32 reason, uint32 status) {
	engine()->lightSeqNext(reason, status);
}

void loopRimbexSoundCb(int32) {
	engine()->loopRimbexSound();
}

} // End of anonymous namespace

void FestrelEngine::fillRimbexCallbacks() {
	// The button records are member type 30 of the mini-game library.
	_cdiTables[1].typeLoad[30] = swapRimbexHelpEntryCb;
}

// Schedules the reading of the current question half a second ahead, 25 frames at 50 Hz or 30 at
// 60 Hz; playRimbexCDi counts it down. Zero plays makes the coming one kSpeechReading rather than
// kSpeechReadingAgain.
void FestrelEngine::setRimbexReading() {
	_rimbexSpeechLabel = discLabel(kRimbexRecord, readingEntry(_rimbexArrangement, _rimbexQuestion));
	_rimbexSpeechCountdown = _palMode ? 25 : 30;
	_rimbexSpeechPlays = 0;
}

byte *FestrelEngine::rimbexIdlePicture(int16 index) const {
	return rimbexListEntry(_rimbexIdleFrames, _rimbexIdleFrameCount, index);
}

void FestrelEngine::showRimbexPicture(int32 lct, const byte *pixels) {
	if (!_cdiCompositor || !pixels)
		return;
	_cdiCompositor->dcWrli(_videoPath, lct, 0, kStartColumn, kStartAddress | _cdiCompositor->busAddress(pixels));
}

// Fails only when the group or its members cannot be had, and then leaves game.lib null. A missing
// disc stream, mixer or first question costs a warning, and the show goes on without it.
bool FestrelEngine::initRimbexCDi() {
	GameArea &game = _games[kRimbex];
	_rimbexTablesLoaded = false;
	_curIntState->countdownReload = 1;
	game.lib = _gamesLib;
	if (!game.lib || !getQUONGroup(game.lib, kGroup, 1)) {
		Common::fileWarning(libName(game.lib), "FestrelEngine::initRimbex(): The game resources could not be loaded");
		game.lib = nullptr;
		return false;
	}
	// The idle sound and the single idle pictures are not in this list: getRimbexSoundInfo fetches
	// the sound below, and the pictures are reached through the idle list.
	const int16 members[kRimbexMembers] = { kBackdropColors, kIdleList,    kColorMap,  kBackdrop,     kChosenPictures,
		                                    kChosenCycles,   kScoreLights, kOrder,     kCounters,     kArrangements,
		                                    kLayouts,        kPositions,   kButtonList, kHelpList };
	if (!takeRimbexMembers(members)) {
		freeQUONGroup(game.lib, kGroup, 1);
		game.lib = nullptr;
		return false;
	}
	// The count bounds the index into _rimbexRegistered, so it is cut to kRimbexIdleMax before the
	// loop below fills that array.
	_rimbexIdleFrameCount = MIN<int16>(_rimbexIdleFrameCount, kRimbexIdleMax);
	// From here on cleanUpRimbexCDi has progress to save and a group to free; it does both only
	// when this is set.
	_rimbexTablesLoaded = true;
	_rimbexIdleFrame = 0;
	_rimbexLightPos = _rimbexLightEnd = nullptr;
	for (int i = 0; i < _rimbexIdleFrameCount; i++) {
		byte *picture = rimbexIdlePicture(i);
		byte *pixels = picture ? getResolvedPtr(picture, kPicturePixels) : nullptr;
		const byte *end = pixels ? pictureDataEnd(pixels) : nullptr;
		_rimbexRegistered[i] = nullptr;
		if (pixels && end && end > pixels && _cdiCompositor) {
			// The length is the smaller of what the picture data spans and what its member holds.
			// Picture ids run on from kFirstIdlePicture, so index 3 is member 0x2A04.
			_cdiCompositor->registerBuffer(pixels, MIN<uint32>((uint32)(end - pixels), memberSize(game.lib, (int16)(kFirstIdlePicture + i))));
			_rimbexRegistered[i] = pixels;
		}
	}
	_rimbexSpeechLabel = 0;
	_rimbexHovered = _rimbexBlinking = _rimbexHelpButton = _rimbexRepeatButton = nullptr;

	loadRimbexProgress();

	_rimbexFirstViewPort = viewPortAt(0);
	_rimbexSecondViewPort = viewPortAt(1);
	_rimbexRate = _palMode ? 50 : 60;

	// What the records ask of the colours is told once, naming the library.
	const Common::String library = libName(game.lib);
	for (int i = 0; i < _rimbexButtonCount; i++) {
		byte *record = rimbexButton(i);
		if (!record)
			continue;
		int16 count = field(record, kCount);
		// Seven is what the record has room for: the highlight colours fill bytes 18 to 45 and the
		// normal ones 46 to 73, four bytes each, which ends the 74-byte record. A larger count
		// would write past it.
		if (count > kColorLimit) {
			Common::fileWarning(library, "FestrelEngine::initRimbex(): The button color count %d is too large", count);
			count = kColorLimit;
		}
		for (int c = 0; c < count; c++) {
			// Button colours are numbered from 128 on the screen but from 0 in the map, whose
			// triples follow a 6-byte header. Colour 130 gives t = 2 and bytes 12 to 14. A colour
			// outside the map is reported and its slot in the record keeps its old value.
			const int16 t = (int16)(field(record, kFirst) + c - 128);
			if (t < 0 || t > 127 || memberBytes(_rimbexColorMap) < (uint32)(6 + 3 * t + 3)) {
				Common::fileWarning(library, "FestrelEngine::initRimbex(): The button color %d is outside the color map",
				                    t + 128);
				continue;
			}
			const byte *rgb = _rimbexColorMap + 6 + 3 * t;
			WRITE_UINT32(record + kNormal + 4 * c, (uint32)rgb[0] << 16 | (uint32)rgb[1] << 8 | rgb[2]);
		}
	}

	// These limits are in frames, as the main loop makes one pass per frame: half a second for a
	// blink phase, and 30 seconds (1500 or 1800 frames) before the help button starts to blink.
	_rimbexBlinkPeriod = _rimbexRate / 2;
	_rimbexBlinkCounter = 0;
	_rimbexInactivityLimit = _rimbexRate * 30;
	_rimbexInactivityCounter = 0;
	_rimbexHelpBlinking = 0;
	// -1 means that no reading is due; the main loop counts down other values only.
	_rimbexSpeechCountdown = -1;

	_rimbexIdleNode = IntNode();
	_rimbexIdleNode.callback = rimbexIntCb;
	// Five ticks at 50 Hz and six at 60 Hz both make ten pictures a second. The node is added
	// disabled and playRimbexCDi enables it after its first page flip.
	_rimbexIdleNode.countdown = _rimbexIdleNode.reload = _palMode ? 5 : 6;
	_rimbexIdleNode.flags = IntNode::kFlagDisabled;
	addIntNode(&_rimbexIdleNode);

	getRimbexSoundInfo(game.lib, kIdleSound, &_rimbexIdleSound);
	_rimbexSoundCurrent = _rimbexSoundLoop = _rimbexSoundPending = _rimbexSoundPendingLoop = nullptr;

	if (_rimbexSecondViewPort)
		setUpViewPort(_rimbexSecondViewPort, nullptr, nullptr, setUpNoSaveBackCb, addRectNoSaveBackCb, restoreNoSaveBackCb);
	if (_rimbexFirstViewPort)
		setUpViewPort(_rimbexFirstViewPort, nullptr, nullptr, setUpFillRectCb, nullptr, restoreFillRectCb);
	// Goes into column 3, beside the start address in column 0 that showRimbexPicture rewrites, so
	// changing pictures leaves it alone. cleanUpRimbexCDi overwrites it with kNoOperation.
	if (_cdiCompositor)
		_cdiCompositor->dcWrli(_videoPath, _hiddenLct[0], 0, kFileTypeColumn, kRunLengthPictures);
	// The flag stays clear while the pages serve as disc and mixer buffers; cleanUpRimbexCDi sets
	// it again before it draws a picture into the port.
	if (_rimbexFirstViewPort)
		WRITE_BE_UINT16(_rimbexFirstViewPort, READ_BE_UINT16(_rimbexFirstViewPort) & ~kViewPortFlip);

	// Area A: the drawing page's pixels; area B: the shown page's.
	byte *areaA = nullptr, *areaB = nullptr;
	uint32 sizeA = 0, sizeB = 0;
	if (_rimbexFirstViewPort) {
		const uint16 drawing = READ_BE_UINT16(_rimbexFirstViewPort + kViewPortDrawingPage);
		byte *pages[2] = { getResolvedPtr(_rimbexFirstViewPort, kViewPortPages + 4 * drawing),
			               viewPortPagePic(_rimbexFirstViewPort) };
		byte **areas[2] = { &areaA, &areaB };
		uint32 *sizes[2] = { &sizeA, &sizeB };
		// A page or pixel pointer that is missing leaves its area null with size 0, and the tests
		// below then do without the disc or the mixer.
		for (int k = 0; k < 2; k++) {
			if (!pages[k])
				continue;
			*areas[k] = getResolvedPtr(pages[k], kPicturePixels);
			*sizes[k] = *areas[k] ? heldPixelBytes(pages[k], *areas[k]) : 0;
		}
	}

	_rimbexDiscAvailable = 0;
	if (_dsInitialized && areaA && areaB)
		openRimbexDisc(areaA, sizeA, areaB, sizeB);
	else
		warning("FestrelEngine::initRimbex(): The disc stream is not available");

	_rimbexMixerRunning = 0;
	// The mixer gets what openRimbexDisc left of area A, whose pointer and size it moved on by
	// reference. Two sectors, 4608 bytes, are the least that will do.
	if (areaA && sizeA >= 2 * kAudioSector && fhAudioInit(areaA, 2, 1))
		_rimbexMixerRunning = 1;
	if (_rimbexMixerRunning)
		fhAudioLevel(3);
	else
		warning("FestrelEngine::initRimbex(): The audio mixer could not be started");
	_rimbexSpeechMode = kSpeechNone;
	_rimbexSpeechFed = -1;

	if (_rimbexSecondViewPort)
		drawPic(_rimbexBackdrop, _rimbexSecondViewPort, 0, 0);
	// Comes after the countdown was reset to -1, so a reading scheduled while the question is set
	// up is not wiped out.
	if (!setupNextQuestion(false))
		warning("FestrelEngine::initRimbex(): The first question could not be loaded");
	byte *idle = rimbexIdlePicture(_rimbexIdleFrame);
	if (idle && _rimbexRegistered[_rimbexIdleFrame])
		showRimbexPicture(_hiddenLct[0], _rimbexRegistered[_rimbexIdleFrame]);

	shiftColorMap(_rimbexColorMap, 128);
	// The backdrop's first colour, where its colours hold one, is green.
	if (memberBytes(_rimbexBackdropColors) >= 9) {
		_rimbexBackdropColors[6] = 0;
		_rimbexBackdropColors[7] = 255;
		_rimbexBackdropColors[8] = 0;
	}
	QuonEngine::stopCycle();
	installColorMap(_rimbexBackdropColors);
	installColorMap(_rimbexColorMap);
	for (int n = 0; n < 3; n++)
		setHiliteFlip(rimbexButton(n + 3), 0);

	// Must follow installColorMap, because getPackedColor looks up the colours as installed. A
	// light holds its first colour at 0, its count at 4 and then two runs of packed colours from
	// 8; with a count of 3, the second run, filled here, starts at byte 20.
	for (int n = 0; n < _rimbexLightCount && n < 6; n++) {
		byte *light = rimbexScoreLight(n);
		if (!light)
			continue;
		const int16 first = (int16)READ_BE_UINT16(light);
		int16 count = (int16)READ_BE_UINT16(light + 4);
		if (count > kLightColorLimit) {
			Common::fileWarning(library, "FestrelEngine::initRimbex(): The light color count %d is too large", count);
			count = kLightColorLimit;
		}
		for (int i = 0; i < count; i++)
			WRITE_BE_UINT32(light + 8 + 4 * count + 4 * i, getPackedColor((uint16)(first + 128 + i)));
	}
	showRimbexScore();
	return true;
}

// Deals out the two areas. Area A takes the data record, the record maps and three audio buffers,
// and its remainder goes back to the caller for the mixer; area B becomes three picture buffers.
// Success shows only in _rimbexDiscAvailable, and each failure after the open closes the file
// again.
void FestrelEngine::openRimbexDisc(byte *&areaA, uint32 &sizeA, byte *areaB, uint32 sizeB) {
	if (dsOpen(&_rimbexDiscFile, "rimbex.rtf", 0, areaA, sizeA / kSector) == -1) {
		discReadWarning("FestrelEngine::initRimbex(): The disc file could not be opened");
		return;
	}
	const byte *record = areaA;
	// The data record's own sizes count only within what was read of it.
	const uint32 readBytes = MIN<uint32>(_rimbexDiscFile.dataRecordSize, sizeA);
	// The header is read up to byte 15, so with fewer than 16 bytes the size becomes ~0u, which
	// the next test refuses.
	const uint32 recordBytes = readBytes >= 16 ? READ_BE_UINT16(record + 6) : ~0u;
	if (recordBytes > readBytes) {
		warning("FestrelEngine::initRimbex(): The disc file could not be opened");
		dsClose(&_rimbexDiscFile);
		return;
	}
	const uint16 records = READ_BE_UINT16(record + 10);
	const uint32 table = READ_BE_UINT32(record + 12);
	areaA += recordBytes;
	sizeA -= recordBytes;
	for (int n = 0; n < records; n++) {
		// Entries are 20 bytes long with the map's size at offset 12: with a table at 32, record 2
		// has its entry at 72 and its size at 84. The 64-bit sum cannot wrap, and an entry beyond
		// the record yields ~0u, which is larger than sizeA and ends the opening.
		const uint64 entry = (uint64)table + 20 * n;
		const uint32 mapBytes = entry + 20 <= recordBytes ? READ_BE_UINT16(record + entry + 12) : ~0u;
		if (mapBytes > sizeA ||
		    dsPreloadRtrMap(&_rimbexDiscFile, (int32)discLabel(0x20C9, n), areaA, sizeA / kSector) == -1) {
			discReadWarning("FestrelEngine::initRimbex(): The record map %d could not be loaded", n);
			dsClose(&_rimbexDiscFile);
			return;
		}
		// The area moves past each map by its stated size, so the next map and the audio buffers
		// do not overwrite those already loaded.
		areaA += mapBytes;
		sizeA -= mapBytes;
	}
	// A third is rounded down to whole video sectors: with 100000 bytes, 100000 / 6972 gives 14
	// sectors, or 32536 bytes for each picture buffer. Zero means that not even one sector fits.
	const uint32 third = (sizeB / (3 * kVideoSector)) * kVideoSector;
	// Three audio sectors are for the ring below, and the other two are kept for the mixer, which
	// initRimbexCDi starts afterwards.
	if (sizeA < 3 * kAudioSector + 2 * kAudioSector || third == 0) {
		warning("FestrelEngine::initRimbex(): The disc file could not be opened");
		dsClose(&_rimbexDiscFile);
		return;
	}
	DsBuffer *b = _rimbexDiscBuffers;
	// The buffers form two rings, 0-1-2 for pictures and 3-4-5 for sound, each linked back to its
	// first by the modulo. Filled pictures go to answerRlNext and filled sound to playAudioData.
	for (int k = 0; k < 3; k++) {
		// Each picture takes the sectors its size list gives, within its third of area B.
		dsBufferInit(&b[k], &b[(k + 1) % 3], areaB + k * third, 0, answerRlNextCb, 0);
		b[k].room = third;
		dsBufferInit(&b[3 + k], &b[3 + (k + 1) % 3], areaA + k * kAudioSector, kAudioSector, playAudioDataCb, 0);
	}
	areaA += 3 * kAudioSector;
	sizeA -= 3 * kAudioSector;
	dsBufferSetInit(&_rimbexBufferSet, &b[0], &b[3], nullptr);
	// Record ends, aborts and errors share one handler, so the frame and sector counters return to
	// -1 however a play ends. The main loop waits on those values.
	_dsRecordCb = _dsAbortCb = _dsErrorCb = answerRlDoneCb;
	_dsTriggerCb = lightSeqNextCb;
	_dsPlayFlags |= kPlayFlags;
	_rimbexDiscAvailable = 1;
}

// The order matters. The disc and the mixer stop first, because their buffers lie in the pages
// that are drawn into below; the idle node goes before the pictures it shows; and the pictures are
// unregistered before the group that holds them is freed.
void FestrelEngine::cleanUpRimbexCDi() {
	GameArea &game = _games[kRimbex];
	if (_rimbexDiscAvailable) {
		dsClose(&_rimbexDiscFile);
		_dsRecordCb = _dsTriggerCb = _dsAbortCb = _dsErrorCb = nullptr;
		_dsPlayFlags &= ~kPlayFlags;
		_rimbexDiscAvailable = 0;
	}
	if (_rimbexMixerRunning) {
		fhAudioTerm();
		_rimbexMixerRunning = 0;
	}
	_rimbexIdleNode.flags |= IntNode::kFlagDisabled;
	deleteIntNode(&_rimbexIdleNode);
	QuonEngine::stopCycle();
	if (_rimbexIdleFrames && _rimbexIdleFrameCount > 0) {
		// Puts the display back on a picture in the library before drawPic writes to the view
		// port, since the last answer picture shown may lie in that port's pages.
		showRimbexPicture(_shownLct[0], _rimbexRegistered[_rimbexIdleFrame]);
		waitFrame(1);
		if (_rimbexFirstViewPort) {
			WRITE_BE_UINT16(_rimbexFirstViewPort, READ_BE_UINT16(_rimbexFirstViewPort) | kViewPortFlip);
			drawPic(rimbexIdlePicture(_rimbexIdleFrame), _rimbexFirstViewPort, 0, 0);
			setFlip(_rimbexFirstViewPort);
			flipPage();
			waitFlip();
		}
		if (_cdiCompositor) {
			_cdiCompositor->dcWrli(_videoPath, _hiddenLct[0], 0, kFileTypeColumn, kNoOperation);
			for (byte *&pixels : _rimbexRegistered) {
				if (pixels)
					_cdiCompositor->unregisterBuffer(pixels);
				pixels = nullptr;
			}
		}
	} else if (_rimbexTablesLoaded) {
		warning("FestrelEngine::cleanUpRimbex(): The animation frames are missing");
	}
	if (_rimbexTablesLoaded) {
		// Saved while the tables are still loaded; the free below takes them away, and the
		// pointers to them are then cleared.
		saveRimbexProgress();
		freeQUONGroup(game.lib, kGroup, 1);
	}
	_rimbexTablesLoaded = false;
	game.lib = nullptr;
	_rimbexBackdropColors = _rimbexColorMap = _rimbexBackdrop = _rimbexIdleFrames = nullptr;
	_rimbexChosenPics = _rimbexChosenCycles = nullptr;
	_rimbexOrder = _rimbexCounters = _rimbexArrangements = _rimbexLayouts = _rimbexPositions = nullptr;
	_rimbexButtons = _rimbexHelpPointers = _rimbexScoreLights = nullptr;
	_rimbexLightPos = _rimbexLightEnd = nullptr;
	_rimbexHovered = _rimbexBlinking = _rimbexHelpButton = _rimbexRepeatButton = nullptr;
	_rimbexIdleSound = SoundInfo();
	_rimbexSoundCurrent = _rimbexSoundLoop = _rimbexSoundPending = _rimbexSoundPendingLoop = nullptr;
}

// Gives the state a button returns to when its blinking or speech stops: lit if the cursor is on
// it, else dark. Answer buttons are not lit by hovering, so they give 0.
int16 FestrelEngine::rimbexHoverHighlight(const byte *record) const {
	return record && record == _rimbexHovered && !isAnswer(rimbexKind(record));
}

// Left and top edges belong to the button, right and bottom ones do not: left 100 with width 20
// covers 100 to 119. Where buttons overlap, the earlier one in the list wins.
byte *FestrelEngine::rimbexButtonAtCDi(int16 x, int16 y) const {
	for (int i = 0; i < _rimbexButtonCount; i++) {
		byte *r = rimbexButton(i);
		if (!r)
			continue;
		const int16 left = field(r, kLeft), top = field(r, kTop);
		if (left <= x && x < left + field(r, kWidth) && top <= y && y < top + field(r, kHeight))
			return r;
	}
	return nullptr;
}

// Runs the show one pass per frame. Flags carry an answer across passes: rightPending waits to
// score a right answer, nextPending to fetch a question, and questionChanged holds the new page
// back until its reading starts. Returns kRimbexsBooth for the exit button, kWinALetter for a win
// and 0 on quitting.
int16 FestrelEngine::playRimbexCDi() {
	byte *help = nullptr;
	_rimbexRepeatButton = nullptr;
	for (int i = 0; i < _rimbexButtonCount; i++) {
		byte *record = rimbexButton(i);
		if (rimbexKind(record) == kKindHelp)
			help = record;
		else if (rimbexKind(record) == kKindRepeat)
			_rimbexRepeatButton = record;
	}
	_rimbexHelpButton = help;
	// A reference to the member, because answerRlDone darkens the same button from the disc's
	// callback.
	byte *&repeat = _rimbexRepeatButton;
	setHiliteFlip(repeat, 1);
	if (_rimbexSecondViewPort)
		setFlip(_rimbexSecondViewPort);
	if (_rimbexFirstViewPort)
		WRITE_BE_UINT16(_rimbexFirstViewPort, READ_BE_UINT16(_rimbexFirstViewPort) | kViewPortSwitchLct);
	flipPage();
	waitFlip();
	if (_rimbexSecondViewPort)
		drawPic(_rimbexBackdrop, _rimbexSecondViewPort, 0, 0);
	_rimbexIdleNode.flags &= ~IntNode::kFlagDisabled;
	_rimbexCursorX = 192;
	_rimbexCursorY = 120;
	cursorPos(192, 120);
	_cursorColor = (int32)0xFF00FFFF;
	cursorColor(_cursorColor, 0x8070);
	showCursor();
	int16 result = 0;
	bool done = false, rightPending = false, nextPending = false, questionChanged = false;

	while (!done && !shouldQuit()) {
		waitFrame(1);
		updateRimbexCursor();

		if (_rimbexHelpBlinking == 0 && _rimbexSpeechMode == kSpeechNone &&
		    ++_rimbexInactivityCounter >= _rimbexInactivityLimit) {
			// The button that was blinking falls back to its hover state first, since
			// _rimbexBlinking can name only one button.
			_rimbexHelpBlinking = 1;
			setHiliteNow(_rimbexBlinking, rimbexHoverHighlight(_rimbexBlinking));
			_rimbexBlinking = help;
			_rimbexBlinkCounter = 0;
			setHiliteNow(help, 1);
		}

		// A speech has ended once its play is over and, with the mixer, channel 2 is empty.
		// Without the mixer the play's end alone ends it, so that the next reading can start.
		if (_rimbexSpeechMode != kSpeechNone && _rimbexSpeechFed == -1 &&
		    (!_rimbexMixerRunning || fhAudioStatus(2) == 0))
			_rimbexSpeechMode = kSpeechNone;

		// Both counters are -1 only when answerRlDone has ended the animation, or when it never
		// started, so without the disc the next question comes at once.
		if (nextPending && _rimbexAnswerFrames == -1 && _rimbexSpeechFed == -1) {
			QuonEngine::stopCycle();
			nextPending = false;
			if (!setupNextQuestion(true))
				warning("FestrelEngine::playRimbexCDi(): The next question could not be loaded");
			questionChanged = true;
		}

		if (_rimbexSpeechMode == kSpeechNone && _rimbexSpeechCountdown != -1 && --_rimbexSpeechCountdown == 0) {
			// Cleared before the play starts, as the end of the reading's first record sets it.
			_rimbexCursorRequest = 0;
			playRimbexDiscAudio(_rimbexSpeechLabel, _rimbexSpeechPlays == 0 ? kSpeechReading : kSpeechReadingAgain);
			// A reading that cannot play gives the cursor back at once: its first record's end
			// would have.
			if (_rimbexSpeechMode == kSpeechNone)
				_rimbexCursorRequest = 1;
			_rimbexSpeechPlays++;
			_rimbexSpeechCountdown = -1;
			// A new question is flipped into view together with the start of its reading. A
			// repeated one is already on screen, so only the repeat button is lit.
			if (questionChanged) {
				questionChanged = false;
				setHiliteFlip(repeat, 1);
				if (_rimbexSecondViewPort)
					setFlip(_rimbexSecondViewPort);
				flipPage();
				waitFlip();
			} else {
				setHiliteNow(repeat, 1);
			}
		}

		if (_rimbexCursorRequest) {
			// An answer hides the cursor and shuts off input; this request, made when the first
			// record of the next reading ends, gives both back.
			_rimbexCursorRequest = 0;
			showCursor();
			_rimbexInputEnabled = 1;
		}

		byte *found = rimbexButtonAtCDi(_rimbexCursorX, _rimbexCursorY);
		byte *old = _rimbexHovered;
		// The exempt buttons follow other rules: a blinking one is toggled below, help is darkened
		// below once nothing needs it lit, repeat follows the reading, and answers are lit by
		// answerRlDone.
		if (old != found && old && old != _rimbexBlinking && old != help && old != repeat && !isAnswer(rimbexKind(old)))
			setHiliteNow(old, 0);
		_rimbexHovered = found;
		if (found && found != _rimbexBlinking && found != repeat && !isAnswer(rimbexKind(found)))
			setHiliteNow(found, 1);

		if (isLit(help) && _rimbexSpeechMode != kSpeechHelp && help != _rimbexHovered && help != _rimbexBlinking)
			setHiliteNow(help, 0);

		if (_rimbexBlinking && !isAnswer(rimbexKind(_rimbexBlinking)) && ++_rimbexBlinkCounter >= _rimbexBlinkPeriod) {
			_rimbexBlinkCounter = 0;
			setHiliteNow(_rimbexBlinking, isLit(_rimbexBlinking) ? 0 : 1);
		}

		if (_rimbexAnswerFrames == -1 && !rightPending && !nextPending && _rimbexInputEnabled &&
		    ((_rimbexController.button1 & 1) || (_rimbexController.button2 & 1))) {
			// Kept because stopRimbexDiscAudio resets the mode, and the cases below must know what
			// was playing: pressing help during the help speech, or repeat during a reading, only
			// stops it.
			const int16 m = _rimbexSpeechMode;
			if (m != kSpeechNone) {
				stopRimbexDiscAudio();
				setHiliteNow(repeat, 0);
				if (m == kSpeechHelp)
					setHiliteNow(help, rimbexHoverHighlight(help));
			}
			if (byte *hovered = _rimbexHovered) {
				_rimbexInactivityCounter = 0;
				if (_rimbexHelpBlinking) {
					_rimbexHelpBlinking = 0;
					setHiliteNow(_rimbexBlinking, rimbexHoverHighlight(_rimbexBlinking));
					_rimbexBlinking = nullptr;
					_rimbexBlinkCounter = 0;
				}
				// Pressing a button cancels a reading still waiting to start, and one play on the
				// count makes a later reading kSpeechReadingAgain.
				_rimbexSpeechCountdown = -1;
				_rimbexSpeechPlays = 1;
				const int16 kind = rimbexKind(hovered);
				if (kind == kKindExit) {
					result = kRimbexsBooth;
					done = true;
				} else if (kind == kKindHelp) {
					if (m != kSpeechHelp)
						playRimbexDiscAudio(discLabel(kRimbexRecord, kHelpEntry), kSpeechHelp);
				} else if (kind == kKindRepeat) {
					if (m != kSpeechReading && m != kSpeechReadingAgain)
						_rimbexSpeechCountdown = 1;
				} else if (isAnswer(kind)) {
					const int16 slot = (int16)(kind - kKindAnswer);
					// Each position is two big-endian words, x then y, so slot 2 uses bytes 8 to
					// 11.
					const int16 x = (int16)READ_BE_UINT16(_rimbexPositions + 4 * slot);
					const int16 y = (int16)READ_BE_UINT16(_rimbexPositions + 4 * slot + 2);
					if (_rimbexSecondViewPort)
						drawPic(rimbexListEntry(_rimbexChosenPics, _rimbexChosenCount, slot),
						        viewPortPagePic(_rimbexSecondViewPort), x, y);
					startCycleCDi(_rimbexChosenCycles, 0);
					_rimbexInputEnabled = 0;
					hideCursor();
					// Each arrangement has three layout bytes, the first being the slot of the
					// right answer; for arrangement 2 that is byte 6. Only a right answer gets the
					// kAnswered bit in the order table.
					if (slot == (int8)_rimbexLayouts[3 * _rimbexArrangement]) {
						playAnswerRl(_rimbexRightAnims, 3, &_rimbexNextRight);
						_rimbexOrder[_rimbexQuestionIndex] |= kAnswered;
						rightPending = true;
					} else {
						playAnswerRl(_rimbexWrongAnims, 3, &_rimbexNextWrong);
						nextPending = true;
					}
				} else {
					warning("FestrelEngine::playRimbexCDi(): The hotspot type %d is not valid", kind);
				}
			}
		}

		// Passes here twice for each score. With _rimbexLightPos null it starts the score speech
		// and its lights; when that play is over it clears the pointers and raises the score.
		// Score 6 selects entry 185 + 6 = 191 and 25 light steps instead of 5.
		if (rightPending && _rimbexAnswerFrames == -1 && _rimbexSpeechFed == -1) {
			if (!_rimbexLightPos) {
				const int16 score = CLIP<int16>(_rimbexScore, 0, kWinningScore);
				_rimbexLightPos = _rimbexLightTable[score];
				_rimbexLightEnd = _rimbexLightPos + (score == kWinningScore ? 25 : 5);
				playRimbexDiscAudio(discLabel(kRimbexRecord, (uint16)(kScoreEntry + score)), kSpeechScore);
			} else {
				_rimbexLightPos = _rimbexLightEnd = nullptr;
				// Going from 5 to 6 matches neither branch below, so rightPending stays set and
				// the next pass plays the winning speech. After that the score reaches 7, is put
				// back to 6 and the game is won.
				_rimbexScore++;
				if (_rimbexScore > kWinningScore) {
					_rimbexScore = kWinningScore;
					rightPending = false;
					result = kWinALetter;
					done = true;
				} else if (_rimbexScore < kWinningScore) {
					rightPending = false;
					nextPending = true;
				}
			}
		}
	}
	if (shouldQuit())
		result = 0;
	hideCursor();
	_rimbexIdleNode.flags |= IntNode::kFlagDisabled;
	// Lets a play that is still running come to its end before returning, with its signals
	// handled, unless the engine is quitting.
	while (_dsPlaying && !shouldQuit())
		pumpSignals();
	return result;
}

// The controller is read even while input is off, so its state stays current, but the cursor then
// keeps its place.
void FestrelEngine::updateRimbexCursor() {
	if (!ccReadController(0, &_rimbexController))
		warning("FestrelEngine::updateRimbexCursor(): The controller could not be read");
	if (!_rimbexInputEnabled)
		return;
	_rimbexCursorX = (int16)(_rimbexCursorX + _rimbexController.dx);
	_rimbexCursorY = (int16)(_rimbexCursorY + _rimbexController.dy);
	clampCursor(&_rimbexCursorX, &_rimbexCursorY);
	cursorPos(_rimbexCursorX, _rimbexCursorY);
}

void FestrelEngine::playAnswerRl(uint32 *labels, int16 count, int16 *index) {
	if (!_rimbexDiscAvailable)
		return;
	// Waits for rimbexInt to bring the idle pictures round to the first one, so the answer
	// animation starts from there. The idle node must be running, or the frame would not move on.
	while (_rimbexIdleFrame != 0 && !shouldQuit())
		pumpSignals();
	if (*index < 0 || *index >= count)
		*index = 0;
	DsBufferSet *sets[1] = { &_rimbexBufferSet };
	// When the seek or the play fails, the counters and the index stay as they were, so the caller
	// sees no animation and the same label is tried next time.
	if (dsSeek(&_rimbexDiscFile, 1, &labels[*index]) == -1 || dsPlay(sets, 1) == -1)
		return;
	_rimbexAnswerFrames = 0;
	_rimbexSpeechFed = 0;
	// The labels take turns: with three of them the index goes 0, 1, 2 and back to 0.
	if (++*index >= count)
		*index = 0;
}

void FestrelEngine::playRimbexDiscAudio(uint32 label, int16 mode) {
	if (!_rimbexDiscAvailable || label == 0)
		return;
	// The record counts fit the steps in answerRlDone: five for a reading, steps 0 to 4, and
	// eleven for help, whose steps 0 to 9 change the buttons while the last only ends the play.
	const int32 records = (mode == kSpeechReading || mode == kSpeechReadingAgain) ? 5 : mode == kSpeechHelp ? 11 : 1;
	DsBufferSet *sets[1] = { &_rimbexBufferSet };
	if (dsSeek(&_rimbexDiscFile, 1, &label) == -1 || dsPlay(sets, records) == -1)
		return;
	_rimbexSpeechStep = 0;
	_rimbexSpeechFed = 0;
	_rimbexSpeechMode = mode;
}

void FestrelEngine::stopRimbexDiscAudio() {
	if (!_rimbexDiscAvailable)
		return;
	if (_rimbexSpeechFed != -1) {
		dsAbort();
		// The abort is complete once answerRlDone has set the counter to -1. The mode must still
		// be set until then, because answerRlDone uses it to darken the button the speech had lit.
		while (_rimbexSpeechFed != -1 && !shouldQuit())
			pumpSignals();
	}
	if (_rimbexMixerRunning)
		fhAudioStop(2);
	_rimbexSpeechMode = kSpeechNone;
}

void FestrelEngine::setHiliteNow(byte *record, int16 on) {
	if (!record)
		return;
	highlightObject(record, on);
	changeColorsImm();
}

// Unlike setHiliteNow, this leaves the colour change to the next page flip, so that button and
// page change together.
void FestrelEngine::setHiliteFlip(byte *record, int16 on) {
	if (!record)
		return;
	highlightObject(record, on);
	_deferNextFlip = 1;
}

// The map names its first and last colour, both inclusive, at bytes 2 and 4, with the triples from
// byte 6; colours 128 to 130 need 15 bytes. Installing stops at the member's end or at an index
// outside 0 to 255.
void FestrelEngine::installColorMap(const byte *colours) {
	if (!colours)
		return;
	const uint32 size = memberBytes(colours);
	const int16 first = (int16)READ_UINT16(colours + 2), last = (int16)READ_UINT16(colours + 4);
	const byte *rgb = colours + 6;
	for (int32 i = first; i <= last; i++, rgb += 3) {
		if ((uint32)(rgb + 3 - colours) > size || i < 0 || i > 255)
			break;
		setPackedColor((uint16)i, (uint32)rgb[0] << 16 | (uint32)rgb[1] << 8 | rgb[2]);
	}
}

// Only queues the sound; maintainRimbexSound starts it. A looping sound would not end by itself,
// so it is cut off here, as is the current sound when the new one has no loop. Two nulls therefore
// mean silence.
void FestrelEngine::playRimbexSound(SoundInfo *sound, SoundInfo *loop) {
	_rimbexSoundPending = sound;
	_rimbexSoundPendingLoop = loop;
	if (_rimbexSoundLoop || !loop) {
		_rimbexSoundLoop = nullptr;
		_rimbexSoundCurrent = nullptr;
		if (_rimbexMixerRunning)
			fhAudioStop(1);
	}
}

void FestrelEngine::feedRimbexSound(SoundInfo *sound) {
	if (!_rimbexMixerRunning || !sound->data || sound->size < 8)
		return;
	// Whole sectors of the sound, and no more than the member holds.
	const uint32 bytes = MIN<uint32>(READ_BE_UINT32(sound->data + 4), sound->size - 8);
	fhAudioFeed(sound->data + 8, (int32)(bytes / kAudioSector), loopRimbexSoundCb, 0, 1);
	fhAudioStart(1);
}

// A loop goes first, so a queued sound starts only when nothing is current and no loop is set.
// playRimbexSound clears the loop to let it through.
void FestrelEngine::maintainRimbexSound() {
	if (!_rimbexSoundCurrent && _rimbexSoundLoop) {
		_rimbexSoundCurrent = _rimbexSoundLoop;
		feedRimbexSound(_rimbexSoundCurrent);
	}
	if (!_rimbexSoundCurrent && _rimbexSoundPending) {
		_rimbexSoundCurrent = _rimbexSoundPending;
		_rimbexSoundLoop = _rimbexSoundPendingLoop;
		feedRimbexSound(_rimbexSoundCurrent);
		_rimbexSoundPending = _rimbexSoundPendingLoop = nullptr;
	}
}

// Called when the mixer has played a fed sound to its end; clearing the current one lets
// maintainRimbexSound feed the loop again or take the queued sound.
void FestrelEngine::loopRimbexSound() {
	_rimbexSoundCurrent = nullptr;
	maintainRimbexSound();
}

void FestrelEngine::rimbexInt() {
	// Once an answer picture is up, idle pictures and sound hold still, and the frame is kept at 0
	// so that the idle run resumes from its first picture.
	if (_rimbexAnswerFrames > 0) {
		_rimbexIdleFrame = 0;
		return;
	}
	if (++_rimbexIdleFrame >= _rimbexIdleFrameCount)
		_rimbexIdleFrame = 0;
	if (_rimbexIdleFrame < kRimbexIdleMax)
		showRimbexPicture(_shownLct[0], _rimbexRegistered[_rimbexIdleFrame]);
	if (!_rimbexSoundCurrent)
		playRimbexSound(&_rimbexIdleSound, &_rimbexIdleSound);
	maintainRimbexSound();
}

void FestrelEngine::playAudioData(uint32, DsBuffer *buffer) {
	// Speeches go to mask 2 and answer animations to mask 1, which the idle sound also uses; that
	// is why an answer's first sector silences the idle sound. _rimbexAnswerFrames tells them
	// apart, as it stays -1 during a speech.
	const uint32 mask = _rimbexAnswerFrames == -1 ? 2 : 1;
	if (_rimbexSpeechFed == 0 && mask == 1)
		playRimbexSound(nullptr, nullptr);
	if (_rimbexMixerRunning)
		fhAudioFeed(buffer->data, 1, nullptr, 0, mask);
	// The counter starts at 0 with each play, so the mixer is started once, after the first sector
	// has been fed.
	if (++_rimbexSpeechFed == 1 && _rimbexMixerRunning)
		fhAudioStart(mask);
}

void FestrelEngine::answerRlNext(uint32, DsBuffer *buffer) {
	showRimbexPicture(_shownLct[0], buffer->data);
	// Leaving 0 is what makes rimbexInt stop showing idle pictures over the animation.
	_rimbexAnswerFrames++;
}

// Advances the buttons as each record ends. In a reading, record 0 returns the cursor, record 1
// darkens repeat and lights button 3, records 2 and 3 move the light to buttons 4 and 5, and
// record 4 darkens button 5. An abort only darkens the lit one.
void FestrelEngine::answerRlDone(uint32 reason, uint32) {
	const bool counted = (reason & kRecordEnded) != 0;
	const int16 step = _rimbexSpeechStep;
	if ((_rimbexSpeechMode == kSpeechReading || _rimbexSpeechMode == kSpeechReadingAgain) && step >= 0 && step <= 4) {
		if (step == 0 && counted)
			_rimbexCursorRequest = 1;
		if (step == 1 && counted && _rimbexRepeatButton)
			setHiliteNow(_rimbexRepeatButton, 0);
		if (step > 1)
			highlightObject(rimbexButton(step + 1), 0);
		if (step <= 3 && counted) {
			if (step > 0)
				highlightObject(rimbexButton(step + 2), 1);
			_rimbexSpeechStep++;
		}
		changeColorsImm();
	} else if (_rimbexSpeechMode == kSpeechHelp && step >= 0 && step <= 9) {
		setHiliteNow(_rimbexBlinking, rimbexHoverHighlight(_rimbexBlinking));
		// Even steps start the blinking of help buttons 0 to 4 in turn (step 6 gives button 3) and
		// odd steps end it, as does an abort.
		_rimbexBlinking = (!counted || (step & 1)) ? nullptr : rimbexHelpButton(step / 2);
		_rimbexBlinkCounter = 0;
		setHiliteNow(_rimbexBlinking, 1);
		_rimbexSpeechStep++;
	}
	// The play is over on an abort, an error or the last record. The speech mode is left alone,
	// because the mixer may still hold sound; the main loop clears it.
	if (!counted || _dsRecordsLeft == 0) {
		_rimbexAnswerFrames = -1;
		_rimbexSpeechFed = -1;
		_rimbexSpeechStep = -1;
	}
}

// Each trigger in the stream takes one byte of the light sequence, whose end is exclusive. Outside
// a score speech the position is null and triggers do nothing.
void FestrelEngine::lightSeqNext(uint32, uint32) {
	if (!_rimbexLightPos)
		return;
	if (_rimbexLightPos < _rimbexLightEnd) {
		setScoreLights(*_rimbexLightPos++);
		changeColorsImm();
	} else {
		warning("FestrelEngine::lightSeqNext(): The light sequence is over");
	}
}

} // End of namespace Festrel
