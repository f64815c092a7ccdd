// The options menu: effects volume, music volume and gamma sliders, the dialogue text mode,
// gore, the quick tips and the parental password. Every change is saved at once.

#include "quorvaine/menu/menu_system.h"

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/textconsole.h"
#include "gui/dialogs.h"

#include "quorvaine/flow.h"
#include "quorvaine/graphics/art.h"
#include "quorvaine/media/text.h"
#include "quorvaine/menu/menu_loop.h"
#include "quorvaine/menu/menu_rendering.h"
#include "quorvaine/quick_tips.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kSliderTrackPath = "1:/GRAPHIC/OTHER/VOLUME.BM";
const char *const kSliderKnobPath = "1:/GRAPHIC/OTHER/INDICATR.BM";
const char *const kVolumeSamplePath = "1:/SOUND/EFFECTS/WHIP2.WAV";

// The sliders are the first three options, so a row below this number is both a slider and its
// OptionsItem value.
const int32 kSliderRows = 3;
const int32 kSliderMaxLevel = 9;
const int32 kSliderRectRight = 556;
const int32 kSliderRectHeight = 31;
// The right edge of a Common::Rect lies outside it, so 555 is the last column that still hits a
// slider.
const int32 kSliderMaxX = kSliderRectRight - 1;

// The values are the row numbers on screen, compared directly with selectedIndex and with the row
// under the mouse. The order matters too: rows from kOptionText on act when clicked, while the
// rows before it are sliders.
enum OptionsItem {
	kOptionFx = 0,
	kOptionMusic = 1,
	kOptionGamma = 2,
	kOptionText = 3,
	kOptionGore = 4,
	kOptionQuickTips = 5,
	kOptionPassword = 6
};

int32 clampOptionsSliderLevel(int32 level) {
	return level < 0 ? 0 : (level > kSliderMaxLevel ? kSliderMaxLevel : level);
}

} // End of anonymous namespace

// The state of one run of the menu, shared by the event handlers. It lives on the stack of
// runOptionsMenu and only refers to the backdrop, flow, script and labels, which must outlive it.
// The backdrop, palette and brightness are kept so that the password prompt can be opened with
// them.
struct MenuSystem::OptionsMenu {
	const IndexedBitmap &backdrop;
	const byte *palette;
	float brightness;
	Flow &flow;
	Script &script;
	const MenuTextConfig &textConfig;
	int32 lineHeight = 0;
	int32 selectedIndex = 0;
	// The row of the slider held by the mouse, 0 to 2, or -1 when none is held.
	int32 draggingSlider = -1;
	bool showingQuickTips = false;
	// Starts true so that the first pass of the loop draws the menu; runMenuLoop clears it before
	// each drawing.
	bool needsRedraw = true;
	uint32 quickTipIndex = 0;
	// Valid only after resolveQuickTipsLayout has filled it, which happens before showingQuickTips
	// is set.
	QuickTipsLayout quickTipsLayout;

	OptionsMenu(const IndexedBitmap &b, const byte *p, float br, Flow &f, Script &s)
		: backdrop(b), palette(p), brightness(br), flow(f), script(s), textConfig(f.getMenuTextConfig()) {}
};

// Adding half a step before the division rounds to the nearest level: the left end of the track
// gives 0 and one full step to the right gives 1. Positions off either end are clamped to 0 or 9.
int32 MenuSystem::getOptionsSliderLevelAtX(int32 x) {
	return clampOptionsSliderLevel((x - MenuRendering::kOptionsSliderMinX + MenuRendering::kOptionsSliderStep / 2) /
	                               MenuRendering::kOptionsSliderStep);
}

Common::Rect MenuSystem::getOptionsSliderRect(int32 row, int32 lineHeight) {
	const int32 top = MenuRendering::kOptionsIndicatorY + row * lineHeight;
	return Common::Rect(MenuRendering::kOptionsSliderMinX, top, kSliderRectRight, top + kSliderRectHeight);
}

// Prepares fonts, pictures and state, then hands drawing, events and idle work to runMenuLoop as
// three lambdas. They capture the locals by reference, which is sound because the loop runs to its
// end inside this call. Missing art, script or resources is returned as an error, whereas missing
// fonts just leave the menu unopened.
Common::Error MenuSystem::runOptionsMenu(const IndexedBitmap &picture, const unsigned char *palette, float brightness,
                                         Flow &flow) {
	const Art *art = _engine.getArt();
	Script *script = _engine.getScript();
	ResourceManager *resources = _engine.getResources();
	if (!art || !script || !resources)
		return Common::Error(Common::kReadingFailed, "the options menu is missing its art or script");
	const CftFontResource *highlightResource = nullptr;
	const CftFontResource *normalResource = nullptr;
	if (!findScreenFonts("The options screen", "QUORFONT", "QUORFNT2", highlightResource, normalResource))
		return Common::Error(Common::kNoError);
	const QuorvaineCftFont highlight(*highlightResource);
	const QuorvaineCftFont normal(*normalResource);
	IndexedBitmap track;
	IndexedBitmap knob;
	const char *const sliderPaths[2] = { kSliderTrackPath, kSliderKnobPath };
	IndexedBitmap *const sliderPictures[2] = { &track, &knob };
	for (uint n = 0; n < 2; n++)
		if (!loadBitmapResource(*resources, sliderPaths[n], *sliderPictures[n]))
			return reportScreenUnavailable(Common::String::format(
				"The options screen cannot open: its slider picture %s is missing or damaged.", sliderPaths[n]));

	OptionsMenu menu(picture, palette, brightness, flow, *script);
	// Measured from the highlight font, the same one the event handlers use to find the row under
	// the mouse, so slider rectangles and text rows are based on one font.
	menu.lineHeight = MenuRendering::getNativeRoomMenuLineHeight(highlight);
	// The bound passed is the last valid index, 4 for five tips. Without tips there is no such
	// index, so the call is skipped and the index stays 0.
	if (flow.getQuickTipCount() > 0)
		menu.quickTipIndex = _engine.getRandomNumber(flow.getQuickTipCount() - 1);

	return runMenuLoop(
		flow, menu.needsRedraw,
		[&]() {
			const MenuRendering::Renderer renderer(_engine, picture, palette, brightness);
			if (menu.showingQuickTips)
				renderer.renderQuickTipsOverlay(menu.textConfig, menu.quickTipsLayout,
				                                flow.getQuickTip(menu.quickTipIndex));
			else
				renderer.renderOptionsMenu(MenuRendering::FontPair(highlight, normal), *art, menu.textConfig,
				                           MenuRendering::SliderBitmaps(track, knob), menu.selectedIndex, true);
		},
		[&](const Common::Event &event, Common::Error &error) {
			bool close = false;
			error = handleOptionsEvent(menu, event, highlight, close);
			// A handler error ends the loop and is returned to the caller; close ends it with no
			// error.
			return error.getCode() != Common::kNoError || close ? kMenuLoopFinish : kMenuLoopContinue;
		},
		[&]() {
			// This lambda takes no error argument, so runMenuLoop treats it as idle work that
			// cannot end the menu; it can only ask for a redraw.
			if (syncCursor())
				menu.needsRedraw = true;
		});
}

Common::Error MenuSystem::handleOptionsEvent(OptionsMenu &menu, const Common::Event &event, const Graphics::Font &font,
                                             bool &close) {
	// While the tips are showing they take every event, so Escape or a right click closes the tips
	// and not the menu beneath them.
	if (menu.showingQuickTips)
		return handleOptionsQuickTipsEvent(menu, event);
	switch (event.type) {
	case Common::EVENT_KEYDOWN:
		return handleOptionsKey(menu, event, close);
	case Common::EVENT_MOUSEMOVE:
		handleOptionsMouseMove(menu, font);
		break;
	case Common::EVENT_LBUTTONDOWN:
		return handleOptionsMouseDown(menu, font);
	case Common::EVENT_LBUTTONUP:
		// Releasing the button anywhere ends the drag, even when the pointer has left the slider.
		menu.draggingSlider = -1;
		break;
	case Common::EVENT_RBUTTONDOWN:
		close = true;
		break;
	default:
		break;
	}
	return Common::Error(Common::kNoError);
}

Common::Error MenuSystem::handleOptionsKey(OptionsMenu &menu, const Common::Event &event, bool &close) {
	const int32 n = (int32)menu.textConfig.optionLabels.size();
	switch (event.kbd.keycode) {
	case Common::KEYCODE_RETURN:
	case Common::KEYCODE_KP_ENTER:
		return activateOptionsItem(menu);
	case Common::KEYCODE_ESCAPE:
		close = true;
		break;
	// The letter keys select their row before acting, so the highlight follows the option just
	// changed.
	case Common::KEYCODE_g:
		menu.selectedIndex = kOptionGore;
		toggleOptionsGore(menu);
		break;
	case Common::KEYCODE_p:
		menu.selectedIndex = kOptionPassword;
		toggleOptionsPassword(menu);
		break;
	case Common::KEYCODE_q:
		menu.selectedIndex = kOptionQuickTips;
		// Opening the tips can fail, so this key returns the error of activateOptionsItem; the
		// other letter keys call handlers that report none.
		return activateOptionsItem(menu);
	case Common::KEYCODE_t:
		menu.selectedIndex = kOptionText;
		cycleOptionsTextMode(menu);
		break;
	case Common::KEYCODE_UP:
	case Common::KEYCODE_DOWN:
		if (n > 0) {
			// Up is written as a step of n - 1 so that the remainder wraps it: with seven labels,
			// row 0 goes to (0 + 6) % 7 = 6, and Down from row 6 goes to 7 % 7 = 0. The n > 0 test
			// above keeps the division valid.
			const int32 step = event.kbd.keycode == Common::KEYCODE_UP ? n - 1 : 1;
			menu.selectedIndex = ((menu.selectedIndex + step) % n + n) % n;
			menu.needsRedraw = true;
		}
		break;
	case Common::KEYCODE_RIGHT:
	case Common::KEYCODE_LEFT:
		// The sliders follow the pointer's x, so the keys move that one level along.
		if (menu.selectedIndex >= kOptionFx && menu.selectedIndex < kSliderRows) {
			// Right stops at column 555 and Left at the start of the track. The position is stored
			// in _mousePos because updateOptionsSlider takes the level from there, and the next
			// key press continues from it.
			const int32 x = _mousePos.x;
			_mousePos.x = (int16)(event.kbd.keycode == Common::KEYCODE_RIGHT
			                          ? MIN<int32>(kSliderMaxX, x + MenuRendering::kOptionsSliderStep)
			                          : MAX<int32>(MenuRendering::kOptionsSliderMinX, x - MenuRendering::kOptionsSliderStep));
			updateOptionsSlider(menu, menu.selectedIndex);
			// Set even if the level did not change, since the selected row may still need drawing
			// after the pointer position moved.
			menu.needsRedraw = true;
		}
		break;
	default:
		break;
	}
	return Common::Error(Common::kNoError);
}

void MenuSystem::handleOptionsMouseMove(OptionsMenu &menu, const Graphics::Font &font) {
	// During a drag the row under the pointer is ignored, so the held slider keeps following x
	// even when the mouse strays over another row.
	if (menu.draggingSlider != -1) {
		menu.selectedIndex = menu.draggingSlider;
		updateOptionsSlider(menu, menu.draggingSlider);
		menu.needsRedraw = true;
		return;
	}
	const int32 row = getNativeRoomMenuSelectionFromMouse(font, kMenuOptionCount, _mousePos);
	// Moving within the selected row, or outside all rows, asks for no redraw.
	if (row == -1 || row == menu.selectedIndex)
		return;
	menu.selectedIndex = row;
	menu.needsRedraw = true;
}

Common::Error MenuSystem::handleOptionsMouseDown(OptionsMenu &menu, const Graphics::Font &font) {
	// Slider rectangles are tried before the text rows. A press inside one sets the level at once
	// and starts the drag, without waiting for a mouse move.
	for (int32 r = 0; r < kSliderRows; r++) {
		if (getOptionsSliderRect(r, menu.lineHeight).contains(_mousePos)) {
			menu.selectedIndex = r;
			menu.draggingSlider = r;
			updateOptionsSlider(menu, r);
			menu.needsRedraw = true;
			return Common::Error(Common::kNoError);
		}
	}
	const int32 row = getNativeRoomMenuSelectionFromMouse(font, kMenuOptionCount, _mousePos);
	if (row == -1)
		return Common::Error(Common::kNoError);
	menu.selectedIndex = row;
	menu.needsRedraw = true;
	// A click on the row of a slider but outside its track only selects it; the later rows act at
	// once.
	if (row >= kOptionText)
		return activateOptionsItem(menu);
	return Common::Error(Common::kNoError);
}

Common::Error MenuSystem::handleOptionsQuickTipsEvent(OptionsMenu &menu, const Common::Event &event) {
	switch (event.type) {
	case Common::EVENT_KEYDOWN:
		if (event.kbd.keycode == Common::KEYCODE_ESCAPE) {
			menu.showingQuickTips = false;
			menu.needsRedraw = true;
		}
		break;
	case Common::EVENT_LBUTTONDOWN: {
		const QuickTipsLayout &layout = menu.quickTipsLayout;
		if (layout.exitRect.contains(_mousePos)) {
			menu.showingQuickTips = false;
		} else if (layout.nextRect.contains(_mousePos)) {
			const uint count = menu.flow.getQuickTipCount();
			// Wraps from the last tip to the first: with five tips, index 4 becomes (4 + 1) % 5 =
			// 0. The count is tested because a remainder by zero is undefined.
			menu.quickTipIndex = count > 0 ? (menu.quickTipIndex + 1) % count : 0;
		} else if (layout.toggleRect.contains(_mousePos)) {
			menu.script.setQuickTipsEnabled(!menu.script.isQuickTipsEnabled());
			// The toggle's label changed, and with it its rectangle.
			if (!resolveQuickTipsLayout(_engine, menu.textConfig, menu.quickTipsLayout))
				return Common::Error(Common::kReadingFailed, "the quick tips layout cannot be resolved");
			// Saved only after the new layout has been resolved; a failure there returns first and
			// ends the menu with an error.
			saveOptions(menu.script);
		} else {
			// A click beside all three areas changes nothing, so it skips the redraw below.
			break;
		}
		menu.needsRedraw = true;
		break;
	}
	case Common::EVENT_MOUSEMOVE:
		menu.needsRedraw = true;
		break;
	case Common::EVENT_RBUTTONDOWN:
		menu.showingQuickTips = false;
		menu.needsRedraw = true;
		break;
	default:
		break;
	}
	return Common::Error(Common::kNoError);
}

// Does what the selected row stands for, whether it was reached by Enter, click or the Q key.
// Slider rows fall through to the default, so Enter leaves them alone.
Common::Error MenuSystem::activateOptionsItem(OptionsMenu &menu) {
	switch (menu.selectedIndex) {
	case kOptionText:
		cycleOptionsTextMode(menu);
		break;
	case kOptionGore:
		toggleOptionsGore(menu);
		break;
	case kOptionQuickTips:
		// With no tips the overlay never opens, so the drawing code is not asked for a tip from an
		// empty list. The layout is resolved before the flag is set because both drawing and
		// clicks read it.
		if (menu.flow.getQuickTipCount() > 0) {
			if (!resolveQuickTipsLayout(_engine, menu.textConfig, menu.quickTipsLayout))
				return Common::Error(Common::kReadingFailed, "the quick tips layout cannot be resolved");
			menu.showingQuickTips = true;
			menu.needsRedraw = true;
		}
		break;
	case kOptionPassword:
		toggleOptionsPassword(menu);
		break;
	default:
		break;
	}
	return Common::Error(Common::kNoError);
}

// Levels are read from the script and set through the engine, and only when they differ. A drag
// that stays within one level therefore neither saves again nor repeats the sample sound, while a
// drag passing from 2 through 3 and 4 to 5 saves three times.
void MenuSystem::updateOptionsSlider(OptionsMenu &menu, int32 row) {
	const int32 level = getOptionsSliderLevelAtX(_mousePos.x);
	bool changed = false;
	switch (row) {
	case kOptionFx:
		if (menu.script.getFxVolumeLevel() != level) {
			_engine.setFxVolumeLevel(level);
			// A sample of the new volume.
			_engine.playSingleSound(kVolumeSamplePath);
			changed = true;
		}
		break;
	case kOptionMusic:
		if (menu.script.getMusicVolumeLevel() != level) {
			_engine.setMusicVolumeLevel(level);
			changed = true;
		}
		break;
	case kOptionGamma:
		// The next redraw shows it: the menu palette follows the gamma scale.
		if (menu.script.getGammaLevel() != level) {
			_engine.setGammaLevel(level);
			changed = true;
		}
		break;
	default:
		break;
	}
	if (changed) {
		saveOptions(menu.script);
		menu.needsRedraw = true;
	}
}

void MenuSystem::cycleOptionsTextMode(OptionsMenu &menu) {
	const StartupDialogueTextMode mode = menu.script.getDialogueTextMode();
	// The modes run in a ring: none, shown, click and back to none. Any value other than the first
	// two also leads to none.
	const StartupDialogueTextMode next = mode == kDialogueTextNone    ? kDialogueTextShown
	                                     : mode == kDialogueTextShown ? kDialogueTextClick
	                                                                  : kDialogueTextNone;
	menu.script.setDialogueTextMode(next);
	saveOptions(menu.script);
	menu.needsRedraw = true;
}

void MenuSystem::toggleOptionsGore(OptionsMenu &menu) {
	const bool enabled = !menu.script.isGoreEnabled();
	menu.script.setGoreEnabled(enabled);
	// The choice is held by the script and under the "gore" key of the configuration manager, so
	// both are changed together.
	ConfMan.setBool("gore", enabled, Common::String());
	saveOptions(menu.script);
	menu.needsRedraw = true;
}

void MenuSystem::saveOptions(Script &script) {
	Common::String file;
	// The result is passed on whether or not the write worked. A failed write does not undo the
	// change, which stays in effect in memory, unlike the password handling below.
	const bool written = script.saveConfig(&file);
	GUI::tellUnwrittenGameSettingsOnce(file, written);
}

void MenuSystem::toggleOptionsPassword(OptionsMenu &menu) {
	Script &script = menu.script;
	// Without a password this prompts for a new one; with one it goes on to the removal below.
	// Either way the settings are written at once, and a failed write is followed by an attempt to
	// put the script back as it was.
	if (!script.hasParentalPassword()) {
		debugC(2, kDebugStartup, "Quorvaine: parental password set prompt opened");
		PasswordPromptResult result;
		const PasswordEntryLimits limits = { kNewPasswordMaxLength, true };
		const Common::Error error =
			runPasswordPrompt(menu.backdrop, menu.palette, menu.brightness, menu.flow, true, limits, result);
		// An error from the prompt is only logged: this method returns nothing, so the menu stays
		// open and no password is set.
		if (error.getCode() != Common::kNoError) {
			debugC(1, kDebugStartup, "Quorvaine: parental password set prompt failed error=%d", (int)error.getCode());
		} else if (result.accepted) {
			// Stored in one letter case, so that the gate can compare without regard to case
			// although only a salted hash is kept.
			Common::String password = result.text;
			password.toUppercase();
			script.setParentalPassword(password);
			Common::String file;
			if (!script.saveConfig(&file)) {
				// Clears the password again, so that none is in force for this session that the
				// settings file does not hold.
				script.setParentalPassword(Common::String());
				debugC(1, kDebugStartup, "Quorvaine: parental password enable failed");
				GUI::displayErrorDialog(Common::U32String(
				    "The parental password is not set: the settings file " + file + " could not be written."));
			} else {
				debugC(1, kDebugStartup, "Quorvaine: parental password enabled");
			}
		} else {
			debugC(2, kDebugStartup, "Quorvaine: parental password set prompt cancelled state=disabled");
		}
		menu.needsRedraw = true;
		return;
	}
	// Only the hashed form is kept, and the script takes new passwords in the clear only, so a
	// removal that cannot be saved is undone by reading the configuration back: the failed save
	// left the file, and the stored form in it, as it was.
	const Common::String previous = script.getParentalPassword();
	// The stored form has been copied just before this, since clearing it leaves nothing to
	// compare with after a failed save.
	script.setParentalPassword(Common::String());
	Common::String file;
	if (!script.saveConfig(&file)) {
		if (ResourceManager *resources = _engine.getResources())
			script.loadConfig(*resources);
		// Catches both a reload that did not bring the stored form back and the case where there
		// was no resource manager to reload with.
		if (script.getParentalPassword() != previous)
			warning("Quorvaine: the parental password could not be restored after a failed save");
		debugC(1, kDebugStartup, "Quorvaine: parental password disable failed");
		GUI::displayErrorDialog(Common::U32String(
		    "The parental password is not removed: the settings file " + file + " could not be written."));
	} else {
		debugC(1, kDebugStartup, "Quorvaine: parental password disabled");
	}
	menu.needsRedraw = true;
}

} // End of namespace Quorvaine
