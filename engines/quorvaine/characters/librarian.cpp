/*
 * Trades CAINBOOK for CLUE when the player carries or presents the book, and otherwise plays a
 * greeting, a menu and a closing. The handler keeps no state of its own; what the player visibly
 * carries decides whether a plain click starts the trade.
 */
#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const DialogueLineEntry kGreeting[] = {
	{ 7515, "LIBRARIAN", 0 }, { 7519, "PC", 0 }, { 7523, "LIBRARIAN", 2 },
	{ 7527, "PC", 0 }, { 7532, "LIBRARIAN", 0 }, { 7543, "LIBRARIAN", 0 }
};
const DialogueLineEntry kClosing[] = {
	{ 7567, "LIBRARIAN", 0 }, { 7572, "PC", 0 }, { 7576, "LIBRARIAN", 0 }, { 7585, "PC", 0 }, { 7589, "LIBRARIAN", 0 }
};
const DialogueLineEntry kBookTrade[] = {
	{ 7601, "LIBRARIAN", 1 }, { 7607, "PC", 0 }, { 7611, "LIBRARIAN", 0 }, { 7618, "PC", 4 }, { 7622, "LIBRARIAN", 0 }
};

} // End of anonymous namespace

// The librarian gives the clue for the book; otherwise she has one short exchange.
class LibrarianDialogueHandler : public NpcDialogueHandler {
public:
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override {
		(void)shared;
		Script &script = runtime.startupScript();
		// Carrying the book without the clue starts the trade whatever is presented. Presenting
		// the book starts it even when the clue is already carried.
		if ((!carriesVisibleObject(script, "CLUE") && carriesVisibleObject(script, "CAINBOOK")) ||
		    presentedObject.equalsIgnoreCase("CAINBOOK"))
			return tradeBook(runtime);
		// Other objects get just the greeting's first line, without the menu.
		if (!presentedObject.empty())
			return runtime.playDialogueLine(7515, "LIBRARIAN");

		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kGreeting));
		int choice = 0;
		QUORVAINE_DIALOGUE_TRY(runtime.runResponseMenu(250, choice));
		// A choice other than 1 or 2 adds no reply and leads straight to the closing.
		if (choice == 1)
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLine(7557, "LIBRARIAN"));
		else if (choice == 2)
			QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(7563, "LIBRARIAN", 4));
		return playSequence(runtime, kClosing);
	}

private:
	static Common::Error tradeBook(DialogueRuntime &runtime) {
		Script &script = runtime.startupScript();
		// The clue is given before the lines and the book is hidden after them, so an error in
		// between leaves the clue handed over and the book still visible.
		script.addRuntimeObjectToInventory("CLUE");
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kBookTrade));
		script.setRuntimeObjectVisible("RAH", "CAINBOOK", false);
		return Common::Error(Common::kNoError);
	}
};

NpcDialogueHandler *createLibrarianDialogueHandler() {
	return new LibrarianDialogueHandler();
}

} // End of namespace Quorvaine
