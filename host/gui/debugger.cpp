/*
 * Keeps a debugging console's state: a table of commands, a table of variables bound to storage
 * elsewhere, and a transcript that collects all output. A request to open is only noted at first;
 * the next frame opens the console and hands it to the runner, if one is set. Typed lines enter
 * through handleLine, are split into words and go to a command handler or, failing that, to a
 * variable. A handler that returns false closes the console. The runner is shared by all
 * instances, the rest belongs to one object.
 */
#include "gui/debugger.h"
#include "common/debug.h"
#include "common/debug-channels.h"

#include <stdarg.h>
#include <stdlib.h>
#include <errno.h>

#include <algorithm>

namespace GUI {

namespace {
// With no runner set, onFrame still opens the console but does not close it again; that is then
// left to a command or another caller of close().
Debugger::ConsoleRunner g_consoleRunner = nullptr;
void *g_consoleRunnerRefCon = nullptr;
}

Debugger::Debugger() {
	registerCmd("exit", WRAP_METHOD(Debugger, cmdExit));
	registerCmd("quit", WRAP_METHOD(Debugger, cmdExit));
	registerCmd("continue", WRAP_METHOD(Debugger, cmdExit));
	registerCmd("help", WRAP_METHOD(Debugger, cmdHelp));
	registerCmd("debuglevel", WRAP_METHOD(Debugger, cmdDebugLevel));
	registerCmd("debugflag_list", WRAP_METHOD(Debugger, cmdDebugFlagsList));
	registerCmd("debugflag_enable", WRAP_METHOD(Debugger, cmdDebugFlagEnable));
	registerCmd("debugflag_disable", WRAP_METHOD(Debugger, cmdDebugFlagDisable));
}

Debugger::~Debugger() {
}

void Debugger::setConsoleRunner(ConsoleRunner runner, void *refCon) {
	g_consoleRunner = runner;
	g_consoleRunnerRefCon = refCon;
}

void Debugger::debugPrintf(const char *format, ...) {
	va_list args;
	va_start(args, format);
	_transcript += Common::String::vformat(format, args);
	va_end(args);
	// What an engine prints while no line is typed (a message each room) is cut back too.
	if (_transcript.size() > kTranscriptMost)
		keepTranscriptEnd(kTranscriptKept);
}

void Debugger::keepTranscriptEnd(uint32 most) {
	if (_transcript.size() <= most)
		return;
	// Whole lines are dropped from the front: the window shows the last of them.
	uint32 from = _transcript.size() - most;
	// The search starts one character before the cut, so a cut that already falls on a line start
	// loses nothing. With "ab\ncd\n" and most 3, from is 3, the newline at 2 is found and "cd\n"
	// stays. With most 2 the only newline found is the last character, so the cut stays inside the
	// line and "d\n" is kept rather than nothing. The early return makes from at least 1, so from
	// - 1 cannot wrap.
	const uint32 lineStart = _transcript.find('\n', from - 1);
	if (lineStart != Common::String::npos && lineStart + 1 < _transcript.size())
		from = lineStart + 1;
	_transcript.erase(0, from);
}

// Only arms the console; onFrame opens it. A second call before then replaces the entry message,
// and a null entry means no message.
void Debugger::attach(const char *entry) {
	_entry = entry ? entry : "";
	_isAttached = true;
}

void Debugger::attachFromKey(void *refCon) {
	if (refCon)
		static_cast<Debugger *>(refCon)->attach();
}

void Debugger::detach() {
	_isAttached = false;
}

void Debugger::open() {
	// Cleared before preEnter runs, so an attach() made while the console is open survives and
	// reopens it on a frame after it closes.
	_isAttached = false;
	_isActive = true;
	preEnter();
	if (!_entry.empty()) {
		debugPrintf("%s\n", _entry.c_str());
		_entry.clear();
	}
}

void Debugger::close() {
	// Makes repeated calls harmless: after an exit command has closed the console, the close() in
	// onFrame does not run postEnter a second time.
	if (!_isActive)
		return;
	_isActive = false;
	postEnter();
}

void Debugger::onFrame() {
	if (!_isAttached || _isActive)
		return;
	open();
	if (g_consoleRunner) {
		g_consoleRunner(this, g_consoleRunnerRefCon);
		// A runner that returns while the console is open (window closed) closes it.
		close();
	}
}

void Debugger::preEnter() {
}

void Debugger::postEnter() {
}

// The result points into _cmds, so don't hold it across a registration that may grow the array.
Debugger::Cmd *Debugger::findCmd(const Common::String &name) {
	for (uint32 i = 0; i < _cmds.size(); ++i)
		if (_cmds[i].name.equalsIgnoreCase(name))
			return &_cmds[i];
	return nullptr;
}

Debugger::Var *Debugger::findVar(const Common::String &name) {
	++_varLookupSteps;
	uint32 i = 0;
	return _varIndex.tryGetVal(name, i) ? &_vars[i] : nullptr;
}

// Takes ownership of debuglet. A name already present, in whatever case, gets the new handler and
// spelling in place, so a built-in command can be replaced by registering it again.
void Debugger::registerCmd(const Common::String &cmdname, Debuglet *debuglet) {
	if (Cmd *c = findCmd(cmdname)) {
		c->name = cmdname;
		c->handler.reset(debuglet);
		return;
	}
	_cmds.push_back(Cmd{cmdname, Common::ScopedPtr<Debuglet>(debuglet)});
}

// storage is borrowed: it must outlive the entry and really be of the kind type names, since
// handleCommand casts it back on that basis alone.
void Debugger::addVar(const Common::String &name, VarType type, void *storage) {
	if (Var *v = findVar(name)) {
		v->name = name;
		v->type = type;
		v->storage = storage;
		return;
	}
	// The size before the push is the position the new entry is about to take.
	_varIndex.setVal(name, _vars.size());
	_vars.push_back(Var{name, type, storage});
}

void Debugger::registerVar(const Common::String &varname, int *variable) {
	addVar(varname, kVarInt, variable);
}

void Debugger::registerVar(const Common::String &varname, bool *variable) {
	addVar(varname, kVarBool, variable);
}

void Debugger::registerVar(const Common::String &varname, Common::String *variable) {
	addVar(varname, kVarString, variable);
}

void Debugger::clearVars() {
	// Both go together: a position left in _varIndex would point past the end of the emptied
	// _vars.
	_vars.clear();
	_varIndex.clear();
}

// Blanks separate words except inside quotes, and quoted parts join what they touch: a"b c"d is
// the one word ab cd. There is no escape character, but one kind of quote may hold the other.
Common::StringArray Debugger::splitLine(const Common::String &line) {
	Common::StringArray words;
	Common::String cur;
	bool inWord = false;
	char quote = 0;
	for (uint32 i = 0; i < line.size(); ++i) {
		char c = line[i];
		if (quote) {
			if (c == quote)
				quote = 0;
			else
				cur += c;
			continue;
		}
		if (c == '"' || c == '\'') {
			quote = c;
			// Set by the quote itself, so that "" yields an empty word instead of none.
			inWord = true;
		} else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
			if (inWord) {
				words.push_back(cur);
				cur.clear();
				inWord = false;
			}
		} else {
			cur += c;
			inWord = true;
		}
	}
	// An unclosed quote runs to the end of the line.
	if (inWord)
		words.push_back(cur);
	return words;
}

static bool parseInt(const Common::String &s, int &value) {
	if (s.empty())
		return false;
	// strtol reports overflow only through errno, so an older error must be cleared first. Base 0
	// accepts 0x10 as 16 and 010 as 8. The range test matters where long is wider than int, and
	// trailing text such as 12x is refused.
	errno = 0;
	char *end = nullptr;
	long v = strtol(s.c_str(), &end, 0);
	if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX)
		return false;
	value = (int)v;
	return true;
}

static bool parseBool(const Common::String &s, bool &value) {
	static const char *const kTrue[] = { "true", "1", "on", "yes" };
	static const char *const kFalse[] = { "false", "0", "off", "no" };
	for (const char *t : kTrue)
		if (s.equalsIgnoreCase(t)) { value = true; return true; }
	for (const char *f : kFalse)
		if (s.equalsIgnoreCase(f)) { value = false; return true; }
	return false;
}

// Returns whether the first word was recognised, not whether it succeeded; keepRunning separately
// carries the wish to stay open. Commands hide variables of the same name. A variable alone is
// printed, and with a value it is set and then printed.
bool Debugger::handleCommand(int argc, const char **argv, bool &keepRunning) {
	if (argc < 1)
		return false;
	if (Cmd *c = findCmd(argv[0])) {
		keepRunning = (*c->handler)(argc, argv);
		return true;
	}
	Var *v = findVar(argv[0]);
	if (!v)
		return false;
	keepRunning = true;
	if (argc >= 2) {
		bool ok = true;
		switch (v->type) {
		case kVarInt: {
			int n;
			ok = parseInt(argv[1], n);
			if (ok)
				*(int *)v->storage = n;
			break;
		}
		case kVarBool: {
			bool b;
			ok = parseBool(argv[1], b);
			if (ok)
				*(bool *)v->storage = b;
			break;
		}
		case kVarString:
			*(Common::String *)v->storage = argv[1];
			break;
		}
		// A refused value leaves the variable as it was, and true is still returned so that
		// executeCommand does not also call the name unknown.
		if (!ok) {
			debugPrintf("Invalid value '%s' for %s\n", argv[1], v->name.c_str());
			return true;
		}
	}
	switch (v->type) {
	case kVarInt:
		debugPrintf("%s = %d\n", v->name.c_str(), *(int *)v->storage);
		break;
	case kVarBool:
		debugPrintf("%s = %s\n", v->name.c_str(), *(bool *)v->storage ? "true" : "false");
		break;
	case kVarString:
		debugPrintf("%s = \"%s\"\n", v->name.c_str(), ((Common::String *)v->storage)->c_str());
		break;
	}
	return true;
}

bool Debugger::executeCommand(const Common::String &line) {
	Common::StringArray words = splitLine(line);
	if (words.empty())
		return true;
	// These pointers borrow the text held in words, which must stay unchanged until the handler
	// returns. The closing null is not counted in argc.
	Common::Array<const char *> argv;
	for (uint32 i = 0; i < words.size(); ++i)
		argv.push_back(words[i].c_str());
	argv.push_back(nullptr);
	bool keepRunning = true;
	if (!handleCommand((int)words.size(), &argv[0], keepRunning))
		debugPrintf("Unknown command or variable: %s\n", words[0].c_str());
	if (!keepRunning)
		close();
	return keepRunning;
}

bool Debugger::handleLine(const Common::String &line) {
	// Before the line: its output is kept whole however long the play has been.
	keepTranscriptEnd(kTranscriptKept);
	_transcript += prompt();
	_transcript += line;
	_transcript += "\n";
	executeCommand(line);
	// The state is returned rather than executeCommand's result, so a handler that calls close()
	// itself but returns true still ends the session.
	return _isActive;
}

bool Debugger::cmdExit(int argc, const char **argv) {
	(void)argc;
	(void)argv;
	return false;
}

bool Debugger::cmdHelp(int argc, const char **argv) {
	(void)argc;
	(void)argv;
	// Copies are sorted, not the tables: reordering _vars would break the positions held in
	// _varIndex.
	Common::StringArray names;
	for (uint32 i = 0; i < _cmds.size(); ++i)
		names.push_back(_cmds[i].name);
	std::sort(names.begin(), names.end());
	debugPrintf("Commands are:\n");
	for (uint32 i = 0; i < names.size(); ++i)
		debugPrintf("  %s\n", names[i].c_str());
	if (!_vars.empty()) {
		Common::StringArray vars;
		for (uint32 i = 0; i < _vars.size(); ++i)
			vars.push_back(_vars[i].name);
		std::sort(vars.begin(), vars.end());
		debugPrintf("Variables are:\n");
		for (uint32 i = 0; i < vars.size(); ++i)
			debugPrintf("  %s\n", vars[i].c_str());
	}
	return true;
}

bool Debugger::cmdDebugLevel(int argc, const char **argv) {
	if (argc < 2) {
		if (gDebugLevel < 0)
			debugPrintf("Debugging is disabled\n");
		else
			debugPrintf("Debug level: %d\n", gDebugLevel);
		return true;
	}
	int level;
	// level is read only once parseInt has set it.
	if (!parseInt(argv[1], level) || level < -1) {
		debugPrintf("Usage: debuglevel [level]  (-1 disables debugging)\n");
		return true;
	}
	gDebugLevel = level;
	debugPrintf("Debug level set to %d\n", gDebugLevel);
	return true;
}

bool Debugger::cmdDebugFlagsList(int argc, const char **argv) {
	(void)argc;
	(void)argv;
	const Common::Array<Common::DebugManager::DebugChannel> &channels = DebugMan.getDebugChannels();
	if (channels.empty()) {
		debugPrintf("No engine debug flags\n");
		return true;
	}
	for (uint32 i = 0; i < channels.size(); ++i)
		debugPrintf("%c %s - %s\n", DebugMan.isDebugChannelEnabled(channels[i].channel, true) ? '+' : ' ',
		            channels[i].name.c_str(), channels[i].description.c_str());
	debugPrintf("(+ = enabled)\n");
	return true;
}

bool Debugger::cmdDebugFlagEnable(int argc, const char **argv) {
	if (argc < 2) {
		debugPrintf("Usage: debugflag_enable <flag|all>\n");
		return true;
	}
	// Tested before the channel names, so a channel itself called "all" could not be switched on
	// alone.
	if (Common::String(argv[1]).equalsIgnoreCase("all")) {
		DebugMan.enableAllDebugChannels();
		debugPrintf("Enabled all debug flags\n");
	} else if (DebugMan.enableDebugChannel(argv[1])) {
		debugPrintf("Enabled debug flag '%s'\n", argv[1]);
	} else {
		debugPrintf("Failed to enable debug flag '%s'\n", argv[1]);
	}
	return true;
}

bool Debugger::cmdDebugFlagDisable(int argc, const char **argv) {
	if (argc < 2) {
		debugPrintf("Usage: debugflag_disable <flag|all>\n");
		return true;
	}
	if (Common::String(argv[1]).equalsIgnoreCase("all")) {
		DebugMan.disableAllDebugChannels();
		debugPrintf("Disabled all debug flags\n");
	} else if (DebugMan.disableDebugChannel(argv[1])) {
		debugPrintf("Disabled debug flag '%s'\n", argv[1]);
	} else {
		debugPrintf("Failed to disable debug flag '%s'\n", argv[1]);
	}
	return true;
}

} // End of namespace GUI
