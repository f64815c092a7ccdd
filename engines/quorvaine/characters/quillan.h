#ifndef QUORVAINE_CHARACTERS_QUILLAN_H
#define QUORVAINE_CHARACTERS_QUILLAN_H

#include "common/str.h"

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// Quillan, under both of his names: his reaction to the player reaching for the glue, answers
// to presented objects (the casket photo buys the glue), and otherwise a greeting, one-time
// remarks and keyword topics, some of which depend on the room and the story day.
class QuillanDialogueHandler : public NpcDialogueHandler {
public:
	// Field order is the saved order (thirteen bytes).
	struct QuillanRoomDialogueState {
		bool firstMeeting = true; // set again by the corpse-photo remark
		bool slashesDiscussed = false;
		bool slashesRemarkPlayed = false;
		bool glueGiven = false;
		bool bothLedgersCommentPlayed = false;
		bool ledgersShownRemarkPlayed = false;
		bool rosaMidgameCommentPlayed = false;
		bool dayFiveCommentPlayed = false;
		bool tvStationCommentPlayed = false;
		bool sibbaKidnapCommentPlayed = false;
		bool butcherDeathCommentPlayed = false;
		bool tobbleDeathCommentPlayed = false;
		bool sibbaFoundDeadCommentPlayed = false;
	};

	QuillanDialogueHandler() {}
	void resetState() override;
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	QuillanRoomDialogueState &getState() { return state; }

private:
	// The conversation's own topic list: it does not outlive the call.
	struct TopicList {
		Common::String text;
		int slot = -1;
		DialogueTopicBuffer buffer;
		explicit TopicList(const DialogueRuntime &runtime) : buffer(runtime, text, slot, "Quillan topic buffer") {}
	};

	void appendTopicLine(const DialogueRuntime &runtime, TopicList &topics, int responseLine);
	bool giveGlue(Script &script);
	void queueRoomRefreshIfChanged(const DialogueRuntime &runtime, bool changed);

	Common::Error glueAttempt(DialogueRuntime &runtime);
	Common::Error presentedObjectAnswer(DialogueRuntime &runtime, const Common::String &object,
	                                    DialogueSharedState &shared);
	Common::Error casketExchange(DialogueRuntime &runtime, const Common::String &object);
	Common::Error ledgerExchange(DialogueRuntime &runtime, DialogueSharedState &shared);
	Common::Error greeting(DialogueRuntime &runtime, DialogueSharedState &shared, TopicList &topics);
	Common::Error remarks(DialogueRuntime &runtime, DialogueSharedState &shared, TopicList &topics);
	Common::Error keywordLoop(DialogueRuntime &runtime, DialogueSharedState &shared, TopicList &topics);

	QuillanRoomDialogueState state;
};

} // End of namespace Quorvaine

#endif
