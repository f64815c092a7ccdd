#ifndef QUORVAINE_CHARACTERS_SERGEANT_H
#define QUORVAINE_CHARACTERS_SERGEANT_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// The sergeant leads the player through his admission to the lodge. Every conversation is one
// branch: the one of the presented object, or else the one of the most advanced stage the story
// flags have reached.
class SergeantDialogueHandler : public NpcDialogueHandler {
public:
	// The stages reached; the field order is the save format.
	struct SergeantRoomDialogueState {
		bool introductionPlayed = false;
		bool applicationStageReached = false;
		bool applicationBriefingHeard = false;
		bool dayThreeStarted = false;
		bool boltOfClothStageReached = false;
		bool barberPoleStageReached = false;
		bool dinerStageReached = false;
		bool invitationStageReached = false;
		bool remainsStageReached = false;
		bool firstTaskCompleted = false;
		bool dayFiveExitPlayed = false;
	};

	SergeantDialogueHandler() {}
	void resetState() override;
	void syncState(Common::Serializer &s) override;
	void migrateSharedState(DialogueSharedState &shared) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	SergeantRoomDialogueState state;

private:
	Common::Error runIntroOrReminderBranch(DialogueRuntime &runtime, DialogueSharedState &shared);
	Common::Error handleCompletedApplicationBranch(DialogueRuntime &runtime, DialogueSharedState &shared);
	Common::Error handleCompletedFirstTaskBranch(DialogueRuntime &runtime, DialogueSharedState &shared);
	Common::Error handleBoltClothBranch(DialogueRuntime &runtime, DialogueSharedState &shared);
	Common::Error handleBarberPoleBranch(DialogueRuntime &runtime, DialogueSharedState &shared);
	Common::Error handleInviteBranch(DialogueRuntime &runtime, DialogueSharedState &shared);
	Common::Error handleRemainsBranch(DialogueRuntime &runtime, DialogueSharedState &shared);
	Common::Error runDay5ExitIfNeeded(DialogueRuntime &runtime);

	// Marks the first `stages` stage fields reached and, past the introduction, the shared
	// remarks that the stage unlocks.
	void markStages(DialogueSharedState &shared, uint stages, bool unlockTopicRemark);
};

} // End of namespace Quorvaine

#endif
