// The yes/no prompt, the password entry and the start-up parental gate.

#include "quorvaine/menu/menu_system.h"

#include "common/clock.h"
#include "common/debug.h"
#include "common/system.h"
#include "graphics/screen.h"

#include "quorvaine/flow.h"
#include "quorvaine/graphics/art.h"
#include "quorvaine/media/text.h"
#include "quorvaine/menu/menu_loop.h"
#include "quorvaine/menu/menu_rendering.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/game_clock.h"
#include "quorvaine/room/presentation.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

// Each caret state lasts this long, so a full on and off cycle takes 960 ms.
const uint32 kCaretBlinkMillis = 480;
const uint32 kConfirmTextboxIndex = 3;

// Common::Rect leaves out its right and bottom edges, so this accepts x 210 to 260 and y 238 to
// 264. The renderer draws the yes label at (220, 248), inside this area; moving one means moving
// the other.
Common::Rect getConfirmYesRect() {
	return Common::Rect(210, 238, 261, 265);
}

// Accepts x 370 to 410 on the same rows as the yes area; the no label starts at x 380.
Common::Rect getConfirmNoRect() {
	return Common::Rect(370, 238, 411, 265);
}

Common::Error missingData(const char *what) {
	return Common::Error(Common::kReadingFailed, what);
}

// Matches the physical key or the character it produced, so a keyboard layout that puts the letter
// on another key still works. The upper-case form is computed by offset ('y' is 121, less 97, plus
// 65, gives 89, 'Y'), so `lower` must be a lower-case ASCII letter.
bool isKeyOrLetter(const Common::Event &event, Common::KeyCode key, char lower) {
	return event.kbd.keycode == key || event.kbd.ascii == (uint16)lower ||
	       event.kbd.ascii == (uint16)(lower - 'a' + 'A');
}

// The password is compared without regard to letter case. The stored form is a salted hash of
// the upper-case text (what the options menu stores); a hash made from an older plain entry
// keeps that entry's own letters, so the text as typed and its lower-case form are tried too.
bool matchesStoredPassword(const Script &script, const Common::String &typed) {
	// toUppercase and toLowercase change the string in place, hence the copies. Typing "Abc" tries
	// "ABC", then "Abc", then "abc", and stops at the first match.
	Common::String upper = typed;
	upper.toUppercase();
	Common::String lower = typed;
	lower.toLowercase();
	return script.matchesParentalPassword(upper) || script.matchesParentalPassword(typed) ||
	       script.matchesParentalPassword(lower);
}

} // End of anonymous namespace

// Gives one mask character for each typed one, so "abc" shows as "***" and the entry still reveals
// its length.
Common::String MenuSystem::maskPasswordEntry(const Common::String &typed, bool masked, char maskChar) {
	if (!masked)
		return typed;
	return Common::String(typed.size(), maskChar);
}

// Asks a yes/no question over the given picture. The answer comes back in `confirmed`, apart from
// the returned error: fonts that cannot be found give no error and an unconfirmed prompt, while
// missing art or a missing text box is an error.
Common::Error MenuSystem::runConfirmPrompt(const IndexedBitmap &picture, const unsigned char *palette,
                                           float brightness, Flow &flow, const Common::String &prompt,
                                           bool &confirmed) {
	// Cleared before the first early return, so every failure reads as a no.
	confirmed = false;
	const Art *art = _engine.getArt();
	if (!art)
		return missingData("the prompt art is missing");
	// Not shown, the prompt is not confirmed.
	const CftFontResource *highlightResource = nullptr;
	const CftFontResource *normalResource = nullptr;
	if (!findScreenFonts("The prompt", "MEDFONT1", "MEDFONT2", highlightResource, normalResource))
		return Common::Error(Common::kNoError);
	// The font objects are built from dereferenced resources, so this must stay after the lookup
	// has succeeded.
	const QuorvaineCftFont highlight(*highlightResource);
	const QuorvaineCftFont normal(*normalResource);
	const IndexedBitmap *textbox = art->getTextboxBitmap(kConfirmTextboxIndex);
	if (!textbox || !textbox->isValid())
		return missingData("the prompt text box is missing");
	flow.resetCursorAnimationSequence();

	const MenuTextConfig &texts = flow.getMenuTextConfig();
	bool redraw = true;
	bool done = false;
	Common::Error error = runMenuLoop(
		flow, redraw,
		[&]() {
			// The label under the pointer is drawn in the highlight font, the same font the prompt
			// text uses. Both tests run again at every redraw, which is why mouse movement asks
			// for one.
			const bool onYes = getConfirmYesRect().contains(_mousePos);
			const bool onNo = getConfirmNoRect().contains(_mousePos);
			MenuRendering::Renderer(_engine, picture, palette, brightness)
				.renderConfirmPrompt(highlight, onYes ? highlight : normal, onNo ? highlight : normal, *textbox, prompt,
			                         texts);
		},
		[&](const Common::Event &event, Common::Error &) {
			switch (event.type) {
			case Common::EVENT_KEYDOWN:
				// Escape and N decline, Y confirms. Other keys, Enter included, leave the prompt
				// open.
				if (event.kbd.keycode == Common::KEYCODE_ESCAPE)
					done = true;
				else if (isKeyOrLetter(event, Common::KEYCODE_y, 'y'))
					done = confirmed = true;
				else if (isKeyOrLetter(event, Common::KEYCODE_n, 'n'))
					done = true;
				break;
			case Common::EVENT_RBUTTONDOWN:
				done = true;
				break;
			case Common::EVENT_MOUSEMOVE:
				redraw = true;
				break;
			case Common::EVENT_LBUTTONDOWN:
				// The button press decides, not its release; a press outside both areas is
				// ignored.
				if (getConfirmYesRect().contains(_mousePos))
					done = confirmed = true;
				else if (getConfirmNoRect().contains(_mousePos))
					done = true;
				break;
			default:
				break;
			}
			return done ? kMenuLoopFinish : kMenuLoopContinue;
		},
		[&]() { syncCursor(); });
	// A loop that ends without an answer counts as a no.
	if (!done)
		confirmed = false;
	return error;
}

// Returns no error whether the player agrees or declines, so the return value does not tell a
// caller which it was.
Common::Error MenuSystem::runQuitGameConfirm(const IndexedBitmap &picture, const unsigned char *palette,
                                             float brightness, Flow &flow) {
	bool confirmed = false;
	Common::Error error =
		runConfirmPrompt(picture, palette, brightness, flow, flow.getMenuTextConfig().quitGameLabel, confirmed);
	if (error.getCode() != Common::kNoError)
		return error;
	if (confirmed) {
		// Sound stops before the quit request, so nothing plays on while the request is being
		// handled. quitGame posts a quit event and returns, so control still goes back to the
		// caller.
		_engine.stopMusic();
		_engine.stopSound();
		Engine::quitGame();
	}
	return Common::Error(Common::kNoError);
}

// Collects a line of text until Enter, Escape or the right button. `accepted` becomes true only
// for Enter with a non-empty entry. After a cancel, `text` still holds what was typed, so callers
// must check `accepted` before using it.
Common::Error MenuSystem::runPasswordPrompt(const IndexedBitmap &picture, const unsigned char *palette,
                                            float brightness, Flow &flow, bool showLogo,
                                            const PasswordEntryLimits &limits, PasswordPromptResult &result) const {
	result.text.clear();
	result.accepted = false;
	const Art *art = _engine.getArt();
	const CftFontResource *titleResource = nullptr;
	const CftFontResource *entryResource = nullptr;
	// The gate cannot be passed without its prompt: the error says which fonts it lacks and the
	// files they are read from.
	const Common::String fault = screenFontFault("QUORFONT", "QUORFNT2", titleResource, entryResource);
	if (!art)
		return missingData("the password prompt's art is missing");
	if (!fault.empty())
		return missingData(Common::String::format("the password prompt cannot show: %s", fault.c_str()).c_str());
	// Both resources are dereferenced here, which relies on the empty fault string checked above.
	const QuorvaineCftFont titleFont(*titleResource);
	const QuorvaineCftFont entryFont(*entryResource);

	// The mask is a glyph the entry font has, so that every typed character shows as one.
	const char maskChar = entryFont.hasGlyph('*') ? '*' : 'X';
	const Common::String &title = flow.getMenuTextConfig().enterPasswordLabel;
	bool redraw = true;
	bool caret = true;
	uint32 deadline = getRuntimeMillis() + kCaretBlinkMillis;
	return runMenuLoop(
		flow, redraw,
		[&]() {
			// The renderer receives the masked copy, while `result.text` keeps the real
			// characters.
			MenuRendering::Renderer(_engine, picture, palette, brightness)
				.renderPasswordPrompt(MenuRendering::FontPair(titleFont, entryFont), *art, title,
			                          maskPasswordEntry(result.text, limits.masked, maskChar), caret, showLogo);
		},
		[&](const Common::Event &event, Common::Error &) {
			if (event.type == Common::EVENT_RBUTTONDOWN)
				return kMenuLoopFinish;
			if (event.type != Common::EVENT_KEYDOWN)
				return kMenuLoopContinue;
			const Common::KeyCode key = event.kbd.keycode;
			if (key == Common::KEYCODE_ESCAPE)
				return kMenuLoopFinish;
			if (isEnterKey(event)) {
				// Enter on an empty entry closes the prompt just as a cancel does, with nothing
				// accepted.
				result.accepted = !result.text.empty();
				return kMenuLoopFinish;
			}
			// Text is only added or removed at the end, with no caret position to move, so Left
			// deletes like Backspace.
			if (key == Common::KEYCODE_BACKSPACE || key == Common::KEYCODE_LEFT) {
				if (deleteTextEntryCharacter(result.text))
					redraw = true;
			} else if (key == Common::KEYCODE_HOME) {
				// Home empties the whole entry at once; an entry that is already empty needs no
				// redraw.
				if (!result.text.empty()) {
					result.text.clear();
					redraw = true;
				}
			} else if (event.kbd.ascii >= 32 && event.kbd.ascii <= 125) {
				// The width limit applies to what the entry shows, which is the mask when masked.
				if (result.text.size() < limits.maxLength) {
					// The new character is tried on this copy of the visible text first. The real
					// text grows only if the copy accepts it, so both limits are checked before
					// anything changes. When masked, a wide and a narrow letter take the same
					// room.
					Common::String shown = maskPasswordEntry(result.text, limits.masked, maskChar);
					const char shownChar = limits.masked ? maskChar : (char)event.kbd.ascii;
					if (appendTextEntryCharacter(shown, entryFont, (uint32)(byte)shownChar, limits.maxLength,
					                             MenuRendering::kPasswordEntryWidth)) {
						// Only codes 32 to 125 get this far. The '~' (126) that the renderer
						// appends as the caret can therefore not be typed into the text.
						result.text += (char)event.kbd.ascii;
						redraw = true;
					}
				}
			}
			return kMenuLoopContinue;
		},
		[&]() {
			const uint32 now = getRuntimeMillis();
			if (Common::timeReached(now, deadline)) {
				caret = !caret;
				// Counted from now, not from the old deadline, so a long pause causes one toggle
				// and no catch-up. With a deadline of 1000 reached at 1700, the next one is 2180.
				deadline = now + kCaretBlinkMillis;
				redraw = true;
			}
		});
}

// Lets start-up go on or asks the engine to quit. A wrong entry and a cancelled one both return no
// error, so the refusal reaches the caller only as the quit request.
Common::Error MenuSystem::validateParentalPassword(Flow &flow) {
	Script *script = _engine.getScript();
	Graphics::Screen *screen = _engine.getScreen();
	if (!script || !screen)
		return missingData("the parental gate needs the script and the screen");
	if (!script->hasParentalPassword()) {
		debugC(2, kDebugStartup, "Quorvaine: parental password startup gate bypassed state=disabled");
		return Common::Error(Common::kNoError);
	}
	IndexedBitmap captured;
	if (!captureScreenBackdrop(*screen, captured))
		return missingData("the screen could not be captured");
	debugC(1, kDebugStartup, "Quorvaine: parental password startup gate active");

	// The stored form does not tell the password's length, so the gate takes longer entries
	// than the options menu lets a player choose: a longer password written into the
	// configuration by other means can still be typed.
	PasswordPromptResult result;
	const PasswordEntryLimits limits = { kGatePasswordMaxLength, true };
	// With a null palette the captured picture keeps the colours already on the screen, and the
	// brightness has no effect.
	Common::Error error = runPasswordPrompt(captured, nullptr, 1.0f, flow, false, limits, result);
	// A quit during the prompt returns here, before the empty result could be logged as a blocked
	// start.
	if (error.getCode() != Common::kNoError || Engine::shouldQuit())
		return error;
	if (!result.accepted || !matchesStoredPassword(*script, result.text)) {
		debugC(1, kDebugStartup, "Quorvaine: parental password blocked startup reason=%s",
		       result.accepted ? "mismatch" : "empty-or-cancelled");
		// There is one attempt: the first wrong or empty entry ends the game.
		Engine::quitGame();
	} else {
		debugC(1, kDebugStartup, "Quorvaine: parental password accepted; startup permitted");
	}
	return Common::Error(Common::kNoError);
}

} // End of namespace Quorvaine
