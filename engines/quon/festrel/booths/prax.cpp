// The balloon game: Prax walks along the bottom and pops the balloons that fly along fixed
// paths. Both editions run this code; the PC draws through XpLib, the CD-i into view ports.

#include "common/endian.h"
#include "common/textconsole.h"

#include "quon/cdi/devices.h"
#include "quon/festrel/festrel.h"
#include "quon/resource.h"
#include "quon/xplib/xplib.h"

namespace Festrel {

using namespace Quon;

namespace {

// Group-0 members: PC number, and the CD-i archive has no counterpart of PC member 5.
enum {
	kRectLeft = 0,
	kRectRight = 1,
	kRectTurn = 2,
	kRectBalloon = 3,
	kBackdrop = 4,
	kBackdropSmall = 5,
	kOverlay = 6,
	kPraxAnims = 40,
	kHelpObjects = 56,
	kHelpSequence = 57,
	kWalkRightSound = 58,
	kWalkLeftSound = 59,
	kTurnSound = 60,
	kPopSound = 61
};

// Positions and speeds are fixed point with eight fraction bits, so 0x11D00 / 256 is 285 pixels.
const int32 kRightTurnX = 0x11D00;   // 285.0
const int32 kRightExitX = 0x18000;   // 384.0
const int32 kLeftExitX = -0x6C00;    // -108.0
const int32 kMiddleX = 0x81FF;       // x >= 130.0
const int kMaxFlying = 6;
const int kAnimEntry = 6;
const int kHelpObjectSize = 72;
const uint16 kHelpFileNumber = 0xBBA8;

int16 whole(int32 fixed) { return (int16)(fixed >> 8); }

} // End of anonymous namespace

// PC members 0 to 4 keep their number on the CD-i and later ones move down by one, so the overlay,
// PC member 6, is looked up there as 5.
int16 FestrelEngine::praxMember(int16 pcMember) const {
	if (_isCDi && pcMember > kBackdropSmall)
		return (int16)(pcMember - 1);
	return pcMember;
}

// Passes a null base on as null, so that lookups can be chained (lane table, then path) and tested
// once at the end.
byte *FestrelEngine::praxRef(const byte *base, int offset) const {
	return base ? getResolvedPtr(base, offset) : nullptr;
}

int16 FestrelEngine::praxKinds() const {
	return _praxLevelDesc ? (int16)READ_UINT16(_praxLevelDesc + 12) : 0;
}

int16 FestrelEngine::praxTotal() const {
	return _praxLevelDesc ? (int16)READ_UINT16(_praxLevelDesc + 10) : 0;
}

// An animation is a list of 6-byte entries: a 4-byte picture reference, then a 16-bit duration.
// The result is null when the picture header cannot be read, so callers must test it.
byte *FestrelEngine::praxFramePicture(const PraxEntityState &e) const {
	byte *picture = e.animation ? praxRef(e.animation, e.frameIndex * kAnimEntry) : nullptr;
	return readable(picture, kPictureHeaderSize) ? picture : nullptr;
}

int16 FestrelEngine::praxFrameDuration(const PraxEntityState &e) const {
	return praxAnimEntryHeld(e) ? (int16)READ_UINT16(e.animation + e.frameIndex * kAnimEntry + 4) : 0;
}

// Checks the list from its start through the whole current entry: frame index 2 needs 3 * 6 = 18
// readable bytes.
bool FestrelEngine::praxAnimEntryHeld(const PraxEntityState &e) const {
	return e.animation && e.frameIndex >= 0 && readable(e.animation, (uint32)(e.frameIndex + 1) * kAnimEntry);
}

// --- Load callbacks ---

Quon::QUONMemberEntry *FestrelEngine::praxLoadedMember(const char *routine) {
	if (_isCDi)
		initDefault();
	QUONMemberEntry *m = _curMember;
	if (!m || !m->data) {
		Common::fileWarning(libName(_curLib), "FestrelEngine::%s(): The member could not be loaded", routine);
		return nullptr;
	}
	return m;
}

void FestrelEngine::swapPraxAnimEntry() {
	swapFrameList("swapPraxAnimEntry");
}

void FestrelEngine::swapPraxAnimDesc() {
	QUONMemberEntry *m = praxLoadedMember("swapPraxAnimDesc");
	if (!m)
		return;
	// Converts whole 72-byte records in place and leaves a shorter tail alone. The swap must run
	// once per load, since a second pass on a little-endian host would turn the values back.
	for (uint32 off = 0; off + kHelpObjectSize <= m->size; off += kHelpObjectSize) {
		byte *r = m->data + off;
		WRITE_UINT32(r + 0, READ_BE_UINT32(r + 0));
		WRITE_UINT32(r + 8, READ_BE_UINT32(r + 8));
		WRITE_UINT16(r + 12, READ_BE_UINT16(r + 12));
		WRITE_UINT16(r + 14, READ_BE_UINT16(r + 14));
		if (!_isCDi) {
			// The count is read only after its word has been converted above. The colour blocks at
			// 16 and 44 lie 28 bytes apart, room for seven 4-byte colours, and the second ends at
			// byte 72 with the record. A larger count would run over the next block or record.
			int16 count = (int16)READ_UINT16(r + 14);
			if (count < 0 || count > 7) {
				Common::fileWarning(libName(_curLib), "FestrelEngine::swapPraxAnimDesc(): The colour count %d is cut to 7",
				                    count);
				count = count < 0 ? 0 : 7;
			}
			unpackColors(count, r + 16);
			unpackColors(count, r + 44);
		} else {
			// The highlight colours are packed words, read in host order when lit.
			for (uint32 c = 0; c < 7; c++)
				WRITE_UINT32(r + 16 + 4 * c, READ_BE_UINT32(r + 16 + 4 * c));
		}
		resolveIt(r + 4);
	}
}

void FestrelEngine::swapPraxLevelDesc() {
	QUONMemberEntry *m = praxLoadedMember("swapPraxLevelDesc");
	if (!m)
		return;
	// Converts at most the seven descriptor words. A shorter member is converted as far as it
	// goes, and initPraxLevel() later refuses it.
	for (uint32 off = 0; off + 2 <= m->size && off < 14; off += 2)
		WRITE_UINT16(m->data + off, READ_BE_UINT16(m->data + off));
}

static FestrelEngine *praxEngine() {
	return static_cast<FestrelEngine *>(Quon::g_engine);
}

void swapPraxAnimEntryCb() { praxEngine()->swapPraxAnimEntry(); }
void swapPraxAnimDescCb() { praxEngine()->swapPraxAnimDesc(); }
void swapPraxLevelDescCb() { praxEngine()->swapPraxLevelDesc(); }

void FestrelEngine::fillPraxCallbacks() {
	_praxTypeLoadCallbacks[25] = swapPraxAnimEntryCb;
	_praxTypeLoadCallbacks[26] = swapPraxAnimDescCb;
	_praxTypeLoadCallbacks[27] = swapPraxLevelDescCb;
	// The CD-i game archive numbers the same members one type lower.
	_cdiTables[1].typeLoad[24] = swapPraxAnimEntryCb;
	_cdiTables[1].typeLoad[25] = swapPraxAnimDescCb;
	_cdiTables[1].typeLoad[26] = swapPraxLevelDescCb;
}

// --- The side show ---

int16 FestrelEngine::praxGame(int16) {
	if (_isCDi && !_gamesLib) {
		warning("FestrelEngine::praxGame(): The minigame library is not open");
		return boothOf(kZimmGame + 1);
	}
	// The inactivity time in force before the game is kept here and put back after the clean-up,
	// whatever the game's outcome.
	int16 previousTimeOut = 0;
	if (!_isCDi)
		previousTimeOut = _xp->setInactivityTimer(30);
	int16 result = boothOf(kZimmGame + 1);
	if (initPrax()) {
		if (_isCDi && _cdiPointer)
			_cdiPointer->setSteeringAllowed(true);
		result = playPrax();
		if (_isCDi && _cdiPointer)
			_cdiPointer->setSteeringAllowed(false);
	} else {
		tellGameNotStarted(gameFileName(_games[kPrax].lib, "prax.qnb"));
	}
	// Runs after a failed start too. initPrax() may therefore return at any step, and
	// cleanUpPrax() tells from _praxGroupLoaded and _praxLevelDesc what there is to release.
	cleanUpPrax();
	if (!_isCDi)
		_xp->setInactivityTimer(previousTimeOut);
	return result;
}

bool FestrelEngine::initPrax() {
	// A reference to the table slot, so that opening or assigning it here also serves the other
	// methods, which read _games[kPrax].lib.
	QUONLib *&lib = _games[kPrax].lib;
	if (_isCDi) {
		_curIntState->countdownReload = _palMode ? 3 : 4;
		lib = _gamesLib;
	} else if (!openQUONLib(&lib, &_games[kPrax].callbacks, assetPath("prax.qnb"))) {
		return false;
	}
	if (!lib || !getQUONGroup(lib, 0, 1))
		return false;
	_praxGroupLoaded = true;
	for (int i = 0; i < 4; i++) {
		byte *rect = memberAddr(lib, (int16)(kRectLeft + i));
		// A rectangle is four words.
		_praxRects[i] = readable(rect, 8) ? rect : nullptr;
	}
	_praxBackdrop = memberAddr(lib, (int16)((_isCDi || _displayMode == 0) ? kBackdrop : kBackdropSmall));
	_praxOverlay = memberAddr(lib, praxMember(kOverlay));
	// The ten lists are indexed by animation mode 0 to 9 in setPraxAnimMode(), so they must be
	// filled before Prax gets his first mode below.
	for (int i = 0; i < 10; i++)
		_praxAnims[i] = memberAddr(lib, praxMember((int16)(kPraxAnims + i)));
	_praxHelpObjects = memberAddr(lib, praxMember(kHelpObjects));
	_praxHelpSequence = memberAddr(lib, praxMember(kHelpSequence));
	_praxFlashTimer = 0;
	getPraxSoundInfo(lib, praxMember(kWalkRightSound), &_praxWalkRight);
	getPraxSoundInfo(lib, praxMember(kWalkLeftSound), &_praxWalkLeft);
	getPraxSoundInfo(lib, praxMember(kTurnSound), &_praxTurn);
	getPraxSoundInfo(lib, praxMember(kPopSound), &_praxPop);
	_praxCurrent = _praxLoop = _praxPending = _praxPendingLoop = nullptr;

	if (_isCDi) {
		_praxHelpOpen = 0;
		if (_dsInitialized &&
		    openHelpRtf(&_praxHelpFile, "prax.rtf", kHelpFileNumber, &_praxHelpBuffers[0], &_praxHelpBuffers[1],
		                &_praxHelpSet, flashPraxHelpObjectCb))
			_praxHelpOpen = 1;
		_praxFlashPeriod = _palMode ? 25 : 30;
		_praxFlashCounter = 0;
	}

	// Prax starts at x 160, y 22 and walks 6 pixels a frame. Walking right from there, he reaches
	// 286 on the 21st step and is held at 285.
	_prax = PraxEntityState();
	_prax.flags = kPraxActive;
	_prax.x = 0xA000;
	_prax.y = 0x1600;
	_prax.speed = 0x600;
	setPraxAnimMode(&_prax, 0);

	// The saved record is three words: balloons popped, level, scene. It stays all zero when
	// nothing can be loaded.
	int16 saved[3] = { 0, 0, 0 };
	byte record[6];
	if (vLoad(record, "PraxBC"))
		memcpy(saved, record, sizeof(saved));
	_praxSaved[0] = saved[0];
	_praxSaved[1] = saved[1];
	_praxSaved[2] = saved[2];
	// Level and scene become group numbers, so a value outside 0 to 9 discards the whole record
	// and the game starts afresh.
	if (_praxSaved[1] < 0 || _praxSaved[1] > 9 || _praxSaved[2] < 0 || _praxSaved[2] > 9)
		_praxSaved[0] = _praxSaved[1] = _praxSaved[2] = 0;
	if (!initPraxLevel(_praxSaved[1], _praxSaved[2]))
		return false;
	_praxPopped = 0;
	// Must follow initPraxLevel(), which resets the count and deals the balloons anew. Only the
	// number of pops is saved, so the first balloons of the list are marked as popped; the + 1
	// skips Prax at index 0.
	while (_praxPopped < _praxSaved[0] && _praxPopped < praxTotal()) {
		setPraxAnimMode(_praxEntities[_praxPopped + 1], 10);
		_praxPopped++;
	}

	const GameScene scene = { _praxBackdrop, _praxColors, _praxColorsSize, _praxCycle, _praxCycles, 15 };
	_praxIdleLimit = showGameScene(scene, &FestrelEngine::renderPraxScene);
	_praxIdleCount = 0;
	return true;
}

void FestrelEngine::cleanUpPrax() {
	QUONLib *&lib = _games[kPrax].lib;
	const int16 level = _praxSaved[1], scene = _praxSaved[2];
	// Saving comes before termPraxLevel() because praxTotal() reads the level descriptor. No
	// descriptor means no level was set up, and the saved record is left as it was.
	if (_praxLevelDesc) {
		int16 record[3] = { _praxPopped, level, scene };
		// A finished level moves on to the next: level 9 repeats while scene 9 wraps to 0, so
		// level 9 with scene 9 is followed by level 9 with scene 0.
		if (_praxPopped >= praxTotal()) {
			record[0] = 0;
			record[1] = (int16)(level < 9 ? level + 1 : 9);
			record[2] = (int16)(scene < 9 ? scene + 1 : 0);
		}
		vSave((const byte *)record, 6, "PraxBC");
	}
	// The colour cycle is stopped before the scene group that its data came from is released.
	if (_isCDi)
		QuonEngine::stopCycle();
	else
		_xp->stopCycle();
	if (_praxLevelDesc)
		termPraxLevel(level, scene);
	if (_isCDi) {
		if (_praxHelpOpen) {
			closeHelpRtf(&_praxHelpFile, kHelpFileNumber, &_praxHelpBuffers[0], &_praxHelpBuffers[1]);
			_praxHelpOpen = 0;
		}
		if (lib && _praxGroupLoaded)
			freeQUONGroup(lib, 0, 1);
		// The CD-i slot only borrows _gamesLib, so it is cleared without closing the library; the
		// PC closes the library that initPrax() opened.
		lib = nullptr;
	} else {
		if (lib) {
			if (_praxGroupLoaded)
				freeQUONGroup(lib, 0, 1);
			closeQUONLib(&lib);
		}
		_xp->setFrameRate(0);
		_xp->fillDisplay(0, 0);
		_xp->updateDisplay();
	}
	_praxGroupLoaded = false;
}

bool FestrelEngine::initPraxLevel(int16 level, int16 scene) {
	QUONLib *lib = _games[kPrax].lib;
	// Levels use the odd groups and scenes the even ones: level 3 with scene 3 takes groups 7 and
	// 8. A member number carries its group in the high byte, so member 50 of group 7 is 0x732.
	const int16 levelGroup = (int16)(2 * level + 1), sceneGroup = (int16)(2 * scene + 2);
	if (!getQUONGroup(lib, (int16)(levelGroup << 8), 1))
		return false;
	if (!getQUONGroup(lib, (int16)(sceneGroup << 8), 1)) {
		freeQUONGroup(lib, (int16)(levelGroup << 8), 1);
		return false;
	}
	// Held in a local until all checks pass. A set _praxLevelDesc tells cleanUpPrax() that both
	// groups are to be freed, whereas a refused level frees them itself.
	byte *desc = memberAddr(lib, (int16)(levelGroup << 8));
	_praxThresholds = memberAddr(lib, (int16)(levelGroup << 8 | 1));
	_praxPaths = memberAddr(lib, (int16)(levelGroup << 8 | 50));
	_praxColors = memberAddr(lib, (int16)(sceneGroup << 8));
	_praxColorsSize = memberSize(lib, (int16)(sceneGroup << 8));
	_praxBalloonAnims = memberAddr(lib, (int16)(sceneGroup << 8 | 9));
	_praxCycle = memberAddr(lib, (int16)(sceneGroup << 8 | 10));
	// A level its descriptor and tables do not hold is none: told naming the library.
	auto refuse = [&](const Common::String &why) {
		Common::fileWarning(libName(lib), "FestrelEngine::initPraxLevel(): %s", why.c_str());
		freeQUONGroup(lib, (int16)(sceneGroup << 8), 1);
		freeQUONGroup(lib, (int16)(levelGroup << 8), 1);
		return false;
	};
	// The descriptor's seven words are: base launch delay, random part of the delay, lanes, paths
	// per lane, width of the excluded band, balloons, and balloon kinds.
	if (!desc || memberSize(lib, (int16)(levelGroup << 8)) < 14)
		return refuse(Common::String::format("The level descriptor of level %d is missing", level));
	// Every balloon of the level is an entity, and its pops are counted in a signed word (the
	// saved record's too).
	if (READ_UINT16(desc + 10) > 0x7FFF)
		return refuse(Common::String::format("The level descriptor of level %d counts %u balloons", level,
		                                     READ_UINT16(desc + 10)));
	// The lanes and kinds of the descriptor index the level's tables: they must hold them.
	const uint16 laneCount = READ_UINT16(desc + 4), kindCount = READ_UINT16(desc + 12);
	// A lane needs a 2-byte threshold and a 4-byte reference to its path table, and a kind needs a
	// 4-byte reference: five lanes take 10 and 20 bytes.
	if (memberSize(lib, (int16)(levelGroup << 8 | 1)) < 2u * laneCount ||
	    memberSize(lib, (int16)(levelGroup << 8 | 50)) < 4u * laneCount ||
	    memberSize(lib, (int16)(sceneGroup << 8 | 9)) < 4u * kindCount)
		return refuse(Common::String::format("The tables of level %d do not hold its %u lanes and %u kinds", level,
		                                     laneCount, kindCount));
	// Each lane's table holds a reference for each of the level's paths, and each path is flown
	// to its count of points.
	const uint16 rows = laneCount, paths = READ_UINT16(desc + 6);
	if (rows > kMostLanes || paths > kMostPathsPerLane)
		return refuse(Common::String::format("Level %d counts %u lanes of %u paths, more than a level can have", level,
		                                     rows, paths));
	Common::Array<const byte *> laneTables;
	for (int lane = 0; lane < rows; lane++)
		laneTables.push_back(praxRef(_praxPaths, lane * 4));
	if (!holdLaneTables(laneTables, paths, false, "initPraxLevel"))
		return refuse(Common::String::format("The path tables of level %d do not hold its %u paths", level, paths));
	_praxLevelDesc = desc;
	if (!_isCDi && _praxCycle)
		quonCycleToXPCycle(_praxCycle, _praxCycles);

	// A lane's row is one cursor byte followed by its path numbers in shuffled order. With 4 paths
	// the stride is 5, so lane 2 starts at byte 10.
	_praxRows.resize(rows * (paths + 1));
	for (int lane = 0; lane < rows; lane++) {
		byte *seq = &_praxRows[lane * (paths + 1)];
		seq[0] = 0;
		for (int p = 0; p < paths; p++)
			seq[1 + p] = (byte)p;
		// Shuffling by swaps keeps each path number in the row exactly once, so a lane flies all
		// its paths before one repeats.
		for (int j = 0; j < paths; j++) {
			const int16 k = _xp->getRandom(paths);
			const byte t = seq[1 + j];
			seq[1 + j] = seq[1 + k];
			seq[1 + k] = t;
		}
	}

	const int16 total = praxTotal();
	_praxBalloons.clear();
	_praxBalloons.resize(total);
	_praxEntities.clear();
	// Prax is entity 0, the balloons follow from 1, and a null closes the list; loops therefore
	// stop one short of its size. The entries point into _praxBalloons, which must not be resized
	// while the list is in use.
	_praxEntities.push_back(&_prax);
	for (int i = 0; i < total; i++)
		_praxEntities.push_back(&_praxBalloons[i]);
	_praxEntities.push_back(nullptr);

	const int16 kinds = praxKinds();
	if (kinds > 0) {
		// Kinds are dealt from a deck that is reshuffled when used up, so they stay evenly spread.
		// With 3 kinds it is shuffled before balloons 0, 3 and 6.
		Common::Array<byte> deck(kinds);
		for (int k = 0; k < kinds; k++)
			deck[k] = (byte)k;
		for (int i = 0; i < total; i++) {
			if (i % kinds == 0) {
				for (int j = 0; j < kinds; j++) {
					const int16 k = _xp->getRandom(kinds);
					const byte t = deck[j];
					deck[j] = deck[k];
					deck[k] = t;
				}
			}
			// The level descriptor must already be set, because setPraxAnimMode() checks the kind
			// against it. The balloon stays inactive until spawnBalloon() launches it.
			setPraxAnimMode(_praxEntities[i + 1], (int16)(11 + deck[i % kinds]));
		}
	} else {
		// With no kinds setPraxAnimMode() would reject mode 11, so the mode is set directly to
		// keep the balloons open to launching.
		for (int i = 0; i < total; i++)
			_praxBalloons[i].mode = 11;
	}
	_praxSpawnCountdown = calcBalloonSpawnDelay();
	_praxSearchStart = 0;
	_praxPopped = 0;
	return true;
}

void FestrelEngine::termPraxLevel(int16 level, int16 scene) {
	QUONLib *lib = _games[kPrax].lib;
	// The entity list goes before the balloons it points to. The cleared descriptor makes
	// praxKinds() and praxTotal() return 0 from then on.
	_praxEntities.clear();
	_praxBalloons.clear();
	_praxRows.clear();
	if (lib) {
		freeQUONGroup(lib, (int16)((2 * scene + 2) << 8), 1);
		freeQUONGroup(lib, (int16)((2 * level + 1) << 8), 1);
	}
	_praxLevelDesc = nullptr;
	_praxThresholds = _praxPaths = _praxColors = _praxBalloonAnims = _praxCycle = nullptr;
}

// --- The game loop ---

void FestrelEngine::praxToHelpPose() {
	// Modes 8 and 6 are walking left and the stop after it; they become mode 1, and the rest mode
	// 0. praxPoseRule() treats 1 like 6 and 0 like 2, so play resumes facing the same way.
	setPraxAnimMode(&_prax, (int16)((_prax.mode == 8 || _prax.mode == 6) ? 1 : 0));
}

void FestrelEngine::praxLaunch() {
	// A failed launch, for instance with six balloons already flying, is tried again on the next
	// frame instead of waiting out a full delay.
	_praxSpawnCountdown = spawnBalloon() ? calcBalloonSpawnDelay() : 1;
}

int16 FestrelEngine::playPrax() {
	int16 result = 0, input = 0;
	bool complete = false, leave = false;
	if (!_isCDi) {
		if (_praxShowHelp && helpPrax() == 0)
			return boothOf(kZimmGame + 1);
		_xp->setInactivityTimer(30);
		_xp->enableController();
	}
	while (!leave) {
		if (_isCDi) {
			if (shouldQuit())
				break;
			ccReadController(0, &_praxController);
			if (_praxController.direction != -1 || (_praxController.button1 & 4) || (_praxController.button2 & 4))
				_praxIdleCount = 0;
			// Idle time is counted in 1/256 frames, the scale on which it is compared with the
			// limit from showGameScene().
			_praxIdleCount += 256;
			if (_praxShowHelp || _praxIdleCount >= _praxIdleLimit || (_praxController.button1 & 1) ||
			    (_praxController.button2 & 1)) {
				// Once the last balloon is popped, help stays closed so that the walk off the
				// screen is not interrupted.
				if (!complete) {
					praxToHelpPose();
					if (helpPrax() == 0) {
						result = boothOf(kZimmGame + 1);
						break;
					}
				}
				_praxIdleCount = 0;
			}
			maintainPraxSound();
		} else {
			// The host's quit ends the game as on the CD-i.
			if (shouldQuit())
				break;
			// The joystick value persists between events, so a direction held without new events
			// still counts as activity.
			if (input != 0)
				_xp->setInactivityTimer(30);
			uint32 value = 0;
			byte *data = nullptr;
			while (int16 type = _xp->getEvent(0, value, &data)) {
				if (type == kXPEventButtonDown || type == kXPEventInactivity) {
					if (!complete) {
						praxToHelpPose();
						if (helpPrax() == 0) {
							result = boothOf(kZimmGame + 1);
							leave = true;
						}
					}
				} else if (type == kXPEventJoystick) {
					// The high half of the value is taken as the walking direction, 1 for right
					// and -1 for left; the last event of a frame wins.
					input = (int16)(value >> 16);
				} else if (type == kXPEventSoundDone) {
					updatePraxSound();
				}
			}
			if (leave)
				break;
		}

		// Drawing comes first, so the picture shows the state that the previous pass left behind.
		renderPraxScene();
		if (_isCDi) {
			setFlip(viewPortAt(0));
			flipPage();
		} else {
			_xp->updateDisplay();
		}

		_praxSpawnCountdown--;
		if (_praxSpawnCountdown <= 0)
			praxLaunch();

		if (_isCDi) {
			// Directions 1 to 3 walk right and 5 to 7 walk left; 0, 4 and the idle value -1 leave
			// Prax standing.
			const int16 d = _praxController.direction;
			input = (d >= 1 && d <= 3) ? 1 : (d >= 5 && d <= 7) ? -1 : 0;
		}

		// The first pass settles animation and pose, the second moves. Writing the bound as i + 1
		// < size() also holds for an empty list, where size() - 1 would wrap round.
		for (uint i = 0; i + 1 < _praxEntities.size(); i++) {
			PraxEntityState *e = _praxEntities[i];
			if (!(e->flags & kPraxActive))
				continue;
			e->previousX = e->x;
			e->previousY = e->y;
			e->input = input;
			// The wrap mark lasts one frame; praxPoseRule() uses it to end the turning and popping
			// poses.
			e->flags &= ~kPraxWrapped;
			if (--e->frameCountdown <= 0) {
				// A list that is only its end entry stays on it.
				if (praxAnimEntryHeld(*e) && READ_UINT32(e->animation + e->frameIndex * kAnimEntry) != 0)
					e->frameIndex++;
				// A zero picture reference ends the list. With three frames and the end at entry
				// 3, stepping on from frame 2 lands on 3, returns to 0 and sets the wrap mark.
				if (praxAnimEntryHeld(*e) && READ_UINT32(e->animation + e->frameIndex * kAnimEntry) == 0) {
					e->frameIndex = 0;
					e->flags |= kPraxWrapped;
				}
				e->frameCountdown = praxFrameDuration(*e);
			}
			const int16 next = praxPoseRule(e->mode, e->input, (e->flags & kPraxWrapped) != 0, e->x, complete);
			if (next != e->mode)
				setPraxAnimMode(e, next);
		}

		for (uint i = 0; i + 1 < _praxEntities.size(); i++) {
			PraxEntityState *e = _praxEntities[i];
			if (!(e->flags & kPraxActive))
				continue;
			if (e->mode == 4) {
				e->x += e->speed;
				// During play Prax is held at the edge and put in the standing pose. After the
				// last pop the limit is lifted, and the loop ends once he is past the exit
				// position.
				if (!complete && e->x > kRightTurnX) {
					e->x = kRightTurnX;
					setPraxAnimMode(e, 2);
				} else if (complete && e->x > kRightExitX) {
					leave = true;
				}
			} else if (e->mode == 8) {
				e->x -= e->speed;
				if (!complete && e->x < 0) {
					e->x = 0;
					setPraxAnimMode(e, 6);
				} else if (complete && e->x < kLeftExitX) {
					leave = true;
				}
			} else if (e->mode == 11) {
				// A path is a count word followed by points of two words each, so point 3 lies at
				// bytes 14 and 16. The launch has already placed the balloon on point 0.
				e->pathStep++;
				if (e->path && e->pathStep < (int16)READ_UINT16(e->path)) {
					e->x = (int32)(int16)READ_UINT16(e->path + 2 + 4 * e->pathStep) * 256;
					e->y = (int32)(int16)READ_UINT16(e->path + 4 + 4 * e->pathStep) * 256;
				} else {
					// A balloon that reaches the end of its path turns inactive but keeps mode 11,
					// so spawnBalloon() can launch it again.
					e->flags &= ~kPraxActive;
				}
			}
		}

		if (!complete) {
			const byte *rect = nullptr;
			// The standing-by modes 0 and 1 and the popping modes 5 and 9 have no rectangle, so no
			// balloon can be hit in them.
			switch (_prax.mode) {
			case 2: case 4: rect = _praxRects[kRectRight]; break;
			case 3: case 7: rect = _praxRects[kRectTurn]; break;
			case 6: case 8: rect = _praxRects[kRectLeft]; break;
			default: break;
			}
			if (rect) {
				const Common::Rect prax = praxBox(_prax, rect);
				for (uint i = 1; i + 1 < _praxEntities.size(); i++) {
					PraxEntityState *b = _praxEntities[i];
					if (!(b->flags & kPraxActive) || b->mode != 11 || !_praxRects[kRectBalloon])
						continue;
					const Common::Rect box = praxBox(*b, _praxRects[kRectBalloon]);
					// The comparisons are strict: boxes that merely share an edge do not touch.
					if (prax.left < box.right && box.left < prax.right && prax.top < box.bottom && box.top < prax.bottom) {
						setPraxAnimMode(&_prax, (int16)((_prax.mode == 6 || _prax.mode == 8 || _prax.mode == 7) ? 9 : 5));
						// Mode 10 takes the balloon out for good, since spawnBalloon() looks for
						// mode 11 only.
						setPraxAnimMode(b, 10);
						if (++_praxPopped >= praxTotal()) {
							complete = true;
							result = kWinALetter;
						}
						// A pop launches a replacement at once and restarts the delay. Leaving the
						// loop here limits a frame to one pop, as Prax has just changed to a pose
						// without a rectangle.
						praxLaunch();
						break;
					}
				}
			}
		}
		if (_isCDi)
			waitFlip();
	}
	if (_isCDi) {
		waitSoundMap();
	} else {
		_xp->stopSound();
		_xp->disableController();
	}
	return result;
}

// The rectangle is left and top offsets, then width and height. With 4, 2, 20, 30 and an entity at
// 100, 22 the box runs from 104, 24 to 124, 54.
Common::Rect FestrelEngine::praxBox(const PraxEntityState &e, const byte *rect) {
	const int16 left = (int16)(whole(e.x) + (int16)READ_UINT16(rect + 0));
	const int16 top = (int16)(whole(e.y) + (int16)READ_UINT16(rect + 2));
	Common::Rect r;
	r.left = left;
	r.top = top;
	r.right = (int16)(left + (int16)READ_UINT16(rect + 4));
	r.bottom = (int16)(top + (int16)READ_UINT16(rect + 6));
	return r;
}

int16 FestrelEngine::praxPoseRule(int16 mode, int16 input, bool wrapped, int32 x, bool complete) {
	// When the level is complete the position picks the exit side: a standing Prax at x 200 goes
	// right, one at x 50 goes left, turning first if he faces the other way. Turns and pops still
	// play to their end.
	const bool right = x > kMiddleX;
	switch (mode) {
	case 0:
	case 2:
		if (complete)
			return right ? 4 : 7;
		return input == 1 ? 4 : input == -1 ? 7 : mode;
	case 1:
	case 6:
		if (complete)
			return right ? 3 : 8;
		return input == -1 ? 8 : input == 1 ? 3 : mode;
	case 3:
		return wrapped ? 4 : mode;
	case 7:
		return wrapped ? 8 : mode;
	case 4:
		if (complete)
			return mode;
		return input == -1 ? 7 : input == 0 ? 2 : mode;
	case 8:
		if (complete)
			return mode;
		return input == 1 ? 3 : input == 0 ? 6 : mode;
	case 5:
		return wrapped ? 2 : mode;
	case 9:
		return wrapped ? 6 : mode;
	default:
		return mode;
	}
}

// --- Launches ---

bool FestrelEngine::spawnBalloon() {
	int flying = 0;
	for (uint i = 1; i + 1 < _praxEntities.size(); i++)
		if ((_praxEntities[i]->flags & kPraxActive) && _praxEntities[i]->mode == 11)
			flying++;
	if (flying >= kMaxFlying || _praxEntities.size() < 2)
		return false;
	const int count = (int)_praxEntities.size() - 1; // without the null end
	// The search resumes after the balloon launched last and runs round the list, so one that flew
	// off unpopped waits behind the others. Prax at index 0 is never in mode 11 and is passed
	// over.
	int start = _praxSearchStart < 0 || _praxSearchStart >= count ? 0 : _praxSearchStart;
	int found = -1;
	for (int n = 0; n < count; n++) {
		const int i = (start + n) % count;
		const PraxEntityState *e = _praxEntities[i];
		if (e->mode == 11 && !(e->flags & kPraxActive)) {
			found = i;
			break;
		}
	}
	if (found < 0)
		return false;
	_praxSearchStart = (int16)(found + 1);
	const int16 lane = selectBalloonRow();
	const uint16 paths = READ_UINT16(_praxLevelDesc + 6);
	if (lane < 0 || paths == 0)
		return false;
	byte *seq = &_praxRows[lane * (paths + 1)];
	const byte pathNumber = seq[1 + seq[0]];
	// The cursor steps through the lane's shuffled paths and wraps: with 4 paths it runs 0, 1, 2,
	// 3, 0.
	seq[0] = (byte)(seq[0] + 1 >= paths ? 0 : seq[0] + 1);
	byte *laneTable = praxRef(_praxPaths, lane * 4);
	byte *path = praxRef(laneTable, pathNumber * 4);
	// Six bytes are the count word and the first point, which the launch reads.
	if (!readable(path, 6))
		return false;
	PraxEntityState *b = _praxEntities[found];
	b->path = path;
	b->pathStep = 0;
	b->x = (int32)(int16)READ_UINT16(path + 2) * 256;
	b->y = (int32)(int16)READ_UINT16(path + 4) * 256;
	b->flags |= kPraxActive;
	return true;
}

int16 FestrelEngine::calcBalloonSpawnDelay() {
	if (!_praxLevelDesc)
		return 1;
	const int16 delay = (int16)(READ_UINT16(_praxLevelDesc) + _xp->getRandom(READ_UINT16(_praxLevelDesc + 2)));
	// A delay of 0 would count past the launch; the launch is then due at the next frame.
	return delay > 0 ? delay : 1;
}

// The lane is the first whose threshold lies above x. With thresholds 60, 120 and 180, x 130 is in
// lane 2 and x 120 is too, while x 200 gives 3, one past the last lane.
int16 FestrelEngine::praxLaneOf(int16 x) const {
	const uint16 rows = READ_UINT16(_praxLevelDesc + 4);
	for (int i = 0; i < rows; i++)
		if (_praxThresholds && (int32)READ_UINT16(_praxThresholds + 2 * i) > x)
			return (int16)i;
	return (int16)rows;
}

int16 FestrelEngine::selectBalloonRow() {
	const byte *picture = praxFramePicture(_prax);
	// Prax is placed by the middle of his current picture; a missing picture counts as zero wide.
	const int16 centre = (int16)(whole(_prax.x) + (picture ? pictureShort(picture, kPictureWidth) : 0) / 2);
	const int16 praxLane = praxLaneOf(centre);
	const int16 rows = (int16)READ_UINT16(_praxLevelDesc + 4);
	const int16 exclusion = (int16)READ_UINT16(_praxLevelDesc + 8);
	// Draw among the lanes outside the band only, so that the draw always ends; with none
	// allowed the lane farthest from Prax is taken.
	Common::Array<int16> allowed;
	// With six lanes, Prax in lane 2 and an exclusion of 1, lanes 1 to 3 are barred and 0, 4 and 5
	// remain.
	for (int lane = 0; lane < rows; lane++)
		if (lane < praxLane - exclusion || lane > praxLane + exclusion)
			allowed.push_back(lane);
	if (allowed.empty()) {
		if (rows <= 0)
			return -1;
		Common::fileWarning(libName(_games[kPrax].lib),
		                    "FestrelEngine::selectBalloonRow(): No lane lies outside the exclusion band");
		return (int16)(praxLane * 2 >= rows ? 0 : rows - 1);
	}
	return allowed[_xp->getRandom((uint16)allowed.size())];
}

// --- Poses and drawing ---

void FestrelEngine::setPraxAnimMode(PraxEntityState *e, int16 mode) {
	// A balloon's kind comes in as 11 plus its number but is stored as plain 11: kind 2 arrives as
	// 13 and picks the third animation. The rest of the code can then test for one mode.
	if (mode >= 11 && mode < 11 + praxKinds()) {
		e->mode = 11;
		e->animation = praxRef(_praxBalloonAnims, (mode - 11) * 4);
		e->frameIndex = 0;
		e->frameCountdown = praxFrameDuration(*e);
		return;
	}
	if (mode == 10) {
		e->mode = 10;
		e->flags &= ~kPraxActive;
		return;
	}
	if (mode < 0 || mode > 9) {
		warning("FestrelEngine::setPraxAnimMode(): The animation mode %d is out of range", mode);
		return;
	}
	e->mode = mode;
	e->animation = _praxAnims[mode];
	// A new mode starts from its first frame, and the switch below replaces the sound of the old
	// one; modes without a sound of their own silence it.
	e->frameIndex = 0;
	e->frameCountdown = praxFrameDuration(*e);
	switch (mode) {
	case 3: case 7: playPraxSound(&_praxTurn, nullptr); break;
	case 4: playPraxSound(&_praxWalkRight, &_praxWalkRight); break;
	case 5: case 9: playPraxSound(&_praxPop, nullptr); break;
	case 8: playPraxSound(&_praxWalkLeft, &_praxWalkLeft); break;
	default: playPraxSound(nullptr, nullptr); break;
	}
}

void FestrelEngine::renderPraxScene() {
	byte *target = _isCDi ? viewPortAt(0) : nullptr;
	if (!_isCDi)
		_xp->fillDisplay(0, 0);
	// Entities are drawn in list order, so balloons appear in front of Prax.
	for (uint i = 0; i + 1 < _praxEntities.size(); i++) {
		PraxEntityState *e = _praxEntities[i];
		if (!(e->flags & kPraxActive))
			continue;
		const int16 x = whole(e->x), y = whole(e->y);
		byte *picture = praxFramePicture(*e);
		if (_isCDi) {
			if (picture && target)
				drawPic(picture, target, x, y);
			else if (!picture)
				Common::fileWarning(libName(_games[kPrax].lib),
				                    "FestrelEngine::renderPraxScene(): The animation frame is missing");
			if (e->mode == 11 && _praxOverlay && target)
				drawPic(_praxOverlay, target, (int16)(x + 10), (int16)(y + 25));
		} else {
			displayPic(picture, x, y, 0);
			if (e->mode == 11)
				displayPic(_praxOverlay, (int16)(x + 10), (int16)(y + 25), 0);
		}
	}
}

// --- Sound ---

void FestrelEngine::getPraxSoundInfo(QUONLib *lib, int16 member, SoundInfo *info) {
	*info = SoundInfo();
	info->data = memberAddr(lib, member);
	if (_isCDi)
		info->frames = info->data ? soundMapFrames(lib, info->data) : 0;
	else
		info->size = memberSize(lib, member);
}

void FestrelEngine::playPraxSound(SoundInfo *first, SoundInfo *loop) {
	_praxPending = first;
	_praxPendingLoop = loop;
	// The running sound may finish when a loop is requested and none is active, or when a turn
	// follows a pop. A walk thus waits for the turn sound to end; other requests cut the old sound
	// off.
	if (!((!_praxLoop && loop) || (_praxCurrent == &_praxPop && first == &_praxTurn))) {
		_praxLoop = nullptr;
		_praxCurrent = nullptr;
		if (!_isCDi)
			_xp->stopSound();
	}
	// The PC starts a request at once if nothing is current, and otherwise on the next sound-done
	// event. On the CD-i maintainPraxSound() picks it up in the game loop.
	if (!_isCDi && _praxPending && !_praxCurrent)
		updatePraxSound();
}

void FestrelEngine::updatePraxSound() {
	bool loopTaken = false;
	// An active loop takes precedence; otherwise the pending sound moves up together with its
	// loop, and the pending slots are emptied so that it starts once.
	if (_praxLoop) {
		_praxCurrent = _praxLoop;
	} else {
		_praxCurrent = _praxPending;
		if (_praxPending) {
			_praxLoop = _praxPendingLoop;
			loopTaken = _praxPendingLoop != nullptr;
			_praxPending = nullptr;
			_praxPendingLoop = nullptr;
		}
	}
	if (_praxCurrent && _praxCurrent->data) {
		_xp->playSound(_praxCurrent->data, _praxCurrent->size, 22050);
		// A newly taken loop is queued twice behind the first sound. Each sound-done event then
		// adds one more, so the queue does not run dry between events.
		if (loopTaken && _praxLoop->data) {
			_xp->playSound(_praxLoop->data, _praxLoop->size, 22050);
			_xp->playSound(_praxLoop->data, _praxLoop->size, 22050);
		}
	}
}

void FestrelEngine::maintainPraxSound() {
	maintainSoundSlots(_praxCurrent, _praxLoop, _praxPending, _praxPendingLoop);
}

} // End of namespace Festrel
