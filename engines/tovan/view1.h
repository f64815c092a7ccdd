#ifndef TOVAN_VIEW1_H
#define TOVAN_VIEW1_H

// The game view: the one element of the engine's element tree through which the player sees
// and plays the game. Every frame it composes the scene (background, objects and characters in
// depth order, overlay texts, text boxes and speech acts, panels, verb bar), and every tick it
// advances the game (script waits, music fade, palette effect, portrait animation). The engine
// core and the interpreter find it by its element name "View1" and call its operations.

#include "common/array.h"
#include "common/hashmap.h"
#include "common/ptr.h"
#include "common/rect.h"
#include "common/str-array.h"
#include "common/str.h"
#include "graphics/managed_surface.h"
#include "graphics/palette.h"
#include "tovan/animation.h"
#include "tovan/draw_memo.h"
#include "tovan/events/events.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/text.h"
#include "tovan/view1_draw.h"

namespace Tovan {

class ActionBar;
class Character;
struct GameObject;

// The scene's background as the view shows it. Every change goes through copyFrom() or edit(),
// which note it, so a frame restores the whole background only after a change and otherwise only
// the areas drawn over it.
class ViewBackground {
public:
	// A frame held back with the old background settles first.
	void copyFrom(const Graphics::ManagedSurface &src);
	// For drawing into the background in place.
	Graphics::ManagedSurface &edit() {
		DrawMemo::settleHeld();
		_changed = true;
		return _surface;
	}
	const Graphics::ManagedSurface &surface() const { return _surface; }
	operator const Graphics::ManagedSurface &() const { return _surface; }
	// Whether it changed since the last call.
	bool takeChanged() {
		const bool changed = _changed;
		_changed = false;
		return changed;
	}

private:
	Graphics::ManagedSurface _surface;
	bool _changed = true;
};

// The speech act on screen: speaker, lines and where its boxes stand.
struct SpeechActData {
	Character *speaker = nullptr; // not owned
	Common::Array<Common::String> lines;
	Common::Point portraitPosition;
	byte rightSide = 0;
	byte talking = 0;
	int16 talkCounter = 0;
	// A timed act (a script's talk with its own duration) does not wait for the player: it ends
	// when the script's frame or sound wait ends.
	byte timed = 0;

	SpeechActData() {}
	SpeechActData(const SpeechActData &) = default;
	SpeechActData(SpeechActData &&) = default;
	SpeechActData &operator=(const SpeechActData &) = default;
	SpeechActData &operator=(SpeechActData &&) = default;
};

// A set of character codes: those of a line its font has no glyph for.
struct MissingGlyphs {
	uint32 bits[8] = {};
	bool has(byte c) const { return (bits[c >> 5] >> (c & 31)) & 1; }
	void add(byte c) { bits[c >> 5] |= 1u << (c & 31); }
};

class View1 : public UIElement {
public:
	// A text drawn over the scene in the overlay font: alignment 0 starts at x, 1 ends at x,
	// 2 is centred on x; y is the top.
	struct OverlayTextEntry {
		int16 x = 0, y = 0;
		byte alignment = 0;
		Common::String text;
	};

	typedef Tovan::BorderStyle BorderStyle;
	static const BorderStyle kBorderRaised;
	static const BorderStyle kBorderPressed;

	enum UiPanelState {
		kPanelNone = 0,
		kPanelMainMenu = 1,
		kPanelInventory = 2,
		kPanelContainerInventory = 3,
		kPanelSaveLoad = 4
	};

	// The text log keeps at most this many lines; older ones are dropped, so the log cannot grow
	// without bound while the debugger's window that empties it is closed.
	static constexpr uint kTextLogLimit = 512;

	View1();
	~View1() override;

	// The game view when it exists (found by its element name "View1"), else null.
	static View1 *find();

	// --- Element tree ---
	void draw() override;
	// One game frame: scene entry, music fade, palette effect, portrait, pending panel, script
	// waits. A wait for a background animation that does not exist or is empty or damaged ends
	// at once with a warning, since it could never reach its step and would block every later
	// interpreter pass. A timed speech act (a script's talk) does not hold the waits back: it
	// closes when the frame or sound wait its script set ends.
	bool tick() override;
	bool msgFocus(const FocusMessage &msg) override;
	bool msgKeypress(const KeypressMessage &msg) override;
	bool msgMouseDown(const MouseDownMessage &msg) override;
	bool msgMouseUp(const MouseUpMessage &msg) override;
	bool msgAction(const ActionMessage &msg) override;
	bool msgMouseMove(const MouseMoveMessage &msg) override;

	// --- Frame ---
	void drawSceneFrame(bool update);
	// Puts the background back wherever something was drawn since the last frame, or over the
	// whole view when the background itself changed. A frame that may show what the last one
	// showed holds it on screen instead, until it departs from it (see DrawMemo::hold).
	void restoreBackground(Graphics::ManagedSurface &surface);
	// The background put back over the areas drawn since it was last put back.
	void restoreDrawnAreas(ViewScreen &screen, Graphics::ManagedSurface &surface);
	void drawSceneUpdate();
	void presentFrame();
	void applyPaletteWithFade(const Graphics::Palette &palette, int level);
	void setViewPaletteSafely(const Graphics::Palette &palette);
	void restoreUiPaletteEntries();
	void drawPathfindingPoints(Graphics::ManagedSurface &surface);
	void drawPath(Graphics::ManagedSurface &surface);
	void drawDebugOutput(Graphics::ManagedSurface &surface);

	// --- Objects and characters in depth order ---
	void sortObjectListByY();
	void buildSortedObjectList(int first, int last);
	// The quicksort of buildSortedObjectList over ids first..last with their keys beside them
	// (moved along with them).
	static void sortByKeys(uint16 *ids, int16 *keys, int first, int last);
	void rebuildCharacterLookupTable();
	Character *getCharacterByIndex(uint16 id) const;
	int getCharacterArrayIndex(const Character *character) const;
	void flushPendingCharacterDeletes();
	// An object frame read from its blob whose pixels would reach past the blob's end is not
	// drawn (the object is skipped, no script error). The dirty rectangle is clamped only as
	// far as a negative top resets the left edge and a negative bottom becomes 0.
	void drawAllCharacters(Graphics::ManagedSurface *surface, bool update);
	void drawBackgroundAnimations(Graphics::ManagedSurface &surface);
	// The depth test compares the depth map with the low 8 bits of the character's foot y in
	// both data versions (drawing uses depthThresholdForY, halved in the second).
	uint16 getHitObjectID(const Common::Point &p);
	void drawImageResources(Graphics::ManagedSurface &surface);

	// --- Sprites ---
	void drawSprite(int16 x, int16 y, uint16 width, uint16 height, const byte *pixels, Graphics::ManagedSurface &surface,
	                bool mirror, bool depthTest, byte threshold, bool clipToGame);
	void drawSprite(const Common::Point &p, uint16 width, uint16 height, const byte *pixels,
	                Graphics::ManagedSurface &surface, bool mirror, bool depthTest, byte threshold, bool clipToGame);
	void drawSprite(int16 x, int16 y, const Sprite &sprite, Graphics::ManagedSurface &surface, bool mirror,
	                bool depthTest, byte threshold, bool clipToGame);
	void drawSprite(int16 x, int16 y, const GlyphData &glyph, Graphics::ManagedSurface &surface, bool mirror,
	                bool depthTest, byte threshold, bool clipToGame);
	void drawSpriteClipped(uint16 x, uint16 y, const Common::Rect &clip, uint16 width, uint16 height,
	                       const byte *pixels, Graphics::ManagedSurface &surface);
	void drawSpriteClipped(uint16 x, uint16 y, const Common::Rect &clip, const Sprite &sprite,
	                       Graphics::ManagedSurface &surface);
	void drawSpriteFitted(const Common::Rect &rect, const Sprite &sprite, Graphics::ManagedSurface &surface, int inset);
	void drawSpriteScaled(int shade, byte threshold, int16 x, int16 y, uint16 width, uint16 height, const byte *pixels,
	                      Graphics::ManagedSurface &surface, bool fullShading);
	void drawSpriteTransparent(int shade, byte threshold, int16 scale, int16 x, int16 y, uint16 width, uint16 height,
	                           const byte *pixels, Graphics::ManagedSurface &surface, bool fullShading);

	// --- Frames and borders ---
	void drawBorder(const Common::Point &position, const Common::Point &size, Graphics::ManagedSurface &surface);
	void drawNinePatchBorder(const Common::Point &position, const Common::Point &size, const BorderStyle &style,
	                         bool darken, bool withEdge, Graphics::ManagedSurface &surface);
	void drawBorderSide(const Common::Point &position, const Common::Point &size, Graphics::ManagedSurface &surface);
	void drawHorizontalBorderHighlight(const Common::Point &start, int16 length, uint32 spriteId,
	                                   Graphics::ManagedSurface &surface);
	void drawVerticalBorderHighlight(const Common::Point &start, int16 length, uint32 spriteId,
	                                 Graphics::ManagedSurface &surface);
	const AnimFrame *getUISprite(uint32 id) const;
	void drawDarkRectangle(uint16 x, uint16 y, uint16 width, uint16 height);

	// --- Speech acts, text boxes and overlay texts ---
	void showSpeechAct(uint16 speakerId, const Common::Array<Common::String> &lines, const Common::Point &position,
	                   bool rightSide);
	void drawCurrentSpeaker(Graphics::ManagedSurface &surface);
	void showStringBox(const Common::Array<Common::String> &lines);
	void addOverlayTextEntry(const OverlayTextEntry &entry);
	void clearOverlayTextEntries();
	void drawOverlayTextEntries();

	// --- Dialogue choices and text boxes ---
	void showDialogueChoice(uint16 speakerId, const Common::Array<Common::Array<Common::String> > &choices,
	                        const Common::Point &position, bool rightSide);
	void triggerDialogueChoice(byte n);
	bool handleDialogueChoiceClick(int16 clickY, int16 clickX);
	void handleTextBoxInput();
	void dismissDialoguePanel();

	// --- Fades and the cursor ---
	void startFading(uint16 speed);
	void startFadingWithSpeed(uint16 speed);
	void fadePaletteToBlack(uint16 speed, const Graphics::Palette &palette);
	void startFadeToBlack(uint16 speed);
	void instantSceneCut();
	void beginFadeCursorSuppression();
	void endFadeCursorSuppression(const Graphics::Palette &palette);
	void updateCursor(const Graphics::Palette *palette);
	// True while a fade's loop runs. It polls the host's events, and so may open the host's
	// main menu in the middle of what faded (a scene change, a load, the map).
	bool fadeRunning() const { return _fadeRunning != 0; }

	// --- Text ---
	void renderString(uint16 x, uint16 y, const Common::String &s);
	void renderString(const Common::Point &p, const Common::String &s);
	void renderStringTo(uint16 x, uint16 y, const Common::String &s, Graphics::ManagedSurface &surface);
	int measureStringWithFont(const Common::String &s, const GlyphData *table, uint16 count) const;
	// Warns that the font lacks the characters chars of a line drawn with warnings on, in the
	// order given (a space is not told), naming the file the line came from; once for each line
	// and character.
	void tellMissingGlyphs(const Common::String &line, const Common::Array<byte> &chars);
	void renderStringWithFont(uint16 x, uint16 y, const Common::String &s, const GlyphData *table, uint16 count);
	void renderStringWithFontTo(uint16 x, uint16 y, const Common::String &s, const GlyphData *table, uint16 count,
	                            Graphics::ManagedSurface &surface);

	// --- Inventory ---
	void setInventorySource(GameObject *source);
	bool isInventorySourceProtagonist() const;
	void transferPickupTarget(GameObject *item);
	void transferInventoryItem(GameObject *item, GameObject *target);
	void refreshProtagonistInventoryAfterLoad(uint16 actorId);
	void openInventory(GameObject *source);
	void closeInventory();
	Common::ScopedPtr<AnimFrame> getInventoryIcon(GameObject *object) const;
	// Makes the item's icon the held-item cursor picture (interface picture 23).
	void setHeldItemCursorPicture(GameObject *item) const;
	GameObject *getClickedInventoryItem(const Common::Point &p) const;
	int findInventoryItem(const GameObject *item) const;
	bool handleInventoryClick(const MouseDownMessage &msg);
	bool handleContainerInventoryClick(const MouseDownMessage &msg);
	// Button pictures come from the six sprite numbers of the panel's list; a missing entry or a
	// number outside the interface pictures gives a button without picture that is still laid
	// out and still reacts to presses.
	void drawInventory(Graphics::ManagedSurface &surface);
	void drawMainMenu(Graphics::ManagedSurface &surface);
	void drawOriginalSaveLoadPanel(Graphics::ManagedSurface &surface);
	void openOriginalSaveLoadPanel();
	void closeOriginalSaveLoadPanel();
	// A confirmed restart (second press on "Zurück zum Spielbeginn") restarts the game in place
	// and a confirmed exit quits; a save shows its new description only when it succeeded, and
	// failed saves and loads are reported with a warning.
	void handleOriginalSaveLoadClick(const Common::Point &p);
	// Sprite numbers (1-based interface pictures) of the panel's buttons 1..7; entry 0 unused.
	static const uint16 kSaveLoadButtonSprites[8];

	// --- Verb bar and menus ---
	bool hasPersistentActionBar() const;
	void ensureActionBar();
	bool shouldShowActionBar() const;
	int actionBarTopY() const;
	void openMainMenu(const Common::Point &position);
	int layoutActionBarButtons();
	bool handleActionBarClick(const MouseDownMessage &msg);
	void enterMapMode();
	bool handleHelpClick(const MouseDownMessage &msg);
	void runInventoryPanelScriptIfPending(bool checkClose);
	void openScriptActionBar(const Common::Point &position, Script::MouseMode mode);
	void closeScriptActionBar(Script::MouseMode &mode);
	void clearClickedButtonIndex() { _clickedButtonIndex = 0; }
	bool isHelpButtonDisabled() const { return _helpButtonDisabled != 0; }

	// --- Input ---
	bool handleInput(const MouseDownMessage &msg);
	bool handlePanelRelease(const MouseUpMessage &msg);
	void walkToScreenPosition(const Common::Point &p);
	void finishPanelCloseAfterRelease(UiPanelState state);

	// Appends a line to the engine's text log, dropping the oldest beyond kTextLogLimit.
	void logText(const Common::String &line);
	// The context the sprite routines draw with, filled from the engine's scene data.
	BlitContext blitContext() const;
	FrameSprites frameSprites() const;

	// --- State (public: the engine core and the interpreter read and write it) ---
	byte _enterMapModeOnRelease;
	Common::ScopedPtr<ActionBar> _actionBar;
	Graphics::Palette _savedScenePalette;
	Graphics::ManagedSurface _savedDepthMap;
	uint32 _paletteCycleTicks;
	uint32 _saveLoadMode;
	uint16 _saveLoadPage;
	byte _restartArmed, _quitArmed;
	byte _helpButtonDisabled;
	uint16 _clickedButtonIndex;
	Common::String _saveSlotNames[30];
	int32 _fadeLevel;
	byte _fadeCursorSuppressed;
	byte _cursorVisibleBeforeFade;
	byte _fadeRunning;
	Common::Rect _saveLoadPanelRect;
	Common::Rect _saveLoadButtonRects[7];
	uint16 _saveLoadButtonWidth, _saveLoadButtonHeight;
	Common::Array<Common::Rect> _mainMenuButtonRects;
	Common::Rect _mainMenuRect;
	Common::Point _inventoryPanelOrigin, _inventoryPanelSize;
	Common::Array<Common::Rect> _inventoryButtonRects;
	uint16 _inventoryScroll;
	uint16 _sortedObjectCount;
	uint16 _sortedObjectIds[513];
	Character *_characterLookup[513];
	// The places of _characterLookup that rebuildCharacterLookupTable filled.
	Common::Array<uint16> _characterLookupFilled;
	int16 _protagonistDrawY, _protagonistScale;
	uint32 _mapModeActive;
	byte _palettePending;
	byte _textBoxShown;
	byte _speechActShown;
	Common::Array<Common::String> _textLines;
	uint16 _choiceCount;
	Common::Array<uint16> _choiceLineCounts;
	SpeechActData _speechAct;
	ViewBackground _background;
	byte _sceneEntered;
	byte _autoClick;
	Common::Array<Common::ScopedPtr<Character>> _characters;
	// Characters taken out of the scene while their frame may still use them; freed by
	// flushPendingCharacterDeletes.
	Common::Array<Common::ScopedPtr<Character>> _pendingCharacterDeletes;
	GameObject *_inventorySource;
	Common::Array<GameObject *> _inventoryItems;
	GameObject *_activeInventoryItem;
	Common::Point _textBoxPosition;
	// The text box's log lines as last formatted, with what they were made from: a box shown
	// again as it was logs the same lines without formatting them anew.
	struct StringBoxLog {
		Common::Array<Common::String> lines;
		Common::Point position, size;
		int inset = 0;
		int lineHeight = 0;
		Common::StringArray entries; // the box's line, then one per text line
	};
	StringBoxLog _stringBoxLog;
	uint16 _panelState;
	uint16 _pendingPanelRequest;
	byte _awaitingPanelRelease;
	byte _dialogueChoiceShown;
	int32 _panelCursorMode;
	int16 _hoverArea, _hoverHotspot;
	Common::Array<OverlayTextEntry> _overlayTexts;
	// The boxes, frames and text lines of the last frame, put back where nothing changed.
	DrawMemo _drawMemo;
	// The characters lacking a glyph already told of, each before the line it is in.
	Common::HashMap<Common::String, MissingGlyphs> _missingGlyphsTold;
	// The cursor pictures (bits 0-32) already told of as unusable, and bit 33 for a cursor mode
	// without a picture: the cursor is made anew at every change of mode and every fade.
	uint64 _cursorFaultsTold = 0;

private:
	void serveScriptWaits();
	// Shows help page n (1 the map itself): fade out, page picture, palette, region map, fade in.
	bool showHelpPage(uint n);
	bool handlePanelClick(const MouseDownMessage &msg, bool container);
	void drawObject(Graphics::ManagedSurface &surface, GameObject *object, Character *character, uint16 mode,
	                bool &stop);
	void drawHoverTips(Graphics::ManagedSurface &surface, const Common::Point &mouse);
	void drawChoiceMarker(const Common::Point &mouse);
	void pushPalette(const byte *colours8);
	void fadeStepPacing(uint32 stepStart);
	void copyScreenToDisplay();
	// Presents the picture last copied to the display again, in the colours just set: a fade
	// step changes only colours, and the display converts only the rows showing one of those.
	void presentNewColours();
	// index, when given, is the table's first count glyphs by code, made already.
	int renderText(int x, int y, const Common::String &s, const GlyphData *table, uint16 count,
	               Graphics::ManagedSurface &surface, bool widestInFont, bool warnMissing,
	               const GlyphIndex *index = nullptr);

	// Puts the background back for a frame held back (see DrawMemo::hold) as it settles:
	// wherever drawn since it was last put back, or over the areas given alone.
	static void restoreHeldFrame(void *view);
	static void restoreHeldAreas(void *view, const Common::Rect *areas, uint count);
	// The background put back over the areas from first to last (in the screen's coordinates).
	template<class Iterator>
	void restoreAreas(ViewScreen &screen, Graphics::ManagedSurface &surface, Iterator first, Iterator last);
	// How many areas the screen had been reported drawn when the last frame ended.
	uint32 _drawnAtFrameEnd = 0;

	// While a frame is drawn: whether enhancement 256 (the persistent verb bar, hover tips) is on, read
	// from the configuration once at the frame's start (-1: no frame being drawn, ask it).
	int8 _frameEnhancement256 = -1;
	bool enhancement256Enabled() const;

	// Kinds of memoised calls, the first part of their keys.
	enum MemoKind { kMemoBox = 1, kMemoNinePatch, kMemoEdge, kMemoText, kMemoSavePanel, kMemoSprite, kMemoMainMenu, kMemoSaveLine };
	// The start of a memo key: the call's kind, position and size.
	static void addPlaceKey(DrawMemo::Key &key, MemoKind kind, const Common::Point &position, const Common::Point &size);
	// Runs draw through the memo over the inside of a frame, (x + 1, y + 1) to (x + w, y + h).
	template<class Draw>
	void runInsideFrame(MemoKind kind, const Common::Point &position, const Common::Point &size, const BlitContext &ctx,
	                    const FrameSprites &frame, Graphics::ManagedSurface &surface, Draw draw);
	// The memo's key of the frame pictures and darkening the box and panel frames read.
	void addFrameKey(DrawMemo::Key &key, const BlitContext &ctx, const FrameSprites &frame) const;
	// The bytes of that key, made once a memo frame: the pictures and tables are not written
	// while a frame is drawn (debug builds check each use), and are read again by the next frame.
	struct FrameKeyBytes {
		bool made = false;
		uint32 frameNumber = 0;
		const byte *pictures[3] = {};
		const byte *darkening = nullptr, *planarColours = nullptr;
		Common::Array<byte> bytes;
	};
	mutable FrameKeyBytes _frameKeyBytes;
	// The memo's key of a line of text in the font of table's first count glyphs, indexed by font
	// (its glyphs by code, and the advance of the widest glyph when lines advance by it, else 0):
	// a font of the engine's text by its place, count and write count, any other by its glyphs.
	// Returns the height of the line's tallest glyph.
	int addTextKey(DrawMemo::Key &key, const Common::String &s, const GlyphData *table, uint16 count,
	               const GlyphIndex &font, int widest) const;
};

} // End of namespace Tovan

#endif
