#ifndef QUORVAINE_CHARACTERS_FIREMAN1_H
#define QUORVAINE_CHARACTERS_FIREMAN1_H

#include "quorvaine/dialogue/dialogue_runtime.h"

namespace Quorvaine {

// The first fireman: a first greeting or the repeated one, then a remark on each of two story
// events, once each. A presented object gets the same words as talking.
class Fireman1DialogueHandler : public NpcDialogueHandler {
public:
	struct Fireman1RoomDialogueState {
		bool introPending = true;       // the first greeting is still due
		bool midgameRemarkMade = false; // the remark on the midgame scene has been made
		bool clothRemarkMade = false;   // the remark on the stolen bolt of cloth has been made
	};

	Fireman1DialogueHandler() {}
	void resetState() override;
	void syncState(Common::Serializer &s) override;
	Common::Error handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
	                             DialogueSharedState &shared) override;

	Fireman1RoomDialogueState state;
};

} // End of namespace Quorvaine

#endif
