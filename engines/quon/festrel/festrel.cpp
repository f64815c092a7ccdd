/*
 * Starts the booth game on the PC or the CD-i, runs it as a chain of side shows and releases its
 * resources at the end. Control goes from quonMain to gameMain, which opens the main library
 * through callback tables filled beforehand, runs the edition's start-up, registers the shows in a
 * BarkerTable and lets barker pass control between them until one returns 0. The held... helpers
 * check loaded members against their real lengths before their pixels, colours or paths are used.
 * Screen mode, letters won and error code are engine fields that the shows share, so setUpScreen
 * must come before PC drawing.
 */
#include "quon/festrel/festrel.h"

#include <algorithm>

#include "common/algorithm.h"
#include "common/endian.h"
#include "common/textconsole.h"
#include "gui/message.h"

#include "quon/xplib/xplib.h"

namespace Festrel {

using namespace Quon;

namespace {

// Both globals outlive an engine object: quonMain reads them and does not clear them, so an
// installed script stays in force until setMainScript is called with null.
FestrelEngine::MainScript g_mainScript = nullptr;
void *g_mainScriptRefCon = nullptr;

const int16 kFrameWidth = 384;
const int16 kFrameHeight = 240;
const uint32 kMemoryProbe = 1048576;
const int16 kDemoTitleGroup = 0x0E;
const int16 kTitleGroup = 0x17;
const int16 kDemoPictureColors = 0x1000;
const int16 kEntranceColors = 0x0718;
const int16 kEntrancePictures = 0x0800;
// Thirty minutes, in seconds.
const int16 kScreenSaverSeconds = 1800;
// The start-up bumper: its file's first record, its held picture and the picture it shows after.
const uint16 kBumperRecord = 47518;
const uint32 kBumperLabel = 0xB99E0000;
const uint16 kBumperHeldAfter = 47;

// The cast is unchecked, so this may be called only while g_engine is a FestrelEngine. The plain
// callback functions need it because they receive no engine argument.
FestrelEngine *festrel() {
	return static_cast<FestrelEngine *>(Quon::g_engine);
}

// Fills a type table with noOpCb, then the slots the PC booths and games share.
void fillCommonTypeLoad(QUONCallback *table, int size, bool words) {
	// The whole table is set first, so a type with no handler gets a harmless call and not a null
	// pointer. It also wipes special slots, so game-specific entries must be written after this.
	// The table needs at least 13 slots.
	for (int i = 0; i < size; i++)
		table[i] = noOpCb;
	if (words)
		table[2] = swapAllWordsCb;
	table[8] = swapSpriteHeaderCb;
	table[10] = swapPicHeaderCb;
	table[11] = swapAndResolvePicDescCb;
	table[12] = swapFirstTwoWordsCb;
}

void fillTypeFree(QUONCallback *table, int size) {
	for (int i = 0; i < size; i++)
		table[i] = noOpCb;
	table[8] = freeSpriteCleanUpCb;
}

} // End of anonymous namespace

// These tables are static, so engine objects share them and each constructor refills them. Their
// lengths must agree with the sizes listed in initCallbacks, which bound the filling loops.
QUONCallback FestrelEngine::_praxTypeLoadCallbacks[28], FestrelEngine::_praxTypeFreeCallbacks[28];
QUONCallback FestrelEngine::_tolverTypeLoadCallbacks[28], FestrelEngine::_tolverTypeFreeCallbacks[28];
QUONCallback FestrelEngine::_zimmTypeLoadCallbacks[27], FestrelEngine::_zimmTypeFreeCallbacks[27];
QUONCallback FestrelEngine::_quiblyTypeLoadCallbacks[28], FestrelEngine::_quiblyTypeFreeCallbacks[28];
QUONCallback FestrelEngine::_rimbexTypeLoadCallbacks[26], FestrelEngine::_rimbexTypeFreeCallbacks[26];
QUONCallback FestrelEngine::_nuzzTypeLoadCallbacks[27], FestrelEngine::_nuzzTypeFreeCallbacks[27];

void resolveAllRefsCb() {
	Quon::g_engine->resolveAllRefs();
}

// Both ends are included: ids 2 to 17 give 16 entries. A range that ends before it begins gives a
// count of zero or less and an empty entry list.
BarkerTable::BarkerTable(int16 first, int16 last)
	: count((int16)(last - first + 1)), firstId(first), lastId(last) {
	entries.resize(count > 0 ? count : 0);
	for (uint i = 0; i < entries.size(); i++)
		entries[i] = nullptr;
}

FestrelEngine::FestrelEngine(OSystem *syst, const ADGameDescription *gameDesc)
	: QuonEngine(syst, gameDesc), _mainRan(false) {
	// Called from a constructor, this virtual call reaches FestrelEngine's own initCallbacks, not
	// an override in a derived class.
	initCallbacks();
	const struct {
		IntNode *node;
		IntNodeCallback callback;
		int16 reload;
	} nodes[] = { { &_boothNode, boothIntCb, 1 }, { &_nuzzNode, nuzzIntCb, 3 },
		          { &_screenSaverNode, screenSaverIntCb, 60 }, { &_zimmNode, zimmIntCb, 3 } };
	for (const auto &n : nodes) {
		n.node->callback = n.callback;
		n.node->reload = n.reload;
		n.node->flags = IntNode::kFlagEveryField;
	}
	// The booth's pointer and hot spots and the screen saver change colours, the cursor and the
	// mixing only.
	_boothNode.countsItsWrites = _screenSaverNode.countsItsWrites = true;
}

void FestrelEngine::setMainScript(MainScript script, void *refCon) {
	g_mainScript = script;
	g_mainScriptRefCon = refCon;
}

void FestrelEngine::initCallbacks() {
	QUONCallback *tables[] = { _defaultTypeLoadCallbacks, _defaultTypeFreeCallbacks, _defaultMemberLoadCallbacks,
		                       _defaultMemberFreeCallbacks, _defaultGroupLoadCallbacks, _defaultGroupFreeCallbacks };
	// These six tables go into _pcCallbacks, whose member and group tables stay at noOpCb here;
	// only the type tables receive real work.
	for (QUONCallback *table : tables)
		for (int i = 0; i < kDefaultTableSize; i++)
			table[i] = noOpCb;
	fillCommonTypeLoad(_defaultTypeLoadCallbacks, kDefaultTableSize, true);
	_defaultTypeLoadCallbacks[14] = swapFirstFourWordsCb;
	_defaultTypeFreeCallbacks[8] = freeSpriteCleanUpCb;
	_pcCallbacks.typeLoad = _defaultTypeLoadCallbacks;
	_pcCallbacks.typeFree = _defaultTypeFreeCallbacks;
	_pcCallbacks.memberLoad = _defaultMemberLoadCallbacks;
	_pcCallbacks.memberFree = _defaultMemberFreeCallbacks;
	_pcCallbacks.groupLoad = _defaultGroupLoadCallbacks;
	_pcCallbacks.groupFree = _defaultGroupFreeCallbacks;
	_pcCallbacks.groupSlotCount = 0;
	_pcCallbacks.typeTableSize = kDefaultTableSize;
	_pcCallbacks.memberTableSize = kDefaultTableSize;
	_pcCallbacks.groupTableSize = kDefaultTableSize;

	// The games' own swap callbacks (slots from 25 on) arrive with the games.
	struct GameTables {
		// One row a game: words, fourWords and refs choose whether slots 2, 14 and 6 get their
		// shared handlers; without the flag the slot keeps noOpCb.
		QUONCallback *load;
		QUONCallback *free;
		int size;
		bool words;
		bool fourWords;
		bool refs;
	};
	// Row order must follow the enum from kPrax to kNuzz, because the loop uses the same index for
	// _games.
	const GameTables games[kGames] = {
		{ _praxTypeLoadCallbacks, _praxTypeFreeCallbacks, 28, true, true, true },
		{ _tolverTypeLoadCallbacks, _tolverTypeFreeCallbacks, 28, true, true, true },
		{ _zimmTypeLoadCallbacks, _zimmTypeFreeCallbacks, 27, true, true, true },
		{ _quiblyTypeLoadCallbacks, _quiblyTypeFreeCallbacks, 28, false, false, false },
		{ _rimbexTypeLoadCallbacks, _rimbexTypeFreeCallbacks, 26, true, false, true },
		{ _nuzzTypeLoadCallbacks, _nuzzTypeFreeCallbacks, 27, true, true, false },
	};
	for (int g = 0; g < kGames; g++) {
		const GameTables &t = games[g];
		fillCommonTypeLoad(t.load, t.size, t.words);
		if (t.fourWords)
			t.load[14] = swapFirstFourWordsCb;
		if (t.refs)
			t.load[6] = resolveAllRefsCb;
		fillTypeFree(t.free, t.size);
		QUONCallbacks &c = _games[g].callbacks;
		// Copying the PC set first gives each game the default member and group tables; only the
		// type tables and their size are then replaced.
		c = _pcCallbacks;
		c.typeLoad = t.load;
		c.typeFree = t.free;
		c.typeTableSize = t.size;
	}
	// The quiz show's tables hold 32-bit words; the basket game's have no picture descriptors.
	_rimbexTypeLoadCallbacks[4] = swapAllLongsCb;
	_rimbexTypeLoadCallbacks[25] = swapRimbexHelpEntryCb;
	// These two lines undo what fillCommonTypeLoad put there, so they must stay below the loop.
	_nuzzTypeLoadCallbacks[11] = noOpCb;
	_nuzzTypeLoadCallbacks[12] = noOpCb;
	// Quibly: help entries and level records.
	_quiblyTypeLoadCallbacks[26] = swapQuiblyHelpEntry;
	// The two Quibly loaders are static members and so fit a plain callback pointer without a
	// trampoline.
	_quiblyTypeLoadCallbacks[27] = swapQuiblyWordArray;
	_nuzzTypeLoadCallbacks[25] = swapNuzzFirstWordCb;
	_nuzzTypeLoadCallbacks[26] = swapNuzzAllWordsCb;
	fillPraxCallbacks();
	fillTolverCallbacks();
}

// Centres the chosen mode in the 384 x 240 game area: a 320 x 200 mode would start at x (384 -
// 320) / 2 = 32 and y (240 - 200) / 2 = 20. On failure the screen fields keep their old values.
bool FestrelEngine::setUpScreen() {
	const DisplaySpecs &spec = _displaySpecs[_extendedViewport ? 0 : 1];
	int16 mode = -1;
	if (!_xp->setDisplaySpec(mode, spec))
		return false;
	_displayMode = mode;
	_screenWidth = spec.width;
	_screenHeight = spec.height;
	_screenX = (kFrameWidth - _screenWidth) / 2;
	_screenY = (kFrameHeight - _screenHeight) / 2;
	_xp->setCoordSpec((int16)_screenX, (int16)_screenY, (int16)_screenWidth, (int16)_screenHeight);
	return true;
}

void FestrelEngine::quonMain() {
	_mainRan = true;
	if (g_mainScript) {
		g_mainScript(*this, g_mainScriptRefCon);
		return;
	}
	gameMain();
}

void FestrelEngine::gameMain() {
	// A member id carries its group in the high byte, so 256 is member 0 of group 1. The cursor
	// group is group 1 on the disc and group 0 on the PC.
	_memberBase = _isCDi ? 256 : 0;
	if (_isCDi) {
		if (!initQUON())
			return;
	} else {
		// The block is only a test that this much memory can be had; it is given back at once. A
		// failure returns before anything exists that tearDown would have to release.
		byte *probe = _xp->tryAllocMem(kMemoryProbe);
		if (!probe)
			return;
		_xp->freeMem(probe);
		_xp->randomize();
	}

	BarkerTable *table = nullptr;
	bool started = false;
	if (allocResourceIndex()) {
		if (_isCDi) {
			// The tables must be complete before openQUONLib below receives them, and the
			// game-specific entries go in after the general CD-i set-up.
			initCallbacksCDi();
			fillPraxCallbacks();
			fillTolverCallbacks();
			fillRimbexCallbacks();
			fillQuiblyCallbacks();
			// The disc edition replaces the default labels 0, 1 and 2 that the PC edition keeps.
			const uint32 right[3] = { 0x20C90000, 0x20CA0000, 0x20CB0000 };
			const uint32 wrong[3] = { 0x20CC0000, 0x20CD0000, 0x20CE0000 };
			for (int i = 0; i < 3; i++) {
				_rimbexRightAnims[i] = right[i];
				_rimbexWrongAnims[i] = wrong[i];
			}
		}
		const Common::String mainName = _isCDi ? Common::String("zq10.qnb") : assetPath("booths.qnb");
		if (!openQUONLib(&_mainLib, _isCDi ? &_cdiCallbacks[0] : &_pcCallbacks, mainName))
			failGame("FestrelEngine::quonMain(): The booths library " + mainName + " could not be opened");
		else
			started = _isCDi ? startUpCDi() : startUpPC();
		// The order of the test matters: cursorPictureHeld looks at a member of the group that
		// getQUONGroup has just loaded.
		if (started && (!getQUONGroup(_mainLib, _memberBase, 1) || !cursorPictureHeld())) {
			failGame("FestrelEngine::quonMain(): The cursor group of " + mainName + " could not be loaded");
			started = false;
		}
		if (started) {
			if (!_isCDi) {
				setCursorPict(memberAddr(_mainLib, _memberBase));
			} else {
				setUpCursor(heldPicture(memberAddr(_mainLib, _memberBase)), viewPortAt(0), 1);
				_cursorColor = -1;
				cursorColor(-1, kCursorBlink);
			}
			// The table is created only once the record store is ready; if either step fails,
			// table stays null and control falls through to tearDown.
			if ((_isCDi ? initCRS(kStoreSize) : initVRam(kStoreSize)) &&
			    (table = createBarker(2, _isDemo ? 19 : 17)) != nullptr) {
				// Position is id minus kZimmsBooth, so the order must match the show ids: zimmGame
				// is at index 7 for id 10. The last two shows are registered only in the demo.
				const SideShow shows[] = { &FestrelEngine::zimmsBooth,  &FestrelEngine::praxsBooth,
					                       &FestrelEngine::quiblysBooth, &FestrelEngine::nuzzsBooth,
					                       &FestrelEngine::tolversBooth, &FestrelEngine::rimbexsBooth,
					                       &FestrelEngine::mainEntrance, &FestrelEngine::zimmGame,
					                       &FestrelEngine::praxGame,     &FestrelEngine::quiblyGame,
					                       &FestrelEngine::nuzzGame,     &FestrelEngine::tolverGame,
					                       &FestrelEngine::rimbexGame,   &FestrelEngine::winALetter,
					                       &FestrelEngine::displayDemoPict, &FestrelEngine::endDemo };
				const int16 last = _isDemo ? kEndDemo : kWinALetter;
				for (int id = kZimmsBooth; id <= last; id++)
					registerSideShow(table, shows[id - kZimmsBooth], id);
				_lettersWon = 0;
				if (_isCDi) {
					_showTitle = 1;
					// The disc edition counts the time itself: 1800 seconds make 108000 at 60 a
					// second and 90000 at 50. Both are too large for int16, hence the int32 limit.
					_screenSaverLimit = kScreenSaverSeconds * (_palMode ? 50 : 60);
					addIntNode(&_screenSaverNode);
				} else {
					_xp->setScreenSaverTimer(kScreenSaverSeconds);
				}
				if (!checkError())
					barker(table, kMainEntrance);
			}
		}
	}
	// Reached after a normal end and after a failed start-up alike, so tearDown has to cope with
	// libraries and a table that were never made.
	tearDown(table);
}

bool FestrelEngine::startUpCDi() {
	// The screens are drawn in view ports 0 and 1: a list without both cannot show the game.
	if (!getQUONGroup(_mainLib, 0, 1) || !_viewPortList || !viewPortAt(0) || !viewPortAt(1)) {
		failGame("FestrelEngine::quonMain(): The view ports of " + libName(_mainLib) + " could not be loaded");
		return false;
	}
	setUpViewPortsCDi();
	// A failed disc stream does not stop the start-up; _fmvAvailable then keeps its initial 0.
	// Otherwise full motion needs both the video and the audio path.
	if (dsInit(2, 1, 1) == -1)
		warning("FestrelEngine::quonMain(): The disc stream could not be initialized");
	else
		_fmvAvailable = _dsMpegVideoPath >= 0 && _dsMpegAudioPath >= 0;
	const uint32 bumperLabels[1] = { kBumperLabel };
	const uint16 bumperNumbers[1] = { kBumperHeldAfter };
	prepareRla("bumper.rtf", kBumperRecord, 0, 1, 1, bumperLabels, bumperNumbers);
	playRla(kBumperLabel, nullptr);
	if (!openQUONLib(&_gamesLib, &_cdiCallbacks[1], "zq20.qnb")) {
		failGame("FestrelEngine::quonMain(): The file zq20.qnb could not be opened");
		return false;
	}
	// The error callback is installed after the bumper has played, so it does not cover that first
	// animation.
	_dsDiscErrorCb = discReadErrorCb;
	_curIntState->ticks = 0;
	_curIntState->tickStep = -1;
	_curIntState->count = 0;
	_curIntState->countStep = -1;
	return true;
}

bool FestrelEngine::startUpPC() {
	if (!setUpScreen()) {
		failGame("FestrelEngine::quonMain(): The display cannot be set up");
		return false;
	}
	// The file depends on _displayMode, which setUpScreen has just set.
	const Common::String avName = assetPath(_displayMode == 0 ? "zq_og.av" : "zq_cr.av");
	_avFile = openRTF(avName);
	if (!_avFile) {
		failGame("FestrelEngine::quonMain(): The animation file " + avName + " could not be read");
		return false;
	}
	const int16 w = (int16)_screenWidth, h = (int16)_screenHeight, x = (int16)_screenX, y = (int16)_screenY;
	// Shifting moves the group number into the high byte: 0x17 becomes 0x1700. Member 0 of the
	// group is the colour map, member 2 the picture for mode 0 and member 1 the one for other
	// modes.
	const int16 group = (int16)((_isDemo ? kDemoTitleGroup : kTitleGroup) << 8);
	// The full game plays animation 0 before the title and 2 after it; the demo shows its title
	// first and then plays 0.
	if (!_isDemo)
		playAV(_avFile, 0, w, h, x, y);
	getQUONGroup(_mainLib, group, 1);
	const byte *picture = heldPicture(memberAddr(_mainLib, (int16)(group + (_displayMode == 0 ? 2 : 1))));
	const byte *colours = heldColorMap(memberAddr(_mainLib, group));
	_xp->setTransparency(false);
	displayColors(colours, 0, 0);
	displayPic(picture, x, y, 0);
	_xp->updateDisplay();
	displayColors(colours, 1, 1);
	displayPic(picture, x, y, 1);
	playAV(_avFile, _isDemo ? 0 : 2, w, h, x, y);
	// picture and colours point into this group, so it can be freed only after their last use.
	freeQUONGroup(_mainLib, group, 1);
	return true;
}

void FestrelEngine::tellDamagedFile(Common::Array<Common::String> &told, const Common::String &file, const char *what) {
	// When the host is quitting, no dialog opens and the file is not listed. Otherwise each list
	// names a file once, whatever the case of its letters.
	if (shouldQuit())
		return;
	for (const Common::String &name : told) {
		if (name.equalsIgnoreCase(file))
			return;
	}
	told.push_back(file);
	GUI::MessageDialog dialog(
	    Common::U32String(Common::String::format("%s: the file %s is damaged or incomplete.", what, file.c_str())));
	runDialog(dialog);
}

void FestrelEngine::tellGameNotStarted(const Common::String &file) {
	tellDamagedFile(_gamesNotStarted, file, "The game of this booth cannot start");
}

void FestrelEngine::tellBoothNotShown(const Common::String &file) {
	tellDamagedFile(_boothsNotShown, file, "This booth cannot be shown");
}

Common::String FestrelEngine::gameFileName(const QUONLib *lib, const char *pcFile) const {
	return !_isCDi ? Common::String(pcFile) : libName(lib);
}

void FestrelEngine::tearDown(BarkerTable *table) {
	// The interrupt nodes go first, so that their callbacks no longer run while the state they use
	// is being released.
	if (_isCDi) {
		deleteIntNode(&_screenSaverNode);
		deleteIntNode(&_fadeNode);
		deleteIntNode(&_cycleNode);
	}
	// A null table is fine here: freeBarker only compares pointers and finds no match.
	freeBarker(table);
	if (_isCDi) {
		if (_rlaFile.tag == kTagFile)
			dsClose(&_rlaFile);
		releaseRlaMemory(false);
		termCursor();
		termAudio();
		if (_dsInitialized)
			dsTerm();
		termMpeg();
		closeQUONLib(&_gamesLib);
		closeQUONLib(&_mainLib);
	} else {
		if (_mainLib)
			freeQUONGroup(_mainLib, _memberBase, 1);
		closeQUONLib(&_mainLib);
		if (_avFile) {
			closeRTF(_avFile);
			_avFile = nullptr;
		}
	}
	freeVRam();
	freeResourceIndex();
}

// Returns the same pointer or null, never a copy. A plain 16 x 16 picture needs 256 bytes from its
// pixel pointer, one a pixel; bit 0x0100 of the first word marks run-length rows, whose length is
// not checked here.
byte *FestrelEngine::heldPicture(byte *member) const {
	if (!member || memberBytes(member) < kPictureHeaderSize)
		return nullptr;
	const byte *pixels = getResolvedPtr(member, kPicturePixels);
	if (!pixels)
		return nullptr;
	// Run-length rows are decoded within their member; plain pixels must all be there.
	if (pictureWord(member, 0) & 0x0100)
		return member;
	const uint32 size = (uint32)pictureWord(member, kPictureWidth) * pictureWord(member, kPictureHeight);
	return memberBytes(pixels) >= size ? member : nullptr;
}

byte *FestrelEngine::heldPlainPicture(byte *member) const {
	byte *picture = heldPicture(member);
	return picture && !(pictureWord(picture, 0) & 0x0100) ? picture : nullptr;
}

bool FestrelEngine::holdPathPoints(byte *points, const char *routine) const {
	const uint32 held = points ? memberBytes(points) : 0;
	if (held < 2)
		return false;
	// The players fly a path to its count.
	const int16 count = (int16)READ_UINT16(points);
	// Two bytes of count, then four a point: a member of 42 bytes holds (42 - 2) / 4 = 10 points,
	// so a count of 12 or a negative one is overwritten with 10. The change is made in the loaded
	// member, so a second check finds it in order.
	const uint32 most = (held - 2) / 4;
	if (count < 0 || (uint32)count > most) {
		warning("FestrelEngine::%s(): A path claims %d points and holds %u", routine, count, most);
		WRITE_UINT16(points, (uint16)most);
	}
	return true;
}

bool FestrelEngine::holdLaneTables(const Common::Array<const byte *> &laneTables, uint paths, bool pointsNeeded,
                                   const char *routine, Common::Array<const byte *> *distinct) const {
	Common::Array<const byte *> tables = laneTables;
	// std::unique drops only neighbouring duplicates, so the sort must come first: lanes using
	// tables A, B, A, B leave just A and B to walk.
	Common::sort(tables.begin(), tables.end(), laneTableOrder);
	tables.resize((uint)(std::unique(tables.begin(), tables.end()) - tables.begin()));
	for (const byte *table : tables) {
		if (!table || memberBytes(table) < 4u * paths)
			return false;
		// holdPathPoints stands before pointsNeeded in the test on purpose: it must run for every
		// path, because it also cuts counts that are too large. Swapped round, optional paths
		// would keep their bad counts.
		for (uint p = 0; p < paths; p++)
			if (!holdPathPoints(getResolvedPtr(table, (int)(4 * p)), routine) && pointsNeeded)
				return false;
	}
	if (distinct)
		*distinct = tables;
	return true;
}

byte *FestrelEngine::heldColorMap(byte *member) const {
	if (!member || memberBytes(member) < 6)
		return nullptr;
	if (_isCDi) {
		// A fade of the colours first to last (cut at 255), one target colour for all of them
		// with option 4, else one each.
		const uint16 first = MIN<uint16>(READ_UINT16(member + 2), 255);
		const uint16 last = MIN<uint16>(READ_UINT16(member + 4), 255);
		// Colours 128 to 255 need 128 targets, so 6 + 3 * 128 = 390 bytes; with option 4 a single
		// target makes 9 bytes enough. A reversed range counts as one target.
		const uint32 targets = (member[1] & 4) || last < first ? 1 : (uint32)(last - first) + 1;
		return memberBytes(member) >= 6 + 3 * targets ? member : nullptr;
	}
	const int16 last = (int16)READ_UINT16(member + 4);
	// The PC map is measured from entry 0 whatever its first colour: a last entry of 255 needs 6 +
	// 3 * 256 = 774 bytes. A negative last entry asks for the 6-byte header alone.
	const uint32 entries = last < 0 ? 0 : (uint32)MIN<int16>(last, 255) + 1;
	return memberBytes(member) >= 6 + 3 * entries ? member : nullptr;
}

bool FestrelEngine::cursorPictureHeld() const {
	if (_isCDi)
		return true;
	const byte *picture = heldPicture(memberAddr(_mainLib, _memberBase));
	// The pointer must be exactly 16 x 16 with plain rows; a run-length picture is refused even if
	// heldPicture accepts it.
	return picture && pictureWord(picture, kPictureWidth) == 16 && pictureWord(picture, kPictureHeight) == 16 &&
	       !(pictureWord(picture, 0) & 0x0100);
}

// The engine owns the table and the caller gets a bare pointer, valid until freeBarker. Adding
// more tables does not move it, since the list holds pointers.
BarkerTable *FestrelEngine::createBarker(int16 firstId, int16 lastId) {
	_barkerTables.push_back(Common::ScopedPtr<BarkerTable>(new BarkerTable(firstId, lastId)));
	_errorCode = kErrorNone;
	return _barkerTables.back().get();
}

void FestrelEngine::freeBarker(BarkerTable *table) {
	for (uint i = 0; i < _barkerTables.size(); i++) {
		if (_barkerTables[i].get() == table) {
			_barkerTables.remove_at(i);
			return;
		}
	}
}

// An id outside the table stores nothing. Each call overwrites _errorCode, so a later success
// clears an earlier failure.
bool FestrelEngine::registerSideShow(BarkerTable *table, SideShow show, int16 id) {
	if (id < table->firstId || id > table->lastId) {
		_errorCode = kErrorBadShowId;
		return false;
	}
	table->entries[id - table->firstId] = show;
	_errorCode = kErrorNone;
	return true;
}

// The first show receives 0 as its previous id. If show 9 returns 10, show 10 is called with 9.
// Ids are not checked here: startId and every id a show returns must be 0 or registered, with
// startId never 0.
int16 FestrelEngine::barker(BarkerTable *table, int16 startId) {
	int16 previous = 0, current = startId;
	for (;;) {
		const int16 next = (this->*(table->entries[current - table->firstId]))(previous);
		if (next == 0)
			return 0;
		previous = current;
		current = next;
	}
}

// A quit request ends the wait with false; the event's value is dropped.
bool FestrelEngine::waitEvent(int16 type) {
	uint32 value;
	while (!shouldQuit()) {
		if (_xp->getEvent(type, value, nullptr))
			return true;
	}
	return false;
}


int16 FestrelEngine::displayDemoPict(int16 previousId) {
	uint32 value;
	// Clicks already queued are thrown away, so that an old one cannot dismiss the picture before
	// it is seen.
	while (_xp->getEvent(kXPEventButtonDown, value, nullptr))
		;
	waitEvent(kXPEventTimer);
	_xp->stopCycle();
	_xp->setTransparency(false);
	displayPic(heldPicture(getQUONMember(_mainLib, (int16)(kDemoPictureColors + (_displayMode == 0 ? 1 : 2)))),
	           (int16)_screenX, (int16)_screenY, 0);
	displayColors(heldColorMap(getQUONMember(_mainLib, kDemoPictureColors)), 0, 0);
	_xp->updateDisplay();
	waitEvent(kXPEventButtonDown);
	// Returning the previous id sends the barker back to the show that led here.
	return previousId;
}

int16 FestrelEngine::endDemo(int16) {
	// The closing picture comes from the group for the letters won: with 3 letters that is 0x0800
	// + 0x300 = 0x0B00, plus 1 outside mode 0. The 0 returned at the end stops the barker.
	_xp->hideCursor();
	_xp->setTransparency(false);
	displayPic(heldPicture(getQUONMember(_mainLib,
	                                     (int16)(kEntrancePictures + 256 * _lettersWon + (_displayMode == 0 ? 0 : 1)))),
	           (int16)_screenX, (int16)_screenY, 0);
	displayColors(heldColorMap(getQUONMember(_mainLib, kEntranceColors)), 0, 0);
	_xp->updateDisplay();
	fadeToBlack(32);
	return 0;
}

void screenSaverIntCb() {
	festrel()->screenSaverInt();
}

void discReadErrorCb() {
	festrel()->discReadError();
}

} // End of namespace Festrel
