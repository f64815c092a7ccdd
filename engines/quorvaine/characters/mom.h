#ifndef QUORVAINE_CHARACTERS_MOM_H
#define QUORVAINE_CHARACTERS_MOM_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

class Script;

// Mom: her reactions to the evidence, a greeting that depends on the day she met the player,
// her remarks on everything that happened in town since, and a long list of keyword topics
// that ends with a farewell depending on the time of day and on Tobble's fate.
class MomDialogueHandler : public NpcDialogueHandler {
public:
	struct MomRoomDialogueState {
		bool firstMeeting = true;
		bool sameDayGreetingEnabled = false;
		bool laterGreetingEnabled = false;
		int firstMeetingDay = 0;
		bool rosaMidgameCommentPlayed = false;
		bool dinerFireSibbaMissingCommentPlayed = false;
		bool tvStationCommentPlayed = false;
		bool pibbleScratchedCommentPlayed = false;
		bool barberPoleCommentPlayed = false;
		bool clothTakenCommentPlayed = false;
		bool dinerFireSibbaAliveCommentPlayed = false;
		bool jailEscapeCommentPlayed = false;
		bool sibbaKidnapCommentPlayed = false;
		bool sibbaFoundAliveCommentPlayed = false;
		bool sibbaFoundDeadCommentPlayed = false;
		bool butcherDeathCommentPlayed = false;
		bool quillanDeathCommentPlayed = false;
		bool waspWomanDeathCommentPlayed = false;
		bool rosalindDeathCommentPlayed = false;
		bool dayFiveCommentPlayed = false;
		bool daySixCommentPlayed = false;
	};

	void resetState() override { state = MomRoomDialogueState(); }
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	MomRoomDialogueState state;

private:
	Common::Error playEvidence(DialogueRuntime &runtime, const Common::String &presentedObject,
	                           DialogueSharedState &shared);
	Common::Error playGreeting(DialogueRuntime &runtime, DialogueSharedState &shared, int day,
	                           const DialogueTopicBuffer &topics);
	Common::Error playEventComments(DialogueRuntime &runtime, DialogueSharedState &shared, int day,
	                                const DialogueTopicBuffer &topics);
	Common::Error runKeywordLoop(DialogueRuntime &runtime, DialogueSharedState &shared, int day,
	                             const DialogueTopicBuffer &topics);
	Common::Error playMomFarewell(DialogueRuntime &runtime);
	static bool hasVisibleInventoryObject(const Script &script, const char *name);
};

} // End of namespace Quorvaine

#endif
