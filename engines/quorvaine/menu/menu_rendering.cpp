/*
 * Composes complete menu frames on the engine's screen, from small helpers for the palette,
 * pictures and text. A frame is built back to front: palette, picture, logo, panels and text, then
 * the pointer if wanted, and last the step that shows it. Nothing is remembered between frames, so
 * a caller redraws the whole screen after any change. Renderer borrows its picture and palette, so
 * both must outlive it. Without a screen the full-screen pages and the Renderer's screens draw
 * nothing.
 */
#include "quorvaine/menu/menu_rendering.h"

#include "common/str-array.h"
#include "graphics/managed_surface.h"
#include "graphics/screen.h"

#include "quorvaine/graphics/art.h"
#include "quorvaine/menu_config.h"
#include "quorvaine/quick_tips.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {
namespace MenuRendering {

namespace {

// Where the yes/no prompt draws its text box, lines and labels.
const int kConfirmTextboxX = 167;
const int kConfirmTextboxY = 200;
const int kConfirmTextX = 234;
const int kConfirmTextY = 214;
const int kConfirmYesX = 220;
const int kConfirmNoX = 380;
const int kConfirmLabelY = 248;

// Where the password entry draws its title and entry.
const int kPasswordTitleY = 160;
// With the entry width of 550 pixels, the text may run from x 220 up to x 770.
const int kPasswordEntryX = 220;
const int kPasswordEntryY = 220;

const int kLogoX = 160;
const int kLogoY = 0;
// The track starts 7 pixels left of the level 0 knob (x 367) and 4 pixels above the first knob (y
// 108). These constants have to move together with the knob constants in the header.
const int kSliderTrackX = 360;
const int kSliderTrackY = 104;

// A line in its own width, colour 0 (the game's fonts paint their own colours).
void drawPromptLine(Graphics::ManagedSurface &screen, const Graphics::Font &font, const Common::String &text, int x,
                    int y) {
	if (text.empty())
		return;
	font.drawString(&screen, text, x, y, font.getStringWidth(text), 0, Graphics::kTextAlignLeft);
}

// Centring comes from the computed x; the text itself is drawn left-aligned in exactly its
// measured width.
void drawCentredLine(Graphics::ManagedSurface &screen, const Graphics::Font &font, const Common::String &text, int y) {
	const int w = font.getStringWidth(text);
	font.drawString(&screen, text, centredX(screen, w), y, w, 0, Graphics::kTextAlignLeft);
}

// The pointer is painted into the frame like any other picture, so it must be drawn after
// everything it should cover. Without runtime entities the frame simply has no pointer.
void drawPointer(QuorvaineEngine &engine, Graphics::Screen &screen) {
	if (EntityManager *entities = engine.getRuntimeEntities())
		entities->drawCursor(screen);
}

// Screen::update copies only the areas marked as changed, so the whole screen is marked first to
// show the complete frame.
void showScreen(Graphics::Screen &screen) {
	screen.makeAllDirty();
	screen.update();
}

void renderFullScreenPage(QuorvaineEngine &engine, const IndexedBitmap &picture, const byte *palette) {
	Graphics::Screen *screen = engine.getScreen();
	if (!screen)
		return;
	applyMenuPalette(*screen, engine, palette, 1.0f);
	// Clearing first removes the previous frame wherever the picture does not reach.
	screen->fillRect(Common::Rect(0, 0, screen->w, screen->h), 0);
	blitBitmap(*screen, picture, 0, 0);
	drawPointer(engine, *screen);
	showScreen(*screen);
}

} // End of anonymous namespace

void applyMenuPalette(Graphics::Screen &screen, QuorvaineEngine &engine, const byte *palette, float brightness) {
	if (!palette)
		return;
	byte display[kPaletteBytes];
	// The two factors multiply: a player scale of 1.2 at brightness 0.5 gives 0.6. The result goes
	// into a local buffer, so the stored palette is never altered and can be scaled afresh for the
	// next frame.
	buildQuorvaineDisplayPalette(palette, engine.getGammaBrightnessScale() * brightness, display);
	screen.setPalette(display, 0, 256);
}

void blitBitmap(Graphics::ManagedSurface &screen, const IndexedBitmap &bitmap, int x, int y) {
	if (!bitmap.isValid())
		return;
	// Pictures that reach past the screen are clipped rather than refused.
	const Common::Rect target(x, y, x + (int)bitmap.width, y + (int)bitmap.height);
	Common::Rect visible = target.findIntersectingRect(Common::Rect(0, 0, screen.w, screen.h));
	if (visible.isEmpty())
		return;
	// Skips the rows and columns cut off at the top and left. For a bitmap 100 wide placed at
	// (-20, -5), the visible part starts at (0, 0), so the source starts 5 * 100 + 20 = 520 pixels
	// in. The full bitmap width stays the row pitch even when fewer columns are copied.
	const byte *source = bitmap.pixels.data() + (uint32)(visible.top - y) * bitmap.width + (uint32)(visible.left - x);
	screen.copyRectToSurface(source, (int)bitmap.width, visible.left, visible.top, visible.width(), visible.height());
}

void drawShadowedString(Graphics::ManagedSurface &screen, const Graphics::Font &font, const Common::String &text,
                        const TextLayout &layout, byte colour, Graphics::TextAlign align) {
	if (text.empty())
		return;
	// The shadow goes first so that the coloured text covers it where they overlap. The final
	// false turns off the ellipsis, so overlong text is not shortened with dots.
	font.drawString(&screen, text, layout.x + 1, layout.y + 1, layout.width, kTextColorShadow, align, 0, false);
	font.drawString(&screen, text, layout.x, layout.y, layout.width, colour, align, 0, false);
}

void drawWrappedShadowedText(Graphics::ManagedSurface &screen, const Graphics::Font &font, const Common::String &text,
                             const TextLayout &layout, byte colour) {
	Common::StringArray lines;
	font.wordWrapText(text, layout.width, lines, 0, Graphics::kWordWrapOnExplicitNewLines);
	// Line positions come from the index, so an empty line still takes up its row. With a font
	// height of 14 the third line starts 32 pixels below the first.
	const int step = font.getFontHeight() + 2;
	for (uint i = 0; i < lines.size(); i++)
		drawShadowedString(screen, font, lines[i], TextLayout(layout.x, layout.y + (int32)i * step, layout.width), colour,
		                   Graphics::kTextAlignLeft);
}

int32 getNativeRoomMenuLineHeight(const Graphics::Font &font) {
	return font.getFontHeight() + 2;
}

// Text wider than the screen gives a negative x and overhangs both sides equally: (640 - 700) / 2
// is -30.
int32 centredX(const Graphics::ManagedSurface &screen, int32 textWidth) {
	return (screen.w - textWidth) / 2;
}

void renderHelpScreen(QuorvaineEngine &engine, const IndexedBitmap &picture, const byte *palette) {
	renderFullScreenPage(engine, picture, palette);
}

void renderCdChangePromptScreen(QuorvaineEngine &engine, const IndexedBitmap &picture, const byte *palette) {
	// blitBitmap draws nothing for an invalid picture, so the page stays black then.
	renderFullScreenPage(engine, picture, palette);
}

// Yields at least one line: "A/B" gives "A" and "B", "A/" gives "A" and an empty line, and an
// empty text gives one empty line.
void splitPromptLines(const Common::String &text, Common::Array<Common::String> &lines) {
	lines.clear();
	Common::String current;
	for (uint i = 0; i < text.size(); i++) {
		if (text[i] == '/') {
			lines.push_back(current);
			current.clear();
		} else {
			current += text[i];
		}
	}
	lines.push_back(current);
}

// The row's position decides its suffix, so the order of `optionLabels` must agree with the case
// numbers here.
Common::String buildOptionsMenuItemLabel(const Script &script, const MenuTextConfig &texts, uint index) {
	if (index >= texts.optionLabels.size())
		return Common::String();
	const Common::String &label = texts.optionLabels[index];
	switch (index) {
	case 3: {
		// Any mode other than none and click shows the yes label. A label "TEXT" in click mode
		// with the suffix "CLICK" reads "TEXT - CLICK".
		const StartupDialogueTextMode mode = script.getDialogueTextMode();
		const Common::String &suffix = mode == kDialogueTextNone    ? texts.noLabel
		                               : mode == kDialogueTextClick ? texts.clickLabel
		                                                            : texts.yesLabel;
		return Common::String::format("%s - %s", label.c_str(), suffix.c_str());
	}
	case 4:
		return Common::String::format("%s - %s", label.c_str(),
		                              (script.isGoreEnabled() ? texts.onLabel : texts.offLabel).c_str());
	case 6:
		// Shows only whether a password is set.
		return Common::String::format("%s - %s", label.c_str(),
		                              (script.hasParentalPassword() ? texts.onLabel : texts.offLabel).c_str());
	default:
		return label;
	}
}

bool Renderer::drawBackdropLayout(Graphics::Screen &screen, const Art &art, bool withPalette, bool withLogo) const {
	if (withPalette)
		applyMenuPalette(screen, _engine, _palette, _brightness);
	// The screen is not cleared here, so the picture is what wipes the previous frame's text and
	// pointer. The logo follows because it would otherwise be painted over.
	blitBitmap(screen, _backdrop, 0, 0);
	if (withLogo)
		blitTransparentBitmap(screen, art.getLogoBitmap(), kLogoX, kLogoY);
	return true;
}

// Must be the last step of a frame: anything drawn later would cover the pointer and wait for the
// next update.
void Renderer::finish(Graphics::Screen &screen, bool drawCursor) const {
	if (drawCursor)
		drawPointer(_engine, screen);
	showScreen(screen);
}

void Renderer::renderConfirmPrompt(const Graphics::Font &promptFont, const Graphics::Font &yesFont,
                                   const Graphics::Font &noFont, const IndexedBitmap &textbox,
                                   const Common::String &prompt, const MenuTextConfig &texts) const {
	Graphics::Screen *screen = _engine.getScreen();
	const Art *art = _engine.getArt();
	if (!screen || !art)
		return;
	drawBackdropLayout(*screen, *art, true, true);
	blitTransparentBitmap(*screen, textbox, kConfirmTextboxX, kConfirmTextboxY);
	Common::Array<Common::String> lines;
	splitPromptLines(prompt, lines);
	// With a font height of 12 the step is 14, which puts the prompt lines at y 214, 228 and 242.
	const int step = promptFont.getFontHeight() + 2;
	for (uint i = 0; i < lines.size(); i++)
		drawPromptLine(*screen, promptFont, lines[i], kConfirmTextX, kConfirmTextY + (int)i * step);
	// The caller signals the hovered answer through the font it passes for each label.
	drawPromptLine(*screen, yesFont, texts.yesLabel, kConfirmYesX, kConfirmLabelY);
	drawPromptLine(*screen, noFont, texts.noLabel, kConfirmNoX, kConfirmLabelY);
	finish(*screen, true);
}

void Renderer::renderPasswordPrompt(const FontPair &fonts, const Art &art, const Common::String &title,
                                    const Common::String &shownText, bool caretVisible, bool showLogo) const {
	Graphics::Screen *screen = _engine.getScreen();
	if (!screen)
		return;
	// A null palette keeps the screen's palette (the start-up gate draws over what is shown).
	drawBackdropLayout(*screen, art, _palette != nullptr, showLogo);
	drawCentredLine(*screen, fonts.primary, title, kPasswordTitleY);
	// The caret is an ordinary '~' added to a copy of the text, so "AB" is drawn as "AB~" while it
	// is visible.
	const Common::String entry = caretVisible ? shownText + "~" : shownText;
	if (!entry.empty())
		fonts.secondary.drawString(screen, entry, kPasswordEntryX, kPasswordEntryY, kPasswordEntryWidth, 0,
		                           Graphics::kTextAlignLeft);
	finish(*screen, false);
}

void Renderer::renderQuickTipsOverlay(const MenuTextConfig &texts, const QuickTipsLayout &layout,
                                      const Common::String &tip) const {
	Graphics::Screen *screen = _engine.getScreen();
	const Art *art = _engine.getArt();
	if (!screen || !art)
		return;
	drawBackdropLayout(*screen, *art, true, true);
	drawQuickTipsPanel(_engine, texts, layout, tip);
	finish(*screen, true);
}

// Draws the option rows first, then the tracks, then the knobs, so each layer lies over the one
// before.
void Renderer::renderOptionsMenu(const FontPair &fonts, const Art &art, const MenuTextConfig &texts,
                                 const SliderBitmaps &sliders, int32 selectedIndex, bool drawCursor) const {
	Graphics::Screen *screen = _engine.getScreen();
	const Script *script = _engine.getScript();
	if (!screen || !script)
		return;
	drawBackdropLayout(*screen, art, true, true);
	// The primary font sets the spacing for all rows, so changing the selection does not shift
	// them.
	const int32 h = getNativeRoomMenuLineHeight(fonts.primary);
	for (uint i = 0; i < texts.optionLabels.size(); i++) {
		// A `selectedIndex` that matches no row, such as -1, leaves every row in the secondary
		// font.
		const Graphics::Font &font = (int32)i == selectedIndex ? fonts.primary : fonts.secondary;
		const Common::String label = buildOptionsMenuItemLabel(*script, texts, i);
		const int w = font.getStringWidth(label);
		font.drawString(screen, label, centredX(*screen, w), kMenuStartY + h * (int32)i, w, 0, Graphics::kTextAlignLeft);
	}
	for (int32 r = 0; r < 3; r++)
		blitTransparentBitmap(*screen, sliders.track, kSliderTrackX, kSliderTrackY + h * r);
	// The order is tied to the rows: effects volume on the first, music on the second, gamma on
	// the third. Tracks and knobs use the same row height as the labels and so stay beside them.
	const int32 levels[3] = { script->getFxVolumeLevel(), script->getMusicVolumeLevel(), script->getGammaLevel() };
	// Level 4 puts the knob at x 367 + 19 * 4 = 443. The level is used as it comes from the
	// script, without clamping.
	for (int32 r = 0; r < 3; r++)
		blitTransparentBitmap(*screen, sliders.knob, kOptionsSliderMinX + kOptionsSliderStep * levels[r],
		                      kOptionsIndicatorY + h * r);
	finish(*screen, drawCursor);
}

} // End of namespace MenuRendering
} // End of namespace Quorvaine
