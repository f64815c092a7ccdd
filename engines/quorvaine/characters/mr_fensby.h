#ifndef QUORVAINE_CHARACTERS_MR_FENSBY_H
#define QUORVAINE_CHARACTERS_MR_FENSBY_H

#include "common/str.h"

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// Mr Fensby, under all four of his character names: the blade, hall, digging and cemetery
// scenes, answers to presented objects, and otherwise a greeting, one-time remarks on the story
// and his keyword topics.
class MrFensbyDialogueHandler : public NpcDialogueHandler {
public:
	// Field order is the saved order (25 bytes).
	struct MrFensbyRoomDialogueState {
		bool firstMeetingPending = true;
		int lastGreetingDay = 0;
		bool diggingScenePlayed = false;
		int topicSlot = -1; // the last topic list offered; written to saves, never read
		bool dayRemarkMade = false;
		bool sibbaKidnappedDiscussed = false;
		bool daySixSibbaDeadRemarked = false;
		bool sibbaFoundDeadDiscussed = false;
		bool daySixSibbaDiscussed = false;
		bool pibbleScratchedRemarked = false;
		bool barberPoleRemarked = false;
		bool boltOfClothRemarked = false;
		bool dinerBurnedRemarked = false;
		bool lodgeRemainsRemarked = false;
		bool jailEscapeRemarked = false;
		bool butcherRemarked = false;
		bool quillanRemarked = false;
		bool vennraHungRemarked = false;
		bool sibbaFoundAliveDiscussed = false;
	};

	MrFensbyDialogueHandler() {}
	// Every field back to its default except topicSlot, which keeps the last list offered, as
	// the saved games expect.
	void resetState() override;
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	const MrFensbyRoomDialogueState &getState() const { return state; }
	MrFensbyRoomDialogueState &getState() { return state; }

private:
	// What one conversation carries from step to step.
	struct Call {
		DialogueRuntime &runtime;
		DialogueSharedState &shared;
		Common::String topicText;
		int topicSlot;
		int entryDay;
		bool rosalindDeadAtEntry;
	};

	void assignFensbyTopic(Call &call, int responseLine);
	Common::Error fleshScene(Call &call);
	Common::Error hallScene(Call &call);
	Common::Error diggingScene(Call &call);
	Common::Error cemeteryScene(Call &call);
	Common::Error presentedObjectAnswer(Call &call, const Common::String &object);
	Common::Error greeting(Call &call);
	Common::Error remarks(Call &call);
	Common::Error kidnappingExchange(Call &call);
	Common::Error foundDeadExchange(Call &call);
	Common::Error daySixExchange(Call &call);
	Common::Error keywordLoop(Call &call);
	Common::Error sibbaTopic(Call &call);
	Common::Error menu537Exchange(Call &call);
	Common::Error longTopic(Call &call, Common::String &keyword);

	MrFensbyRoomDialogueState state;
};

// Fills a menu line from game data that carries printf-style conversions. `expected` lists the
// conversions the line must hold, in order ('s' for a text, 'd' for a number); flags, a width
// and a precision are allowed, "%%" is a percent sign. The arguments are used in that order:
// texts from `texts`, numbers from `numbers`. A line with any other conversion, or a different
// number of them, is refused (false) and `out` is left alone, so data never decides what is
// read from the arguments.
bool formatDataMenuLine(const Common::String &format, const char *expected, const Common::String *texts,
                        const int *numbers, Common::String &out);

} // End of namespace Quorvaine

#endif
