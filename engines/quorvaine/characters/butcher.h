#ifndef QUORVAINE_CHARACTERS_BUTCHER_H
#define QUORVAINE_CHARACTERS_BUTCHER_H

#include "common/str.h"

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// The butcher holds the key to the meat: a keyword exchange earns the permission form, and the
// signed permission presented later gets the meat. He also reacts to evidence, makes two
// one-time remarks and answers keywords.
class ButcherDialogueHandler : public NpcDialogueHandler {
public:
	struct ButcherRoomDialogueState {
		bool firstMeetingPending = true;
		bool midgameRemarkMade = false;
		bool day5RemarkMade = false;
		// The topic list of the last conversation (emptied when a conversation starts).
		Common::String topicText;
		int topicEntry = -1;
	};

	ButcherDialogueHandler() {}
	~ButcherDialogueHandler() override {}

	void resetState() override;
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	const ButcherRoomDialogueState &getState() const { return state; }
	ButcherRoomDialogueState &getState() { return state; }

private:
	Common::Error handlePresentedObject(DialogueRuntime &runtime, const Common::String &object,
	                                    DialogueSharedState &shared);
	Common::Error talk(DialogueRuntime &runtime, DialogueSharedState &shared, const DialogueTopicBuffer &topics);

	ButcherRoomDialogueState state;
};

} // End of namespace Quorvaine

#endif
