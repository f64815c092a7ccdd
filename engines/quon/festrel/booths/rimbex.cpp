// The quiz show: Rimbex asks sixty picture questions in a rotation that lasts over the visits;
// six right answers win a letter. The PC flavour plays his speech and reactions from the
// animation files behind an idle loop timed by the idle sound.

#include <string.h>

#include <utility>

#include "common/endian.h"
#include "common/textconsole.h"
#include "common/util.h"

#include "quon/festrel/booths/rimbex_buttons.h"
#include "quon/festrel/festrel.h"
#include "quon/xplib/events.h"
#include "quon/xplib/xplib.h"

namespace Festrel {

using namespace Quon;
using namespace RimbexButtons;

namespace {

// Members of "rimbex.qnb", group 0.
enum {
	kBackdropColors = 0,
	kIdleListOriginal = 29,
	kIdleListCropped = 30,
	kIdleSound = 31,
	kColorMap = 32,
	kBackdropOriginal = 33,
	kBackdropCropped = 34,
	kChosenPictures = 38,
	kChosenCycles = 39,
	kScoreLights = 49,
	kOrder = 50,
	kCounters = 51,
	kArrangements = 52,
	kLayouts = 53,
	kPositions = 54,
	kButtonList = 61,
	kHelpList = 62
};


// Animation types and states of the PC queue.
enum { kAnimIdle = 1, kAnimHelp = 2, kAnimQuestion = 3, kAnimRight = 4, kAnimWrong = 5, kAnimScore = 6 };

const int16 kHelpAnimation = 31;
// The speech file holds the score speeches at 0 to 6, so the readings of the questions start at 7.
const int16 kFirstReading = 7;
const int16 kIdleRate = 22050;
const uint32 kAVBufferBytes = 307200;
const int16 kBlinkMillis = 500;
const int16 kInactivitySeconds = 30;

const char *const kScoreRecord = "RimbexBF";
const char *const kStaticRecord = "RimbexBFStatic";

} // End of anonymous namespace

void swapRimbexHelpEntryCb() {
	static_cast<FestrelEngine *>(Quon::g_engine)->swapRimbexHelpEntry();
}

int16 FestrelEngine::rimbexKind(const byte *record) {
	return record ? (int16)READ_UINT32(record + kKind) : -1;
}

// Plays one visit and returns the booth to go to next. On the PC, initRimbex() can stop halfway
// and leave files open, so cleanUpRimbex() runs after a failure too. The message comes before it,
// because the cleanup clears the file pointers that pick the name to report.
int16 FestrelEngine::rimbexGame(int16) {
	if (_isCDi) {
		if (!initRimbex()) {
			tellGameNotStarted(libName(_gamesLib));
			return kRimbexsBooth;
		}
		const int16 next = playRimbex();
		cleanUpRimbex();
		return next;
	}
	const int16 savedTimeout = _xp->setInactivityTimer(kInactivitySeconds);
	if (!initRimbex()) {
		// The show opens its two animation files, then its library.
		tellGameNotStarted(!_rimbexReactions ? (_displayMode == 0 ? "rimbexog.av" : "rimbexcr.av")
		                   : !_rimbexSpeech  ? "rimbexau.av"
		                                     : "rimbex.qnb");
		cleanUpRimbex();
		return kRimbexsBooth;
	}
	const int16 next = playRimbex();
	cleanUpRimbex();
	_xp->setInactivityTimer(savedTimeout);
	return next;
}

// Counts the 4-byte entries up to the first zero or the end of the member, so a list without a
// closing zero is fine. A member of 16 bytes with three entries and a zero gives 3.
int16 FestrelEngine::rimbexListLength(int16 member) const {
	const byte *list = memberAddr(_games[kRimbex].lib, member);
	const uint32 size = memberSize(_games[kRimbex].lib, member);
	int16 n = 0;
	while (list && (uint32)(n + 1) * 4 <= size && READ_UINT32(list + 4 * n) != 0)
		n++;
	return n;
}

// Returns null for an index outside the list, an entry that doesn't resolve or one shorter than
// the bytes asked for. Callers lean on this as their bounds check.
byte *FestrelEngine::rimbexListEntry(const byte *list, int16 count, int index, uint32 bytes) const {
	if (!list || index < 0 || index >= count)
		return nullptr;
	byte *entry = getResolvedPtr(list, 4 * index);
	return entry && readable(entry, bytes) ? entry : nullptr;
}

byte *FestrelEngine::rimbexButton(int index) const {
	return rimbexListEntry(_rimbexButtons, _rimbexButtonCount, index, kRimbexButtonSize);
}

byte *FestrelEngine::rimbexHelpButton(int index) const {
	return rimbexListEntry(_rimbexHelpPointers, _rimbexHelpCount, index, kRimbexButtonSize);
}

byte *FestrelEngine::rimbexScoreLight(int n) const {
	// The first colour and the count, then count lit and count unlit colours of 4 bytes.
	byte *light = rimbexListEntry(_rimbexScoreLights, _rimbexLightCount, n, 8);
	// With a count of 5 the light must hold 8 + 40 = 48 bytes. The count is read after the first 8
	// bytes have been checked, then the whole light is checked.
	const int16 count = light ? (int16)READ_BE_UINT16(light + 4) : 0;
	return light && readable(light, 8 + 8 * (uint32)MAX<int16>(count, 0)) ? light : nullptr;
}

bool FestrelEngine::loadRimbexRecord(byte *dest, uint16 size, const char *name) {
	// The store keeps names padded to an odd length.
	Common::String stored(name);
	// "RimbexBF" has 8 characters and is looked up with a space added, as 9.
	if (stored.size() % 2 == 0)
		stored += ' ';
	int32 offset;
	if (!findRecord(stored, offset))
		return false;
	// The destination has room for exactly this size, so a record of another length is refused and
	// the caller starts afresh as if there were none.
	if (dataSize(offset) != size) {
		warning("FestrelEngine::initRimbex(): The record %s has %u bytes, not %u", name, dataSize(offset), size);
		return false;
	}
	return vLoad(dest, name);
}

// The member numbers, the addresses and the sizes are three parallel lists and must keep the same
// order. The loop doesn't stop at the first bad member, so each one gets its warning.
bool FestrelEngine::takeRimbexMembers(const int16 (&members)[kRimbexMembers]) {
	// Every member the game reads, at least as large as it is read (the PC cycle member is
	// converted as four cycles).
	byte **const addresses[kRimbexMembers] = { &_rimbexBackdropColors, &_rimbexIdleFrames, &_rimbexColorMap,
		                                       &_rimbexBackdrop,       &_rimbexChosenPics, &_rimbexChosenCycles,
		                                       &_rimbexScoreLights,    &_rimbexOrder,      &_rimbexCounters,
		                                       &_rimbexArrangements,   &_rimbexLayouts,    &_rimbexPositions,
		                                       &_rimbexButtons,        &_rimbexHelpPointers };
	const uint32 bytes[kRimbexMembers] = { 6, 4, 6, kPictureHeaderSize, 12, (uint32)(_isCDi ? 4 : 24), 4,
		                                   kRimbexQuestions, kRimbexQuestions, 3 * kRimbexQuestions, 9, 12, 4, 4 };
	QUONLib *lib = _games[kRimbex].lib;
	bool complete = true;
	for (int i = 0; i < kRimbexMembers; i++) {
		*addresses[i] = memberAddr(lib, members[i]);
		if (!*addresses[i] || memberSize(lib, members[i]) < bytes[i]) {
			Common::fileWarning(libName(lib), "FestrelEngine::initRimbex(): The member %d is missing or too small",
			                    members[i]);
			complete = false;
		}
	}
	if (!complete)
		return false;
	// Indexes 1, 4, 6, 12 and 13 are the members that are lists of pointers.
	_rimbexIdleFrameCount = rimbexListLength(members[1]);
	_rimbexChosenCount = rimbexListLength(members[4]);
	_rimbexLightCount = rimbexListLength(members[6]);
	_rimbexButtonCount = rimbexListLength(members[12]);
	_rimbexHelpCount = rimbexListLength(members[13]);
	return true;
}

// Opens the PC show in stages and returns false at the first that fails, leaving what is already
// open to cleanUpRimbex(). The order matters: the tables must be in memory before the progress is
// copied over them, and the progress must be known before the first question is set up.
bool FestrelEngine::initRimbex() {
	if (_isCDi)
		return initRimbexCDi();
	GameArea &game = _games[kRimbex];
	_rimbexTablesLoaded = false;
	_rimbexReactions = openRTF(assetPath(_displayMode == 0 ? "rimbexog.av" : "rimbexcr.av"));
	if (!_rimbexReactions)
		return false;
	_rimbexSpeech = openRTF(assetPath("rimbexau.av"));
	if (!_rimbexSpeech)
		return false;
	if (!openQUONLib(&game.lib, &game.callbacks, assetPath("rimbex.qnb")))
		return false;
	if (!getQUONGroup(game.lib, 0, 1))
		return false;

	const int16 members[kRimbexMembers] = { kBackdropColors, (int16)(_displayMode == 0 ? kIdleListOriginal : kIdleListCropped),
		                                    kColorMap, (int16)(_displayMode == 0 ? kBackdropOriginal : kBackdropCropped),
		                                    kChosenPictures, kChosenCycles, kScoreLights, kOrder, kCounters,
		                                    kArrangements, kLayouts, kPositions, kButtonList, kHelpList };
	if (!takeRimbexMembers(members))
		return false;
	// maintainAnim() takes a remainder by the frame count, so zero frames can't be allowed.
	if (_rimbexIdleFrameCount == 0) {
		warning("FestrelEngine::initRimbex(): The idle loop has no frames");
		return false;
	}
	// From here on cleanUpRimbex() saves the progress and frees group 0.
	_rimbexTablesLoaded = true;
	_rimbexIdleFrame = 0;
	_rimbexAnimType = _rimbexAnimState = _rimbexQueueLength = _rimbexIdleQueued = 0;
	_rimbexLightPos = nullptr;
	_rimbexHovered = _rimbexBlinking = _rimbexHelpButton = _rimbexRepeatButton = nullptr;
	quonCycleToXPCycle(_rimbexChosenCycles, _rimbexAnswerCycles);
	_rimbexRunningCycle[0] = XPCycleState();

	loadRimbexProgress();

	_rimbexBlinkTimer = 0;
	getRimbexSoundInfo(game.lib, kIdleSound, &_rimbexIdleSound);
	// The booth's colour cycle runs until its timer ends.
	if (!waitEvent(kXPEventTimer))
		return false;
	_xp->stopCycle();
	_xp->setTransparency(false);
	displayColors(_rimbexColorMap, 0, 0);
	displayPic(_rimbexBackdrop, (int16)_screenX, (int16)_screenY, 0);
	_xp->updateDisplay();
	_xp->setTransparency(true);
	displayColors(_rimbexBackdropColors, 0, 0);
	displayPic(_rimbexBackdrop, (int16)_screenX, (int16)_screenY, 1);
	displayPic(rimbexListEntry(_rimbexIdleFrames, _rimbexIdleFrameCount, 0), (int16)_screenX, (int16)_screenY, 0);
	displayColors(_rimbexColorMap, 1, 0);
	if (!setupNextQuestion(false))
		return false;
	_xp->updateDisplay();
	_rimbexHovered = nullptr;

	for (int i = 0; i < _rimbexButtonCount; i++) {
		byte *record = rimbexButton(i);
		if (!record)
			continue;
		const int16 kind = rimbexKind(record);
		if (kind == kKindHelp)
			_rimbexHelpButton = record;
		else if (kind == kKindRepeat)
			_rimbexRepeatButton = record;
		int16 count = field(record, kCount);
		if (count < 0 || count > kColorLimit) {
			Common::fileWarning(libName(_games[kRimbex].lib), "FestrelEngine::initRimbex(): The button has %d colors, more than %d",
			                    count, kColorLimit);
			count = count < 0 ? 0 : kColorLimit;
			// The limited count is written back, because highlightObject() reads it from the
			// record again.
			WRITE_UINT16(record + kCount, (uint16)count);
		}
		// The normal colours come from the palette as it stands now, so this must precede any
		// highlighting.
		_xp->getPalette(field(record, kFirst), count, record + kNormal);
		unpackColors(count, record + kHighlight);
	}
	for (int n = 0; n < _rimbexLightCount && n < 6; n++) {
		byte *light = rimbexScoreLight(n);
		if (!light)
			continue;
		const int16 first = (int16)READ_BE_UINT16(light), count = (int16)READ_BE_UINT16(light + 4);
		// The current colours become the unlit set, which lies behind the lit one: with a count of
		// 5 it starts at 8 + 20 = 28.
		_xp->getPalette((int16)(first + 128), count, light + 8 + 4 * count);
		unpackColors(count, light + 8);
	}

	showRimbexScore();
	return true;
}

// The saved block holds the question index in 2 big-endian bytes, then the order at 2, the
// counters at 62 and the arrangements at 122, ending at 302. Order, counters and arrangements are
// copied over the tables in the loaded members, which the game then changes in place. Without a
// usable block those tables are shuffled instead.
void FestrelEngine::loadRimbexProgress() {
	_rimbexScore = loadRimbexRecord((byte *)&_rimbexSavedScore, 2, kScoreRecord) ? _rimbexSavedScore : 0;
	if (loadRimbexRecord(_rimbexStatic, kRimbexStaticSize, kStaticRecord)) {
		_rimbexQuestionIndex = (int16)READ_BE_UINT16(_rimbexStatic);
		memcpy(_rimbexOrderCopy, _rimbexStatic + 2, kRimbexQuestions);
		memcpy(_rimbexCounterCopy, _rimbexStatic + 62, kRimbexQuestions);
		memcpy(_rimbexArrangementCopy, _rimbexStatic + 122, 3 * kRimbexQuestions);
		memcpy(_rimbexOrder, _rimbexOrderCopy, kRimbexQuestions);
		memcpy(_rimbexCounters, _rimbexCounterCopy, kRimbexQuestions);
		memcpy(_rimbexArrangements, _rimbexArrangementCopy, 3 * kRimbexQuestions);
	} else {
		// setupNextQuestion() steps forward before it reads, so -1 leads to the first question.
		_rimbexQuestionIndex = -1;
		shuffleRimbexQuestions();
		shuffleRimbexPermutations();
	}
}

void FestrelEngine::showRimbexScore() {
	if (_rimbexScore < 0 || _rimbexScore > kWinningScore) {
		warning("FestrelEngine::initRimbex(): The saved score %d is out of range", _rimbexScore);
		_rimbexScore = 0;
	}
	// A score of 3 gives (1 << 3) - 1 = 7, which lights the first three.
	setScoreLights((int16)((1 << _rimbexScore) - 1));
}

// Works after a complete and after a partial start. The progress tables live in group 0, so they
// are saved before the group is freed, and their pointers are cleared at the end.
void FestrelEngine::cleanUpRimbex() {
	if (_isCDi) {
		cleanUpRimbexCDi();
		return;
	}
	GameArea &game = _games[kRimbex];
	_xp->stopSound();
	_xp->stopCycle();
	// Without the tables of group 0 there is no progress to step back or keep.
	if (_rimbexTablesLoaded) {
		saveRimbexProgress();
		freeQUONGroup(game.lib, 0, 1);
	}
	_rimbexTablesLoaded = false;
	if (game.lib)
		closeQUONLib(&game.lib);
	for (RTFResource **file : { &_rimbexReactions, &_rimbexSpeech }) {
		if (*file)
			closeRTF(*file);
		*file = nullptr;
	}
	_rimbexOrder = _rimbexCounters = _rimbexArrangements = _rimbexLayouts = _rimbexPositions = nullptr;
	_rimbexButtons = _rimbexHelpPointers = _rimbexScoreLights = nullptr;
	_rimbexHovered = _rimbexBlinking = _rimbexHelpButton = _rimbexRepeatButton = nullptr;
}

// Steps the index and the counter back by one, because setupNextQuestion() will step both forward
// on the next visit. Index 4 with counter 1 is stored as 3 and 0 and comes back as 4 and 1. A
// counter of 0 wraps to 255 and returns to 0 by the same addition.
void FestrelEngine::saveRimbexProgress() {
	// After a win the question on screen has been answered, so nothing is stepped back and the
	// next visit moves on with an empty score.
	if (_rimbexScore >= kWinningScore) {
		_rimbexScore = 0;
	} else if (_rimbexQuestionIndex >= 0) {
		// The question on screen comes back in the same arrangement next time.
		if (_rimbexQuestionIndex < kRimbexQuestions) {
			const byte entry = _rimbexOrder[_rimbexQuestionIndex];
			// An answered question keeps its counter, since it will be skipped when the index
			// reaches it again.
			if (!(entry & kAnswered) && entry < kRimbexQuestions)
				_rimbexCounters[entry]--;
		}
		_rimbexQuestionIndex--;
	}
	_rimbexSavedScore = _rimbexScore;
	memcpy(_rimbexOrderCopy, _rimbexOrder, kRimbexQuestions);
	memcpy(_rimbexCounterCopy, _rimbexCounters, kRimbexQuestions);
	memcpy(_rimbexArrangementCopy, _rimbexArrangements, 3 * kRimbexQuestions);
	memset(_rimbexStatic, 0, sizeof(_rimbexStatic));
	WRITE_BE_UINT16(_rimbexStatic, (uint16)_rimbexQuestionIndex);
	memcpy(_rimbexStatic + 2, _rimbexOrderCopy, kRimbexQuestions);
	memcpy(_rimbexStatic + 62, _rimbexCounterCopy, kRimbexQuestions);
	memcpy(_rimbexStatic + 122, _rimbexArrangementCopy, 3 * kRimbexQuestions);
	vSave((const byte *)&_rimbexSavedScore, 2, kScoreRecord);
	vSave(_rimbexStatic, kRimbexStaticSize, kStaticRecord);
}

// Finds the next question not yet answered right, picks the arrangement for this showing and draws
// the picture with its three answers. False means that the data can't be used, and the callers
// then end the game. The colours are set at once only on the CD-i and only if asked for.
bool FestrelEngine::setupNextQuestion(bool setColours) {
	GameArea &game = _games[kRimbex];
	if (!_isCDi)
		_xp->stopCycle();
	bool found = false;
	// One try per entry of the order, so the search ends even if all of them are answered.
	for (int tries = 0; tries < kRimbexQuestions && !found; tries++) {
		_rimbexQuestionIndex++;
		if (_rimbexQuestionIndex < 0 || _rimbexQuestionIndex >= kRimbexQuestions)
			_rimbexQuestionIndex = 0;
		_rimbexQuestion = (int8)_rimbexOrder[_rimbexQuestionIndex];
		found = !(_rimbexOrder[_rimbexQuestionIndex] & kAnswered);
	}
	if (!found) {
		// Every question of the pass was answered right: a new pass.
		_rimbexQuestionIndex = -1;
		shuffleRimbexQuestions();
		shuffleRimbexPermutations();
		for (int i = 0; i < kRimbexQuestions; i++)
			_rimbexOrder[i] &= ~kAnswered;
		// All the answered marks are clear by now, so the inner call finds a question at its first
		// try and the recursion goes no deeper.
		return setupNextQuestion(setColours);
	}
	const int16 q = _rimbexQuestion;
	if (q >= kRimbexQuestions) {
		warning("FestrelEngine::setupNextQuestion(): The question number %d is out of range", q);
		return false;
	}
	// The counter runs through 0, 1, 2 and picks one of the question's three arrangements, so a
	// question that comes back is laid out by its next entry. Question 7 with counter 1 moves to 2
	// and reads entry 3 * 7 + 2 = 23.
	_rimbexCounters[q]++;
	if (_rimbexCounters[q] > 2)
		_rimbexCounters[q] = 0;
	_rimbexArrangement = (int8)_rimbexArrangements[3 * q + _rimbexCounters[q]];
	if (_rimbexArrangement < 0 || _rimbexArrangement > 2) {
		warning("FestrelEngine::setupNextQuestion(): The arrangement %d is out of range", _rimbexArrangement);
		return false;
	}
	// On the PC group 0 holds the shared tables, so question 7 is in group 8, 0x0800. On the CD-i
	// it is 0x2B00 + 0x0700 = 0x3200. Once the group is loaded, each way out of this method frees
	// it.
	const int16 group = (int16)(_isCDi ? 0x2B00 + q * 256 : (q + 1) * 256);
	if (!getQUONGroup(game.lib, group, 1))
		return false;
	const byte *record = memberAddr(game.lib, (int16)(group | 4));
	// The record needs four pointers of 4 bytes: the question's picture, then the three answers.
	if (!record || memberSize(game.lib, (int16)(group | 4)) < 16) {
		warning("FestrelEngine::setupNextQuestion(): The question %d has no record", q);
		freeQUONGroup(game.lib, group, 1);
		return false;
	}
	byte *board = _isCDi ? viewPortAt(1) : nullptr;
	if (_isCDi)
		drawPic(getResolvedPtr(record, 0), board, 50, 38);
	else
		displayPic(getResolvedPtr(record, 0), 50, 38, 1);
	for (int j = 0; j < 3; j++) {
		// The layout row tells in which slot answer j is shown. Answer 0 is the right one: with a
		// row of 2, 0, 1 it stands in slot 2, which is what handleActionButton() compares the
		// click with.
		const int8 slot = (int8)_rimbexLayouts[3 * _rimbexArrangement + j];
		if (slot < 0 || slot > 2) {
			warning("FestrelEngine::setupNextQuestion(): The answer slot %d is out of range", slot);
			freeQUONGroup(game.lib, group, 1);
			return false;
		}
		const int16 x = (int16)READ_BE_UINT16(_rimbexPositions + 4 * slot);
		const int16 y = (int16)READ_BE_UINT16(_rimbexPositions + 4 * slot + 2);
		byte *answer = getResolvedPtr(record, 4 * (j + 1));
		if (!_isCDi) {
			// Moves the answer's pixels to the three colours of the slot it lands in: answer 0 in
			// slot 2 is shifted by 6. The change is made in the loaded pixels.
			adjustColors(answer, (int8)((slot - j) * 3));
			displayPic(answer, x, y, 1);
			continue;
		}
		// Answer j keeps its own colours; the button of the slot that shows it points at them.
		drawPic(answer, board, x, y);
		// The answer buttons are entries 3 to 5 of the button list, in slot order.
		byte *button = rimbexButton(slot + 3);
		if (!button) {
			warning("FestrelEngine::setupNextQuestion(): The button of the answer %d is missing", slot);
			freeQUONGroup(game.lib, group, 1);
			return false;
		}
		// Answer 1 uses colours 135 to 137 whatever its slot.
		const uint16 first = (uint16)(132 + 3 * j);
		if (setColours) {
			for (int k = 0; k < 3; k++)
				setPackedColor((uint16)(first + k), READ_UINT32(button + kNormal + 4 * k));
		}
		WRITE_UINT16(button + kFirst, first);
	}
	if (_isCDi && setColours)
		_deferNextFlip = 1;
	freeQUONGroup(game.lib, group, 1);
	if (_isCDi)
		setRimbexReading();
	return true;
}

// Swaps each place of the order with a random one. The answered marks travel with their entries,
// which is why a new pass can clear them afterwards. The three arrangements are mixed within their
// own row, since rows are looked up by question number and must not change places.
void FestrelEngine::shuffleRimbexQuestions() {
	for (int j = 0; j < kRimbexQuestions; j++) {
		const int r = _xp->getRandom(kRimbexQuestions);
		std::swap(_rimbexOrder[j], _rimbexOrder[r]);
		for (int k = 0; k < 3; k++) {
			const int s = _xp->getRandom(3);
			std::swap(_rimbexArrangements[3 * j + k], _rimbexArrangements[3 * j + s]);
		}
	}
}

void FestrelEngine::shuffleRimbexPermutations() {
	for (uint32 *list : { _rimbexRightAnims, _rimbexWrongAnims }) {
		for (int i = 0; i < 3; i++) {
			const int r = _xp->getRandom(3);
			std::swap(list[i], list[r]);
		}
	}
}

// Bit n of the mask decides light n: a mask of 5 lights the first and the third and puts out the
// other four.
void FestrelEngine::setScoreLights(int16 mask) {
	for (int16 n = 0; n < 6; n++) {
		const byte *light = rimbexScoreLight(n);
		if (!light)
			continue;
		const int16 first = (int16)READ_BE_UINT16(light);
		int16 count = (int16)READ_BE_UINT16(light + 4);
		// The unlit colours lie behind all the lit ones, so their place is worked out from the
		// stored count, before the count is cut to 5 for the CD-i.
		const byte *colours = light + 8 + ((mask >> n & 1) ? 0 : 4 * count);
		if (!_isCDi) {
			_xp->setPalette(count, (int16)(first + 128), colours);
			continue;
		}
		if (count > 5) {
			Common::fileWarning(libName(_games[kRimbex].lib),
			                    "FestrelEngine::setScoreLights(): The light color count %d is too large", count);
			count = 5;
		}
		for (int i = 0; i < count; i++)
			setPackedColor((uint16)(first + 128 + i), READ_BE_UINT32(colours + 4 * i) & 0xFFFFFF);
	}
	if (!_isCDi)
		_xp->updateDisplay();
}

// Sends the lit or normal colours and keeps the state in bit 0 of the record's flags, which the
// blink timer reads to choose the opposite. A null record is ignored.
void FestrelEngine::highlightObject(byte *record, int16 on) {
	if (!record)
		return;
	setHelpColors(record + (on ? kHighlight : kNormal), field(record, kFirst),
	              field(record, kCount), kColorLimit, true);
	const uint16 flags = READ_UINT16(record + kFlags);
	WRITE_UINT16(record + kFlags, (uint16)(on ? (flags | 1) : (flags & ~1)));
	if (!_isCDi)
		_xp->updateDisplay();
}

// Walks the run-coded rows and shifts the colours in place. A code with bit 7 set is followed by a
// length byte, and a length of 0 ends the row. Colour 0 is not shifted. With an offset of 6, 0x05
// becomes 0x0B and 0x85 0x03 becomes 0x8B 0x03, while 0x80 0x00 just counts a row. The shifted
// colour must stay within the low 7 bits, or it would change the meaning of the code.
void FestrelEngine::adjustColors(byte *picture, int8 offset) {
	if (!readable(picture, kPictureHeaderSize))
		return;
	byte *p = getResolvedPtr(picture, kPicturePixels);
	if (!p || !readable(p, 1))
		return;
	// Rows in a loaded member are walked no further than it; rows cut short end the walk there,
	// told once (by readable).
	const uint32 held = memberBytes(p);
	const byte *end = held ? p + held : nullptr;
	const int16 height = field(picture, kPictureHeight);
	for (int lines = 0; lines < height;) {
		if (end && p >= end) {
			readable(p, 1);
			return;
		}
		const byte code = *p;
		if (code & 0x7F)
			*p = (byte)(code + offset);
		if (code & 0x80) {
			if (end && p + 1 >= end) {
				readable(p, 2);
				return;
			}
			if (p[1] == 0)
				lines++;
			p += 2;
		} else {
			p++;
		}
	}
}

void FestrelEngine::getRimbexSoundInfo(QUONLib *lib, int16 member, SoundInfo *info) {
	info->data = memberAddr(lib, member);
	info->size = memberSize(lib, member);
}

void FestrelEngine::swapRimbexHelpEntry() {
	if (_isCDi)
		initDefault();
	QUONMemberEntry *m = _curMember;
	if (!m || !m->data) {
		Common::fileWarning(libName(_curLib), "FestrelEngine::swapRimbexHelpEntry(): The member could not be loaded");
		return;
	}
	// The member can hold several records in a row. The last one is converted even if it ends
	// before its colours.
	for (uint32 off = 0; off + kHighlight <= m->size; off += kRimbexButtonSize) {
		byte *r = m->data + off;
		WRITE_UINT32(r, READ_BE_UINT32(r));
		for (int f = kLeft; f <= kCount; f += 2)
			WRITE_UINT16(r + f, READ_BE_UINT16(r + f));
		// The CD-i colour calls take packed colours in host order.
		if (_isCDi && off + kNormal <= m->size) {
			for (int c = kHighlight; c < kNormal; c += 4)
				WRITE_UINT32(r + c, READ_BE_UINT32(r + c));
		}
	}
}

// --- The PC game loop and its animation queue ---

void FestrelEngine::restoreHoverHighlight(byte *record) {
	if (!record)
		return;
	highlightObject(record, record == _rimbexHovered && !isAnswer(rimbexKind(record)));
}

byte *FestrelEngine::rimbexButtonAt(int16 x, int16 y) const {
	for (int i = 0; i < _rimbexButtonCount; i++) {
		byte *r = rimbexButton(i);
		if (!r)
			continue;
		const int16 left = field(r, kLeft), top = field(r, kTop);
		// The edges don't count: a left of 10 and a width of 20 accept 11 to 29.
		if (left < x && x < left + field(r, kWidth) && top < y && y < top + field(r, kHeight))
			return r;
	}
	return nullptr;
}

// The PC event loop. Idle passes and finished sounds drive maintainAnim(), clicks go to
// handleActionButton(), and triggers in the animations move the highlights. The return value is
// the next booth, or 0 on a quit.
int16 FestrelEngine::playRimbex() {
	if (_isCDi)
		return playRimbexCDi();
	int16 result = 0, done = 0;
	// initRimbex() leaves the type at 0, so this counts as a change and starts the idle sound.
	setAnimType(kAnimIdle);
	queueAnim(kAnimQuestion, 0);
	_xp->setCursorPos(192, 120);
	_xp->setCursorColor(0, 255, 255);
	_xp->showCursor();
	while (!shouldQuit()) {
		uint32 value = 0;
		byte *data = nullptr;
		switch (_xp->getEvent(kXPEventNone, value, &data)) {
		case kXPEventNone:
			if (!maintainAnim(0))
				return kRimbexsBooth;
			break;
		case kXPEventTimer:
			if (value == _rimbexBlinkTimer && _rimbexBlinking) {
				_rimbexBlinkTimer = _xp->startTimer(kBlinkMillis);
				highlightObject(_rimbexBlinking, !(READ_UINT16(_rimbexBlinking + kFlags) & 1));
			}
			break;
		case kXPEventCursorMoved: {
			byte *found = rimbexButtonAt((int16)(value >> 16), (int16)(value & 0xFFFF));
			byte *old = _rimbexHovered;
			// The old button stays as it is while something else controls its light: blinking, the
			// repeat button during a reading, or the help button during the help.
			if (old && old != found && old != _rimbexBlinking && old != _rimbexRepeatButton &&
			    !(old == _rimbexHelpButton && _rimbexAnimType == kAnimHelp) && !isAnswer(rimbexKind(old)))
				highlightObject(old, 0);
			_rimbexHovered = found;
			if (found && found != _rimbexBlinking && found != _rimbexRepeatButton && !isAnswer(rimbexKind(found)))
				highlightObject(found, 1);
			break;
		}
		case kXPEventButtonDown:
			if (!done)
				done = handleActionButton(&result);
			break;
		case kXPEventSoundDone: {
			const byte *idle = _rimbexIdleSound.data;
			// The address of the finished sound tells its source: inside the idle sound it is an
			// idle chunk, kind 1, otherwise it belongs to the animation, kind 2.
			const int16 kind = (idle && data >= idle && data < idle + _rimbexIdleSound.size) ? 1 : 2;
			if (!maintainAnim(kind))
				return kRimbexsBooth;
			break;
		}
		case kXPEventInactivity:
			restoreHoverHighlight(_rimbexBlinking);
			_rimbexBlinking = _rimbexHelpButton;
			_rimbexBlinkTimer =
			    (_rimbexHelpButton && !isAnswer(rimbexKind(_rimbexHelpButton))) ? _xp->startTimer(kBlinkMillis) : 0;
			highlightObject(_rimbexHelpButton, 1);
			break;
		case kXPEventTrigger:
			if (_rimbexAnimType == kAnimHelp) {
				restoreHoverHighlight(_rimbexBlinking);
				// Even cues light a help button and odd ones put it out: cue 0 lights button 0,
				// cue 1 none, cue 2 button 1.
				_rimbexBlinking = (_rimbexCueCount & 1) ? nullptr : rimbexHelpButton(_rimbexCueCount / 2);
				_rimbexBlinkTimer =
				    (_rimbexBlinking && !isAnswer(rimbexKind(_rimbexBlinking))) ? _xp->startTimer(kBlinkMillis) : 0;
				highlightObject(_rimbexBlinking, 1);
				_rimbexCueCount++;
			} else if (_rimbexAnimType == kAnimQuestion) {
				// The cue count starts at 3 for a reading, so the first trigger puts out the
				// repeat button and lights button 3; the next two move on to 4 and 5.
				highlightObject(_rimbexCueCount > 3 ? rimbexButton(_rimbexCueCount - 1) : _rimbexRepeatButton, 0);
				highlightObject(rimbexButton(_rimbexCueCount), 1);
				_rimbexCueCount++;
			} else if (_rimbexAnimType == kAnimScore && _rimbexLightPos) {
				setScoreLights(*_rimbexLightPos++);
			}
			break;
		default:
			break;
		}
		// After an exit or a win the loop goes on until the queue is empty and the last animation
		// has ended, so the reactions are played out. On a win the cursor is still hidden from the
		// right answer's reaction and is not hidden again.
		if (done && _rimbexQueueLength == 0 && _rimbexAnimType == kAnimIdle) {
			if (_rimbexScore != kWinningScore)
				_xp->hideCursor();
			return result;
		}
	}
	return 0;
}

// Returns 1 when the game is to end, with the next booth in result. Clicks during a reaction or a
// score speech are ignored. A click during the help or a reading stops it and is then acted on as
// well.
int16 FestrelEngine::handleActionButton(int16 *result) {
	const int16 t = _rimbexAnimType;
	if (t >= kAnimRight && t <= kAnimScore)
		return 0;
	if (t == kAnimHelp || t == kAnimQuestion) {
		stopAnimation();
		_xp->stopSound();
		// Stopping the sound drops the queued idle chunks, so their count must be zero before
		// setAnimType() fills the queue again.
		_rimbexIdleQueued = 0;
		setAnimType(kAnimIdle);
	}
	if (!_rimbexHovered)
		return 0;
	const int16 kind = rimbexKind(_rimbexHovered);
	if (_rimbexQueueLength != 0 && kind != kKindExit)
		return 0;
	_xp->setInactivityTimer(kInactivitySeconds);
	if (_rimbexBlinking && _rimbexBlinking == _rimbexHelpButton) {
		restoreHoverHighlight(_rimbexBlinking);
		_rimbexBlinking = nullptr;
		_rimbexBlinkTimer = 0;
	}
	switch (kind) {
	case kKindExit:
		*result = kRimbexsBooth;
		return 1;
	case kKindHelp:
		// t is the type from before the stop, so a click on the help button during the help only
		// ends it; the repeat button works the same way.
		if (t != kAnimHelp)
			queueAnim(kAnimHelp, 0);
		return 0;
	case kKindRepeat:
		if (t != kAnimQuestion)
			queueAnim(kAnimQuestion, 0);
		return 0;
	default:
		break;
	}
	if (!isAnswer(kind))
		return 0;
	const int16 slot = (int16)(kind - kKindAnswer);
	displayPic(rimbexListEntry(_rimbexChosenPics, _rimbexChosenCount, slot),
	           (int16)READ_BE_UINT16(_rimbexPositions + 4 * slot), (int16)READ_BE_UINT16(_rimbexPositions + 4 * slot + 2), 1);
	_xp->updateDisplay();
	_rimbexRunningCycle[0] = _rimbexAnswerCycles[slot];
	_xp->startCycle(_rimbexRunningCycle);
	if (slot == (int8)_rimbexLayouts[3 * _rimbexArrangement]) {
		queueAnim(kAnimRight, 0);
		// Queued before the score goes up, so it takes the lights and the speech of the old score.
		// The queue holds three entries, just enough for reaction, score and next question, or for
		// reaction and two score speeches on a win.
		queueAnim(kAnimScore, 0);
		_rimbexOrder[_rimbexQuestionIndex] |= kAnswered;
		_rimbexScore++;
		if (_rimbexScore == kWinningScore) {
			queueAnim(kAnimScore, 0);
			*result = kWinALetter;
			return 1;
		}
	} else {
		queueAnim(kAnimWrong, 0);
	}
	// The value 1 delays the set-up until this entry starts, so the answered question stays on
	// screen during the reaction.
	queueAnim(kAnimQuestion, 1);
	return 0;
}

// Appends an animation and drops it without notice when three are waiting. Right reactions take
// entries 0 to 2 of the reactions file in turn, wrong ones 3 to 5.
void FestrelEngine::queueAnim(int16 type, int16 value) {
	if (_rimbexQueueLength >= 3)
		return;
	RimbexAnim &a = _rimbexQueue[_rimbexQueueLength++];
	a = RimbexAnim();
	a.type = type;
	switch (type) {
	case kAnimHelp:
		a.index = kHelpAnimation;
		break;
	case kAnimQuestion:
		a.setUp = value;
		break;
	case kAnimRight:
		a.index = _rimbexRightCounter;
		_rimbexRightCounter = (int16)((_rimbexRightCounter + 1) % 3);
		break;
	case kAnimWrong:
		a.index = (int16)(3 + _rimbexWrongCounter);
		_rimbexWrongCounter = (int16)((_rimbexWrongCounter + 1) % 3);
		break;
	case kAnimScore:
		// A score of 0 to 5 gives speech 1 to 6, and the full score gives speech 0.
		a.index = (int16)(_rimbexScore <= 5 ? _rimbexScore + 1 : 0);
		a.lights = _rimbexLightTable[CLIP<int16>(_rimbexScore, 0, 6)];
		break;
	default:
		break;
	}
}

// Takes the head of the queue and starts it. False means an empty queue or a question that
// couldn't be set up. An animation that fails to start still returns true, with the game back at
// idle.
bool FestrelEngine::startNextAnim(int16 *fullMotion) {
	if (_rimbexQueueLength == 0)
		return false;
	RimbexAnim &head = _rimbexQueue[0];
	if (head.type == kAnimQuestion) {
		if (head.setUp) {
			if (!setupNextQuestion(false))
				return false;
			_xp->updateDisplay();
		}
		// There are 60 readings for each arrangement: arrangement 2 with question 5 gives 120 + 5
		// + 7 = 132.
		head.index = (int16)(60 * _rimbexArrangement + _rimbexQuestion + kFirstReading);
	}
	bool started;
	switch (head.type) {
	case kAnimScore:
		_rimbexLightPos = head.lights;
		*fullMotion = 0;
		started = startAnimation(_rimbexSpeech, head.index);
		break;
	case kAnimQuestion:
		_rimbexCueCount = 3;
		*fullMotion = 0;
		started = startAnimation(_rimbexSpeech, head.index);
		break;
	case kAnimHelp:
		_rimbexCueCount = 0;
		*fullMotion = 0;
		started = startAnimation(_avFile, head.index);
		break;
	default:
		*fullMotion = 1;
		setAVBufferSize(kAVBufferBytes);
		started = prepareAV(_rimbexReactions, head.index, (int16)_screenWidth, (int16)_screenHeight,
		                    (int16)_screenX, (int16)_screenY);
		break;
	}
	if (started) {
		setAnimType(head.type);
	} else {
		// Set directly, because setAnimType() does nothing when the type is idle already and would
		// then not refill the idle sound.
		_rimbexAnimType = kAnimIdle;
		_rimbexAnimState = 0;
		maintainIdleSound(0);
	}
	// head refers to the first slot, so it must not be used once the entries move up.
	for (int i = 1; i < _rimbexQueueLength; i++)
		_rimbexQueue[i - 1] = _rimbexQueue[i];
	_rimbexQueueLength--;
	return true;
}

// Runs the change from idle loop to animation and back. State 0 waits for the queue, 1 fills the
// buffer, 2 waits for the end of an idle loop, 3 waits for the animation's own sound, and 4 plays
// on to the end. kind is 0 for a pass without a sound event. False ends the game.
bool FestrelEngine::maintainAnim(int16 kind) {
	bool ended = false;
	const int16 state = _rimbexAnimState;
	switch (state) {
	case 0:
		if (_rimbexQueueLength != 0) {
			if (!startNextAnim(&_rimbexFullMotion))
				return false;
			// An animation that did not start leaves the game idle, ready for the next one.
			if (_rimbexAnimType != kAnimIdle)
				_rimbexAnimState = 1;
		}
		break;
	case 1:
		if (!fillRTFBuffer() || !fillRTFBuffer())
			_rimbexAnimState = 2;
		break;
	case 2:
		// The queued chunks run exactly to the end of an idle loop (with fewer frames than
		// chunks queued, through more than one loop).
		if (kind != 0 && (_rimbexIdleFrame + _rimbexIdleQueued) % _rimbexIdleFrameCount == 0) {
			flushRTFSoundQueue();
			_rimbexAnimState = 3;
		}
		break;
	case 3:
	case 4:
		if (state == 3) {
			// Idle chunks still queued end first and report kind 1, so they don't count as the
			// animation's sound.
			if (kind != 2)
				break;
			_rimbexAnimState = 4;
			_rimbexSpeechStarted = 1;
		}
		if (!(_rimbexFullMotion ? maintainAV(kind == 2) : maintainAudioPlay(kind == 2))) {
			if (_rimbexFullMotion)
				displayPic(rimbexListEntry(_rimbexIdleFrames, _rimbexIdleFrameCount, _rimbexIdleFrame),
				           (int16)_screenX, (int16)_screenY, 0);
			ended = true;
		} else if (_rimbexSpeechStarted && !isRTFPlaying()) {
			// The sound ran out while the animation goes on: the idle loop takes over again.
			const int16 frame = _rimbexIdleFrame;
			// The sound starts again from its first chunk, while the picture keeps its own frame,
			// restored right after.
			_rimbexIdleFrame = 0;
			maintainIdleSound(0);
			_rimbexIdleFrame = frame;
			_rimbexSpeechStarted = 0;
		}
		break;
	default:
		break;
	}
	// The idle picture moves on with each finished idle chunk, and with each finished speech chunk
	// too. Full-motion reactions fill the picture themselves and don't step it.
	if (kind == 1 || (kind == 2 && !_rimbexFullMotion)) {
		if (++_rimbexIdleFrame >= _rimbexIdleFrameCount)
			_rimbexIdleFrame = 0;
		if (kind == 1) {
			// Once the animation's sound has been queued, the idle chunks are only counted down; a
			// refill would mix the idle sound into it.
			if (_rimbexAnimState == 3 || _rimbexAnimState == 4)
				_rimbexIdleQueued--;
			else
				maintainIdleSound(1);
		}
		uint32 value;
		// If another sound has already ended, this frame is not drawn, so the picture can catch up
		// with the sound.
		if (_xp->peekEvent(kXPEventSoundDone, value, nullptr) != kXPEventSoundDone) {
			displayPic(rimbexListEntry(_rimbexIdleFrames, _rimbexIdleFrameCount, _rimbexIdleFrame), (int16)_screenX,
			           (int16)_screenY, 0);
			_xp->updateDisplay();
		}
	}
	if (ended)
		setAnimType(kAnimIdle);
	return true;
}

// Cuts the idle sound into as many equal parts as there are frames and keeps kRimbexIdleChunks of
// them queued. With 8 frames and 80000 bytes a chunk is 10000 bytes; at frame 6 with one chunk
// queued, the next are 7, then 0. A nonzero chunkEnded first takes the finished chunk off the
// count.
void FestrelEngine::maintainIdleSound(int16 chunkEnded) {
	const uint32 chunk = _rimbexIdleFrameCount > 0 ? _rimbexIdleSound.size / _rimbexIdleFrameCount : 0;
	if (chunkEnded)
		_rimbexIdleQueued--;
	int16 c = (int16)(_rimbexIdleFrame + _rimbexIdleQueued);
	while (_rimbexIdleQueued < kRimbexIdleChunks && chunk > 0) {
		_rimbexIdleQueued++;
		// The chunks queued can run more than once round the loop.
		c = (int16)(c % _rimbexIdleFrameCount);
		_xp->playSound(_rimbexIdleSound.data + chunk * c, chunk, kIdleRate);
		c++;
	}
}

// Undoes the highlights and the cursor state of the old type before it sets those of the new one.
// Setting the current type again changes nothing, not even the state.
void FestrelEngine::setAnimType(int16 type) {
	if (type == _rimbexAnimType)
		return;
	switch (_rimbexAnimType) {
	case kAnimHelp:
		restoreHoverHighlight(_rimbexBlinking);
		_rimbexBlinking = nullptr;
		_rimbexBlinkTimer = 0;
		break;
	case kAnimQuestion:
		// The cue count is one past the button lit last: after two triggers it is 5 and button 4
		// is put out.
		if (_rimbexCueCount > 2)
			highlightObject(rimbexButton(_rimbexCueCount - 1), 0);
		highlightObject(_rimbexRepeatButton, 0);
		break;
	case kAnimWrong:
	case kAnimScore:
		// The cursor returns after a wrong answer or a score speech, but not after the right
		// reaction, because a score speech follows that one.
		if (_rimbexScore != kWinningScore)
			_xp->showCursor();
		break;
	default:
		break;
	}
	switch (type) {
	case kAnimIdle:
		maintainIdleSound(0);
		break;
	case kAnimQuestion:
		highlightObject(_rimbexRepeatButton, 1);
		break;
	case kAnimRight:
	case kAnimWrong:
		_xp->hideCursor();
		break;
	default:
		break;
	}
	_rimbexAnimType = type;
	_rimbexAnimState = 0;
}

} // End of namespace Festrel
