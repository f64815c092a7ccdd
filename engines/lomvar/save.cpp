// Saved games: the file's layout (see save.h), the engine's save and load entry points, the
// slots' summaries for the system menu, the continue state in slot 0 and the reset of the
// screens' passing state after a load.

#include "lomvar/save.h"

#include "common/savefile.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "engines/metaengine.h"
#include "engines/savecontainer.h"
#include "graphics/screen.h"
#include "gui/message.h"

#include "lomvar/cinema.h"
#include "lomvar/lomvar.h"

namespace Lomvar {

bool isValidSaveSlot(int slot) {
	return slot >= 0 && slot < (int)kSaveSlotCount;
}

int32 locateSaveState(Common::SeekableReadStream &in) {
	// An error of an earlier read must not make a save with its header look like a bare one.
	in.clearErr();
	if (!in.seek(0))
		return -1;
	const uint32 magic = in.readUint32BE();
	if (!in.err() && !in.eos() && magic == kSaveMagic) {
		const uint16 version = in.readUint16LE();
		const uint16 size = in.readUint16LE();
		if (in.err() || in.eos() || version != kSaveVersion || size != kSaveStateBytes)
			return -1;
		return kSaveHeaderBytes;
	}
	in.clearErr();
	if (in.size() != (int64)kSaveStateBytes || !in.seek(0))
		return -1;
	return 0;
}

bool isPossibleGameState(const uint32 *state) {
	const uint32 still = state[kStateStillRequest / 4];
	// The card's screen shows the card the words name.
	if (state[kStateControlCode / 4] == 4 && computerCardPageCount(state[kStateSelectedChoice / 4]) == 0)
		return false;
	return state[kStateControlCode / 4] < kControlCodeCount && state[kStateRequiredDisc / 4] < kDiscCount &&
	       state[kStateChoiceSet / 4] <= kSceneChoiceSetCount && state[kStateMovieHistoryCount / 4] <= kMovieHistorySize &&
	       (still == 0 || (still >= kFirstStillId && still - kFirstStillId < kStillCount));
}

bool isPossibleSavedScreen(const uint32 *state, const SavedScreen &screen) {
	if (screen.computerTab > 2)
		return false;
	if (screen.computerPage != 0 &&
	    (state[kStateControlCode / 4] != 4 || screen.computerPage >= computerCardPageCount(state[kStateSelectedChoice / 4])))
		return false;
	if (screen.leftChoiceSet > kSceneChoiceSetCount || (screen.leftChoiceSet == 0) != (screen.leftChoicePressed == 0) ||
	    screen.leftChoicePressed > 9)
		return false;
	if (screen.leftChoiceSet != 0 && state[kStateMovieRequest / 4] == 0)
		return false;
	const uint32 code = state[kStateControlCode / 4];
	const byte waiting = screen.waitingRequests;
	return waiting <= 3 && (waiting == 0 || code == 1 || code == 2) &&
	       (!(waiting & 1) || (state[kStateMovieRequest / 4] != 0 && screen.leftChoiceSet == 0)) &&
	       (!(waiting & 2) || state[kStateStillRequest / 4] != 0);
}

namespace {

// The screen's block after the words, where the stream stands; the defaults when the host's
// header (or the file's end) follows at once. False when the block is there but cut short.
bool readSavedScreen(Common::SeekableReadStream &in, SavedScreen &screen) {
	screen = SavedScreen();
	const int64 start = in.pos();
	const uint32 magic = in.readUint32BE();
	if (in.err() || in.eos() || magic != kSaveScreenMagic) {
		in.clearErr();
		return in.seek(start);
	}
	const uint16 size = in.readUint16LE();
	if (in.err() || in.eos() || size < kSaveScreenBytes || in.size() - in.pos() < (int64)size)
		return false;
	screen.computerTab = in.readByte();
	screen.computerPage = in.readByte();
	screen.leftChoiceSet = in.readByte();
	screen.leftChoicePressed = in.readByte();
	screen.waitingRequests = in.readByte();
	return !in.err() && in.skip(size - kSaveScreenBytes);
}

// Whether the stream ends where it stands or the host's header starts there (its trailer, at
// the end, names the place): nothing else follows the state.
bool hostHeaderFollows(Common::SeekableReadStream &in) {
	const int64 at = in.pos(), size = in.size();
	if (at == size)
		return true;
	if (size - at < (int64)SaveContainer::kTrailerSize || !in.seek(size - SaveContainer::kTrailerSize))
		return false;
	const uint32 magic = in.readUint32BE();
	const uint32 offset = in.readUint32BE();
	return !in.err() && magic == SaveContainer::kTrailerMagic && (int64)offset == at;
}

} // End of anonymous namespace

bool readSaveState(Common::SeekableReadStream &in, uint32 *state, SavedScreen *screen) {
	const int32 start = locateSaveState(in);
	if (start < 0 || !in.seek(start))
		return false;
	uint32 words[kSaveStateWords];
	for (uint32 i = 0; i < kSaveStateWords; i++)
		words[i] = in.readUint32LE();
	if (in.err() || in.eos() || !isPossibleGameState(words))
		return false;
	// A bare state is the file's whole length: it has no block.
	SavedScreen shown;
	if (start != 0 && (!readSavedScreen(in, shown) || !isPossibleSavedScreen(words, shown) || !hostHeaderFollows(in)))
		return false;
	memcpy(state, words, sizeof(words));
	if (screen)
		*screen = shown;
	return true;
}

bool readSaveSlotSummary(Common::SeekableReadStream &in, uint32 &dayIndex, uint32 &minutes) {
	// Only a save that loads counts, so that a slot listed as taken also loads.
	uint32 words[kSaveStateWords];
	if (!readSaveState(in, words))
		return false;
	dayIndex = words[kStateRequiredDisc / 4];
	minutes = words[kStateClock / 4];
	return true;
}

void writeSaveState(Common::WriteStream &out, const uint32 *state, const SavedScreen &screen) {
	out.writeUint32BE(kSaveMagic);
	out.writeUint16LE(kSaveVersion);
	out.writeUint16LE(kSaveStateBytes);
	for (uint32 i = 0; i < kSaveStateWords; i++)
		out.writeUint32LE(state[i]);
	// A screen the words show whole needs no block: such a save is the one it always was.
	if (!screen.computerTab && !screen.computerPage && !screen.leftChoiceSet && !screen.leftChoicePressed &&
	    !screen.waitingRequests)
		return;
	out.writeUint32BE(kSaveScreenMagic);
	out.writeUint16LE(kSaveScreenBytes);
	out.writeByte(screen.computerTab);
	out.writeByte(screen.computerPage);
	out.writeByte(screen.leftChoiceSet);
	out.writeByte(screen.leftChoicePressed);
	out.writeByte(screen.waitingRequests);
}

Common::String formatSaveDescription(int32 dayIndex, int32 minutes) {
	const int32 day = CLIP<int32>(dayIndex, 0, 4);
	const Common::String chapter = day == 0 ? Common::String("Prologue") : Common::String::format("Chapter %d", day);
	const int32 m = minutes % 1440;
	const int32 hour24 = m / 60;
	const int32 hour12 = hour24 % 12 == 0 ? 12 : hour24 % 12;
	return Common::String::format("%s: November %d, %d:%02d %s", chapter.c_str(), 10 + day, hour12, m % 60,
	                              hour24 <= 11 ? "AM" : "PM");
}

// Not while the movie gallery runs; the host's menu is told why.
bool QEXEngine::canLoadGameStateCurrently(Common::U32String *msg) {
	if (activeCinemaViewer && msg)
		*msg = _("A saved game cannot be loaded while the movie gallery is open");
	return !activeCinemaViewer;
}

bool QEXEngine::canSaveGameStateCurrently(Common::U32String *msg) {
	if (activeCinemaViewer && msg)
		*msg = _("The game cannot be saved while the movie gallery is open");
	if (activeCinemaViewer)
		return false;
	// The game's own menu saves there; a save would not bring the menu back.
	if (screenMode == kScreenModeSystem) {
		if (msg)
			*msg = _("The game is saved from its own menu while it is open");
		return false;
	}
	// Before the title there is no game to save: the logo comes back only at start.
	if (screenMode == kScreenModeLogo || (screenMode == kScreenModeNone && !titleActive && !activeMovie)) {
		if (msg)
			*msg = _("The game can be saved once its title is shown");
		return false;
	}
	return true;
}

bool QEXEngine::canSaveAutosaveCurrently() {
	return false;
}

// Why a slot outside the game's cannot be saved or loaded, naming the slot's file when it has
// one: a file of a higher slot in the save folder is listed as a save too.
Common::String QEXEngine::slotOutsideTheGame(int slot) const {
	const Common::String why = Common::String::format("slot %d is not one of this game's save slots (0 to %d)", slot,
	                                                  (int)kSaveSlotCount - 1);
	return slot >= 0 ? getSaveStateName(slot) + ": " + why : why;
}

Common::Error QEXEngine::saveGameState(int slot, const Common::String &description, bool isAutosave) {
	(void)description;
	if (!isValidSaveSlot(slot))
		return Common::Error(Common::kWritingFailed, slotOutsideTheGame(slot));
	Common::SaveFileManager *saves = _system->getSavefileManager();
	if (!saves)
		return Common::Error(Common::kWritingFailed);
	// The save manager writes a temporary file and puts it in the slot's place only when the
	// whole file was written, so a failed save leaves the slot's old save as it was.
	const Common::String name = getSaveStateName(slot);
	Common::ScopedPtr<Common::OutSaveFile> file(openSlotFileForSaving(*saves, name));
	if (!file)
		return Common::Error(Common::kWritingFailed, name + " cannot be created");
	// A story movie that plays is asked for again: the load plays it from its start and goes on
	// as its end would. A replay is no moment of the story: its save is the screen it replays on.
	uint32 saved[kStateWordCount];
	memcpy(saved, gameState, sizeof(saved));
	const bool replaying = screenMode == kScreenModeSceneMovieReplay || screenMode == kScreenModeMapMovieReplay;
	if (activeMovie && dispatchOnMovieEnd && activeMovieNumber != 0 && !replaying) {
		saved[kStateMovieRequest / 4] = activeMovieNumber;
		const uint32 count = saved[kStateMovieHistoryCount / 4];
		if (activeMovieInHistory && count > 0)
			saved[kStateMovieHistoryCount / 4] = count - 1;
	}
	// What the screen shows beyond the words is saved only where the words let the load show it
	// (isPossibleSavedScreen): a save the game makes always loads.
	const uint32 code = saved[kStateControlCode / 4];
	SavedScreen shown;
	// The choice's buttons stay on the scene under the movie it asked for, once it was chosen (a
	// choice still pressed is the choices' screen).
	if (saved[kStateMovieRequest / 4] != 0 && screenMode == kScreenModeMainScene && !sceneChoiceActive && leftChoiceSet > 0 &&
	    leftChoiceSet <= (int32)kSceneChoiceSetCount && leftChoicePressed >= 1 && leftChoicePressed <= 9) {
		shown.leftChoiceSet = (byte)leftChoiceSet;
		shown.leftChoicePressed = (byte)leftChoicePressed;
	}
	// So is a still on the screen.
	if (screenMode == kScreenModeStill && shownStillId() != 0)
		saved[kStateStillRequest / 4] = shownStillId();
	// A movie or a still asked for together with the choices or the map waits behind them.
	if (!activeMovie && ((screenMode == kScreenModeMainScene && sceneChoiceActive) ||
	                     (screenMode == kScreenModeMap && mapControlsActive))) {
		if (saved[kStateMovieRequest / 4] != 0)
			shown.waitingRequests |= 1;
		if (saved[kStateStillRequest / 4] != 0)
			shown.waitingRequests |= 2;
	}
	// The clock advance of the last choice, kept until the clock is next drawn, is saved as
	// done: the load draws the clock.
	saved[kStateClock / 4] += (uint32)pendingClockTickDelta;
	// The computer's tab, and the page of the card on the screen while the words still show the
	// card (not once its close has moved them on, under the movie it asked for).
	shown.computerTab = (byte)CLIP<int32>(computerChoiceGroup, 0, 2);
	if (screenMode == kScreenModeComputerDetail && code == 4) {
		const int32 pages = computerCardPageCount(saved[kStateSelectedChoice / 4]);
		const int32 page = computerDetailPage >= 0 ? computerDetailPage : pages - 1;
		if (page > 0 && page < pages)
			shown.computerPage = (byte)page;
	}
	writeSaveState(*file, saved, shown);
	if (file->err())
		return Common::Error(Common::kWritingFailed, name + " could not be written");
	MetaEngine::appendExtendedSave(file.get(), getTotalPlayTime(),
	                               formatSaveDescription((int32)saved[kStateRequiredDisc / 4], (int32)saved[kStateClock / 4]),
	                               isAutosave);
	file->finalize();
	if (file->err())
		return Common::Error(Common::kWritingFailed, name + " could not be written");
	return Common::Error(Common::kNoError);
}

Common::Error QEXEngine::loadGameState(int slot) {
	if (!isValidSaveSlot(slot))
		return Common::Error(Common::kReadingFailed, slotOutsideTheGame(slot));
	Common::SaveFileManager *saves = _system->getSavefileManager();
	if (!saves)
		return Common::Error(Common::kReadingFailed);
	const Common::String name = getSaveStateName(slot);
	saves->clearError();
	Common::ScopedPtr<Common::InSaveFile> file(saves->openForLoading(name));
	if (!file)
		return Common::Error(Common::kReadingFailed, saves->whyNotLoaded(name));
	// A file that is not a whole save leaves the state as it was.
	uint32 state[kStateWordCount];
	SavedScreen shown;
	if (!readLoadableSave(*file, state, &shown))
		return Common::Error(Common::kReadingFailed, name + " is damaged or not a saved game of this game");
	// The loaded game goes on from the play time it was saved with (its host header holds it),
	// not from the time of the game left: saved again, it keeps the time played. A bare state
	// without the header keeps the play time as it is.
	ExtendedSavegameHeader header;
	const bool timed = MetaEngine::readSavegameHeader(file.get(), &header);
	file.reset();
	if (timed)
		setTotalPlayTime(header.playTime);
	loadCount++;
	if (waitDepth > 0) {
		// Asked for while a wait runs (the host's menu polls the events): the main loop puts it
		// in place, once the wait and what it was part of are over.
		memcpy(pendingLoad, state, sizeof(pendingLoad));
		pendingLoadScreen = shown;
		hasPendingLoad = true;
		return Common::Error(Common::kNoError);
	}
	showLoadedState(state, shown);
	return Common::Error(Common::kNoError);
}

namespace {

// Starts the dispatcher calls of its scope with a whole share of work of their own, not what a
// call that runs around them has left, and hands the outer share back at its end.
class OwnDispatchShare {
public:
	explicit OwnDispatchShare(uint64 &limit) : _limit(limit), _outer(limit) { _limit = 0; }
	~OwnDispatchShare() { _limit = _outer; }
	OwnDispatchShare(const OwnDispatchShare &) = delete;
	OwnDispatchShare &operator=(const OwnDispatchShare &) = delete;

private:
	uint64 &_limit;
	const uint64 _outer;
};

} // End of anonymous namespace

void QEXEngine::showLoadedState(const uint32 *state, const SavedScreen &shown) {
	// The host's menu may load while a chain of sequences polls the events: the loaded game's
	// chain owes nothing to what that chain spent.
	OwnDispatchShare share(scriptWorkLimit);
	memcpy(gameState, state, sizeof(gameState));
	cinemaViewer.reset();
	resetTransientRuntimeStateAfterLoad();
	computerChoiceGroup = shown.computerTab;
	// Nothing of the screen before the load stays: the logo, the title or a movie's picture.
	if (screen) {
		screen->fillRect(Common::Rect(0, 0, screen->w, screen->h), screen->format.RGBToColor(0, 0, 0));
		screen->makeAllDirty();
		screen->update();
	}
	// A movie the state asks for plays over the screen it was started from: a scene's over the
	// scene, the opening (asked for before any screen of the story) as the title starts it.
	// A movie that waits behind the choices or the map is none to show now.
	const uint32 code = stateDword(kStateControlCode);
	const uint32 movie = (shown.waitingRequests & 1) ? 0 : stateDword(kStateMovieRequest);
	if (movie == kOpeningMovie && code == 0) {
		stateDword(kStateMovieRequest) = 0;
		if (!playNumberedMovie(movie, true))
			dispatchAfterMovie();
		return;
	}
	if (movie != 0 && code != 2) {
		showMainSceneScreen();
		drawLeftChoiceButtons(shown.leftChoiceSet, shown.leftChoicePressed);
	}
	// The card's screen opens at its saved page; the requests that waited behind the choices or
	// the map wait again.
	loadedComputerPage = shown.computerPage;
	loadedRequestsWait = shown.waitingRequests != 0;
	const bool shownStory = processGameStateDispatcher(false);
	loadedComputerPage = 0;
	loadedRequestsWait = false;
	// A state that shows no screen of the story is the one of the title, where it was saved.
	if (!shownStory && !activeMovie && !shouldQuit() && showTitleScreen())
		startMenuBackgroundMusic();
}

bool QEXEngine::readLoadableSave(Common::SeekableReadStream &in, uint32 *state, SavedScreen *screen) const {
	uint32 words[kStateWordCount];
	SavedScreen shown;
	if (!readSaveState(in, words, &shown) || !isStartableScriptSequence(words[kStateSequence / 4]))
		return false;
	// The choice sets it names, the one on offer and the one whose buttons stand beside a movie,
	// are sets the program file has labels for: a set without them offers nothing to choose, and
	// the loaded game would end on the title.
	const uint32 sets[] = { words[kStateChoiceSet / 4], shown.leftChoiceSet };
	for (uint32 set : sets) {
		if (set != 0 && (set >= sceneChoiceTexts.size() || sceneChoiceTexts[set].empty()))
			return false;
	}
	memcpy(state, words, sizeof(words));
	if (screen)
		*screen = shown;
	return true;
}

bool QEXEngine::readSaveSlotHeader(int slot, uint32 &dayIndex, uint32 &minutes, Common::String *unreadable) const {
	Common::SaveFileManager *saves = _system->getSavefileManager();
	if (!saves)
		return false;
	saves->clearError();
	Common::ScopedPtr<Common::InSaveFile> file(saves->openForLoading(getSaveStateName(slot)));
	if (!file && unreadable && saves->getError().getCode() != Common::kNoError)
		*unreadable = saves->whyNotLoaded(getSaveStateName(slot));
	// Only a save that loads counts, so that a slot listed as taken also loads.
	uint32 words[kStateWordCount];
	if (!file || !readLoadableSave(*file, words))
		return false;
	dayIndex = words[kStateRequiredDisc / 4];
	minutes = words[kStateClock / 4];
	return true;
}

bool QEXEngine::isSaveSlotOccupied(int slot) const {
	uint32 dayIndex, minutes;
	return readSaveSlotHeader(slot, dayIndex, minutes);
}

void QEXEngine::writeContinueState() {
	const Common::String description =
	    formatSaveDescription((int32)stateDword(kStateRequiredDisc), (int32)stateDword(kStateClock));
	const Common::Error result = saveGameState(0, description, true);
	if (result.getCode() == Common::kNoError) {
		continueSaveFailureTold = false;
		return;
	}
	// The game goes on; the player hears of it once, not at every choice.
	warning("QEX: The continue state could not be saved");
	if (!continueSaveFailureTold) {
		continueSaveFailureTold = true;
		tellSaveLoadFailure(result, true);
	}
}

void QEXEngine::tellSaveLoadFailure(const Common::Error &result, bool saving) {
	const Common::String text = Common::String::format(saving ? "The game could not be saved (%s)." : "The game could not be loaded (%s).",
	                                                   result.getDesc().c_str());
	GUI::MessageDialog dialog{Common::U32String(text)};
	runDialog(dialog);
}

void QEXEngine::resetTransientRuntimeStateAfterLoad() {
	stopActiveMovie();
	stopMenuBackgroundMusic();
	stopSceneIdleMovie();
	stopMapMoveMovie();
	stopGameOverMusic();
	restoreActiveCaptionBackingRect();
	freeSceneChoiceBacking();

	scriptStackDepth = 0;
	scriptFault = false;

	captionBytes.clear();
	captionReadPos = 0;
	nextCaptionFrame = 99999;
	captionText.clear();
	captionTextRaw.clear();
	captionBackingRect = Common::Rect();

	replayIndex = 0;
	previousScreenMode = kScreenModeNone;
	computerChoiceGroup = 0;
	computerMainActive = false;
	computerDetailActive = false;
	computerDetailPage = 0;
	computerDetailHasPages = false;
	computerHitValues.clear();
	computerHitRects.clear();
	computerSelectedCardRect = Common::Rect();
	moveChoiceButtonIndex = 0;
	sceneChoiceButtonCount = 0;
	leftChoiceSet = 0;
	leftChoicePressed = 0;
	loadedComputerPage = 0;
	loadedRequestsWait = false;

	sceneChoiceActive = false;
	mapControlsActive = false;
	titleActive = false;
	systemOpenedFromTitle = false;
	saveLoadPanelOverTitle = false;
	dispatchOnMovieEnd = false;
	movieWithoutControls = false;
	moviePaused = false;

	stillTicks = 0;
	gameOverTicks = 0;
	stillIndex = 0;
	pendingClockTickDelta = 0;
	idleTicks = 0;
	systemSubmode = 0;

	lastTickTime = getUnpausedMillis();
	lastLoggedClockTicks = -1;
	screenMode = kScreenModeNone;
}

} // End of namespace Lomvar
