#ifndef SELVARIUM_COMMANDS_V2_H
#define SELVARIUM_COMMANDS_V2_H

#include "common/array.h"
#include "common/str.h"
#include "selvarium/command.h"

namespace Selvarium {

// Builds the dialect-2 command of that name (compared ignoring case) from its argument texts.
// A name outside the command set, and a line with fewer arguments than the command needs,
// stop the engine with a message naming the line (lineNo). Never returns an empty pointer.
CommandPtr createV2Command(const Common::String &name, const Common::Array<Common::String> &args, int lineNo);

// The command of the names that the games use but that do nothing here: it warns
// "unimplemented v2 command %s" each time it runs and lets the run go on.
class UnhandledV2Command : public Command {
public:
	explicit UnhandledV2Command(const Common::String &name) : _name(name) {}
	~UnhandledV2Command() override;
	void exec(ExecutionContext &ctx) const override;

private:
	Common::String _name;
};

} // End of namespace Selvarium

#endif
