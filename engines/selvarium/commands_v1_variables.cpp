// Dialect-1 plug-in commands on script variables, and the built-in "not".
#include "common/debug.h"
#include "common/textconsole.h"

#include "selvarium/commands_v1_inventory.h"
#include "selvarium/commands_v1_plugins.h"
#include "selvarium/script.h"
#include "selvarium/selvarium.h"

namespace Selvarium {

namespace {

// The operands are kept as text and evaluated on every run. Both are read before the write, so the
// target may also be an operand: "x, x, 1" counts x up.
class Add : public Command {
public:
	explicit Add(const PluginArgs &a) : _dst(a[0]), _a(a[1]), _b(a[2]) {}
	void exec(ExecutionContext &) const override {
		debug("add %s %s %s", _dst.c_str(), _a.c_str(), _b.c_str());
		// Sums wrap as signed 32-bit values.
		g_engine->setVariable(_dst, (int32)((uint32)valueOf(_a) + (uint32)valueOf(_b)));
	}

private:
	Common::String _dst, _a, _b;
};

// The subtraction is done unsigned because signed overflow is undefined: -2147483648 minus 1 gives
// 2147483647.
class Sub : public Command {
public:
	explicit Sub(const PluginArgs &a) : _dst(a[0]), _a(a[1]), _b(a[2]) {}
	void exec(ExecutionContext &) const override {
		debug("sub %s %s %s", _dst.c_str(), _a.c_str(), _b.c_str());
		g_engine->setVariable(_dst, (int32)((uint32)valueOf(_a) - (uint32)valueOf(_b)));
	}

private:
	Common::String _dst, _a, _b;
};

// The source goes to getVariable rather than valueOf, so it is taken as a variable name and not as
// a literal number.
class CopyVar : public Command {
public:
	explicit CopyVar(const PluginArgs &a) : _from(a[0]), _to(a[1]) {}
	void exec(ExecutionContext &) const override {
		debug("copyvar %s %s", _from.c_str(), _to.c_str());
		g_engine->setVariable(_to, g_engine->getVariable(_from));
	}

private:
	Common::String _from, _to;
};

// It is built from a single name instead of an argument list, so it cannot go through
// buildPluginCommand and has no row in the table; makeNotCommand creates it. A value of 5 becomes
// 0, and 0 becomes 1.
class Not : public Command {
public:
	explicit Not(const Common::String &name) : _name(name) {}
	void exec(ExecutionContext &) const override {
		debug("not %s", _name.c_str());
		g_engine->setVariable(_name, g_engine->getVariable(_name) == 0 ? 1 : 0);
	}

private:
	Common::String _name;
};

// yes, no, left, operator, right; or with other than five arguments the operator and the
// right operand written together in the fourth.
class Cmp : public Command {
public:
	// The first four arguments are certain to exist because the table asks for four; only the
	// fifth decides the form.
	explicit Cmp(const PluginArgs &a) : _yes(a[0]), _no(a[1]), _left(a[2]) {
		if (a.size() == 5) {
			_op = a[3];
			_right = a[4];
			return;
		}
		const Common::String &t = a[3];
		// The operator is two characters long when the second one is '=' or '>', else one. "<=10"
		// splits into "<=" and "10", "<>3" into "<>" and "3", and "<10" into "<" and "10". Empty
		// text gives an empty operator, which exec rejects.
		uint n = t.size() >= 2 && (t[1] == '=' || t[1] == '>') ? 2 : MIN<uint>(1, t.size());
		_op = Common::String(t.c_str(), n);
		_right = Common::String(t.c_str() + n);
	}

	// The operator is checked here and not in the constructor, so a bad one stops the game only
	// when the command runs.
	void exec(ExecutionContext &) const override {
		debug("cmp %s %s %s %s %s", _yes.c_str(), _no.c_str(), _left.c_str(), _op.c_str(), _right.c_str());
		// Both operands are evaluated once, before either result variable is written, and compared
		// as signed numbers.
		int32 l = valueOf(_left), r = valueOf(_right);
		bool result;
		if (_op == "==")
			result = l == r;
		else if (_op == "!=" || _op == "<>")
			result = l != r;
		else if (_op == "<")
			result = l < r;
		else if (_op == "<=")
			result = l <= r;
		else if (_op == ">")
			result = l > r;
		else if (_op == ">=")
			result = l >= r;
		else
			error("%s: invalid cmp op %s", g_engine->scriptFileName().c_str(), _op.c_str());
		setYesNo(_yes, _no, result);
	}

private:
	Common::String _yes, _no, _left, _op, _right;
};

// name, value; or one argument "name=value" split at its last equals sign.
class Set : public Command {
public:
	// The argument count picks the form. With two arguments the name is taken whole, even if it
	// contains an equals sign.
	explicit Set(const PluginArgs &a) {
		if (a.size() == 2) {
			_name = a[0];
			_value = a[1];
		} else if (a.size() == 1) {
			// "a=b=3" sets the variable "a=b" to 3. Without an equals sign the whole text is the
			// name and the value text stays empty.
			int eq = a[0].findLastOf('=');
			if (eq < 0) {
				_name = a[0];
			} else {
				_name = Common::String(a[0].c_str(), (uint32)eq);
				_value = Common::String(a[0].c_str() + eq + 1);
			}
		} else {
			// This covers no arguments as well as three or more, which is why the table can list a
			// minimum of 0.
			scriptError("invalid plugin set signature");
		}
	}
	void exec(ExecutionContext &) const override { g_engine->setVariable(_name, valueOf(_value)); }

private:
	Common::String _name, _value;
};

// Unlike setYesNo, the yes variable receives the value itself: a source of 5 gives yes 5 and no 0,
// and a source of 0 gives yes 0 and no 1.
class Op : public Command {
public:
	explicit Op(const PluginArgs &a) : _yes(a[0]), _no(a[1]), _source(a[2]) {}
	void exec(ExecutionContext &) const override {
		// Reading the source once, before the writes, lets it share a name with either result
		// variable.
		int32 v = g_engine->getVariable(_source);
		g_engine->setVariable(_yes, v);
		g_engine->setVariable(_no, v == 0 ? 1 : 0);
	}

private:
	Common::String _yes, _no, _source;
};

// Only the number 2 yields 1; any other number, 0 included, yields 0.
class Init : public Command {
public:
	explicit Init(const PluginArgs &a) : _n(intArg(a, 0)), _var(a[1]) {}
	void exec(ExecutionContext &) const override {
		// The plug-in state is set up before the variable is written, so a script that sees the
		// result can count on that call having been made.
		ensurePluginState();
		g_engine->setVariable(_var, _n == 2 ? 1 : 0);
	}

private:
	int32 _n;
	Common::String _var;
};

class Init2 : public Command {
public:
	explicit Init2(const PluginArgs &a) : _var(a[0]) {}
	void exec(ExecutionContext &) const override { g_engine->setVariable(_var, 0); }

private:
	Common::String _var;
};

// The unused parameter is there because buildPluginCommand constructs every class from an argument
// list.
class SaveVariable : public Command {
public:
	explicit SaveVariable(const PluginArgs &) {}
	void exec(ExecutionContext &) const override { g_engine->saveVariables(); }
};

class LoadVariable : public Command {
public:
	explicit LoadVariable(const PluginArgs &) {}
	void exec(ExecutionContext &) const override { g_engine->loadVariables(); }
};

// Cmp asks for 4, the length of its shorter form. A constructor that reads a further argument
// unchecked needs a higher count here.
const PluginCommandInfo kVariableCommands[] = {
	{ "Add", 3, buildPluginCommand<Add> },
	{ "Sub", 3, buildPluginCommand<Sub> },
	{ "CopyVar", 2, buildPluginCommand<CopyVar> },
	{ "Cmp", 4, buildPluginCommand<Cmp> },
	{ "Set", 0, buildPluginCommand<Set> },
	{ "Op", 3, buildPluginCommand<Op> },
	{ "Init", 2, buildPluginCommand<Init> },
	{ "Init2", 1, buildPluginCommand<Init2> },
	{ "SaveVariable", 0, buildPluginCommand<SaveVariable> },
	{ "LoadVariable", 0, buildPluginCommand<LoadVariable> },
};

} // End of anonymous namespace

PluginCommandList variablePluginCommands() {
	return pluginCommandList(kVariableCommands);
}

// This is the one way to reach Not from outside the anonymous namespace; the returned CommandPtr
// takes over the new object.
CommandPtr makeNotCommand(const Common::String &variable) {
	return CommandPtr(new Not(variable));
}

} // End of namespace Selvarium
