#ifndef QUORVAINE_DIALOGUE_DIALOGUE_SESSION_H
#define QUORVAINE_DIALOGUE_DIALOGUE_SESSION_H

#include "common/array.h"
#include "common/error.h"
#include "common/events.h"
#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/ptr.h"
#include "common/rect.h"
#include "common/str.h"
#include "graphics/font.h"

#include "quorvaine/dialogue/dialogue_runtime.h"
#include "quorvaine/graphics/bitmap.h"
#include "quorvaine/menu_config.h"
#include "quorvaine/script/interaction_result.h"

namespace Graphics {
class Screen;
}

namespace Quorvaine {

// Debug channel of conversations.
enum DialogueDebugChannel {
	kDialogueDebug = 0x10
};

class Art;
class EntityManager;
class Flow;
class QuorvaineCftFont;
class QuorvaineEngine;
class ResourceManager;
class Script;
class Text;
struct NpcRecord;

// The conversation screen: the frozen room picture with the character's head at the left, the
// player's at the right and a text box or menu panel between them. It plays lines, runs the
// keyword and response menus, movies and disc prompts in modal loops of its own over the
// paused room, and hands script results on to the game flow. One lives for one conversation.
class RoomNpcDialogueSession : public DialogueRuntimeCallbacks {
public:
	// One option of a response menu as laid out for display.
	struct DialogueResponseOptionLayout {
		Common::String text;                // its segments joined by single spaces
		Common::Array<Common::String> lines; // display lines
		char hotkey = 0;                    // '1'..'9', or 0 for none
		int rowStart = 0;                   // first menu row
		int rowCount = 1;                   // rows taken, at least 1
	};

	// Never fails outright: isValid tells whether the screen could be set up.
	RoomNpcDialogueSession(QuorvaineEngine &engine, Common::Point &mousePos, Flow &flow, const IndexedBitmap &backdrop,
	                       const unsigned char *palette, float brightness, const NpcRecord &npc);
	~RoomNpcDialogueSession() override;
	RoomNpcDialogueSession(const RoomNpcDialogueSession &) = delete;
	RoomNpcDialogueSession &operator=(const RoomNpcDialogueSession &) = delete;

	bool isValid() const;
	// Why a screen that is not valid could not be set up from the game's files (empty when
	// the files were not the cause).
	const Common::String &getSetUpProblem() const { return _setUpProblem; }
	const Common::String &getGenericByeTopic() const { return _genericByeTopic; }
	Graphics::Screen *getActiveScreen() const;

	// ---- callbacks of the runtime ----
	Common::Error playDialogueLineWithVariant(int lineId, const Common::String &speaker, int headVariant) override;
	Common::Error playDialogueLine(int lineId, const Common::String &speaker) override;
	Common::Error playDialogueEntrySequence(const DialogueLineEntry *entries, unsigned int count) override;
	Common::Error playDialogueFst(const Common::String &path) override;
	Common::Error clearScreenToBlack() override;
	Common::Error showCdChangePrompt(int disc) override;
	Common::Error runKeywordMenu(const Common::String &keywords, int sourceLine, Common::String &selectedTopic,
	                             DialogueKeywordMenuSelectionState &selection) override;
	Common::Error runResponseMenu(int lineIndex, int &choice) override;
	Common::Error runResponseMenuText(const Common::String &menuText, int &choice) override;
	Common::Error runGameOverScreen() override;
	void assignTopicBuffer(Common::String &text, int &index, int lineIndex, const char *label) override;
	bool matchesResponseLine(const Common::String &text, int lineIndex) override;
	bool matchesAnyResponseLine(const Common::String &text, const int *lineIndices, unsigned int count) override;
	void queueDialogueInteractionIfNeeded(const InteractionResult &result) override;
	void applyImmediateDialogueInteractionEffects(InteractionResult &result) override;
	int getRandomNumber(int bound) override;
	void setActiveSpeakerPortrait(const Common::String &speaker, int headVariant) override;

	// ---- portraits and the keyword menu ----
	// Loads the speaker's head into its slot ("PC" the right one, anyone else the left one)
	// unless that head is there already; a head that cannot be loaded leaves the slot as it was.
	void ensureSpeakerPortrait(const Common::String &speaker, int headVariant);
	// One event of the typed "Other" entry; true when a typed topic was accepted.
	bool handleKeywordTextEntry(const Common::Event &event, Common::String &typed, bool &typing,
	                            Common::String &selectedTopic, DialogueKeywordMenuSelectionState &selection);

	// ---- response menus ----
	Common::Error runResponseMenuTextInternal(const Common::String &menuText, int sourceLine, int &choice);
	void parseResponseMenuLine(const Common::String &menuText, Common::Array<DialogueResponseOptionLayout> &options,
	                           unsigned int &totalRows) const;
	int getResponseMenuItemAt(const Common::Array<DialogueResponseOptionLayout> &options, unsigned int totalRows,
	                          const Common::Point &point) const;
	bool selectResponseMenuHotkey(const Common::Event &event, const Common::Array<DialogueResponseOptionLayout> &options,
	                              int sourceLine, int &choice) const;

	// ---- waits shared by every loop ----
	// Draws the line's frame until a click or key press.
	Common::Error waitForDialogueContinue(const IndexedBitmap *textBox, const Common::Array<Common::String> *subtitleLines);
	// Waits until no mouse button is held, so that the click that ended one step does not count
	// again in the next.
	Common::Error waitForPointerRelease();
	Common::Error activateDialogueDisc(ResourceManager &resources, int disc, int previousDisc);

	// ---- drawing ----
	void drawFontString(const Graphics::Font &font, bool isCft, const Common::String &text, int x, int y, int width,
	                    unsigned char colour);
	// One frame of a line or of the keyword menu; every part but the background is optional.
	void drawDialogueOverlay(const IndexedBitmap *textBox, const Common::Array<Common::String> *subtitleLines,
	                         const Common::Array<Common::String> *keywordItems, int highlightedItem, bool otherHot,
	                         const Common::String *typedText, bool caretVisible);
	void drawDialogueResponseMenu(const IndexedBitmap *textBox, const Common::Array<DialogueResponseOptionLayout> &options,
	                              int highlightedOption);

	// ---- what the screen shows (for the conversation's own checks and tests) ----
	const IndexedBitmap &getNpcPortrait() const { return _npcPortrait; }
	const IndexedBitmap &getPcPortrait() const { return _pcPortrait; }
	const Common::String &getNpcPortraitKey() const { return _npcPortraitKey; }
	const Common::String &getPcPortraitKey() const { return _pcPortraitKey; }
	bool isNpcPortraitShown() const { return _showNpcPortrait; }
	bool isPcPortraitShown() const { return _showPcPortrait; }
	const Graphics::Font *getNormalMenuFont() const { return _normalMenuFont; }
	const Graphics::Font *getSubtitleFont() const { return _subtitleFont; }
	bool isSubtitleFontCft() const { return _subtitleFontIsCft; }
	const IndexedBitmap &getKeywordPanel() const { return _keywordPanel; }
	// The path the keyword panel was read from.
	const Common::String &getKeywordPanelPath() const { return _keywordPanelPath; }

private:
	// Hands one pending event to the flow's filter; true when it ends the current loop (error set).
	bool handleSystemEvent(const Common::Event &event, Common::Error &error);
	void syncCursor();
	// Builds the game's fonts from the current text tables and picks the fonts of each use.
	void loadTextFonts();
	void drawBackground(Graphics::Screen &screen, const IndexedBitmap *textBox);
	void finishFrame(Graphics::Screen &screen);
	const IndexedBitmap *textboxBitmap(int index) const;

	QuorvaineEngine &_engine;
	Common::Point &_mousePos;
	Flow &_flow;
	const MenuTextConfig &_menuTextConfig;
	const IndexedBitmap &_backdrop;
	const unsigned char *_palette;
	float _brightness;
	const NpcRecord &_npc;
	Script *_script;
	Text *_text;
	Art *_art;
	EntityManager *_entities;
	const Graphics::Font *_fallbackFont;
	Common::ScopedPtr<QuorvaineCftFont> _textFont;
	Common::ScopedPtr<QuorvaineCftFont> _textFont2;
	const Graphics::Font *_subtitleFont;
	const Graphics::Font *_normalMenuFont;
	const Graphics::Font *_highlightMenuFont;
	bool _subtitleFontIsCft;
	bool _normalMenuFontIsCft;
	bool _highlightMenuFontIsCft;
	IndexedBitmap _keywordPanel;
	Common::String _keywordPanelPath;
	Common::String _setUpProblem;
	Common::String _genericByeTopic;
	IndexedBitmap _npcPortrait;
	IndexedBitmap _pcPortrait;
	Common::String _npcPortraitKey;
	Common::String _pcPortraitKey;
	// The head keys already told as missing: a conversation tells each once, not at every line.
	Common::HashMap<Common::String, bool, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> _missingHeadsTold;
	bool _showNpcPortrait;
	bool _showPcPortrait;
	bool _hasResources;
	// Everything queued for the room during this conversation, merged.
	InteractionResult _queuedResult;
	bool _hasQueuedResult;
};

// Logs where a menu's text came from (a response line or the handler) and its items.
void logDialogueMenuSource(const char *label, int sourceLine, const Common::String &raw,
                           const Common::Array<Common::String> &items);

// Whether a script result carries anything that only the room can carry out after the
// conversation (a room change, a death, a movie, a text, state changes the room must reconcile...).
bool dialogueResultNeedsRoom(const InteractionResult &result);
// Folds a later result into an earlier one, so that queuing a second result in one conversation
// does not drop what the first asked for: flags accumulate, lists are appended (a timer is
// kept once, with its first copy), later non-empty strings and non-zero numbers win.
void mergeDialogueInteractionResult(InteractionResult &into, const InteractionResult &later);

} // End of namespace Quorvaine

#endif
