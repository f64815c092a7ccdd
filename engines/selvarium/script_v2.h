#ifndef SELVARIUM_SCRIPT_V2_H
#define SELVARIUM_SCRIPT_V2_H

#include "selvarium/script.h"

namespace Selvarium {

// The script of the games of dialect 2: variables with initial values, commands in call form
// or as assignments, and nested [ifand]:/[ifor]: ... [else] ... [endif] conditionals.
class ScriptV2 : public Script {
public:
	// One comparison of a conditional: left and right operands (numbers or variable names,
	// read when evaluated) around one of != <> <= >= < > =.
	class Condition {
	public:
		explicit Condition(const Common::String &text);
		// Splits text at the first occurrence of op; false when op does not occur.
		bool parse(const Common::String &text, const Common::String &op);
		bool value() const;

		const Common::String &op() const { return _op; }
		const Common::String &left() const { return _left; }
		const Common::String &right() const { return _right; }

	private:
		Common::String _op, _left, _right;
	};

	class Conditional : public Command {
	public:
		explicit Conditional(const Common::Array<Common::String> &conditions);
		~Conditional() override;

		// Runs the then scope for true, the else scope (when there is one) for false.
		void branch(ExecutionContext &ctx, bool outcome) const;

		const Common::SharedPtr<Scope> &thenScope() const { return _thenScope; }
		const Common::SharedPtr<Scope> &elseScope() const { return _elseScope; }
		// Makes the else scope; false when there is one already.
		bool addElseScope();
		const Common::Array<Common::SharedPtr<Condition> > &conditions() const { return _conditions; }

	protected:
		Common::Array<Common::SharedPtr<Condition> > _conditions;
		Common::SharedPtr<Scope> _thenScope;
		Common::SharedPtr<Scope> _elseScope;
	};

	struct ConditionalScope {
		Common::SharedPtr<Conditional> conditional;
		// The branch being filled: the then scope, or the else scope after [else].
		Common::SharedPtr<Scope> scope;
		uint lineNo = 0;
	};

	ScriptV2();
	~ScriptV2() override;

protected:
	void parseLine(const Common::String &line, uint lineNo) override;
	// A conditional still open at the end of the file is fatal: it was never attached to its
	// test, so its commands would be lost without a word.
	void finish(uint lastLineNo) override;

private:
	Scope *topScope() const;
	void closeScope();
	void closeAllScopes();
	void closeAllScopesWithWarning(uint lineNo);

	WarpPtr _currentWarp;
	TestPtr _currentTest;
	Scope *_currentTestScope = nullptr;
	Common::Array<ConditionalScope> _conditionals;
};

} // End of namespace Selvarium

#endif
