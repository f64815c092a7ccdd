// Spoken lines (speech, subtitles by text mode, the speaker's head), movies, the black screen,
// the disc prompt, game over, and the script results a conversation hands to the game.

#include "quorvaine/dialogue/dialogue_session.h"

#include "common/debug.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/engine.h"
#include "graphics/framelimiter.h"
#include "graphics/screen.h"

#include "quorvaine/dialogue/dialogue_rendering.h"
#include "quorvaine/flow.h"
#include "quorvaine/media/fst_player.h"
#include "quorvaine/media/text.h"
#include "quorvaine/menu/menu_system.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/presentation.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

// Plays spoken lines, runs the disc prompt and gathers the script results that the room must act
// on later. playDialogueLineWithVariant starts the speech, redraws until it ends or is skipped,
// and may go on to waitForDialogueContinue; single lines and entry sequences both pass through it.
// The line loops draw, empty the event queue, sync the pointer, test for the end and then pace the
// frame, while handleSystemEvent can end them early with its own error. The disc prompt hands over
// to activateDialogueDisc, which renews the text, the fonts and, for some changes, the town
// script. Results are merged into _queuedResult and passed to _flow.
const uint kLineFramesPerSecond = 60;
const char *const kCdPromptBitmapPattern = "1:/GRAPHIC/OTHER/CD%d.BM";
const char *const kCdPromptPalettePath = "1:/GRAPHIC/PAL/CD1.PAL";

bool isMouseButtonDownEvent(const Common::Event &event) {
	return event.type == Common::EVENT_LBUTTONDOWN || event.type == Common::EVENT_RBUTTONDOWN;
}

// The window's repeats of a key held are no press: Escape held a moment after it skipped a line
// would skip the lines after it as well.
bool isKeyPress(const Common::Event &event) {
	return event.type == Common::EVENT_KEYDOWN && !event.kbdRepeat;
}

// Narrower than isDialogueContinueEvent: of the keys only Escape cuts a line short, while any
// fresh key press dismisses a line that is waiting.
bool isDialogueLineSkipEvent(const Common::Event &event) {
	return isMouseButtonDownEvent(event) || (isKeyPress(event) && event.kbd.keycode == Common::KEYCODE_ESCAPE);
}

bool isDialogueContinueEvent(const Common::Event &event) {
	return isMouseButtonDownEvent(event) || isKeyPress(event);
}

// The parts are joined as they are, so any separator has to come from the voice path: id 258
// appends "258.CMP" to it. An id of zero or less gives an empty name, which the caller takes as a
// line without speech.
Common::String buildSpeechFileName(const Script &script, int lineId) {
	if (lineId <= 0)
		return Common::String();
	return Common::String::format("%s%d.CMP", script.getVoicePath().c_str(), lineId);
}

// The size is tested before anything is copied, so on failure out is left untouched. out must have
// room for kPaletteBytes; bytes beyond that in the file are ignored.
bool loadPaletteFile(ResourceManager &resources, const Common::String &path, byte *out) {
	Common::Array<byte> bytes;
	if (!resources.loadFile(path, bytes) || bytes.size() < kPaletteBytes)
		return false;
	for (uint i = 0; i < kPaletteBytes; i++)
		out[i] = bytes[i];
	return true;
}

} // End of anonymous namespace

// ---- spoken lines ----

Common::Error RoomNpcDialogueSession::playDialogueLineWithVariant(int lineId, const Common::String &speaker,
                                                                  int headVariant) {
	// Must come before the first draw below, which shows whichever heads are set at that moment.
	setActiveSpeakerPortrait(speaker, headVariant);

	const StartupDialogueTextMode mode = _script ? _script->getDialogueTextMode() : kDialogueTextNone;
	Common::String subtitle;
	// Without a script the mode counts as kDialogueTextNone, and then the text table is not asked
	// at all.
	const bool showSubtitle = mode != kDialogueTextNone && _text && _text->resolveDialogueSubtitle(lineId, subtitle);
	Common::Array<Common::String> lines;
	const IndexedBitmap *textBox = nullptr;
	if (showSubtitle) {
		if (_subtitleFont)
			DialogueRendering::wrapDialogueTextLikeNative(*_subtitleFont, _subtitleFontIsCft, subtitle,
			                                              DialogueRendering::kSubtitleWidth, lines);
		// The box is chosen by the number of wrapped lines, so the wrapping has to be done first.
		textBox = textboxBitmap(DialogueRendering::resolveDialogueTextboxIndex(lines.size()));
	} else {
		subtitle.clear();
	}

	const Common::String speechFile = _script ? buildSpeechFileName(*_script, lineId) : Common::String();
	// Speech that is missing or fails to start is no error: the line still gets its frame and, in
	// click mode, its wait.
	const bool speechStarted = !speechFile.empty() && _engine.playSpeech(speechFile);
	debugC(2, kDialogueDebug,
	       "Quorvaine: dialogue line wav=0x%x speaker='%s' headVariant=%d voice='%s' textMode=%d subtitle='%s'",
	       (uint)lineId, speaker.c_str(), headVariant, speechFile.c_str(), (int)mode, subtitle.c_str());

	// The speech is already running here, so leaving with an error has to stop it first.
	Common::Error error = waitForPointerRelease();
	if (error.getCode() != Common::kNoError) {
		_engine.stopSpeech();
		return error;
	}

	// Null tells the overlay to draw no subtitle block; textBox is null in that case as well.
	const Common::Array<Common::String> *shownLines = showSubtitle ? &lines : nullptr;
	bool skipped = false;
	bool skippedByMouse = false;
	Graphics::FrameLimiter limiter(g_system, kLineFramesPerSecond, true);
	Common::EventManager *events = g_system ? g_system->getEventManager() : nullptr;
	for (;;) {
		drawDialogueOverlay(textBox, shownLines, nullptr, -1, false, nullptr, false);
		Common::Event event;
		while (events && events->pollEvent(event)) {
			if (handleSystemEvent(event, error)) {
				_engine.stopSpeech();
				return error;
			}
			if (isDialogueLineSkipEvent(event)) {
				skipped = true;
				// Kept apart from skipped because a mouse skip and an Escape skip end the line
				// differently below.
				if (isMouseButtonDownEvent(event))
					skippedByMouse = true;
			}
		}
		syncCursor();
		// Tested after the draw, so a line without speech is still drawn once before the loop
		// ends.
		if (skipped || !speechStarted || !_engine.isSpeechPlaying() || Engine::shouldQuit())
			break;
		limiter.delayBeforeSwap();
		limiter.startFrame();
	}
	_engine.stopSpeech();

	// A mouse skip also counts as the click that kDialogueTextClick would wait for, so the line is
	// over. After Escape, or when the speech ends by itself, that mode still holds the text until
	// a further press.
	if (skippedByMouse)
		return waitForPointerRelease();
	if (mode == kDialogueTextClick)
		return waitForDialogueContinue(textBox, shownLines);
	return Common::Error(Common::kNoError);
}

Common::Error RoomNpcDialogueSession::playDialogueLine(int lineId, const Common::String &speaker) {
	return playDialogueLineWithVariant(lineId, speaker, 0);
}

Common::Error RoomNpcDialogueSession::playDialogueEntrySequence(const DialogueLineEntry *entries, unsigned int count) {
	// A null table counts as an empty sequence, not as a failure.
	if (!entries)
		return Common::Error(Common::kNoError);
	for (unsigned int i = 0; i < count; i++) {
		// A null speaker is passed as an empty name. The first line that returns an error ends the
		// sequence and the remaining entries are not played.
		const Common::Error error = playDialogueLineWithVariant(
		    entries[i].lineId, entries[i].speaker ? entries[i].speaker : "", entries[i].headVariant);
		if (error.getCode() != Common::kNoError)
			return error;
	}
	return Common::Error(Common::kNoError);
}

Common::Error RoomNpcDialogueSession::waitForDialogueContinue(const IndexedBitmap *textBox,
                                                              const Common::Array<Common::String> *subtitleLines) {
	Graphics::FrameLimiter limiter(g_system, kLineFramesPerSecond, true);
	Common::EventManager *events = g_system ? g_system->getEventManager() : nullptr;
	bool done = false;
	// A quit must not leave the player staring at a line that waits for a click.
	while (!Engine::shouldQuit()) {
		drawDialogueOverlay(textBox, subtitleLines, nullptr, -1, false, nullptr, false);
		Common::Event event;
		while (events && events->pollEvent(event)) {
			Common::Error error(Common::kNoError);
			if (handleSystemEvent(event, error))
				return error;
			// The queue is emptied before done is tested, so several presses within one frame
			// dismiss the line just once.
			if (isDialogueContinueEvent(event))
				done = true;
		}
		syncCursor();
		if (done)
			break;
		limiter.delayBeforeSwap();
		limiter.startFrame();
	}
	return waitForPointerRelease();
}

// ---- movies, the black screen, game over ----

Common::Error RoomNpcDialogueSession::playDialogueFst(const Common::String &path) {
	// The player lives only for this call, and a movie that does not play is reported as
	// kReadingFailed.
	FstPlayer player(_engine);
	if (!player.play(path))
		return Common::Error(Common::kReadingFailed);
	return Common::Error(Common::kNoError);
}

Common::Error RoomNpcDialogueSession::clearScreenToBlack() {
	Graphics::Screen *screen = getActiveScreen();
	if (!screen)
		return Common::Error(Common::kReadingFailed);
	// Pixels and palette are both cleared: filling with index 0 alone would show whatever colour
	// the current palette holds there.
	screen->fillRect(screen->getBounds(), 0);
	const byte black[kPaletteBytes] = {};
	setScaledPalette(*screen, black, 1.0f);
	screen->makeAllDirty();
	screen->update();
	return Common::Error(Common::kNoError);
}

Common::Error RoomNpcDialogueSession::runGameOverScreen() {
	debugC(1, kDialogueDebug, "Quorvaine: dialogue death requesting game-over menu");
	// Only posts the request and returns without an error; nothing is drawn here, and the menu is
	// left to _flow.
	_flow.requestGameOverReturn();
	return Common::Error(Common::kNoError);
}

// ---- the disc prompt ----

Common::Error RoomNpcDialogueSession::showCdChangePrompt(int disc) {
	// Zero or less means that no change was asked for, which is a success.
	if (disc <= 0)
		return Common::Error(Common::kNoError);
	ResourceManager *resources = _engine.getResources();
	if (!resources)
		return Common::Error(Common::kReadingFailed);
	// Read before the activation, because activateDialogueDisc compares it with the disc that is
	// current afterwards.
	const int previousDisc = resources->getCurrentDisc();

	if (_engine.shouldShowCdChangePrompts()) {
		Graphics::Screen *screen = getActiveScreen();
		if (!screen)
			return Common::Error(Common::kReadingFailed);
		IndexedBitmap picture;
		byte palette[kPaletteBytes];
		const Common::String picturePath = Common::String::format(kCdPromptBitmapPattern, disc);
		// Kept in its own flag so that the report below names the right file. If the picture
		// fails, the palette is not tried.
		const bool pictureRead = loadBitmapResource(*resources, picturePath, picture);
		if (!pictureRead || !loadPaletteFile(*resources, kCdPromptPalettePath, palette)) {
			// As the room's disc prompt: without its files the change goes on unasked, told.
			warning("Quorvaine: unable to load CD change prompt assets for disc %d", disc);
			MenuSystem::reportScreenUnavailable(Common::String::format(
				"The disc prompt cannot show: its %s %s is missing or damaged.", pictureRead ? "palette" : "picture",
				pictureRead ? kCdPromptPalettePath : picturePath.c_str()));
			return activateDialogueDisc(*resources, disc, previousDisc);
		}
		// Reached only once both files are loaded, so the fallback above does not stop the music
		// here.
		_engine.stopMusic();
		debugC(1, 0x8, "Quorvaine: dialogue disc-change prompt for disc %d (from %d)", disc, previousDisc);

		Common::EventManager *events = g_system ? g_system->getEventManager() : nullptr;
		Common::Event event;
		// Whatever was pending belongs to before the prompt: only its quit counts.
		while (events && events->pollEvent(event)) {
			Common::Error error(Common::kNoError);
			if (handleSystemEvent(event, error))
				return error;
			// Moves among the old events are still followed, so the first picture has the pointer
			// where the mouse now is.
			if (event.type == Common::EVENT_MOUSEMOVE)
				_mousePos = event.mouse;
		}

		// A release counts only after a press seen by the prompt itself.
		bool pressed = false;
		bool redraw = true;
		bool done = false;
		Graphics::FrameLimiter limiter(g_system, kLineFramesPerSecond, true);
		while (!Engine::shouldQuit() && !done) {
			// Unlike the line loops, this one repaints only after a change, which is a mouse move
			// or a report from the cursor entity.
			if (redraw) {
				screen->fillRect(screen->getBounds(), 0);
				RoomPresentation::blitBitmap(*screen, picture, 0, 0);
				// Full brightness is used instead of _brightness, so the room's current level does
				// not darken the prompt.
				setScaledPalette(*screen, palette, 1.0f);
				if (_entities)
					_entities->drawCursor(*screen);
				screen->makeAllDirty();
				screen->update();
				redraw = false;
			}
			while (events && events->pollEvent(event)) {
				Common::Error error(Common::kNoError);
				// A quit during the prompt leaves the disc that was active.
				if (handleSystemEvent(event, error))
					return error;
				if (event.type == Common::EVENT_MOUSEMOVE) {
					_mousePos = event.mouse;
					redraw = true;
				} else if (event.type == Common::EVENT_LBUTTONDOWN) {
					// Only the left button ends the prompt. If it was already held when the prompt
					// came up, its release finds pressed false and is ignored; the next press and
					// release close the picture.
					pressed = true;
				} else if (event.type == Common::EVENT_LBUTTONUP && pressed) {
					done = true;
				}
			}
			if (_entities && _entities->syncCursorEntityPosition(_mousePos))
				redraw = true;
			if (done)
				break;
			limiter.delayBeforeSwap();
			limiter.startFrame();
		}
	}
	return activateDialogueDisc(*resources, disc, previousDisc);
}

Common::Error RoomNpcDialogueSession::activateDialogueDisc(ResourceManager &resources, int disc, int previousDisc) {
	const bool activated = _engine.activateDisc(disc);
	// A disc change replaces the text tables; the session's fonts were made from the old ones.
	_text = _engine.getText();
	// Done ahead of the failure test, so a failed activation also leaves _text and the fonts in
	// step with what the engine now holds.
	loadTextFonts();
	if (!activated) {
		warning("Quorvaine: unable to activate disc %d resources", disc);
		return Common::Error(Common::kReadingFailed);
	}
	// The town script is reloaded only on a real change to disc 1 or 3 from a known disc. Going
	// from 2 to 1 reloads it; 1 to 2, 3 to 3, or 1 with a previous disc of 0 does not.
	if ((disc == 1 || disc == 3) && previousDisc > 0 && previousDisc != resources.getCurrentDisc()) {
		Script *script = _engine.getScript();
		if (!script || !script->reloadTownWorld(resources)) {
			warning("Quorvaine: unable to reload town script after disc prompt %d -> %d", previousDisc, disc);
			return Common::Error(Common::kReadingFailed);
		}
	}
	return Common::Error(Common::kNoError);
}

// ---- script results ----

bool dialogueResultNeedsRoom(const InteractionResult &r) {
	// A result with none of these set is dropped by queueDialogueInteractionIfNeeded, so a new
	// kind of request must be added here as well as to the merge below.
	return r.nestedActionHandled || !r.timerChanges.empty() || !r.music.empty() || !r.nextRoom.empty() ||
	       !r.cutscene.empty() || !r.deathCutscene.empty() || r.returnToMainMenu || r.endDemo || r.restartRoom ||
	       r.exitCloseup || r.cdChangeDisc > 0 || !r.dialogueNpc.empty() || !r.afterDialogueTag.empty() ||
	       !r.continuationTag.empty() || !r.text.displayText.empty() || r.lightingMode != 0 ||
	       r.playerGotoXZRequested || !r.audioCommands.empty() ||
	       // A character's death or any other change of the run-time state reaches the live room
	       // only through the queued result, and so does an explicit restart target.
	       r.stateChanged || r.currentRoomChanged || !r.restartEntrance.empty() ||
	       // The other requests that only the room can carry out.
	       r.killPlayer || r.playerGotoZRequested || !r.moveBitmapToPlayerZ.empty();
}

// Folds a newer result into the one already waiting. For most single values the newer one wins,
// but an empty string or zero means no request and never erases an older one. Audio commands are
// appended in order, and flags can only be switched on.
void mergeDialogueInteractionResult(InteractionResult &into, const InteractionResult &later) {
	if (!later.music.empty())
		into.music = later.music;
	if (!later.nextRoom.empty()) {
		into.nextRoom = later.nextRoom;
		// The transition kind belongs to its room and is taken only together with one.
		into.transitionKind = later.transitionKind;
	}
	if (!later.cutscene.empty())
		into.cutscene = later.cutscene;
	if (!later.deathCutscene.empty())
		into.deathCutscene = later.deathCutscene;
	// A new NPC brings its own tag even if that is empty, so the older NPC's tag cannot end up
	// attached to the new one. A tag that arrives without an NPC replaces just the tag and keeps
	// the waiting NPC.
	if (!later.dialogueNpc.empty()) {
		into.dialogueNpc = later.dialogueNpc;
		into.afterDialogueTag = later.afterDialogueTag;
	} else if (!later.afterDialogueTag.empty()) {
		into.afterDialogueTag = later.afterDialogueTag;
	}
	if (!later.continuationTag.empty())
		into.continuationTag = later.continuationTag;
	if (!later.moveBitmapToPlayerZ.empty())
		into.moveBitmapToPlayerZ = later.moveBitmapToPlayerZ;
	// displayText decides for the whole text record; its other fields are not merged singly.
	if (!later.text.displayText.empty())
		into.text = later.text;
	for (const AudioCommand &command : later.audioCommands)
		into.audioCommands.push_back(command);
	for (const TimerRecord &timer : later.timerChanges) {
		bool known = false;
		for (const TimerRecord &kept : into.timerChanges) {
			// Names are compared without regard to case, and the record already waiting is kept:
			// with "Lamp" in into, a later "LAMP" is not added.
			if (kept.name.equalsIgnoreCase(timer.name)) {
				known = true;
				break;
			}
		}
		if (!known)
			into.timerChanges.push_back(timer);
	}
	if (later.lightingMode != 0)
		into.lightingMode = later.lightingMode;
	if (later.cdChangeDisc != 0)
		into.cdChangeDisc = later.cdChangeDisc;
	if (later.killPlayer) {
		into.killPlayer = true;
		// The damage type has meaning only with a kill, so the two are copied together.
		into.playerDeathDamageType = later.playerDeathDamageType;
	}
	if (later.playerGotoXZRequested) {
		into.playerGotoXZRequested = true;
		into.playerGotoX = later.playerGotoX;
		into.playerGotoZ = later.playerGotoZ;
	}
	// Both kinds of walk request share playerGotoZ. After a request for X 100, Z 200, a later one
	// for Z 50 alone leaves both flags set with X 100 and Z 50.
	if (later.playerGotoZRequested) {
		into.playerGotoZRequested = true;
		into.playerGotoZ = later.playerGotoZ;
	}
	if (later.restartRoom)
		into.restartRoom = true;
	if (!later.restartEntrance.empty())
		into.restartEntrance = later.restartEntrance;
	into.exitCloseup = into.exitCloseup || later.exitCloseup;
	into.returnToMainMenu = into.returnToMainMenu || later.returnToMainMenu;
	into.endDemo = into.endDemo || later.endDemo;
	into.nestedActionHandled = into.nestedActionHandled || later.nestedActionHandled;
	into.stateChanged = into.stateChanged || later.stateChanged;
	into.currentRoomChanged = into.currentRoomChanged || later.currentRoomChanged;
}

void RoomNpcDialogueSession::queueDialogueInteractionIfNeeded(const InteractionResult &result) {
	if (!dialogueResultNeedsRoom(result))
		return;
	// Several results can come up during one conversation; merging keeps the earlier requests,
	// which plain assignment would lose.
	if (_hasQueuedResult)
		mergeDialogueInteractionResult(_queuedResult, result);
	else
		_queuedResult = result;
	_hasQueuedResult = true;
	debugC(2, kDialogueDebug, "Quorvaine: dialogue result queued for the room room='%s' state=%d current=%d",
	       _queuedResult.nextRoom.c_str(), _queuedResult.stateChanged ? 1 : 0, _queuedResult.currentRoomChanged ? 1 : 0);
	// Hands over the merged total so far, not just the newest part.
	_flow.queueDialogueInteraction(_queuedResult);
}

void RoomNpcDialogueSession::applyImmediateDialogueInteractionEffects(InteractionResult &result) {
	if (!result.music.empty())
		_engine.playMusic(result.music);
	if (!result.audioCommands.empty())
		_flow.executeStartupAudioCommands(result.audioCommands);
	// Cleared once carried out, so that a result queued afterwards does not ask for the same music
	// and sounds again. If it held nothing else, it no longer needs the room at all.
	result.music.clear();
	result.audioCommands.clear();
}

} // End of namespace Quorvaine
