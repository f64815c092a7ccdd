#ifndef SELVARIUM_SCRIPT_V1_H
#define SELVARIUM_SCRIPT_V1_H

#include "selvarium/script.h"

namespace Selvarium {

// The script of the games of dialect 1: line-oriented directives, one-line conditionals over
// variable names and plug-in blocks of game-specific commands.
class ScriptV1 : public Script {
public:
	// A test over a list of variable names that guards exactly one following command or
	// plug-in block. Undeclared and empty names are left out of the test.
	class Conditional : public Command {
	public:
		explicit Conditional(Common::Array<Common::String> &&names) : _names(std::move(names)) {}
		~Conditional() override;
		void setCommand(const CommandPtr &cmd) { _command = cmd; }
		const CommandPtr &command() const { return _command; }
		const Common::Array<Common::String> &names() const { return _names; }

	protected:
		Common::Array<Common::String> _names;
		CommandPtr _command;
	};

	ScriptV1();
	~ScriptV1() override;

protected:
	void parseLine(const Common::String &line, uint lineNo) override;
	// A plug-in block without its endplugin, or a conditional still waiting for its command,
	// at the end of the file is fatal: its commands would otherwise be lost without a word.
	void finish(uint lastLineNo) override;

private:
	void attach(const CommandPtr &cmd);

	WarpPtr _currentWarp;
	TestPtr _currentTest;
	Common::SharedPtr<Scope> _pluginScope;
	Common::SharedPtr<Conditional> _pendingConditional;
	uint _pluginLine = 0;
	uint _conditionalLine = 0;
};

} // End of namespace Selvarium

#endif
