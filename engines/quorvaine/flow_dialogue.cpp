// The flow's side of saved games: the dialogue state blob, the raw output of the dialogue
// system's save synchronisation (no header of its own; the version travels beside it).

#include "common/memstream.h"
#include "common/serializer.h"

#include "quorvaine/flow.h"

namespace Quorvaine {

bool Flow::buildDialogueSaveStateBlob(Common::Array<byte> &blob, uint32 version) {
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	Common::Serializer s(nullptr, &out);
	s.setVersion(version);
	_dialogueSystem.syncRuntimeSaveState(s);
	if (s.err())
		return false;
	blob.resize(out.size());
	for (uint32 i = 0; i < out.size(); i++)
		blob[i] = out.getData()[i];
	return true;
}

namespace {

bool readDialogueSaveStateBlob(DialogueSystem &system, const Common::Array<byte> &blob, uint32 version) {
	if (blob.empty())
		return false;
	Common::MemoryReadStream in(blob.data(), blob.size());
	Common::Serializer s(&in, nullptr);
	s.setVersion(version);
	system.syncRuntimeSaveState(s);
	return !s.err();
}

} // namespace

bool Flow::loadDialogueSaveStateBlob(const Common::Array<byte> &blob, uint32 version) {
	return readDialogueSaveStateBlob(_dialogueSystem, blob, version);
}

bool Flow::canReadDialogueSaveStateBlob(QuorvaineEngine &engine, const Common::Array<byte> &blob, uint32 version) {
	Common::Point mouse;
	DialogueSystem probe(engine, mouse);
	return readDialogueSaveStateBlob(probe, blob, version);
}

} // End of namespace Quorvaine
