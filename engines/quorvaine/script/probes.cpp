// Static walks over command chains: they read opcodes and follow branches by the current flag
// values, but run nothing and change nothing.

#include "quorvaine/script/script.h"

#include "common/debug.h"

namespace Quorvaine {

namespace {

bool isBranchOpcode(const Common::String &opcode) {
	return opcode.equalsIgnoreCase("CHECK_FLAG") || opcode.equalsIgnoreCase("CHECK_PERC");
}

// Every opcode of the command set except the two branches.
bool isEffectOpcode(const Common::String &opcode) {
	return Script::isKnownOpcode(opcode) && !isBranchOpcode(opcode);
}

// Asks the audio mapping whether it accepts the command; whatever it appends to scratch is
// dropped.
bool isSoundOpcode(const CommandRecord &command) {
	Common::Array<AudioCommand> scratch;
	return Script::appendAudioCommandForOpcode(command, scratch);
}

} // namespace

// True once the walk meets an opcode that is not a branch. An unresolved tag, the end of the chain
// or kMaxChainSteps, which also stops a chain that loops, gives false.
bool Script::hasActionableCommandChain(const Common::String &tag) const {
	Common::String current = tag;
	for (uint32 step = 0; step < kMaxChainSteps && !current.empty(); step++) {
		const CommandRecord *c = findCommandRecord(current);
		if (!c) {
			debug(1, "Quorvaine: unresolved interaction probe tag '%s'", current.c_str());
			return false;
		}
		if (c->opcode.equalsIgnoreCase("CHECK_FLAG"))
			current = getFlagValue(c->argument1) ? c->argument2 : c->argument3;
		else if (c->opcode.equalsIgnoreCase("CHECK_PERC"))
			current = !c->argument2.empty() ? c->argument2 : c->argument3;
		else if (isEffectOpcode(c->opcode))
			return true;
		else
			current = c->argument4;
	}
	return false;
}

// True when the chain reaches a SHOW_TEXT before any other effect; result then holds the text and
// the tag to continue with. steps is shared by the whole recursion, so once it passes kMaxRunSteps
// the remaining list entries fail at their first step as well.
bool Script::probePickupBlockingCommandChain(const Common::String &tag, const Common::String &objectId, InteractionResult &result, uint depth,
                                              uint32 &steps) const {
	if (tag.empty() || depth > kMaxPickupProbeDepth)
		return false;
	Common::String current = tag;
	for (uint32 step = 0; step < kMaxChainSteps && !current.empty(); step++) {
		// Lists of lists would multiply the walk at every level: it gives up as a run would.
		if (++steps > kMaxRunSteps)
			return false;
		const CommandRecord *c = findCommandRecord(current);
		if (!c) {
			debug(1, "Quorvaine: unresolved pickup preflight tag '%s' for '%s'", current.c_str(), objectId.c_str());
			return false;
		}
		if (c->opcode.equalsIgnoreCase("CHECK_FLAG")) {
			current = getFlagValue(c->argument1) ? c->argument2 : c->argument3;
			continue;
		}
		// Unlike hasActionableCommandChain, this does not pick a side; the pickup counts as not
		// blocked.
		if (c->opcode.equalsIgnoreCase("CHECK_PERC"))
			return false;
		if (c->opcode.equalsIgnoreCase("SHOW_TEXT")) {
			if (!resolveTextRecord(c->argument1, result.text))
				return false;
			result.continuationTag = c->argument4;
			return true;
		}
		// The first entry that leads to a text decides. An entry that fails only passes the walk
		// to the next one, and the list command's own argument4 is not followed.
		if (c->opcode.equalsIgnoreCase("EXEC_LIST")) {
			const ExecListRecord *list = findExecListRecord(c->argument1);
			if (!list)
				return false;
			for (const Common::String &entry : list->entries)
				if (probePickupBlockingCommandChain(entry, objectId, result, depth + 1, steps))
					return true;
			return false;
		}
		if (isSoundOpcode(*c))
			return false;
		// Must stay below the SHOW_TEXT and EXEC_LIST cases, as it ends the walk at any known
		// opcode that is not a branch.
		if (isEffectOpcode(c->opcode))
			return false;
		current = c->argument4;
	}
	return false;
}

bool Script::isPickupObject(const ObjectRecord &object) const {
	return !object.alt.empty() && !object.owner.equalsIgnoreCase(kInventoryOwnerName);
}

// result may be null when only the answer matters. Otherwise it is reset first, so nothing from an
// earlier probe survives an early return.
bool Script::isPickupBlockedByAction(const ObjectRecord &object, InteractionResult *result) const {
	if (result)
		*result = InteractionResult();
	if (!isPickupObject(object) || object.action.empty())
		return false;
	InteractionResult scratch;
	uint32 steps = 0;
	return probePickupBlockingCommandChain(object.action, object.id, result ? *result : scratch, 0, steps);
}

// A pickup counts even without an action; other objects need a chain that does something.
bool Script::hasObjectInteraction(const ObjectRecord &object) const {
	if (isPickupObject(object))
		return true;
	if (object.action.empty())
		return false;
	return hasActionableCommandChain(object.action);
}

bool Script::hasUseItemInteraction(const Common::String &itemName, const ObjectRecord &object) const {
	return findUseItemRecord(itemName, object) != nullptr;
}

} // namespace Quorvaine
