/*
 * Turns the lines of a dialect 1 script into warps, tests, variable declarations and commands.
 * parseLine handles [] directives first; ordinary commands go through attach into the current
 * test's scope, wrapped in the waiting conditional if there is one. Commands of a plug-in block
 * gather in _pluginScope until endplugin passes them on as one command. Lines must come in script
 * order, with finish last, because the current warp, test, block and conditional carry over
 * between lines.
 */
#include "selvarium/script_v1.h"

#include "common/debug.h"
#include "common/textconsole.h"
#include "selvarium/commands_v1.h"
#include "selvarium/selvarium.h"
#include "selvarium/tokenizer.h"

namespace Selvarium {

namespace {

// Runs its command when every named, declared variable is non-zero.
class IfAnd : public ScriptV1::Conditional {
public:
	using ScriptV1::Conditional::Conditional;

	// Empty or undeclared names cannot clear the result, so a list with no declared name runs the
	// command. With a = 1 and b = 0, b clears it and the command is skipped.
	void exec(ExecutionContext &ctx) const override {
		bool result = true;
		// Every name is read, also after the result is known, so that each shows in the trace.
		for (const Common::String &name : _names) {
			if (name.empty() || !g_engine->hasVariable(name))
				continue;
			int value = g_engine->getVariable(name);
			debug("ifand, %s: %d", name.c_str(), value);
			if (value == 0)
				result = false;
		}
		if (result) {
			debug("ifand: executing conditional block");
			if (_command)
				_command->exec(ctx);
		} else {
			debug("ifand: not executing conditional block");
		}
	}
};

// Runs its command when at least one named, declared variable is non-zero.
class IfOr : public ScriptV1::Conditional {
public:
	using ScriptV1::Conditional::Conditional;

	// The result starts false, so a list with no declared name skips the command, the opposite of
	// IfAnd. With a = 0 and b = 3, b sets it and the command runs.
	void exec(ExecutionContext &ctx) const override {
		bool result = false;
		for (const Common::String &name : _names) {
			if (name.empty() || !g_engine->hasVariable(name))
				continue;
			int value = g_engine->getVariable(name);
			debug("ifor, %s: %d", name.c_str(), value);
			if (value != 0)
				result = true;
		}
		if (result) {
			debug("ifor: executing conditional block");
			if (_command)
				_command->exec(ctx);
		}
	}
};

} // End of anonymous namespace

ScriptV1::Conditional::~Conditional() {
}

ScriptV1::ScriptV1() {
}

ScriptV1::~ScriptV1() {
}

void ScriptV1::attach(const CommandPtr &cmd) {
	if (!_pendingConditional) {
		_currentTest->scope.add(cmd);
		return;
	}
	// The conditional goes into the scope in the command's place, then is let go; otherwise it
	// would guard the next command too.
	_pendingConditional->setCommand(cmd);
	_currentTest->scope.add(_pendingConditional);
	_pendingConditional.reset();
}

void ScriptV1::parseLine(const Common::String &line, uint lineNo) {
	Parser p(line, lineNo);
	if (p.atEnd())
		return;

	if (p.maybe('[')) {
		// Holds two zero bytes, so the String below needs its explicit length of 8; read as a C
		// string it would end after the b.
		static const char kZeroBool[] = { 'b', 0, 0, 'o', 'o', 'l', ']', '=' };
		if (p.maybe("bool]=") || p.maybe("bool)=") || p.maybe(Common::String(kZeroBool, sizeof(kZeroBool)))) {
			VariableDeclaration decl;
			decl.name = p.nextWord();
			_declarations.push_back(decl);
			return;
		}
		if (p.maybe("warp]=")) {
			Common::String vrFile = p.nextWord();
			Common::String regionFile;
			if (p.maybe(','))
				regionFile = p.nextWord();
			_currentWarp = addWarp(vrFile, regionFile);
			return;
		}
		if (p.maybe("test]=")) {
			if (!_currentWarp)
				scriptError("test without warp");
			TestPtr test(new Test());
			test->number = p.nextInt();
			if (p.maybe(','))
				test->hoverKind = p.nextInt();
			_currentWarp->tests.push_back(test);
			_currentTest = test;
			return;
		}
		scriptError("invalid [] directive on line %u: %s", lineNo, line.c_str());
	}

	if (!_currentTest)
		scriptError("invalid directive at line %u: %s", lineNo, line.c_str());

	// The spelling with = is tried first: matching the bare word would leave the = in front of the
	// names.
	const bool isAnd = p.maybe("ifand=") || p.maybe("ifand");
	if (isAnd || p.maybe("ifor=") || p.maybe("ifor")) {
		if (_pluginScope)
			scriptError(isAnd ? "ifand in plugin scope" : "ifor in plugin scope");
		Common::Array<Common::String> names = p.readStringList();
		if (isAnd)
			_pendingConditional.reset(new IfAnd(std::move(names)));
		else
			_pendingConditional.reset(new IfOr(std::move(names)));
		_conditionalLine = lineNo;
		return;
	}
	if (p.maybe("plugin")) {
		if (_pluginScope)
			scriptError("nested plugin context is not allowed, line: %u", lineNo);
		_pluginScope.reset(new Scope());
		_pluginLine = lineNo;
		return;
	}
	if (p.maybe("endplugin")) {
		if (!_pluginScope)
			scriptError("endplugin without plugin");
		// A local pointer keeps the block while _pluginScope is cleared, so that later lines are
		// read as ordinary commands again.
		CommandPtr block = _pluginScope;
		_pluginScope.reset();
		attach(block);
		return;
	}
	if (p.maybe("label")) {
		if (_pluginScope)
			scriptError("no labels in plugin scope allowed");
		// A label bypasses attach, so a conditional waiting above it still guards the next
		// command.
		_currentTest->scope.addLabel(p.nextWord());
		return;
	}
	if (_pluginScope) {
		Common::String name = p.nextWord();
		p.expect('(');
		Common::Array<Common::String> args = p.readStringList();
		p.expect(')');
		_pluginScope->add(createV1PluginCommand(name, args, lineNo));
		return;
	}

	CommandPtr cmd = parseV1Command(p);
	if (!cmd)
		scriptError("unhandled script command %s at line %d", line.c_str(), lineNo);
	attach(cmd);
}

void ScriptV1::finish(uint lastLineNo) {
	if (_pluginScope)
		scriptError("plugin block opened at line %u has no endplugin at the end of the script (line %u)", _pluginLine, lastLineNo);
	if (_pendingConditional) {
		// Shipped scripts may end on a condition with nothing under it; it guards nothing.
		Common::fileWarning(_fileName, "conditional at line %u has no command at the end of the script (line %u); dropped",
		                    _conditionalLine, lastLineNo);
		_pendingConditional.reset();
	}
}

} // End of namespace Selvarium
