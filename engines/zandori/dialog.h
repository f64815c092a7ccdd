#ifndef ZANDORI_DIALOG_H
#define ZANDORI_DIALOG_H

// Everything that is said: the conversation scripts of the rooms with their menus of choices,
// and the layout of spoken text into pages shown above the speaker.

#include "common/array.h"
#include "common/ptr.h"
#include "common/str.h"
#include "common/types.h"
#include "graphics/managed_surface.h"

#include "zandori/records.h"

namespace Zandori {

class ZandoriEngine;

typedef Common::Array<Common::String> TextLines;
typedef Common::Array<TextLines> TextPages;

// The file the rooms' conversation data comes from.
static const char *const kConversationFile = "ORMUND.1";
static const uint kLineChars = 47;
static const uint kPageLines = 5;
static const byte kOrmundColour = 13;

// Counts the word at start with its trailing blanks; sets end when an end marker stopped it.
uint calculateWordLength(const Common::String &s, uint start, bool &end);
bool isEndMarker(byte c);
// A page stays 55 ms for each of its characters.
uint32 calcPageTtlMs(const TextLines &page);
// Lines of 47 characters in pages of 5 lines; nothing after an end marker.
TextPages wordWrap(const Common::String &s);
// Each string wrapped by itself, the lines packed into pages of 5.
TextPages wordWrap(const TextLines &text);
// Reads and strips the speaker marker "@" and colour (and a following "xx"); false without one.
bool processColorAndTrim(TextLines &text, byte &colour);

// A text shown, as the history of the current game keeps it.
struct SpokenLine {
	Common::String text;
	int speaker; // -1: the protagonist, else the speaking sprite's index (-2: none)
	byte colour;
};

struct ConversationState {
	uint32 position = 0;
	int32 level = -1;
	ChoiceOption lastChoice;
	int32 rootCounter = 0;
};

struct ConversationEndResult {
	bool ended = false;
	uint32 nextPosition = 0;
	uint16 actionCode = 0;
	bool hasAction = false;
};

class DialogManager {
public:
	explicit DialogManager(ZandoriEngine &engine);

	// --- Conversations ---
	// Runs one whole conversation of speaker 0 or 1 and returns when it ends.
	void startConversation(const byte *script, uint32 length, int speaker, int spriteIndex);
	void setCurSprite(int spriteIndex);

	ConversationState initializeConversation(const byte *script, uint32 length, int speaker);
	uint32 findSpeaker(const byte *script, uint32 length, int speaker) const;
	uint32 findRoot(const byte *script, uint32 length, uint32 position, int root, int32 &rootCounter) const;
	// The file that gave the byte at pos of the room's conversation data (its patches or the
	// room file), named when that byte is found damaged.
	const char *conversationFile(uint32 pos) const;
	uint32 skipControlBytes(const byte *script, uint32 length, uint32 position) const;
	uint32 peekNextMeaningfulByte(const byte *script, uint32 length, uint32 position) const;
	uint32 readTextBlock(const byte *script, uint32 length, uint32 start, Common::String &text, byte &colour) const;
	uint32 readAndDisplayDialogue(const byte *script, uint32 length, uint32 position);
	ConversationEndResult checkConversationEnd(const byte *script, uint32 length, uint32 position, int root) const;
	uint32 parseChoices(const byte *script, uint32 length, uint32 position, Common::Array<ChoiceOption> &menu) const;
	void addGoodbyeOptionIfNeeded(Common::Array<ChoiceOption> &menu, int level, uint count) const;
	uint32 processChoiceSelection(const byte *script, uint32 length, const Common::Array<ChoiceOption> &menu,
	                              int chosen, ConversationState &state);
	void maybeDisableChoice(const ChoiceOption &chosen, const byte *script, uint32 length, const ConversationState &state);
	bool checkAllSubBranchesExhausted(const byte *script, uint32 length, uint32 position, int level) const;
	bool handleGoBack(Common::Array<uint32> &stack, ConversationState &state) const;

	// --- Display ---
	// Lines rendered in the large font into a new surface, 255 where nothing is drawn.
	void getDialogueSurface(const TextLines &lines, byte colour, int alignment, Graphics::ManagedSurface &out) const;
	void displayDialogue(const TextPages &pages, byte colour, int x, int y);
	void displayDialogue(const TextPages &pages, byte colour);
	void displayDialogue(const Common::String &text, byte colour);
	void say(const TextLines &text, int spriteIndex = 0);
	void say(const TextLines &text, int16 x, int16 y);
	void sayOrmund(const TextLines &text);
	void sayOrmund(const Common::String &text);
	void sayOrmund(const Description &description);
	void displayChoices(Common::Array<ChoiceOption> &menu, Graphics::ManagedSurface &surface);
	int selectChoice(Common::Array<ChoiceOption> &menu);

	Sprite *_curSprite = nullptr;
	Common::ScopedPtr<Common::Array<ChoiceOption> > _currentChoices;
	bool _noGoodbyeOption = false;
	bool _dialogueActive = false;
	bool _lastPageDone = false;
	bool _clicksDoNotSkip = false;
	bool _partnerSpeaking = false;
	Common::String _leftArrowText;
	Common::String _rightArrowText;
	// The texts shown in this game, oldest first, at most the last kHistoryLines.
	Common::Array<SpokenLine> _spoken;
	static const uint kHistoryLines = 64;
	uint32 _shownCount = 0; // pages and menus shown so far

private:
	ZandoriEngine &_engine;
};

} // End of namespace Zandori

#endif
