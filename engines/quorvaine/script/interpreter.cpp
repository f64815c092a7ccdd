// The command interpreter: entry operations for game events, the chain loop, dispatch to the
// command families and exec lists.

#include "quorvaine/script/script.h"

#include "common/debug.h"
#include "common/textconsole.h"

namespace Quorvaine {

namespace {

// Runs the script chains that game events start and gathers their effects in an InteractionResult.
// Each entry operation clears the result, sets up a context with a source, a room and a transition
// permission, and calls executeCommandChain. That loop looks up one command per tag, lets
// executeCommand offer it to the families, and follows the next tag until a command stops it or no
// tag is left. Exec lists call the loop again for each entry, with the same result. The nesting
// and step counters are shared by all chains of a run and reset when the outermost one ends.
const char *policyName(Script::CommandOutputPolicy policy) {
	return policy == Script::kRoomExitOutputs ? "room exit" : "interaction";
}

const char *safe(const Common::String *s) {
	return s ? s->c_str() : "";
}

// The room an object's commands run in: the caller's room, else the room that owns the object.
Common::String objectContextRoom(const ObjectRecord &object, const ScriptExecutionContext &context) {
	// The inventory is an owner but not a room, so an item in it adds no room, and the result
	// stays empty if the caller gave none.
	Common::String room(context.roomName());
	if (room.empty() && !object.owner.empty() && !object.owner.equalsIgnoreCase(Script::kInventoryOwnerName))
		room = object.owner;
	return room;
}

} // namespace

// Tells an entry operation whether its run produced anything for the caller to act on. A new
// output field has to be added here, or a run that sets only that field may be reported as having
// done nothing.
bool Script::hasInteractionEffect(const InteractionResult &r) {
	return !r.nextRoom.empty() || !r.cutscene.empty() || !r.deathCutscene.empty() || !r.dialogueNpc.empty() ||
	       !r.music.empty() || !r.continuationTag.empty() || !r.moveBitmapToPlayerZ.empty() || !r.text.displayText.empty() ||
	       r.returnToMainMenu || r.endDemo || !r.audioCommands.empty() || r.cdChangeDisc > 0 || r.lightingMode != 0 ||
	       r.playerGotoXZRequested || r.playerGotoZRequested || r.killPlayer || r.exitCloseup || r.stateChanged;
}

// Picks out the outputs that make an exec list stop before its next entry. Music, sounds and state
// changes are not among them, so entries that only produce those run on. Transitions and the death
// cutscene count only under the interaction policy.
bool Script::hasDeferredInteractionOutputs(const InteractionResult &r, CommandOutputPolicy policy) {
	if (!r.cutscene.empty() || r.endDemo || !r.dialogueNpc.empty() || !r.continuationTag.empty() ||
	    !r.text.displayText.empty() || r.lightingMode != 0 || !r.moveBitmapToPlayerZ.empty() || r.exitCloseup)
		return true;
	if (policy == kInteractionOutputs)
		return !r.nextRoom.empty() || !r.deathCutscene.empty() || r.returnToMainMenu;
	return false;
}

// ---- entry operations ----

bool Script::executeRoomEnterCommands(const Common::String &roomName, InteractionResult &result) {
	result = InteractionResult();
	const RoomRecord *room = findRoomRecord(roomName);
	if (!room)
		return false;
	// The context stores only pointers, so the strings it names must be locals that live until the
	// chain returns.
	const Common::String name = room->name;
	const Common::String tag = room->enterTag;
	CommandExecutionContext ctx;
	ctx.context = "room entry command";
	ctx.source = &name;
	ctx.room = &name;
	ctx.transitions = true;
	executeCommandChain(tag, ctx, kInteractionOutputs, result);
	return true;
}

bool Script::executeRoomExitCommands(const Common::String &roomName, InteractionResult &result) {
	result = InteractionResult();
	const RoomRecord *room = findRoomRecord(roomName);
	if (!room)
		return false;
	const Common::String name = room->name;
	const Common::String tag = room->exitTag;
	CommandExecutionContext ctx;
	ctx.context = "room exit command";
	ctx.source = &name;
	ctx.room = &name;
	// Leaving a room must not start another transition: with this and the room-exit policy,
	// CHANGE_ROOM and CLOSEUP are skipped and GODEATHFLIC only stops the chain.
	ctx.transitions = false;
	executeCommandChain(tag, ctx, kRoomExitOutputs, result);
	return true;
}

bool Script::resolveObjectInteraction(const ObjectRecord &object, InteractionResult &result, const ScriptExecutionContext &context) {
	result = InteractionResult();
	// Worked out before the pickup below. The object passed in may be the run-time record itself,
	// whose owner then changes from the room to the inventory.
	const Common::String room = objectContextRoom(object, context);

	// The pickup comes before the object's action, so the commands of that action already find the
	// object in the inventory.
	if (isPickupObject(object)) {
		ObjectRecord *runtime = findRuntimeObject(object.owner, object.id);
		if (runtime && !runtime->owner.equalsIgnoreCase(kInventoryOwnerName)) {
			const bool inRoom = !room.empty() && room.equalsIgnoreCase(runtime->owner);
			runtime->owner = kInventoryOwnerName;
			runtime->identShown = true;
			result.stateChanged = true;
			result.currentRoomChanged = inRoom;
		}
	}
	// An object without an action counts as handled only if it was just picked up.
	if (object.action.empty())
		return result.stateChanged;

	const Common::String source = object.id;
	const Common::String tag = object.action;
	CommandExecutionContext ctx;
	ctx.context = "interaction command";
	ctx.source = &source;
	ctx.room = &room;
	ctx.transitions = true;
	executeCommandChain(tag, ctx, kInteractionOutputs, result);
	// The second test covers chains that ran without a visible effect, such as setting a flag to
	// the value it already had, so that the click can still count as handled.
	return hasInteractionEffect(result) || hasActionableCommandChain(tag);
}

bool Script::resolveRegionInteraction(const RegionRecord &region, InteractionResult &result, const ScriptExecutionContext &context) {
	result = InteractionResult();
	if (region.action.empty())
		return false;
	// The caller's room has priority; the region's own room only fills in when there is none.
	Common::String room(context.roomName());
	if (room.empty())
		room = region.room;
	const Common::String source = region.name;
	const Common::String tag = region.action;
	CommandExecutionContext ctx;
	ctx.context = "region command";
	ctx.source = &source;
	ctx.room = &room;
	ctx.transitions = true;
	executeCommandChain(tag, ctx, kInteractionOutputs, result);
	return hasInteractionEffect(result) || hasActionableCommandChain(tag);
}

bool Script::resolveUseItemInteraction(const Common::String &itemName, const ObjectRecord &target, InteractionResult &result, const ScriptExecutionContext &context) {
	result = InteractionResult();
	const UseItemRecord *use = findUseItemRecord(itemName, target);
	// Only a recorded pair of item and target reacts. Once one is found the method returns true,
	// whatever its chain did.
	if (!use)
		return false;
	const Common::String tag = use->action;
	const Common::String room = objectContextRoom(target, context);
	const Common::String source = Common::String::format("%s -> %s", itemName.c_str(), target.id.c_str());
	CommandExecutionContext ctx;
	ctx.context = "useitem command";
	ctx.source = &source;
	ctx.room = &room;
	ctx.transitions = true;
	executeCommandChain(tag, ctx, kInteractionOutputs, result);
	return true;
}

// The result is cleared before the tag is read. A caller resuming at the continuationTag of that
// same result must therefore pass a copy, or the tag arrives empty and nothing runs.
bool Script::executeActionTag(const Common::String &tag, InteractionResult &result, bool transitions, const ScriptExecutionContext &context) {
	result = InteractionResult();
	if (tag.empty())
		return false;
	const Common::String source = tag;
	const Common::String room(context.roomName());
	CommandExecutionContext ctx;
	ctx.context = "action tag";
	ctx.source = &source;
	ctx.room = &room;
	ctx.transitions = transitions;
	executeCommandChain(source, ctx, kInteractionOutputs, result);
	return hasInteractionEffect(result) || hasActionableCommandChain(source);
}

bool Script::executeTimerAction(const Common::String &timerName, InteractionResult &result, bool transitions, const ScriptExecutionContext &context) {
	result = InteractionResult();
	if (timerName.empty())
		return false;
	const TimerRecord *timer = findRuntimeTimer(timerName);
	if (!timer) {
		debug(1, "Quorvaine: unresolved timer record '%s'", timerName.c_str());
		return false;
	}
	if (timer->action.empty()) {
		debug(1, "Quorvaine: timer '%s' has no action tag", timerName.c_str());
		return false;
	}
	// Name and action are copied because the chain may itself change timers, including this one.
	const Common::String source = timer->name;
	const Common::String tag = timer->action;
	Common::String room(context.roomName());
	if (room.empty())
		room = timer->room;
	CommandExecutionContext ctx;
	ctx.context = "timer command";
	ctx.source = &source;
	ctx.room = &room;
	ctx.transitions = transitions;
	executeCommandChain(tag, ctx, kInteractionOutputs, result);
	return hasInteractionEffect(result) || hasActionableCommandChain(tag);
}

// Runs without a room, so no record is taken to be in the current one. Like executeActionTag it
// clears the result first; effects the caller still needs have to be saved beforehand.
bool Script::executeNestedActionTag(const Common::String &tag, InteractionResult &result, bool transitions) {
	const bool handled = executeActionTag(tag, result, transitions, ScriptExecutionContext());
	if (handled)
		result.nestedActionHandled = true;
	return handled;
}

// Runs one command typed by hand as if it stood in the script: it is appended under a temporary
// tag, executed and removed. Its argument 4 is followed as usual, so it can lead into existing
// chains.
bool Script::executeDebugCommand(const CommandRecord &command, InteractionResult &result, bool transitions) {
	result = InteractionResult();
	if (command.opcode.empty())
		return false;
	Common::String name;
	// Counts up until a tag is free, so that the lookup finds the temporary record and not one
	// already in the table.
	for (uint32 n = 0;; n++) {
		name = Common::String::format("__DEBUG_COMMAND_%u", n);
		if (!findCommandRecord(name))
			break;
	}
	CommandRecord copy = command;
	copy.tag = name;
	commands.push_back(copy);
	const bool handled = executeActionTag(name, result, transitions, ScriptExecutionContext());
	// Removes the last record, which relies on the chain not having appended to commands itself.
	// It comes after executeActionTag because that looks the tag up again to compute its return
	// value.
	commands.pop_back();
	return handled;
}

// ---- chain loop and dispatch ----

void Script::executeCommandChain(const Common::String &tag, const CommandExecutionContext &context, CommandOutputPolicy policy, InteractionResult &result) {
	debugC(3, kScriptDebugChains, "Quorvaine: command chain tag='%s' context='%s' source='%s' room='%s' transitions=%d outputs='%s'",
	       tag.c_str(), context.context, safe(context.source), safe(context.room), context.transitions, policyName(policy));
	// Counts the open chains. Each way out of the loop must reach the matching decrement, so the
	// loop uses break; a return inside it would keep the counters from ever being reset.
	_chainNesting++;
	Common::String current = tag;
	// The step limit ends a single chain that loops back on itself, while _runAborted ends every
	// open chain of the run as each regains control.
	for (uint32 step = 0; step < kMaxChainSteps && !current.empty() && !_runAborted; step++) {
		// Counts across nested chains too. Exec lists can multiply short chains into a huge total
		// that the limit per chain would not catch. Exactly kMaxRunSteps commands may run; the
		// next one aborts.
		if (++_runSteps > kMaxRunSteps) {
			Common::fileWarning(townScriptPath, "the %s '%s' runs more than %u commands at once; it stops at '%s'", context.context,
			                    safe(context.source), kMaxRunSteps, current.c_str());
			_runAborted = true;
			break;
		}
		const CommandRecord *found = findCommandRecord(current);
		if (!found) {
			debug(1, "Quorvaine: unresolved %s tag '%s' for '%s'", context.context, current.c_str(), safe(context.source));
			break;
		}
		// A copy: commands may run nested chains, and the record must stay intact meanwhile.
		const CommandRecord command = *found;
		debugC(3, kScriptDebugChains, "Quorvaine: %s '%s' step=%u tag='%s' opcode='%s' args=['%s','%s','%s','%s']",
		       context.context, safe(context.source), step, command.tag.c_str(), command.opcode.c_str(), command.argument1.c_str(),
		       command.argument2.c_str(), command.argument3.c_str(), command.argument4.c_str());
		// Argument 4 is the normal successor; a CHECK command replaces it through the reference.
		// An empty tag ends the loop.
		Common::String next = command.argument4;
		const int status = executeCommand(command, context, policy, result, next);
		if (status == kCommandStop)
			break;
		current = next;
	}
	_chainNesting--;
	// Only the outermost chain resets the limits. If an inner one did, an aborted run would resume
	// in the chain that called it.
	if (_chainNesting == 0) {
		_runAborted = false;
		_execListNesting = 0;
		_runSteps = 0;
	}
}

// Offers the command to one family after another until one returns a status other than zero. This
// requires kCommandNotHandled to be 0 and the continue and stop values to be nonzero.
int Script::executeCommand(const CommandRecord &command, const CommandExecutionContext &context, CommandOutputPolicy policy, InteractionResult &result, Common::String &nextTag) {
	int status;
	if ((status = executeBranchCommand(command, context, result, nextTag)) != 0)
		return status;
	if ((status = executeAudioCommand(command, context, result)) != 0)
		return status;
	if ((status = executeObjectCommand(command, context, result)) != 0)
		return status;
	if ((status = executeAnimationCommand(command, context, result)) != 0)
		return status;
	if ((status = executeRegionCommand(command, context, result)) != 0)
		return status;
	if ((status = executeNpcCommand(command, context, result)) != 0)
		return status;
	if ((status = executeMonsterCommand(command, context, result)) != 0)
		return status;
	if ((status = executeTimerCommand(command, context, result)) != 0)
		return status;
	if ((status = executeExecListCommand(command, context, policy, result)) != 0)
		return status;
	if ((status = executeModalCommand(command, context, result)) != 0)
		return status;
	if ((status = executePlayerCommand(command, result)) != 0)
		return status;
	if ((status = executeMovementCommand(command, result)) != 0)
		return status;
	if ((status = executeTransitionCommand(command, context, policy, result)) != 0)
		return status;
	// An unknown opcode is treated as a step without effect, so the chain still goes on to its
	// argument 4.
	debug(1, "Quorvaine: unsupported startup command '%s' for %s '%s', continuing", command.opcode.c_str(), context.context, safe(context.source));
	return kCommandContinue;
}

int Script::executeExecListCommand(const CommandRecord &command, const CommandExecutionContext &context, CommandOutputPolicy policy, InteractionResult &result) {
	if (!command.opcode.equalsIgnoreCase("EXEC_LIST"))
		return kCommandNotHandled;
	const ExecListRecord *found = findExecListRecord(command.argument1);
	if (!found) {
		debug(1, "Quorvaine: unresolved exec list for %s '%s' list='%s'", context.context, safe(context.source), command.argument1.c_str());
		return kCommandContinue;
	}
	// Checked before the counter goes up, so kMaxExecListNesting lists may be open at once and one
	// more aborts the run.
	if (_execListNesting >= kMaxExecListNesting) {
		// Lists that name themselves would nest without end; the whole run stops here.
		debug(1, "Quorvaine: exec list nesting limit %u reached for %s '%s' list='%s', stopping the run",
		      kMaxExecListNesting, context.context, safe(context.source), command.argument1.c_str());
		_runAborted = true;
		return kCommandStop;
	}
	// The entries run commands while the loop walks them, and the inner context points at this
	// list's name; a local copy keeps both valid.
	const ExecListRecord list = *found;
	CommandExecutionContext inner;
	inner.context = "exec list entry";
	inner.source = &list.name;
	inner.room = context.room;
	inner.transitions = context.transitions;
	_execListNesting++;
	int status = kCommandContinue;
	for (const Common::String &entry : list.entries) {
		executeCommandChain(entry, inner, policy, result);
		// executeCommandChain returns no status, so the list judges by the result. A SHOW_TEXT in
		// the first entry leaves a text, and the remaining entries are dropped. The test sees the
		// whole run: a nextRoom set before the list began also stops it after its first entry.
		if (_runAborted || hasDeferredInteractionOutputs(result, policy)) {
			// Passed on to the calling chain, which then does not follow the argument 4 of its
			// EXEC_LIST command either.
			status = kCommandStop;
			break;
		}
	}
	_execListNesting--;
	return status;
}

} // namespace Quorvaine
