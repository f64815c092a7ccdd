#ifndef GUI_DEBUGGER_H
#define GUI_DEBUGGER_H

#include "common/func.h"
#include "common/hashmap.h"
#include "common/ptr.h"
#include "common/hash-str.h"
#include "common/array.h"
#include "common/str.h"
#include "common/str-array.h"

namespace GUI {

// An engine's text console. Engines subclass it and register commands and variables; the host
// opens it (attach, then the next onFrame), passes every typed line to handleLine, and closes it
// when a command answers false.
//
// A line is split into words at blanks; "double" or 'single' quotes keep blanks inside one word.
// The first word names a command (names compare ignoring case); a registered variable's name
// alone prints it, followed by a value sets it. Built-in commands: help, exit/quit/continue,
// debuglevel [n], debugflag_list, debugflag_enable <name|all>, debugflag_disable <name|all>.
class Debugger {
public:
	Debugger();
	virtual ~Debugger();
	Debugger(const Debugger &) = delete;
	Debugger &operator=(const Debugger &) = delete;

	// Called by the engine loop between frames: opens the console when it was attached. With a
	// console runner installed (by the back end), the runner shows the console and returns when
	// it has closed; without one the console stays open until a line closes it.
	virtual void onFrame();
	// Asks for the console to open at the next onFrame; entry is printed when it opens.
	virtual void attach(const char *entry = nullptr);

	// The event manager's console-key handler: refCon is the Debugger to attach.
	// eventManager->setDebuggerKeyHandler(Debugger::attachFromKey, debugger)
	static void attachFromKey(void *refCon);

	bool isActive() const { return _isActive; }
	bool isAttached() const { return _isAttached; }
	void detach();

	// Output of commands, kept in the transcript exactly as given (line ends included). The
	// transcript holds the last lines only, as a terminal does: before each typed line it is cut
	// to the last kTranscriptKept bytes (whole lines), and past kTranscriptMost printed between
	// lines as well. The window shows its end and draws it whole each frame, so a whole evening's
	// output would fill the memory and slow the console down.
	static constexpr uint32 kTranscriptKept = 64 * 1024;
	static constexpr uint32 kTranscriptMost = 1024 * 1024;
	void debugPrintf(const char *format, ...) GCC_PRINTF(2, 3);

	// Runs one line. Returns whether the console stays open; false also closes it when open.
	bool executeCommand(const Common::String &line);

	// For the back end's console window: the prompt, one typed line (echoed into the
	// transcript after the prompt, then run; returns whether the console stays open), the
	// collected output.
	const char *prompt() const { return "debug> "; }
	bool handleLine(const Common::String &line);
	const Common::String &getTranscript() const { return _transcript; }
	void clearTranscript() { _transcript.clear(); }

	// The back end's console window: called by onFrame when the console opens; it reads lines,
	// hands them to handleLine and returns once isActive() is false.
	typedef void (*ConsoleRunner)(Debugger *debugger, void *refCon);
	static void setConsoleRunner(ConsoleRunner runner, void *refCon);

	// Handler of a command: the words of the line (the command word first); true keeps the
	// console open, false closes it.
	typedef Common::Functor2<int, const char **, bool> Debuglet;

	// Takes ownership of the handler; a second registration of a name replaces the first.
	void registerCmd(const Common::String &cmdname, Debuglet *debuglet);
	void registerVar(const Common::String &varname, int *variable);
	void registerVar(const Common::String &varname, bool *variable);
	void registerVar(const Common::String &varname, Common::String *variable);
	void clearVars();
	// How many entries the lookups of variable names have looked at: the work that registering
	// and finding variables costs (a game's scripts may declare tens of thousands).
	uint64 varLookupSteps() const { return _varLookupSteps; }

	// Splits a line into words as described above.
	static Common::StringArray splitLine(const Common::String &line);

protected:
	// Called when the console opens and after it closed.
	virtual void preEnter();
	virtual void postEnter();
	// Runs the command or variable named by argv[0]. Returns false when nothing of that name
	// exists; otherwise sets keepRunning to whether the console stays open.
	virtual bool handleCommand(int argc, const char **argv, bool &keepRunning);

	bool cmdExit(int argc, const char **argv);
	bool cmdHelp(int argc, const char **argv);
	bool cmdDebugLevel(int argc, const char **argv);
	bool cmdDebugFlagsList(int argc, const char **argv);
	bool cmdDebugFlagEnable(int argc, const char **argv);
	bool cmdDebugFlagDisable(int argc, const char **argv);

private:
	enum VarType { kVarInt, kVarBool, kVarString };
	struct Var {
		Common::String name;
		VarType type;
		void *storage;
	};
	struct Cmd {
		Common::String name;
		Common::ScopedPtr<Debuglet> handler;
	};
	Cmd *findCmd(const Common::String &name);
	Var *findVar(const Common::String &name);
	void addVar(const Common::String &name, VarType type, void *storage);
	void open();
	void close();
	void keepTranscriptEnd(uint32 most);

	Common::Array<Cmd> _cmds;
	Common::Array<Var> _vars;
	// The index in _vars of each name, ignoring case.
	Common::HashMap<Common::String, uint32, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo> _varIndex;
	uint64 _varLookupSteps = 0;
	Common::String _transcript;
	Common::String _entry;
	bool _isActive = false;
	bool _isAttached = false;
};

} // End of namespace GUI

// Wraps a member function of the console class as a command handler.
#define WRAP_METHOD(cls, method) new Common::Functor2Mem<int, const char **, bool, cls>(this, &cls::method)

#endif
