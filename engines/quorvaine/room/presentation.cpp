/*
 * Paints the room and the boxes laid over it into the 8-bit screen, and runs the loop that holds a
 * modal text until it is dismissed. drawRoomScene is the common base: it installs the palette,
 * clears the screen, draws the entities and then the debug overlays, whose colours are looked up
 * in the palette just installed, so that order matters. Lighting commands change the brightness
 * and palette in the shared SceneState and redraw through it. The modal text captures the drawn
 * room once and repaints from that copy. The overlays pair room records with live entities by
 * name.
 */
#include "quorvaine/room/presentation.h"

#include "common/debug.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/engine.h"
#include "graphics/fontman.h"
#include "graphics/framelimiter.h"
#include "graphics/screen.h"

#include "quorvaine/flow.h"
#include "quorvaine/graphics/art.h"
#include "quorvaine/graphics/cft_font.h"
#include "quorvaine/media/media_manager.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/entity.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/game_clock.h"
#include "quorvaine/room/player.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const uint32 kPresentationDebug = 0x80;
const Common::ErrorCode kPresentationDataError = Common::kReadingFailed; // code 11

// Entity classes the overlays look at.
const int kClassBackground = 3;
const int kClassCharacter = 4;
const int kClassPlayer = 5;
const int kClassMonster = 6;
const int kClassTimer = 23;

// Works on a copy, so the caller's name keeps its underscores and can still be used to look up the
// entity. "OLD_MAN" becomes "OLD MAN" for display.
Common::String spacedName(const Common::String &name) {
	Common::String s = name;
	for (uint i = 0; i < s.size(); i++)
		if (s[i] == '_')
			s.setChar(' ', i);
	return s;
}

// The result may be empty when the rectangle lies wholly off screen, so callers test it before
// drawing.
Common::Rect clipToScreen(const Graphics::ManagedSurface &screen, Common::Rect r) {
	r.clip(screen.getBounds());
	return r;
}

// Palette indices for the overlays, found in the palette the screen holds at construction. Build
// it after applyDisplayPalette and do not keep it across a palette change: an index would then
// stand for another colour. In a dimmed room, white is just the closest entry there is.
struct OverlayColours {
	byte black, white, darkGrey, red, blue, green;

	explicit OverlayColours(const Graphics::Screen &screen) {
		byte palette[kPaletteBytes];
		screen.getPalette(palette, 0, 256);
		black = RoomPresentation::nearestPaletteIndex(palette, 0, 0, 0);
		white = RoomPresentation::nearestPaletteIndex(palette, 255, 255, 255);
		darkGrey = RoomPresentation::nearestPaletteIndex(palette, 64, 64, 64);
		red = RoomPresentation::nearestPaletteIndex(palette, 255, 0, 0);
		blue = RoomPresentation::nearestPaletteIndex(palette, 0, 64, 255);
		green = RoomPresentation::nearestPaletteIndex(palette, 0, 255, 0);
	}
};

// A missing entity manager and an unknown name both give null, so callers need a single test.
const Entity *findEntity(const EntityManager *entities, const Common::String &name) {
	return entities ? entities->findSceneEntityByName(name) : nullptr;
}

// Labels the room name, then regions, objects and characters, so a later label covers an earlier
// one where they overlap.
void drawRoomOverlay(QuorvaineEngine &engine, Graphics::Screen &screen, const SceneState &state, const Graphics::Font &font,
                     const OverlayColours &c) {
	const EntityManager *entities = engine.getRuntimeEntities();
	const Script *script = engine.getScript();
	Common::String room = state.setup.roomName;
	room.toUppercase();
	RoomPresentation::drawLabelBox(screen, font, room, 4, 4, c.black, c.white);
	for (const RegionRecord &region : state.regions)
		RoomPresentation::drawLabelBox(screen, font, region.name, region.left, region.top, c.white, c.darkGrey);
	for (const ObjectRecord &object : state.objects) {
		const Entity *e = findEntity(entities, object.id);
		// Background pieces get no label. An object without any entity still gets one, because its
		// position comes from the record and not from an entity.
		if (e && e->getClassId() == kClassBackground)
			continue;
		// The script's label is preferred; without a script, or with an empty answer, the object's
		// id is shown, since drawLabelBox would draw nothing for an empty text.
		Common::String label = script ? script->resolveObjectLabel(object) : Common::String();
		if (label.empty())
			label = object.id;
		RoomPresentation::drawLabelBox(screen, font, label, object.x, object.y, c.white, c.black);
	}
	for (const NpcRecord &npc : state.setup.roomNpcs) {
		const Entity *e = findEntity(entities, npc.name);
		// Unlike objects, characters are placed by their entity's rectangle, so one that has no
		// visible entity of the character class is left out.
		if (!e || e->getClassId() != kClassCharacter || !e->isVisible())
			continue;
		const Common::Rect r = e->getScreenRect();
		RoomPresentation::drawLabelBox(screen, font, spacedName(npc.label.empty() ? npc.name : npc.label), r.left, r.top,
		                               c.white, c.red);
	}
}

// Writes the hit points at the top left of the player and of each visible monster. Without
// entities there are no positions to write at, so nothing is drawn.
void drawCombatOverlay(QuorvaineEngine &engine, Graphics::Screen &screen, const SceneState &state,
                       const Graphics::Font &font, const OverlayColours &c) {
	const EntityManager *entities = engine.getRuntimeEntities();
	if (!entities)
		return;
	const Script *script = engine.getScript();
	const Entity *player = findEntity(entities, "PLAYER");
	if (script && player && player->getClassId() == kClassPlayer && player->isVisible()) {
		const Common::Rect r = player->getScreenRect();
		// The current hit points are read from the script, while the maximum shown is the fixed
		// 30; a player with 12 left reads "(12/30)". Monsters take both numbers from their room
		// record.
		const Common::String text = Common::String::format("%s (%d/%d)", spacedName(player->getName()).c_str(),
		                                                   (int)script->getPlayerCurrentHitPoints(), 30);
		RoomPresentation::drawLabelBox(screen, font, text, r.left, r.top, c.white, c.red);
	}
	for (const MonsterRecord &monster : state.setup.roomMonsters) {
		const Entity *e = findEntity(entities, monster.name);
		if (!e || e->getClassId() != kClassMonster || !e->isVisible())
			continue;
		const Common::Rect r = e->getScreenRect();
		const Common::String text = Common::String::format("%s (%d/%d)", spacedName(monster.name).c_str(),
		                                                   (int)monster.hp, (int)monster.maxHp);
		RoomPresentation::drawLabelBox(screen, font, text, r.left, r.top, c.white, c.black);
	}
}

// Decides whether an entity gets an outline: it must be visible, of a class not excluded below,
// and its rectangle must overlap the movement band. The band is passed unclipped, so the answer
// does not depend on the screen size.
bool outlinedForPathfinding(const Entity *e, const Common::Rect &band) {
	if (!e || !e->isVisible())
		return false;
	switch (e->getClassId()) {
	// 3, 5 and 23 are the background, player and timer classes named at the top of the file; the
	// others have no constant here.
	case 2: case 3: case 5: case 21: case 23: case 25:
		return false;
	default:
		break;
	}
	// Class 22 is let through without frames; for other classes an entity without frames is not
	// outlined. The empty-rectangle test below still applies to both.
	if (e->getClassId() != 22 && !e->hasFrames())
		return false;
	const Common::Rect r = e->getScreenRect();
	return !r.isEmpty() && r.intersects(band);
}

// Frames the movement band in blue and the entities that overlap it in green. Rooms whose setup
// does not support a band get no overlay.
void drawPathfindingOverlay(QuorvaineEngine &engine, Graphics::Screen &screen, const SceneState &state,
                            const OverlayColours &c) {
	if (!Player::supportsMovementBand(state.setup))
		return;
	// walkBandBottomY is the last row inside the band, while a Rect's bottom is exclusive, hence
	// the plus 1: rows 300 to 399 give a rectangle from 300 to 400, which is 100 rows high.
	const Common::Rect band(0, state.setup.walkBandTopY, screen.w, state.setup.walkBandBottomY + 1);
	if (band.isEmpty())
		return;
	const Common::Rect clippedBand = clipToScreen(screen, band);
	if (!clippedBand.isEmpty())
		screen.frameRect(clippedBand, c.blue);
	const EntityManager *entities = engine.getRuntimeEntities();
	// Names from both record lists are gathered first so that one loop can test them. A name in
	// both lists is framed twice with the same pixels, which changes nothing.
	Common::Array<Common::String> names;
	for (const ObjectRecord &o : state.objects)
		names.push_back(o.id);
	for (const AnimRecord &a : state.anims)
		names.push_back(a.name);
	for (const Common::String &name : names) {
		const Entity *e = findEntity(entities, name);
		if (!outlinedForPathfinding(e, band))
			continue;
		// Clipped only for drawing, so an entity partly off screen shows its frame along the
		// screen edge.
		const Common::Rect r = clipToScreen(screen, e->getScreenRect());
		if (!r.isEmpty())
			screen.frameRect(r, c.green);
	}
}

// Lists the enabled timers in a centred column. The lines are collected before anything is drawn
// because the height of the whole block decides where the first one goes.
void drawTimerOverlay(QuorvaineEngine &engine, Graphics::Screen &screen, const Graphics::Font &font,
                      const OverlayColours &c) {
	const EntityManager *entities = engine.getRuntimeEntities();
	const Script *script = engine.getScript();
	if (!entities || !script)
		return;
	Common::Array<Common::String> lines;
	for (const TimerRecord &timer : script->getTimers()) {
		const Entity *e = findEntity(entities, timer.name);
		if (!e || e->getClassId() != kClassTimer || !e->isTimerEnabled())
			continue;
		// The runtime record's action takes precedence over the one in the timer list; the list's
		// own is used only if there is no runtime record.
		const TimerRecord *runtime = script->findRuntimeTimerRecord(timer.name);
		const Common::String &tag = runtime ? runtime->action : timer.action;
		lines.push_back(Common::String::format("%s start=%d current=%d action=%s", timer.name.c_str(),
		                                       e->getTimerInitialValue(), e->getTimerCurrentValue(),
		                                       tag.empty() ? "<none>" : tag.c_str()));
	}
	if (lines.empty())
		return;
	const int n = (int)lines.size();
	const int boxHeight = font.getFontHeight() + 4;
	const int step = font.getFontHeight() + 5;
	// The boxes plus a one-pixel gap between neighbours. With a font height of 8 and 3 lines, a
	// box is 12 high, the step is 13 and the block is 3 * 12 + 2 = 38; on a 480-row screen it
	// starts at 221, with boxes at 221, 234 and 247.
	const int blockHeight = n * boxHeight + n - 1;
	const int x = screen.w / 8;
	// A block taller than the screen would give a negative start, so both limits become 0 and the
	// list begins at the top row.
	const int maxY = MAX(0, (int)screen.h - blockHeight);
	const int y = CLIP(((int)screen.h - blockHeight) / 2, 0, maxY);
	for (int i = 0; i < n; i++)
		RoomPresentation::drawLabelBox(screen, font, lines[i], x, y + i * step, c.white, c.black);
}

} // End of anonymous namespace

// An empty screen returns false before out is touched, so its old content stays.
bool captureScreenBackdrop(const Graphics::ManagedSurface &screen, IndexedBitmap &out) {
	if (screen.w <= 0 || screen.h <= 0)
		return false;
	out.width = screen.w;
	out.height = screen.h;
	out.pixels.resize(out.width * out.height);
	// Copied row by row because a surface's pitch may be larger than its width. The copy is
	// packed, with out.width bytes a row, and blitBitmap relies on that when it passes the width
	// as the pitch.
	for (uint32 y = 0; y < out.height; y++)
		memcpy(&out.pixels[y * out.width], screen.getBasePtr(0, y), out.width);
	return true;
}

RoomPresentation::RoomPresentation(QuorvaineEngine &engine, SceneState &sceneState, const Art *art,
                                   const Graphics::Font *inspectFont, bool customTextFont)
    : _engine(engine), _sceneState(sceneState), _art(art), _inspectFont(inspectFont), _customTextFont(customTextFont) {
}

// Changes only the screen's palette, not its pixels. The result is built in a local buffer and
// roomPalette is left as it was, so repeated calls do not darken the room step by step.
void RoomPresentation::applyDisplayPalette(QuorvaineEngine *engine, Graphics::Screen &screen, const byte *roomPalette,
                                           float brightness) {
	const float scale = brightness * (engine ? engine->getGammaBrightnessScale() : 1.0f);
	byte display[kPaletteBytes];
	buildQuorvaineDisplayPalette(roomPalette, scale, display);
	screen.setPalette(display, 0, 256);
}

void RoomPresentation::drawRoomScene(QuorvaineEngine &engine, Graphics::Screen &screen, const SceneState &sceneState,
                                     float brightness) {
	applyDisplayPalette(&engine, screen, sceneState.palette, brightness);
	screen.fillRect(screen.getBounds(), 0);
	if (EntityManager *entities = engine.getRuntimeEntities())
		entities->drawSceneEntities(screen);
	const bool anyOverlay = engine.isRoomDebugEnabled() || engine.isCombatDebugEnabled() ||
	                        engine.isPathfindingDebugEnabled() || engine.isTimerDebugEnabled();
	if (!anyOverlay)
		return;
	// Must follow applyDisplayPalette, because the colours are searched in the screen's current
	// palette. It is built only when an overlay is on, since it scans all 256 entries once for
	// each of its colours.
	const OverlayColours colours(screen);
	const Graphics::Font *font = FontMan.getFontByUsage(2);
	if (engine.isRoomDebugEnabled() && font)
		drawRoomOverlay(engine, screen, sceneState, *font, colours);
	if (engine.isCombatDebugEnabled() && font)
		drawCombatOverlay(engine, screen, sceneState, *font, colours);
	// This overlay writes no text, so unlike the others it is drawn even without a font.
	if (engine.isPathfindingDebugEnabled())
		drawPathfindingOverlay(engine, screen, sceneState, colours);
	if (engine.isTimerDebugEnabled() && font)
		drawTimerOverlay(engine, screen, *font, colours);
}

// Differences are computed as int, so they may be negative before squaring. For the request 64,
// 64, 64 an entry 60, 60, 60 scores 48 and beats an entry 64, 64, 72 with 64.
byte RoomPresentation::nearestPaletteIndex(const byte *palette, byte r, byte g, byte b) {
	if (!palette)
		return 0;
	byte best = 0;
	int bestDistance = -1;
	for (int i = 0; i < 256; i++) {
		const int dr = palette[i * 3] - r, dg = palette[i * 3 + 1] - g, db = palette[i * 3 + 2] - b;
		const int d = dr * dr + dg * dg + db * db;
		// -1 means that nothing has been compared yet, so entry 0 is taken unconditionally. The
		// strict comparison keeps the lower index on a tie.
		if (bestDistance < 0 || d < bestDistance) {
			bestDistance = d;
			best = (byte)i;
		}
	}
	return best;
}

void RoomPresentation::drawLabelBox(Graphics::ManagedSurface &screen, const Graphics::Font &font,
                                    const Common::String &text, int x, int y, byte textColour, byte boxColour) {
	if (text.empty())
		return;
	const int boxWidth = font.getStringWidth(text) + 6;
	const int boxHeight = font.getFontHeight() + 4;
	// On a 640-pixel screen a 50-pixel text makes a 56-pixel box, so x = 620 is moved back to 584.
	// If the box is wider than the screen, the inner MAX keeps the upper limit at 0 and the box
	// starts at the left edge.
	x = CLIP(x, 0, MAX(0, (int)screen.w - boxWidth));
	y = CLIP(y, 0, MAX(0, (int)screen.h - boxHeight));
	// Needed only for a box larger than the screen; the text below is then given the clipped width
	// less its margins.
	const Common::Rect box = clipToScreen(screen, Common::Rect(x, y, x + boxWidth, y + boxHeight));
	if (box.isEmpty())
		return;
	screen.fillRect(box, boxColour);
	font.drawString(&screen, text, box.left + 3, box.top + 2, MAX(0, box.width() - 6), textColour,
	                Graphics::kTextAlignLeft);
}

// An opaque copy: index 0 is written like any other. No clipping is done here, so the caller
// chooses a place where the bitmap fits.
void RoomPresentation::blitBitmap(Graphics::ManagedSurface &screen, const IndexedBitmap &bitmap, int x, int y) {
	if (!bitmap.isValid())
		return;
	screen.copyRectToSurface(bitmap.pixels.data(), bitmap.width, x, y, bitmap.width, bitmap.height);
}

void RoomPresentation::drawShadowedString(Graphics::ManagedSurface &screen, const Graphics::Font &font,
                                          const Common::String &text, int x, int y, int width, byte colour,
                                          Graphics::TextAlign align) {
	// The shadow, in index 0, goes first so that the text drawn after it covers the overlap.
	font.drawString(&screen, text, x + 1, y + 1, width, 0, align);
	font.drawString(&screen, text, x, y, width, colour, align);
}

// Wraps either by character count or by the font's pixel widths, then draws one line below the
// other. The line distance is font height plus lineSpacing: from y = 90 with height 10 and spacing
// 3, lines start at 90, 103 and 116.
void RoomPresentation::drawWrappedText(Graphics::ManagedSurface &screen, const Graphics::Font &font,
                                       const Common::String &text, int x, int y, int width, byte colour, int lineSpacing,
                                       bool byCharacterCount) {
	Common::StringArray lines;
	if (byCharacterCount)
		wrapCftTextByCharacterCount(font, text, width, lines);
	else
		font.wordWrapText(text, width, lines, 0, 2);
	for (uint i = 0; i < lines.size(); i++)
		font.drawString(&screen, lines[i], x, y + (int)i * (font.getFontHeight() + lineSpacing), width, colour,
		                Graphics::kTextAlignLeft);
}

// The position in kNames is the text box number, so the order of the names must not change.
// Callers also use a null result as the test for an unsupported box.
const IndexedBitmap *RoomPresentation::resolveInspectTextboxBitmap(const Art &art, const ResolvedText &text) {
	static const char *const kNames[] = { "BOX1", "BOX2", "BOX3", "BOX4" };
	for (uint i = 0; i < ARRAYSIZE(kNames); i++)
		if (text.textbox.equalsIgnoreCase(kNames[i]))
			return art.getTextboxBitmap(i);
	return nullptr;
}

// Without a valid box the text is not drawn either. A custom font is wrapped by character count
// and drawn once in colour 0; other fonts are wrapped by pixel width and drawn with a shadow.
void RoomPresentation::drawRoomInspectText(Graphics::ManagedSurface &screen, const Art &art, const Graphics::Font &font,
                                           const ResolvedText &text, bool customTextFont) {
	const IndexedBitmap *box = resolveInspectTextboxBitmap(art, text);
	if (!box || !box->isValid())
		return;
	blitBitmap(screen, *box, kInspectBoxX, kInspectBoxY);
	if (customTextFont) {
		drawWrappedText(screen, font, text.displayText, kInspectTextX, kInspectTextY, MAX(0, (int)box->width - 2), 0, 3,
		                true);
		return;
	}
	// The text starts 10 pixels inside the box, so a box 200 wide spans 177 to 377 and the 188
	// pixels of text end at 375, which leaves room for the shadow.
	const int width = MAX(0, (int)box->width - 12);
	Common::StringArray lines;
	font.wordWrapText(text.displayText, width, lines, 0, 2);
	for (uint i = 0; i < lines.size(); i++)
		drawShadowedString(screen, font, lines[i], kInspectTextX,
		                   kInspectTextY + (int)i * (font.getFontHeight() + 2), width, kInspectTextColour,
		                   Graphics::kTextAlignLeft);
}

// The room is drawn into the real screen surface and its palette is installed, so whatever was
// there is overwritten even though no update is made.
bool RoomPresentation::captureDialogueBackdrop(IndexedBitmap &out) {
	Graphics::Screen *screen = _engine.getScreen();
	if (!screen)
		return false;
	drawRoomScene(_engine, *screen, _sceneState, _sceneState.brightness);
	return captureScreenBackdrop(*screen, out);
}

Common::Error RoomPresentation::applyLightingCommand(StartupLightingCommand command) {
	Graphics::Screen *screen = _engine.getScreen();
	if (!screen)
		return Common::kNoError;
	MediaManager *media = _engine.getMedia();
	switch (command) {
	case kStartupLightingDim:
	case kStartupLightingNormal: {
		// A palette fade still held by the media manager is dropped before this command sets its
		// own brightness.
		if (media)
			media->clearRoomPaletteFade();
		if (command == kStartupLightingNormal) {
			ResourceManager *resources = _engine.getResources();
			const Common::String &path = _sceneState.setup.palettePath;
			if (resources && !path.empty()) {
				Common::Array<byte> bytes;
				// The file is read into a separate array and checked for length first, so a failed
				// or short read leaves the room palette whole. The command then goes on with the
				// palette it has and still restores full brightness.
				if (!resources->loadFile(path, bytes) || bytes.size() < kPaletteBytes)
					warning("Quorvaine: unable to reload room palette '%s' for CHANGE_LIGHTING NORMAL", path.c_str());
				else
					memcpy(_sceneState.palette, bytes.data(), kPaletteBytes);
			}
			_sceneState.brightness = 1.0f;
		} else {
			// Assigned, not multiplied, so a second DIM does not darken the room further. The room
			// palette stays as it is, and NORMAL can undo the dimming.
			_sceneState.brightness = 0.6f;
		}
		drawRoomScene(_engine, *screen, _sceneState, _sceneState.brightness);
		applyDisplayPalette(&_engine, *screen, _sceneState.palette, _sceneState.brightness);
		screen->makeAllDirty();
		screen->update();
		break;
	}
	case kStartupLightingNone: {
		// Neither the scene's palette nor its brightness is changed, so the next drawRoomScene
		// brings the room back as it was.
		screen->fillRect(screen->getBounds(), 0);
		byte black[kPaletteBytes] = {};
		screen->setPalette(black, 0, 256);
		screen->makeAllDirty();
		screen->update();
		break;
	}
	case kStartupLightingFadeIn:
		if (media)
			media->requestRoomFadeAfterMovie();
		debugC(2, kPresentationDebug, "Quorvaine: room palette fade queued for the next movie");
		break;
	default:
		break;
	}
	return Common::kNoError;
}

// targetScale is passed on as given; no gamma factor is applied here, unlike in
// applyDisplayPalette. Without an engine the fade runs with a null flow.
void RoomPresentation::fadeInRoomScene(QuorvaineEngine *engine, Graphics::Screen &screen, const byte *palette,
                                       float targetScale) {
	fadeScreenPalette(engine ? engine->getFlow() : nullptr, screen, palette, 0.0f, targetScale);
}

bool RoomPresentation::handleSystemEvent(Flow &flow, const Common::Event &event, Common::Error &error) {
	return flow.handleSystemEvent(event, error);
}

Common::Error RoomPresentation::runModalShowText(const ResolvedText &text, Flow &flow) {
	Graphics::Screen *screen = _engine.getScreen();
	if (!screen || !_art || !_inspectFont)
		return Common::kNoError;
	// Tested before the room is redrawn. An unknown box is logged and counts as success, so the
	// script carries on.
	if (!resolveInspectTextboxBitmap(*_art, text)) {
		debug(1, "Quorvaine: unsupported SHOW_TEXT textbox '%s' text='%s'", text.textbox.c_str(),
		      text.displayText.c_str());
		return Common::kNoError;
	}
	// Captured once, which is why the room stands still while the text is up: the loop repaints
	// this copy and never advances the entities.
	IndexedBitmap backdrop;
	if (!captureDialogueBackdrop(backdrop))
		return kPresentationDataError;

	Graphics::FrameLimiter limiter(g_system, kModalFramesPerSecond, true);
	// Closing takes three steps: armed by a release, pressed by a button, ended by the next
	// release. Thus the click that started the text cannot also close it. Once armed, a key press
	// closes it at once, unless a button is already down.
	bool armed = false, pressed = false;
	uint unarmedFrames = 0;
	Common::EventManager *events = g_system->getEventManager();
	while (!Engine::shouldQuit()) {
		// A game loaded over the room puts the text away (see runMenuLoop).
		if (flow.hasGameLoadedOverRoom())
			return Common::kNoError;
		Common::Event event;
		while (events && events->pollEvent(event)) {
			// Checked again for each event, so that a game loaded while the queue is being emptied
			// ends the text before another event acts on it.
			if (flow.hasGameLoadedOverRoom())
				return Common::kNoError;
			Common::Error systemError = Common::kNoError;
			if (handleSystemEvent(flow, event, systemError))
				return systemError;
			const bool buttonUp = event.type == Common::EVENT_LBUTTONUP || event.type == Common::EVENT_RBUTTONUP;
			const bool buttonDown = event.type == Common::EVENT_LBUTTONDOWN || event.type == Common::EVENT_RBUTTONDOWN;
			if (!armed) {
				if (buttonUp || event.type == Common::EVENT_KEYUP)
					armed = true;
			} else if (!pressed) {
				if (buttonDown)
					pressed = true;
				else if (event.type == Common::EVENT_KEYDOWN)
					return Common::kNoError;
			} else if (buttonUp) {
				return Common::kNoError;
			}
		}
		// A text shown without a pending release arms itself on its second frame.
		if (!armed && ++unarmedFrames >= 2)
			armed = true;
		// Each frame is rebuilt from the backdrop up. The palette is installed again too, so a
		// changed gamma scale shows while the text is open.
		blitTransparentBitmap(*screen, backdrop, 0, 0);
		applyDisplayPalette(&_engine, *screen, _sceneState.palette, _sceneState.brightness);
		drawRoomInspectText(*screen, *_art, *_inspectFont, text, _customTextFont);
		screen->makeAllDirty();
		screen->update();
		limiter.delayBeforeSwap();
		limiter.startFrame();
	}
	return Common::kNoError;
}

} // End of namespace Quorvaine
