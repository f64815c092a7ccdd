// The flow's side of saved games: the dialogue state blob.

#include "quorvaine/flow.h"

namespace Quorvaine {

// The version is not used yet: the state has a single form.
bool Flow::buildDialogueSaveStateBlob(Common::Array<byte> &blob, uint32 version) const {
	(void)version;
	blob = _dialogueState;
	return true;
}

bool Flow::loadDialogueSaveStateBlob(const Common::Array<byte> &blob, uint32 version) {
	(void)version;
	if (blob.empty())
		return false;
	_dialogueState = blob;
	return true;
}

} // End of namespace Quorvaine
