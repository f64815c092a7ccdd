/*
 * Implements debugging commands that print to the console and act on the running engine through
 * g_engine. Handlers check their arguments and the engine's state before acting, and return true,
 * which keeps the debugger open. A hand-made command or a room jump is only requested from the
 * engine, which may refuse it. The action inspector builds a temporary room set-up and passes each
 * object's tag to a recursive tracer that reads the script without running it. The room jump
 * gathers names from the disc scripts and sorts them; both its listing and its lookup depend on
 * that order.
 */
#include "quorvaine/console.h"

#include "common/algorithm.h"

#include "quorvaine/quorvaine.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kNotActive = "Quorvaine engine is not active\n";

// Opcodes at which a trace ends: the tracer marks them and does not follow their argument4, even
// if it holds a tag. Adding an opcode here therefore hides whatever it chains to.
bool isTerminalOpcode(const Common::String &opcode) {
	static const char *const kTerminal[] = { "START_DIALOG", "GOFLIC", "GODEATHFLIC", "SHOW_TEXT", "PC_GOTO_XZ", "CHANGE_LIGHTING" };
	for (uint i = 0; i < (uint)ARRAYSIZE(kTerminal); i++) {
		if (opcode.equalsIgnoreCase(kTerminal[i]))
			return true;
	}
	return false;
}

// The first record wins if a tag occurs twice, and case is ignored. The result points into the
// script's array, so it must not be kept past a change to that array.
const CommandRecord *findCommand(const Script &script, const Common::String &tag) {
	const Common::Array<CommandRecord> &commands = script.getCommands();
	for (uint i = 0; i < commands.size(); i++) {
		if (commands[i].tag.equalsIgnoreCase(tag))
			return &commands[i];
	}
	return nullptr;
}

const ExecListRecord *findExecList(const Script &script, const Common::String &name) {
	const Common::Array<ExecListRecord> &lists = script.getExecLists();
	for (uint i = 0; i < lists.size(); i++) {
		if (lists[i].name.equalsIgnoreCase(name))
			return &lists[i];
	}
	return nullptr;
}

// One depth-first walk through the script's commands. _visiting catches cycles, the depth limit
// bounds nested branches, and the step budget bounds long chains and trees that reach the same
// tags repeatedly. An object serves a single walk, since neither the budget nor the stop flag is
// ever reset.
class ActionTrace {
public:
	explicit ActionTrace(const Script &script) : _script(script), _budget(kTraceStepBudget), _stopped(false) {}

	void emit(uint depth, const Common::String &text) {
		if (_stopped)
			return;
		Common::String line;
		for (uint i = 0; i < depth; i++)
			line += "  ";
		// With 256 lines stored, the next call adds the truncation line as the 257th and sets
		// _stopped. From then on emit and trace return at once, so the loops still running further
		// up the recursion add nothing.
		if (_lines.size() < kTraceMaxLines) {
			line += text;
		} else {
			line += "... command chain truncated ...";
			_stopped = true;
		}
		_lines.push_back(line);
	}

	// Prints one command, then recurses into what it leads to. Branches are indented further,
	// while a follow-on tag in argument4 stays at the same depth, so a chain reads as a flat
	// sequence. An empty tag ends the path without a line.
	void trace(const Common::String &tag, uint depth) {
		if (_stopped || tag.empty())
			return;
		// This and the next two checks return before the tag is pushed, so they must not pop.
		// Every exit after the push has to.
		if (_budget == 0) {
			emit(depth, Common::String::format("tag '%s': step limit reached", tag.c_str()));
			return;
		}
		// The walk starts at depth 1. A flag branch adds one level, a chance branch or list entry
		// two, and a chain none, so only the step budget holds back a long chain without a loop.
		if (depth > kTraceMaxDepth) {
			emit(depth, Common::String::format("tag '%s': branch depth limit reached", tag.c_str()));
			return;
		}
		// Holds just the tags on the current path, not all those seen. A tag used by two sibling
		// branches is thus printed twice, while A leading to B and back to A is reported at the
		// second A.
		for (uint i = 0; i < _visiting.size(); i++) {
			if (_visiting[i].equalsIgnoreCase(tag)) {
				emit(depth, Common::String::format("tag '%s': loop detected", tag.c_str()));
				return;
			}
		}
		_visiting.push_back(tag);
		// A tag that turns out to be unresolved costs a step too. After 128 steps, the next tag
		// gets the step limit line instead.
		_budget--;

		const CommandRecord *command = findCommand(_script, tag);
		if (!command) {
			emit(depth, Common::String::format("tag '%s': unresolved", tag.c_str()));
			_visiting.pop_back();
			return;
		}

		Common::String head = Common::String::format("tag '%s': %s", tag.c_str(), command->opcode.c_str());
		const Common::String summary = summarizeCommand(*command);
		if (!summary.empty())
			head += " " + summary;
		const bool terminal = isTerminalOpcode(command->opcode);
		if (terminal)
			head += " [terminal]";
		emit(depth, head);

		const Common::String &op = command->opcode;
		if (op.equalsIgnoreCase("CHECK_FLAG")) {
			// The flag is read at the time of the trace, so only the branch it selects now is
			// shown; the same object may trace differently after the flag changes. argument4 is
			// not followed for this opcode.
			const bool value = _script.getFlagValue(command->argument1);
			const Common::String &branch = value ? command->argument2 : command->argument3;
			emit(depth + 1, Common::String::format("resolved flag '%s'=%d -> '%s'", command->argument1.c_str(), value ? 1 : 0,
			                                       branch.c_str()));
			trace(branch, depth + 1);
		} else if (op.equalsIgnoreCase("CHECK_PERC")) {
			// The outcome of a chance check cannot be known here, so both branches are traced,
			// each under its own heading line and one level deeper than it. An empty branch gets
			// no heading.
			if (!command->argument2.empty()) {
				emit(depth + 1, Common::String::format("success branch -> '%s'", command->argument2.c_str()));
				trace(command->argument2, depth + 2);
			}
			if (!command->argument3.empty()) {
				emit(depth + 1, Common::String::format("failure branch -> '%s'", command->argument3.c_str()));
				trace(command->argument3, depth + 2);
			}
		} else if (op.equalsIgnoreCase("EXEC_LIST")) {
			const ExecListRecord *list = findExecList(_script, command->argument1);
			if (!list) {
				emit(depth + 1, Common::String::format("exec list '%s': unresolved", command->argument1.c_str()));
			} else if (list->entries.empty()) {
				emit(depth + 1, Common::String::format("exec list '%s': empty", list->name.c_str()));
			} else {
				for (uint i = 0; i < list->entries.size(); i++) {
					emit(depth + 1, Common::String::format("entry[%u] -> '%s'", i, list->entries[i].c_str()));
					trace(list->entries[i], depth + 2);
				}
			}
			// The follow-on tag comes after all entries and at the command's own depth. It is also
			// followed when the list was unresolved or empty.
			if (!command->argument4.empty())
				trace(command->argument4, depth);
		} else if (!terminal && !command->argument4.empty()) {
			trace(command->argument4, depth);
		}
		// The pop comes after the chain has been followed, not before. Otherwise a chain leading
		// back to this tag would not be recognised as a loop and would run until the step budget
		// was spent.
		_visiting.pop_back();
	}

	const Common::StringArray &lines() const { return _lines; }

private:
	const Script &_script;
	uint _budget;
	bool _stopped;
	Common::StringArray _visiting;
	Common::StringArray _lines;
};

struct RoomEntry {
	Common::String name;
	int disc;
};

// Orders by name without regard to case, then by disc. Equal names become neighbours, which the
// GOTO_ROOM listing needs for grouping, and the lowest disc comes first, which makes it the
// default target.
bool roomEntryLess(const RoomEntry &a, const RoomEntry &b) {
	const int c = a.name.compareToIgnoreCase(b.name);
	return c != 0 ? c < 0 : a.disc < b.disc;
}

// Skips unnamed rooms and names already recorded for the same disc, keeping the first spelling. A
// name found on another disc still gets its own entry, so the discs can be listed and chosen
// separately.
void addRoomEntries(const Script &script, int disc, Common::Array<RoomEntry> &entries) {
	const Common::Array<RoomRecord> &rooms = script.getRooms();
	for (uint i = 0; i < rooms.size(); i++) {
		if (rooms[i].name.empty())
			continue;
		bool known = false;
		for (uint j = 0; j < entries.size() && !known; j++)
			known = entries[j].disc == disc && entries[j].name.equalsIgnoreCase(rooms[i].name);
		if (!known) {
			RoomEntry entry;
			entry.name = rooms[i].name;
			entry.disc = disc;
			entries.push_back(entry);
		}
	}
}

// A true result also guarantees that getScript() is not null, which the callers rely on when they
// dereference it. They must check g_engine before calling.
bool isRoomActive(const QuorvaineEngine &engine) {
	return engine.getScript() && engine.hasCurrentSaveRoomState();
}

} // End of anonymous namespace

// Labels the arguments by their role for the known opcodes and falls back to a plain list for the
// rest. It serves both the trace and the DEBUG_COMMAND reply, so a change shows in both.
Common::String summarizeCommand(const CommandRecord &command) {
	const Common::String &op = command.opcode;
	if (op.equalsIgnoreCase("CHECK_FLAG"))
		return Common::String::format("flag='%s' true='%s' false='%s'", command.argument1.c_str(), command.argument2.c_str(),
		                              command.argument3.c_str());
	if (op.equalsIgnoreCase("CHECK_PERC"))
		return Common::String::format("threshold='%s' success='%s' failure='%s'", command.argument1.c_str(),
		                              command.argument2.c_str(), command.argument3.c_str());
	if (op.equalsIgnoreCase("EXEC_LIST"))
		return Common::String::format("list='%s' next='%s'", command.argument1.c_str(), command.argument4.c_str());
	if (op.equalsIgnoreCase("START_WAV") || op.equalsIgnoreCase("START_SINGLE_WAV"))
		return Common::String::format("path='%s' next='%s'", command.argument1.c_str(), command.argument4.c_str());
	if (op.equalsIgnoreCase("LOAD_WAV"))
		return Common::String::format("path='%s' slot='%s' next='%s'", command.argument1.c_str(), command.argument2.c_str(),
		                              command.argument4.c_str());
	if (op.equalsIgnoreCase("PLAY_WAV") || op.equalsIgnoreCase("DELETE_WAV"))
		return Common::String::format("slot='%s' next='%s'", command.argument1.c_str(), command.argument4.c_str());
	if (command.argument1.empty() && command.argument2.empty() && command.argument3.empty() && command.argument4.empty())
		return Common::String();
	return Common::String::format("args=['%s','%s','%s','%s']", command.argument1.c_str(), command.argument2.c_str(),
	                              command.argument3.c_str(), command.argument4.c_str());
}

// An empty tag is handled here because the tracer would return no lines at all for it. Starting at
// depth 1 indents the tree below the object line that DEBUG_ACTIONS prints first.
Common::StringArray traceActionTag(const Script &script, const Common::String &tag) {
	if (tag.empty())
		return Common::StringArray(1, Common::String("  <no action tag>"));
	ActionTrace trace(script);
	trace.trace(tag, 1);
	return trace.lines();
}

// argv[0] is the console command itself, argv[1] the opcode, and the rest fill argument1 to
// argument4 in order. The record is cleared first but may be partly filled on failure, so callers
// should use it only after true.
bool parseDebugCommandWords(int argc, const char **argv, CommandRecord &command, Common::String &error) {
	command = CommandRecord();
	if (argc < 2) {
		error = "Missing opcode";
		return false;
	}
	command.opcode = argv[1];
	Common::String *fields[4] = { &command.argument1, &command.argument2, &command.argument3, &command.argument4 };
	uint used = 0;
	for (int i = 2; i < argc; i++) {
		const Common::String word(argv[i]);
		// CHAIN sets argument4 without the arguments between having to be typed. For "START_WAV
		// a.wav CHAIN NEXT", argument1 is a.wav, argument2 and argument3 stay empty and argument4
		// is NEXT. The word itself can therefore not be passed as an ordinary argument.
		if (word.equalsIgnoreCase("CHAIN")) {
			if (i + 1 >= argc) {
				error = "CHAIN requires an action tag";
				return false;
			}
			if (i + 2 < argc) {
				error = "CHAIN must be the final option";
				return false;
			}
			command.argument4 = argv[i + 1];
			return true;
		}
		if (used >= 4) {
			error = "Too many command arguments";
			return false;
		}
		*fields[used++] = word;
	}
	return true;
}

Console::Console() {
	registerCmd("about", WRAP_METHOD(Console, Cmd_about));
	registerCmd("DEBUG_COMBAT", WRAP_METHOD(Console, Cmd_debugCombat));
	registerCmd("DEBUG_PATHFINDING", WRAP_METHOD(Console, Cmd_debugPathfinding));
	registerCmd("DEBUG_TIMERS", WRAP_METHOD(Console, Cmd_debugTimers));
	registerCmd("DEBUG_ACTIONS", WRAP_METHOD(Console, Cmd_debugActions));
	registerCmd("DEBUG_COMMAND", WRAP_METHOD(Console, Cmd_debugCommand));
	registerCmd("DEBUG_ROOM", WRAP_METHOD(Console, Cmd_debugRoom));
	registerCmd("GOTO_ROOM", WRAP_METHOD(Console, Cmd_gotoRoom));
}

Console::~Console() {
}

bool Console::Cmd_about(int argc, const char **argv) {
	(void)argc;
	(void)argv;
	debugPrintf("Quorvaine engine scaffold\n");
	return true;
}

// The toggle is reached only when no extra word was typed and an engine exists, so a usage error
// leaves the overlay as it was. The other three overlay commands follow the same pattern.
bool Console::Cmd_debugCombat(int argc, const char **argv) {
	(void)argv;
	if (argc > 1) {
		debugPrintf("Usage: DEBUG_COMBAT\n");
	} else if (!g_engine) {
		debugPrintf("%s", kNotActive);
	} else {
		debugPrintf("Combat debug overlay %s\n", g_engine->toggleCombatDebugEnabled() ? "enabled" : "disabled");
	}
	return true;
}

bool Console::Cmd_debugRoom(int argc, const char **argv) {
	(void)argv;
	if (argc > 1) {
		debugPrintf("Usage: DEBUG_ROOM\n");
	} else if (!g_engine) {
		debugPrintf("%s", kNotActive);
	} else {
		debugPrintf("Room debug overlay %s\n", g_engine->toggleRoomDebugEnabled() ? "enabled" : "disabled");
	}
	return true;
}

bool Console::Cmd_debugPathfinding(int argc, const char **argv) {
	(void)argv;
	if (argc > 1) {
		debugPrintf("Usage: DEBUG_PATHFINDING\n");
	} else if (!g_engine) {
		debugPrintf("%s", kNotActive);
	} else {
		debugPrintf("Pathfinding debug overlay %s\n", g_engine->togglePathfindingDebugEnabled() ? "enabled" : "disabled");
	}
	return true;
}

bool Console::Cmd_debugTimers(int argc, const char **argv) {
	(void)argv;
	if (argc > 1) {
		debugPrintf("Usage: DEBUG_TIMERS\n");
	} else if (!g_engine) {
		debugPrintf("%s", kNotActive);
	} else {
		debugPrintf("Timer debug overlay %s\n", g_engine->toggleTimerDebugEnabled() ? "enabled" : "disabled");
	}
	return true;
}

// Works on a local set-up built from the saved entrance and room names, so nothing it does to that
// set-up touches the engine's own room.
bool Console::Cmd_debugActions(int argc, const char **argv) {
	(void)argv;
	if (argc > 1) {
		debugPrintf("Usage: DEBUG_ACTIONS\n");
		return true;
	}
	if (!g_engine) {
		debugPrintf("%s", kNotActive);
		return true;
	}
	if (!isRoomActive(*g_engine)) {
		debugPrintf("DEBUG_ACTIONS is only available while a room is active\n");
		return true;
	}
	ResourceManager *resources = g_engine->getResources();
	if (!resources) {
		debugPrintf("Quorvaine resources are not available\n");
		return true;
	}
	const Script &script = *g_engine->getScript();
	const SaveRoomState &saved = g_engine->getCurrentSaveRoomState();
	RoomSetupState setup;
	if (!script.materializeRoomState(saved.entranceName, saved.roomName, setup, *resources)) {
		debugPrintf("Unable to materialize room state for '%s'\n", saved.roomName.c_str());
		return true;
	}
	// Tags are counted in a separate pass because the total is printed ahead of the objects.
	uint tagged = 0;
	for (uint i = 0; i < setup.roomObjects.size(); i++) {
		if (!setup.roomObjects[i].action.empty())
			tagged++;
	}
	debugPrintf("Room '%s' action tags on %u/%u objects\n", setup.roomName.c_str(), tagged, setup.roomObjects.size());
	if (!tagged) {
		debugPrintf("No room objects in '%s' have action tags\n", setup.roomName.c_str());
		return true;
	}
	for (uint i = 0; i < setup.roomObjects.size(); i++) {
		const ObjectRecord &object = setup.roomObjects[i];
		if (object.action.empty())
			continue;
		Common::String line = Common::String::format("Object '%s' owner='%s' visible=%d runtimeVisible=%d operatable=%d action='%s'",
		                                             object.id.c_str(), object.owner.c_str(), object.visible ? 1 : 0,
		                                             object.runtimeVisible ? 1 : 0, object.operatable ? 1 : 0,
		                                             object.action.c_str());
		const Common::String label = script.resolveObjectLabel(object);
		if (!label.empty())
			line += Common::String::format(" label='%s'", label.c_str());
		debugPrintf("%s\n", line.c_str());
		const Common::StringArray lines = traceActionTag(script, object.action);
		for (uint j = 0; j < lines.size(); j++)
			debugPrintf("%s\n", lines[j].c_str());
	}
	return true;
}

bool Console::Cmd_debugCommand(int argc, const char **argv) {
	if (!g_engine) {
		debugPrintf("%s", kNotActive);
		return true;
	}
	if (!isRoomActive(*g_engine)) {
		debugPrintf("DEBUG_COMMAND is only available while a room is active\n");
		return true;
	}
	CommandRecord command;
	Common::String error;
	if (!parseDebugCommandWords(argc, argv, command, error)) {
		debugPrintf("%s\n", error.c_str());
		debugPrintf("Usage: DEBUG_COMMAND <opcode> [arg1] [arg2] [arg3] [arg4]\n");
		debugPrintf("   or: DEBUG_COMMAND <opcode> [arg1] [arg2] [arg3] CHAIN <action_tag>\n");
		return true;
	}
	// Success means only that the engine accepted the request; the command's effects are not known
	// when the reply is printed.
	if (!g_engine->requestDebugCommand(command)) {
		debugPrintf("Unable to queue debug command '%s'\n", command.opcode.c_str());
		return true;
	}
	const Common::String summary = summarizeCommand(command);
	if (summary.empty())
		debugPrintf("Queued debug command %s\n", command.opcode.c_str());
	else
		debugPrintf("Queued debug command %s %s\n", command.opcode.c_str(), summary.c_str());
	return true;
}

// Without arguments it lists the rooms, with a name it jumps to the lowest disc that has the room,
// and with a disc as well it considers that disc alone.
bool Console::Cmd_gotoRoom(int argc, const char **argv) {
	// The length is tested first, so an empty or longer word such as "12" is rejected before its
	// first character is compared.
	if (argc > 3 || (argc == 3 && (strlen(argv[2]) != 1 || argv[2][0] < '1' || argv[2][0] > '3'))) {
		debugPrintf("Usage: GOTO_ROOM [room_name [disc: 1-3]]\n");
		return true;
	}
	if (!g_engine || !g_engine->getScript() || !g_engine->getResources()) {
		debugPrintf("%s", kNotActive);
		return true;
	}
	// Listing needs just a script and resources, while a jump also needs an active room.
	if (argc >= 2 && !isRoomActive(*g_engine)) {
		debugPrintf("GOTO_ROOM is only available while a room is active\n");
		return true;
	}

	Common::Array<RoomEntry> entries;
	const int activeDisc = g_engine->getResources()->getCurrentDisc();
	for (int disc = kMinDisc; disc <= kMaxDisc; disc++) {
		if (disc == activeDisc) {
			addRoomEntries(*g_engine->getScript(), disc, entries);
			continue;
		}
		// Other discs are read through a temporary resource manager and script, so the engine's
		// own manager is not asked to switch. A disc that cannot be selected or whose script does
		// not load is left out of the results.
		ResourceManager resources;
		if (!resources.setCurrentDisc(disc))
			continue;
		Script script;
		if (!script.load(resources))
			continue;
		addRoomEntries(script, disc, entries);
	}
	Common::sort(entries.begin(), entries.end(), roomEntryLess);

	if (argc == 1) {
		debugPrintf("Rooms from available disc scripts (lowest disc is the default):\n");
		// The inner loop advances j past all entries of one name, and i then jumps there. Sorted
		// entries Hall/1, Hall/3 and Yard/2 print as "Hall [1, 3]" and "Yard [2]".
		for (uint i = 0; i < entries.size();) {
			Common::String discs = Common::String::format("%d", entries[i].disc);
			uint j = i + 1;
			for (; j < entries.size() && entries[j].name.equalsIgnoreCase(entries[i].name); j++)
				discs += Common::String::format(", %d", entries[j].disc);
			debugPrintf("  %s [%s]\n", entries[i].name.c_str(), discs.c_str());
			i = j;
		}
		return true;
	}

	// Zero means any disc; it cannot clash with a typed disc, which was limited to 1 to 3 above.
	const int filter = argc == 3 ? argv[2][0] - '0' : 0;
	for (uint i = 0; i < entries.size(); i++) {
		if (!entries[i].name.equalsIgnoreCase(argv[1]) || (filter && entries[i].disc != filter))
			continue;
		// The request uses the script's spelling of the name, not the typed one. Only the first
		// match is tried: if the engine refuses it, later discs are not attempted.
		if (g_engine->requestDebugRoomChange(entries[i].name, entries[i].disc))
			debugPrintf("Queued room change to %s on disc %d\n", entries[i].name.c_str(), entries[i].disc);
		else
			debugPrintf("Unable to queue room change to '%s' on disc %d\n", entries[i].name.c_str(), entries[i].disc);
		return true;
	}
	if (filter)
		debugPrintf("Unknown room target '%s' on disc %d\n", argv[1], filter);
	else
		debugPrintf("Unknown room target '%s' on available discs\n", argv[1]);
	return true;
}

} // End of namespace Quorvaine
