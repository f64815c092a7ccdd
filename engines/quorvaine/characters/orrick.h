#ifndef QUORVAINE_CHARACTERS_ORRICK_H
#define QUORVAINE_CHARACTERS_ORRICK_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// Orrick, the sheriff: he arrests the player, takes reports, answers the evidence he is shown,
// gives the town's news once each and talks about keyword topics. He stands either in the diner
// or elsewhere, and several rules depend on where.
class OrrickDialogueHandler : public NpcDialogueHandler {
public:
	static const uint kRemarkCount = 17;

	// One-time reports and remarks, by their index in OrrickRoomDialogueState::remarkMade.
	enum Remark {
		kRemarkSibbaBroughtIn = 0,
		kRemarkAirRaidStory = 1,
		kRemarkBlackmailEvidenceShown = 2,
		kRemarkScratchedPibble = 3,
		kRemarkBoltOfCloth = 4,
		kRemarkBarberPole = 5,
		kRemarkDinerBurned = 6,
		kRemarkJailEscape = 7,
		kRemarkLodgeRemains = 8,
		kRemarkStationFire = 9,
		kRemarkSibbaKidnapped = 10,
		kRemarkRescueFollowUp = 11,
		kRemarkSibbaFoundDead = 12,
		kRemarkTobbleDead = 13,
		kRemarkQuillanDead = 14,
		kRemarkVennraHung = 15,
		kRemarkAshdaleDead = 16
	};

	struct OrrickRoomDialogueState {
		bool introAwayPending = true;    // the introduction away from the diner is still due
		bool introInDinerPending = true; // the introduction in the diner is still due
		bool metInDiner = false;
		bool metAway = false;
		bool deedDealAccepted = false;      // he agreed to the deal over the deed photocopy
		bool blackmailDealAccepted = false; // he agreed to the deal over a photocopied checkbook or note
		bool buttonShown = false;
		bool purseShown = false;
		bool rescueDayPending = false; // the rescue follow-up is due on a later day
		bool rescueFollowUpDone = false;
		int rescueDay = 0; // story day of the latest rescue report
		bool remarkMade[kRemarkCount];
		Common::String topicText;
		int topicEntry = -1;

		OrrickRoomDialogueState() {
			for (uint i = 0; i < kRemarkCount; i++)
				remarkMade[i] = false;
		}
	};

	OrrickDialogueHandler() {}
	void resetState() override;
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	OrrickRoomDialogueState state;

private:
	Common::Error handleArrest(const DialogueRuntime &runtime);
	Common::Error answerPresentedObject(const DialogueRuntime &runtime, const Common::String &object,
	                                    DialogueSharedState &shared, bool inDiner);
	Common::Error answerDeed(const DialogueRuntime &runtime, const Common::String &object);
	Common::Error converse(const DialogueRuntime &runtime, DialogueSharedState &shared,
	                       const DialogueTopicBuffer &topics, bool inDiner, int today, bool &ended);
	Common::Error tellTownNews(const DialogueRuntime &runtime, DialogueSharedState &shared);
	Common::Error tellDeaths(const DialogueRuntime &runtime, bool inDiner);
	Common::Error answerKeyword(const DialogueRuntime &runtime, DialogueSharedState &shared,
	                            const Common::String &keyword, const DialogueTopicBuffer &topics, bool inDiner);
};

} // End of namespace Quorvaine

#endif
