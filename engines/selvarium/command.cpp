/*
 * Runs parsed script commands one after another and keeps a run within its limits. A scope passes
 * one context to its commands, and a command stops the run by clearing the running flag in it. A
 * gosub runs the outermost scope from a label with a nested context, so a return ends just the
 * subroutine, whereas a run cut short sets aborted, which each enclosing gosub copies to its own
 * context. The count of commands lives in the root context, which nested runs share.
 */
#include "selvarium/command.h"

#include "common/debug.h"
#include "common/textconsole.h"
#include "selvarium/selvarium.h"

namespace Selvarium {

Command::~Command() {
}

int32 parseInt(const Common::String &text) {
	uint32 i = 0;
	while (i < text.size() && Common::isSpace((byte)text[i]))
		++i;
	bool negative = false;
	if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
		negative = text[i] == '-';
		++i;
	}
	int64 value = 0;
	for (; i < text.size() && Common::isDigit((byte)text[i]); ++i) {
		value = value * 10 + (text[i] - '0');
		// Clamping after each digit keeps a long run of digits from overflowing the int64. The
		// bound is one above the largest int32 so that "-2147483648" survives the negation, while
		// "2147483648" is lowered to 2147483647 below.
		if (value > 2147483648LL)
			value = 2147483648LL;
	}
	if (negative)
		value = -value;
	if (value > 2147483647LL)
		value = 2147483647LL;
	return (int32)value;
}

int Command::valueOf(const Common::String &arg) {
	char first = arg.firstChar();
	if (Common::isDigit((byte)first) || first == '-' || first == '+')
		return parseInt(arg);
	return g_engine->getVariable(arg);
}

Scope::~Scope() {
}

namespace {

uint64 enginePixelWork() {
	return g_engine ? g_engine->pixelWork() : 0;
}

Common::String scriptFileName() {
	return g_engine ? g_engine->scriptFileName() : Common::String();
}

} // End of anonymous namespace

void Scope::exec(ExecutionContext &ctx) const {
	exec(ctx, 0);
}

void Scope::exec(ExecutionContext &ctx, uint start) const {
	const Scope *previous = ctx.scope;
	// A block nested in another scope finds this already set, so a gosub inside the block still
	// searches the labels of the outer scope.
	if (!ctx.outermost)
		ctx.outermost = this;
	ctx.scope = this;
	const uint n = _commands.size();
	for (uint i = start; i < n; ++i) {
		if (!ctx.running)
			break;
		ExecutionContext &root = ctx.rootContext();
		if (!root.started) {
			root.started = true;
			root.pixelWorkAtStart = enginePixelWork();
		}
		// Pixel work counts from the first command of the run. With 9990 commands and 10240 pixels
		// the sum is 9990 + 10 = 10000, which still runs; the next command makes 10001 and stops
		// the test.
		if (++root.commands + (enginePixelWork() - root.pixelWorkAtStart) / kPixelsPerCommand > kMaxTestCommands) {
			Common::fileWarning(scriptFileName(), "a test ran more than %d commands (its subroutines and calls included); it stops",
			                    (int)kMaxTestCommands);
			ctx.running = false;
			ctx.aborted = true;
			break;
		}
		_commands[i]->exec(ctx);
	}
	ctx.scope = previous;
}

namespace {

uint64 lookupSteps = 0;

} // End of anonymous namespace

uint64 nameLookupSteps() {
	return lookupSteps;
}

void countNameLookupStep() {
	++lookupSteps;
}

const Scope::Label *Scope::findLabel(const Common::String &name) const {
	countNameLookupStep();
	uint32 i = 0;
	return _labelIndex.tryGetVal(name, i) ? &_labels[i] : nullptr;
}

void Scope::addLabel(const Common::String &name) {
	Label label;
	label.name = name;
	label.index = _commands.size();
	// A repeated name keeps its first index, so later labels of that name stay in the list but a
	// lookup does not reach them.
	if (!_labelIndex.contains(name))
		_labelIndex.setVal(name, _labels.size());
	_labels.push_back(label);
}

void GoSub::exec(ExecutionContext &ctx) const {
	debug("gosub %s", _label.c_str());
	const Scope *scope = ctx.outermost ? ctx.outermost : ctx.scope;
	if (!scope)
		return;
	const Scope::Label *label = scope->findLabel(_label);
	if (!label) {
		warning("gosub: label %s not found", _label.c_str());
		return;
	}
	if (ctx.depth >= kMaxGosubDepth) {
		warning("gosub %s: subroutines nested deeper than %d, test stopped", _label.c_str(), (int)kMaxGosubDepth);
		ctx.running = false;
		ctx.aborted = true;
		return;
	}
	ExecutionContext sub = ctx.nested();
	sub.inSubroutine = true;
	sub.outermost = scope;
	scope->exec(sub, label->index);
	if (sub.aborted) {
		ctx.running = false;
		ctx.aborted = true;
	}
}

void Return::exec(ExecutionContext &ctx) const {
	ctx.running = false;
	if (ctx.inSubroutine) {
		debug("return to caller");
		return;
	}
	debug("return to previous warp");
	g_engine->returnToWarp();
}

void EndScript::exec(ExecutionContext &ctx) const {
	debug("end");
	ctx.running = false;
	g_engine->end();
}

} // End of namespace Selvarium
