/*
 * Reads a dialect 2 script line by line into warps, tests and commands, and evaluates its
 * conditionals when a test runs. Open conditionals form the stack _conditionals, and topScope
 * gives the place where the next command belongs: the innermost open branch, or else the current
 * scope of the test. A conditional joins its parent scope only when it is closed, by [endif] or by
 * a directive that starts another warp, test or [clic] section. At run time IfAnd and IfOr compare
 * current values and pass the outcome to branch, which may run further conditionals nested inside.
 */
#include "selvarium/script_v2.h"

#include "common/debug.h"
#include "common/textconsole.h"
#include "selvarium/commands_v2.h"
#include "selvarium/selvarium.h"
#include "selvarium/tokenizer.h"

namespace Selvarium {

namespace {

// The deepest conditionals may nest. Each level is one call deeper when the commands run and
// when they are freed, and a called test (up to the call limit) runs its own conditionals
// deeper still; hand-written scripts nest a few levels.
const uint kMaxConditionalDepth = 64;

// Takes its then branch when every condition holds; stops at the first that does not.
class IfAnd : public ScriptV2::Conditional {
public:
	using ScriptV2::Conditional::Conditional;

	// Conditions after the first false one are neither evaluated nor traced. An empty list takes
	// the then branch.
	void exec(ExecutionContext &ctx) const override {
		for (const Common::SharedPtr<ScriptV2::Condition> &c : _conditions) {
			bool truth = c->value();
			debug("ifand %s %s %s: %d", c->left().c_str(), c->op().c_str(), c->right().c_str(), truth);
			if (!truth) {
				branch(ctx, false);
				return;
			}
		}
		branch(ctx, true);
	}
};

// Takes its then branch at the first condition that holds.
class IfOr : public ScriptV2::Conditional {
public:
	using ScriptV2::Conditional::Conditional;

	// An empty list, or one in which no condition holds, takes the else branch.
	void exec(ExecutionContext &ctx) const override {
		for (const Common::SharedPtr<ScriptV2::Condition> &c : _conditions) {
			bool truth = c->value();
			debug("ifor %s %s %s: %d", c->left().c_str(), c->op().c_str(), c->right().c_str(), truth);
			if (truth) {
				branch(ctx, true);
				return;
			}
		}
		branch(ctx, false);
	}
};

// name = value: the value is a number or another variable, read when the command runs.
class SetVariable : public Command {
public:
	SetVariable(const Common::String &name, const Common::String &value) : _name(name), _value(value) {}
	void exec(ExecutionContext &) const override { g_engine->setVariable(_name, Command::valueOf(_value)); }

private:
	Common::String _name;
	Common::String _value;
};

} // End of anonymous namespace

ScriptV2::Condition::Condition(const Common::String &text) {
	// The order matters: two-character operators come before the single characters they contain.
	// For "a<=5", trying "<" first would leave "=5" as the right operand. The first operator in
	// this table that occurs anywhere in the text wins, not the leftmost one.
	static const char *const kOperators[] = { "!=", "<>", "<=", ">=", "<", ">", "=" };
	for (const char *op : kOperators) {
		if (parse(text, op))
			return;
	}
	scriptError("unknown condition %s", text.c_str());
}

bool ScriptV2::Condition::parse(const Common::String &text, const Common::String &op) {
	uint32 at = text.find(op);
	if (at == Common::String::npos)
		return false;
	_left = text.substr(0, at);
	_op = op;
	// For "a>=10" and ">=", at is 1, so the left side is "a" and the right side starts at 3,
	// giving "10". Spaces are not trimmed here.
	_right = text.substr(at + op.size());
	return true;
}

bool ScriptV2::Condition::value() const {
	int a = Command::valueOf(_left);
	int b = Command::valueOf(_right);
	if (_op == "=")
		return a == b;
	if (_op == "!=" || _op == "<>")
		return a != b;
	if (_op == "<")
		return a < b;
	if (_op == "<=")
		return a <= b;
	if (_op == ">")
		return a > b;
	// Only ">=" is left, because the constructor accepts no operator outside its table.
	return a >= b;
}

// The then scope exists from the start so that parsing can fill it at once; the else scope stays
// null until addElseScope, and a false outcome without one does nothing.
ScriptV2::Conditional::Conditional(const Common::Array<Common::String> &conditions) : _thenScope(new Scope()) {
	for (const Common::String &text : conditions)
		_conditions.push_back(Common::SharedPtr<Condition>(new Condition(text)));
}

ScriptV2::Conditional::~Conditional() {
}

void ScriptV2::Conditional::branch(ExecutionContext &ctx, bool outcome) const {
	if (outcome && _thenScope)
		_thenScope->exec(ctx);
	else if (!outcome && _elseScope)
		_elseScope->exec(ctx);
}

bool ScriptV2::Conditional::addElseScope() {
	if (_elseScope)
		return false;
	_elseScope.reset(new Scope());
	return true;
}

ScriptV2::ScriptV2() {
}

ScriptV2::~ScriptV2() {
}

// The pointer is borrowed: the conditional on the stack or _currentTest owns the scope. It is null
// before the first test of a warp.
Scope *ScriptV2::topScope() const {
	if (!_conditionals.empty())
		return _conditionals.back().scope.get();
	return _currentTestScope;
}

void ScriptV2::closeScope() {
	// The copy keeps the conditional alive after the pop. The pop must come before topScope, which
	// would otherwise return the conditional's own branch as its parent. With an outer and an
	// inner conditional open, closing the inner one adds it to the outer one's current branch. The
	// stack must not be empty here.
	ConditionalScope closed = _conditionals.back();
	_conditionals.pop_back();
	if (Scope *parent = topScope())
		parent->add(closed.conditional);
}

void ScriptV2::closeAllScopes() {
	// Closing from the innermost outwards puts each conditional into the one around it, and the
	// outermost into the test.
	while (!_conditionals.empty())
		closeScope();
}

void ScriptV2::closeAllScopesWithWarning(uint lineNo) {
	if (_conditionals.empty())
		return;
	Common::fileWarning(_fileName, "condition didn't have endif at the last test at line %d", lineNo);
	closeAllScopes();
}

void ScriptV2::parseLine(const Common::String &line, uint lineNo) {
	Parser p(line, lineNo);
	if (p.atEnd())
		return;
	if (p.peek("//") || p.peek("--"))
		return;

	if (p.maybe('[')) {
		if (p.maybe("var]:")) {
			VariableDeclaration decl;
			decl.name = p.nextWord();
			if (p.maybe('='))
				decl.value = p.nextInt();
			debug("declared var %s: %d", decl.name.c_str(), decl.value);
			_declarations.push_back(decl);
			return;
		}
		if (p.maybe("warp]:")) {
			Common::String vrFile = p.nextWord();
			Common::String regionFile;
			if (p.maybe(','))
				regionFile = p.nextWord();
			closeAllScopesWithWarning(lineNo);
			_currentWarp = addWarp(vrFile, regionFile);
			// Test and scope are cleared together, so a command before the new warp's first test
			// is refused instead of landing in the old warp's test.
			_currentTest.reset();
			_currentTestScope = nullptr;
			return;
		}
		if (p.maybe("test]:") || p.maybe("stest]:")) {
			int number = p.nextInt();
			if (!_currentWarp)
				scriptError("test without warp");
			// This must happen before _currentTestScope moves, or conditionals left open would be
			// attached to the new test.
			closeAllScopesWithWarning(lineNo);
			TestPtr test(new Test());
			test->number = number;
			_currentWarp->tests.push_back(test);
			_currentTest = test;
			_currentTestScope = &test->scope;
			return;
		}
		const bool isAnd = p.maybe("ifand]:");
		if (isAnd || p.maybe("ifor]:")) {
			if (!_currentTest)
				scriptError(isAnd ? "ifand without test at line %d" : "ifor without test at line %d", lineNo);
			// With 64 conditionals open, the 65th is refused.
			if (_conditionals.size() >= kMaxConditionalDepth)
				scriptError("conditional nested more than %u deep at line %u", kMaxConditionalDepth, lineNo);
			Common::Array<Common::String> conditions = p.readStringList();
			ConditionalScope open;
			if (isAnd)
				open.conditional.reset(new IfAnd(conditions));
			else
				open.conditional.reset(new IfOr(conditions));
			open.scope = open.conditional->thenScope();
			open.lineNo = lineNo;
			_conditionals.push_back(open);
			return;
		}
		if (p.maybe("else]")) {
			if (!_currentTest)
				scriptError("else without test at line %d", lineNo);
			if (_conditionals.empty())
				scriptError("else without conditional at line %d", lineNo);
			// A reference, so that switching to the else scope changes the entry on the stack.
			// After a second [else], commands keep going into the existing else scope.
			ConditionalScope &open = _conditionals.back();
			if (open.conditional->addElseScope())
				open.scope = open.conditional->elseScope();
			else
				Common::fileWarning(_fileName, "double else in condition at line %d", lineNo);
			return;
		}
		if (p.maybe("endif]")) {
			if (!_currentTest)
				scriptError("endif without test at line %d", lineNo);
			if (_conditionals.empty())
				Common::fileWarning(_fileName, "endif without conditional at line %d", lineNo);
			else
				closeScope();
			return;
		}
		if (p.maybe("clic]")) {
			if (!_currentTest)
				scriptError("[clic] without test at line %d", lineNo);
			closeAllScopesWithWarning(lineNo);
			// Leaves an [in] or [out] handler: the commands that follow go to the test's main
			// scope again.
			_currentTestScope = &_currentTest->scope;
			return;
		}
		const bool isIn = p.maybe("in]");
		if (isIn || p.maybe("out]")) {
			// Moving _currentTestScope under an open conditional would make its [endif] attach it
			// to the handler instead of the scope it was opened in.
			if (!_conditionals.empty())
				scriptError(isIn ? "[in] inside conditional at line %d" : "[out] inside conditional at line %d", lineNo);
			if (!_currentTest)
				scriptError(isIn ? "[in] without test at line %d" : "out without test at line %d", lineNo);
			Common::SharedPtr<Scope> &handler = isIn ? _currentTest->enterScope : _currentTest->leaveScope;
			if (handler)
				scriptError(isIn ? "duplicate [in] handler" : "duplicate [out] handler");
			handler.reset(new Scope());
			_currentTestScope = handler.get();
			return;
		}
		scriptError("invalid [] directive on line %u: %s", lineNo, line.c_str());
	}

	if (!_currentTest)
		scriptError("command %s is out of the test block at line %d", line.c_str(), lineNo);

	Common::String name = p.nextWord();
	CommandPtr cmd;
	if (p.maybe('=')) {
		Common::String value = p.nextWord();
		p.skip();
		if (!p.atEnd())
			scriptError("garbage at the end of the assignment, line %d", lineNo);
		cmd.reset(new SetVariable(name, value));
	} else if (p.maybe('(')) {
		Common::Array<Common::String> args = p.readStringList();
		p.expect(')');
		// The prefix is dropped in any case, so "SH_abc" and "abc" name the same command. Names in
		// assignments keep it.
		if (name.hasPrefixIgnoreCase("sh_"))
			name = name.substr(3);
		cmd = createV2Command(name, args, lineNo);
	} else {
		scriptError("invalid syntax at %d", lineNo);
	}
	// Never null here: a current test always comes with a _currentTestScope, and the check above
	// refuses commands without a test.
	topScope()->add(cmd);
}

void ScriptV2::finish(uint lastLineNo) {
	if (!_conditionals.empty())
		scriptError("conditional at line %u has no endif at the end of the script (line %u)", _conditionals.back().lineNo, lastLineNo);
}

} // End of namespace Selvarium
