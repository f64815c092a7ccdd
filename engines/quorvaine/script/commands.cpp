// The script command set: thirteen families, each recognising its own opcode words.

#include "quorvaine/script/script.h"

#include "common/debug.h"

#include "quorvaine/script/script_random.h"

namespace Quorvaine {

namespace {

// Carries out single script commands. Each family method compares the opcode, ignoring case, and
// returns kCommandNotHandled for a word of another family, so executeCommand can try the families
// in turn. Changes to the world go straight into the run-time tables, while work for the room,
// screen, sound or game flow is only noted in the InteractionResult shared by the whole run. A
// command that hands control to the game, such as a dialogue or a cutscene, returns kCommandStop.
// A missing animation, region, NPC or monster is logged and the chain continues.
bool is(const CommandRecord &c, const char *word) {
	return c.opcode.equalsIgnoreCase(word);
}

// Turns a null context string into an empty one, so it can be passed to a %s format.
const char *safe(const Common::String *s) {
	return s ? s->c_str() : "";
}

// An empty argument gives -1, the AudioCommand value for "no slot", which keeps a missing slot
// distinct from slot 0.
int slotArgument(const Common::String &arg) {
	return arg.empty() ? -1 : parseAsciiIntOrZero(arg);
}

// Running a command does not consult this table: the families compare the words themselves. A new
// opcode therefore needs an entry here as well as a branch in its family, or isKnownOpcode denies
// a word that executes.
const char *const kKnownOpcodes[] = {
	"CHECK_FLAG", "CHECK_PERC", "SET_FLAG",
	"SPOOL_MUSIC", "START_WAV", "START_SINGLE_WAV", "LOAD_WAV", "PLAY_WAV", "DELETE_WAV", "CHANGE_CD",
	"ADD", "DELETE", "ADD2INV",
	"SET_ANIM",
	"SET_REGION",
	"SET_NPC", "KILL_NPC", "MONSTERFY",
	"SET_MONSTER",
	"SET_TIMER", "KILL_TIMER",
	"EXEC_LIST",
	"START_DIALOG", "GOFLIC", "SHOW_TEXT", "CHANGE_LIGHTING",
	"HEAL_PC", "ADJ_HP", "ADD_NAILS", "ADD_SHOTGUN_SHELLS", "ADD_GASCANS", "PC_CHANGE_WEAPON", "KILL_PC", "PAUSE_PC", "RESUME_PC",
	"MOVE_BM2PCZ", "PC_GOTO_XZ", "PC_GOTO_Z",
	"GODEATHFLIC", "END_DEMO", "CLOSEUP", "CHANGE_ROOM", "EXIT_CLOSEUP"
};

// The loadout whose counter an ammunition opcode fills, or 0.
int combatResourceForOpcode(const Common::String &opcode) {
	if (opcode.equalsIgnoreCase("ADD_NAILS"))
		return 2;
	if (opcode.equalsIgnoreCase("ADD_SHOTGUN_SHELLS"))
		return 3;
	if (opcode.equalsIgnoreCase("ADD_GASCANS"))
		return 14;
	// Zero doubles as "not an ammunition opcode"; both callers test for it, so no loadout handled
	// here may be numbered 0.
	return 0;
}

} // namespace

bool Script::isKnownOpcode(const Common::String &opcode) {
	for (const char *w : kKnownOpcodes)
		if (opcode.equalsIgnoreCase(w))
			return true;
	return false;
}

// Any other word, an empty argument included, counts as false.
bool Script::isTrueArgument(const Common::String &argument) {
	return argument.equalsIgnoreCase("T") || argument.equalsIgnoreCase("ON") || argument.equalsIgnoreCase("TRUE");
}

// Only ever raises the flag. A later command that changes nothing must not hide the change an
// earlier command of the same run made.
void Script::markStateChanged(InteractionResult &result, bool changed) {
	if (changed)
		result.stateChanged = true;
}

// Raises currentRoomChanged only together with stateChanged, so a command that left its record as
// it was does not mark the room as changed.
void Script::markStateChangedInRoom(InteractionResult &result, bool changed, bool inRoom) {
	markStateChanged(result, changed);
	if (changed && inRoom)
		result.currentRoomChanged = true;
}

// Without a context room nothing matches, not even a record whose own room name is empty.
bool Script::isContextRoom(const Common::String *contextRoom, const Common::String &roomName) {
	return contextRoom && !contextRoom->empty() && contextRoom->equalsIgnoreCase(roomName);
}

// Keeps one copy per timer, compared by name without case. If a run does SET_TIMER A ON and then
// KILL_TIMER A, the list holds a single entry with A as it was before the SET_TIMER.
void Script::recordTimerChange(InteractionResult &result, const TimerRecord *timerCopy, bool changed) {
	if (!changed || !timerCopy || timerCopy->name.empty())
		return;
	for (const TimerRecord &t : result.timerChanges)
		if (t.name.equalsIgnoreCase(timerCopy->name))
			return;
	result.timerChanges.push_back(*timerCopy);
}

// Queues the sound operation and returns true, or returns false with the list untouched, which
// lets executeAudioCommand go on to its remaining opcodes. LOAD_WAV has its slot in the second
// argument, after the file name; PLAY_WAV and DELETE_WAV name only a slot, in the first.
bool Script::appendAudioCommandForOpcode(const CommandRecord &command, Common::Array<AudioCommand> &list) {
	AudioCommand a;
	if (is(command, "START_WAV")) {
		a.kind = AudioCommand::kPlaySound;
		a.fileName = command.argument1;
	} else if (is(command, "START_SINGLE_WAV")) {
		a.kind = AudioCommand::kPlaySingleSound;
		a.fileName = command.argument1;
	} else if (is(command, "LOAD_WAV")) {
		a.kind = AudioCommand::kLoadSound;
		a.fileName = command.argument1;
		a.slot = slotArgument(command.argument2);
	} else if (is(command, "PLAY_WAV")) {
		a.kind = AudioCommand::kPlayLoadedSound;
		a.slot = slotArgument(command.argument1);
	} else if (is(command, "DELETE_WAV")) {
		a.kind = AudioCommand::kDeleteLoadedSound;
		a.slot = slotArgument(command.argument1);
	} else {
		return false;
	}
	list.push_back(a);
	return true;
}

bool Script::isCombatResourceOpcode(const Common::String &opcode) {
	return combatResourceForOpcode(opcode) != 0;
}

// The caller presets nextTag to argument 4. The two CHECK opcodes overwrite it with argument 2 or
// 3, so their argument 4 is never followed, while SET_FLAG leaves it alone and continues normally.
int Script::executeBranchCommand(const CommandRecord &c, const CommandExecutionContext &ctx, InteractionResult &result, Common::String &nextTag) {
	if (is(c, "CHECK_FLAG")) {
		const FlagRecord *f = findRuntimeFlag(c.argument1);
		// A flag that was never set has no record and reads as false.
		const bool value = f && f->value;
		debugC(3, kScriptDebugChains, "Quorvaine: %s '%s' flag '%s' -> %d", ctx.context, safe(ctx.source), c.argument1.c_str(), value);
		nextTag = value ? c.argument2 : c.argument3;
		return kCommandContinue;
	}
	if (is(c, "CHECK_PERC")) {
		// With 30, draws 0 to 29 lead to argument 2 and draws from 30 up to argument 3. The clamp
		// turns 250 into 100, which every draw up to 99 passes; at 0 not even a draw of 0 passes.
		const int percent = CLIP(parseAsciiIntOrZero(c.argument1), 0, 100);
		const int draw = (int)scriptRandomNumber(99);
		nextTag = draw < percent ? c.argument2 : c.argument3;
		return kCommandContinue;
	}
	if (is(c, "SET_FLAG")) {
		const bool value = isTrueArgument(c.argument2);
		FlagRecord *f = findRuntimeFlag(c.argument1);
		const bool existed = f != nullptr;
		bool old = false, changed;
		if (f) {
			old = f->value;
			f->value = value;
			changed = old != value;
		} else {
			// The first SET_FLAG of an unknown name creates the record. That counts as a change
			// even when the value is false, because the table has grown.
			FlagRecord r;
			r.name = c.argument1;
			r.value = value;
			runtimeFlags.push_back(r);
			changed = true;
		}
		debugC(1, kScriptDebugState, "Quorvaine: %s '%s' SET_FLAG '%s' %d -> %d existed=%d changed=%d",
		       ctx.context, safe(ctx.source), c.argument1.c_str(), old, value, existed, changed);
		markStateChanged(result, changed);
		return kCommandContinue;
	}
	return kCommandNotHandled;
}

int Script::executeAudioCommand(const CommandRecord &c, const CommandExecutionContext &ctx, InteractionResult &result) {
	// A later SPOOL_MUSIC in the same run replaces this one, whereas the sound operations below
	// are queued in order.
	if (is(c, "SPOOL_MUSIC")) {
		result.music = c.argument1;
		return kCommandContinue;
	}
	if (appendAudioCommandForOpcode(c, result.audioCommands))
		return kCommandContinue;
	if (is(c, "CHANGE_CD")) {
		// Disc numbers start at 1. A smaller number is logged and leaves cdChangeDisc alone, since
		// 0 there means that no change was asked for.
		const int disc = parseAsciiIntOrZero(c.argument1);
		if (disc < 1)
			debug(1, "Quorvaine: invalid CHANGE_CD target '%s' for %s '%s'", c.argument1.c_str(), ctx.context, safe(ctx.source));
		else
			result.cdChangeDisc = disc;
		return kCommandContinue;
	}
	return kCommandNotHandled;
}

// ADD and DELETE switch the visibility of an object found by owner and id; ADD2INV is given only
// an id and moves the object to the inventory.
int Script::executeObjectCommand(const CommandRecord &c, const CommandExecutionContext &ctx, InteractionResult &result) {
	const bool add = is(c, "ADD");
	if (add || is(c, "DELETE")) {
		ObjectRecord *o = findRuntimeObject(c.argument1, c.argument2);
		if (!o) {
			debug(1, "Quorvaine: unresolved object for %s '%s' owner='%s' object='%s'", ctx.context, safe(ctx.source),
			      c.argument1.c_str(), c.argument2.c_str());
			return kCommandContinue;
		}
		const bool inRoom = isContextRoom(ctx.room, o->owner);
		// Both visibility fields must already hold the wanted value for the command to count as no
		// change. This has to be worked out before the next line overwrites them.
		const bool changed = !(o->visible == add && o->runtimeVisible == add);
		o->visible = o->runtimeVisible = add;
		// An object shown while the inventory owns it also gets identShown, just as a pickup in
		// resolveObjectInteraction does.
		if (add && o->owner.equalsIgnoreCase(kInventoryOwnerName))
			o->identShown = true;
		markStateChangedInRoom(result, changed, inRoom);
		return kCommandContinue;
	}
	if (is(c, "ADD2INV")) {
		const ObjectRecord *o = findRuntimeObject(Common::String(), c.argument1);
		// The owner is compared before the object goes to the inventory. Afterwards the owner may
		// no longer name the room, and the room would not learn that one of its objects left.
		const bool inRoom = o && isContextRoom(ctx.room, o->owner);
		const bool changed = addRuntimeObjectToInventory(c.argument1);
		markStateChangedInRoom(result, changed, inRoom);
		return kCommandContinue;
	}
	return kCommandNotHandled;
}

int Script::executeAnimationCommand(const CommandRecord &c, const CommandExecutionContext &ctx, InteractionResult &result) {
	if (!is(c, "SET_ANIM"))
		return kCommandNotHandled;
	AnimRecord *a = findRuntimeAnim(c.argument1);
	if (!a) {
		debug(1, "Quorvaine: unresolved anim for %s '%s' anim='%s'", ctx.context, safe(ctx.source), c.argument1.c_str());
		return kCommandContinue;
	}
	const bool animating = isTrueArgument(c.argument2);
	const bool shown = isTrueArgument(c.argument3);
	// The resume frame is kept unless the animation starts afresh. One already shown with frame 7
	// stays at 7; a hidden one that becomes shown starts at 0; a shown one at -1 goes to 0 only if
	// it is also to animate, so a still one keeps -1.
	int frame = a->resumeFrame;
	if (shown && (!a->shown || (animating && a->resumeFrame < 0)))
		frame = 0;
	// Compares all five fields before they are written, so repeating the same SET_ANIM reports no
	// change.
	const bool changed = !(a->animating == animating && a->shown == shown && a->runtimeAnimating == animating &&
	                       a->runtimeShown == shown && a->resumeFrame == frame);
	// The plain and the run-time fields are written together and must agree after the command.
	a->animating = a->runtimeAnimating = animating;
	a->shown = a->runtimeShown = shown;
	a->resumeFrame = frame;
	markStateChangedInRoom(result, changed, isContextRoom(ctx.room, a->room));
	return kCommandContinue;
}

int Script::executeRegionCommand(const CommandRecord &c, const CommandExecutionContext &ctx, InteractionResult &result) {
	if (!is(c, "SET_REGION"))
		return kCommandNotHandled;
	RegionRecord *r = findRuntimeRegion(c.argument1);
	if (!r) {
		debug(1, "Quorvaine: unresolved region for %s '%s' region='%s'", ctx.context, safe(ctx.source), c.argument1.c_str());
		return kCommandContinue;
	}
	// Only the word F disables a region; an empty argument enables it. This is the reverse default
	// of isTrueArgument, where an unlisted word means false.
	const bool enabled = !c.argument2.equalsIgnoreCase("F");
	const bool changed = r->enabled != enabled;
	r->enabled = enabled;
	markStateChangedInRoom(result, changed, isContextRoom(ctx.room, r->room));
	return kCommandContinue;
}

// SET_NPC writes two switches directly. KILL_NPC and MONSTERFY share one path, in which the death
// is either queued or finished at once.
int Script::executeNpcCommand(const CommandRecord &c, const CommandExecutionContext &ctx, InteractionResult &result) {
	const bool setNpc = is(c, "SET_NPC");
	const bool kill = is(c, "KILL_NPC") || is(c, "MONSTERFY");
	if (!setNpc && !kill)
		return kCommandNotHandled;
	NpcRecord *n = findRuntimeNpc(c.argument1);
	if (!n) {
		debug(1, "Quorvaine: unresolved npc for %s '%s' npc='%s'", ctx.context, safe(ctx.source), c.argument1.c_str());
		return kCommandContinue;
	}
	// Taken before the death handling runs, so the answer describes the room the NPC was in when
	// the command came.
	const bool inRoom = isContextRoom(ctx.room, n->room);
	bool changed;
	if (setNpc) {
		const bool active = isTrueArgument(c.argument2);
		const bool visible = isTrueArgument(c.argument3);
		changed = n->active != active || n->visible != visible;
		n->active = active;
		n->visible = visible;
	} else {
		const int damageType = parseDeathDamageType(c.argument2);
		// The death is put off only while a deferral is in force and the NPC is live in the
		// context room: active, visible, not already dying or turned, and with no run-time state
		// under way. In every other case it is finished immediately.
		const bool deferred = deferredLiveNpcDeathDepth > 0 && inRoom && n->active && n->visible && !n->deathOrMonsterfy && n->runtimeState < 0;
		// A copy, because n points into a run-time table and the calls below work on that table by
		// name.
		const Common::String name = n->name;
		if (deferred)
			changed = queueRuntimeNpcDeathOrMonsterfy(name, damageType);
		else
			changed = finalizeRuntimeNpcDeathOrMonsterfy(name, damageType, false, -1, INT32_MAX);
	}
	markStateChangedInRoom(result, changed, inRoom);
	return kCommandContinue;
}

int Script::executeMonsterCommand(const CommandRecord &c, const CommandExecutionContext &ctx, InteractionResult &result) {
	if (!is(c, "SET_MONSTER"))
		return kCommandNotHandled;
	// The lookup takes a whole record: the name from the script, the room from the context, and
	// base index -1 for "no base monster given".
	MonsterRecord query;
	query.name = c.argument1;
	query.room = ctx.room ? *ctx.room : Common::String();
	query.baseIndex = -1;
	MonsterRecord *m = findRuntimeMonster(query);
	if (!m) {
		debug(1, "Quorvaine: unresolved monster for %s '%s' monster='%s'", ctx.context, safe(ctx.source), c.argument1.c_str());
		return kCommandContinue;
	}
	const bool active = isTrueArgument(c.argument2);
	const bool shown = isTrueArgument(c.argument3);
	const bool changed = !(m->active == active && m->visible == shown);
	m->active = active;
	// An active monster is visible whatever the third argument says; an inactive one is visible
	// only if that argument is true.
	m->visible = active || shown;
	// Activating or hiding a monster drops its spawned mark and run-time state. Arguments T F and
	// F F both reset them; F T, an inactive monster left in view, keeps them.
	if (active || !m->visible) {
		m->spawned = false;
		m->runtimeState = -1;
	}
	// Reactivating a dead monster gives it full hit points. One that is merely wounded, say with 5
	// left, keeps its 5.
	if (active && m->hp <= 0)
		m->hp = m->maxHp;
	markStateChangedInRoom(result, changed, isContextRoom(ctx.room, m->room));
	return kCommandContinue;
}

int Script::executeTimerCommand(const CommandRecord &c, const CommandExecutionContext &ctx, InteractionResult &result) {
	const bool set = is(c, "SET_TIMER");
	if (!set && !is(c, "KILL_TIMER"))
		return kCommandNotHandled;
	const TimerRecord *timer = findRuntimeTimer(c.argument1);
	// The copy must be made before setRuntimeTimerEnabled, as recordTimerChange stores the timer
	// as it was before the change. After that call the pointer is only tested for null, not read
	// through.
	TimerRecord copy;
	if (timer)
		copy = *timer;
	// SET_TIMER enables only on the word ON; T or TRUE, accepted by other commands, disable the
	// timer like any other word.
	const bool enabled = set && c.argument2.equalsIgnoreCase("ON");
	const bool changed = setRuntimeTimerEnabled(c.argument1, enabled);
	const bool inRoom = timer && isContextRoom(ctx.room, copy.room);
	markStateChangedInRoom(result, changed, inRoom);
	recordTimerChange(result, timer ? &copy : nullptr, changed);
	return kCommandContinue;
}

// These commands stop the chain and leave the tag from argument 4 in the result, so that the
// script can be resumed there. START_DIALOG uses afterDialogueTag, the others continuationTag.
int Script::executeModalCommand(const CommandRecord &c, const CommandExecutionContext &ctx, InteractionResult &result) {
	if (is(c, "START_DIALOG")) {
		// With no NPC named there is no dialogue to wait for, so the chain goes straight on to
		// argument 4.
		if (c.argument1.empty())
			return kCommandContinue;
		result.dialogueNpc = c.argument1;
		result.afterDialogueTag = c.argument4;
		return kCommandStop;
	}
	if (is(c, "GOFLIC")) {
		result.cutscene = c.argument1;
		result.continuationTag = c.argument4;
		return kCommandStop;
	}
	if (is(c, "SHOW_TEXT")) {
		// Without a text there would be nothing to resume from, so a missing record must not stop
		// the chain.
		if (!resolveTextRecord(c.argument1, result.text)) {
			debug(1, "Quorvaine: unresolved SHOW_TEXT record for %s '%s' key='%s'", ctx.context, safe(ctx.source), c.argument1.c_str());
			return kCommandContinue;
		}
		result.continuationTag = c.argument4;
		return kCommandStop;
	}
	if (is(c, "CHANGE_LIGHTING")) {
		static const char *const kModes[] = { "DIM", "NORMAL", "NONE", "FADE_IN" };
		bool known = false;
		for (int i = 0; i < 4; i++) {
			if (c.argument1.equalsIgnoreCase(kModes[i])) {
				// The order of kModes has to match the LightingMode enum, which starts at 1: DIM
				// gives 1 and FADE_IN, at index 3, gives 4.
				result.lightingMode = i + 1;
				known = true;
				break;
			}
		}
		if (!known)
			debug(1, "Quorvaine: unsupported CHANGE_LIGHTING mode '%s' for %s '%s', preserving control flow", c.argument1.c_str(), ctx.context, safe(ctx.source));
		// Done for an unknown mode too, which thus changes no lighting but still passes the rest
		// of the script on.
		result.continuationTag = c.argument4;
		return kCommandStop;
	}
	return kCommandNotHandled;
}

int Script::executePlayerCommand(const CommandRecord &c, InteractionResult &result) {
	if (is(c, "HEAL_PC") || is(c, "ADJ_HP")) {
		markStateChanged(result, adjustPlayerCurrentHitPoints(parseAsciiIntOrZero(c.argument1)));
		return kCommandContinue;
	}
	// Ammunition opcodes share one path: the loadout number selects both the counter and its
	// pickup limit.
	const int loadout = combatResourceForOpcode(c.opcode);
	if (loadout) {
		markStateChanged(result, adjustPlayerCombatResourceCount(loadout, parseAsciiIntOrZero(c.argument1),
		                                                         resolveCombatResourcePickupMax(loadout), c.opcode.asUppercase()));
		return kCommandContinue;
	}
	if (is(c, "PC_CHANGE_WEAPON")) {
		// A weapon change counts as a change of the current room, whichever room the context
		// names.
		markStateChangedInRoom(result, setPlayerCombatLoadout(parseAsciiIntOrZero(c.argument1)), true);
		return kCommandContinue;
	}
	if (is(c, "KILL_PC")) {
		const bool changed = setPlayerCurrentHitPoints(0);
		// Set even when the hit points were already 0 and nothing changed, so the death request
		// does not depend on stateChanged. The chain goes on after it.
		result.killPlayer = true;
		result.playerDeathDamageType = parseDeathDamageType(c.argument1);
		markStateChanged(result, changed);
		return kCommandContinue;
	}
	if (is(c, "PAUSE_PC")) {
		markStateChanged(result, setPlayerControlPaused(true));
		return kCommandContinue;
	}
	if (is(c, "RESUME_PC")) {
		markStateChanged(result, setPlayerControlPaused(false));
		return kCommandContinue;
	}
	return kCommandNotHandled;
}

// Nothing moves here; the requests wait in the result. PC_GOTO_XZ and PC_GOTO_Z write the same
// playerGotoZ, so the later of the two decides it.
int Script::executeMovementCommand(const CommandRecord &c, InteractionResult &result) {
	if (is(c, "MOVE_BM2PCZ")) {
		result.moveBitmapToPlayerZ = c.argument1;
		return kCommandContinue;
	}
	if (is(c, "PC_GOTO_XZ")) {
		result.playerGotoXZRequested = true;
		result.playerGotoX = parseAsciiIntOrZero(c.argument1);
		result.playerGotoZ = parseAsciiIntOrZero(c.argument2);
		return kCommandContinue;
	}
	if (is(c, "PC_GOTO_Z")) {
		result.playerGotoZRequested = true;
		result.playerGotoZ = parseAsciiIntOrZero(c.argument1);
		return kCommandContinue;
	}
	return kCommandNotHandled;
}

int Script::executeTransitionCommand(const CommandRecord &c, const CommandExecutionContext &ctx, CommandOutputPolicy policy, InteractionResult &result) {
	const bool closeup = is(c, "CLOSEUP");
	if (closeup || is(c, "CHANGE_ROOM")) {
		// A room change needs both a context that permits transitions and the interaction policy.
		// The chain continues either way, so commands behind CHANGE_ROOM still run and a later
		// transition replaces this one.
		if (ctx.transitions && policy == kInteractionOutputs) {
			result.nextRoom = c.argument1;
			result.transitionKind = closeup ? InteractionResult::kTransitionCloseup : InteractionResult::kTransitionRoomChange;
		} else {
			debugC(1, kScriptDebugChains, "Quorvaine: skipped transition opcode '%s' while processing %s '%s'", c.opcode.c_str(), ctx.context, safe(ctx.source));
		}
		return kCommandContinue;
	}
	if (is(c, "GODEATHFLIC")) {
		if (policy == kRoomExitOutputs) {
			debug(1, "Quorvaine: unsupported startup command '%s' for %s '%s' without menu-exit context", c.opcode.c_str(), ctx.context, safe(ctx.source));
		} else if (!ctx.transitions) {
			debugC(1, kScriptDebugChains, "Quorvaine: skipped transition opcode '%s' while processing %s '%s'", c.opcode.c_str(), ctx.context, safe(ctx.source));
		} else {
			result.deathCutscene = c.argument1;
			result.returnToMainMenu = true;
		}
		// Stops the chain even where the cutscene itself was refused, so nothing behind
		// GODEATHFLIC runs in any context.
		return kCommandStop;
	}
	if (is(c, "END_DEMO")) {
		result.endDemo = true;
		return kCommandStop;
	}
	if (is(c, "EXIT_CLOSEUP")) {
		result.exitCloseup = true;
		return kCommandContinue;
	}
	return kCommandNotHandled;
}

} // namespace Quorvaine
