#ifndef ZANDORI_DIALOG_H
#define ZANDORI_DIALOG_H

// The dialogue manager as far as the game screen needs it now: what is said is kept, in order,
// for the screens that show it.

#include "common/array.h"
#include "common/str.h"
#include "common/types.h"

namespace Zandori {

struct SpokenLine {
	Common::String text;
	int speaker;          // -1: the protagonist
	uint16 actionTrigger; // for the protagonist's descriptions
};

class DialogManager {
public:
	// A line said by a speaker other than the protagonist.
	void say(const Common::String &text, int speaker) { _spoken.push_back(SpokenLine{ text, speaker, 0 }); }
	// A line said by the protagonist, with the action its description triggers (0 none).
	void sayOrmund(const Common::String &text, uint16 actionTrigger = 0) {
		_spoken.push_back(SpokenLine{ text, -1, actionTrigger });
	}

	// A conversation with a room sprite: the room's conversation data and the sprite's talker.
	void startConversation(const byte *data, uint32 size, int talker, int spriteIndex) {
		(void)data;
		_conversations.push_back(ConversationStart{ size, talker, spriteIndex });
	}

	struct ConversationStart {
		uint32 size;
		int talker;
		int spriteIndex;
	};
	Common::Array<SpokenLine> _spoken;
	Common::Array<ConversationStart> _conversations;
};

} // End of namespace Zandori

#endif
