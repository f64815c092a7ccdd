/*
 * Parses the input as an event script and takes its events out as time advances, aborting when a
 * rule of the queue is broken. Ordinary events and dialog events are held and taken separately, so
 * the counts cover only the ordinary ones.
 */
#include "fuzz.h"

#include "backends/headless/event-script.h"

#include <cstdlib>

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("every-kind", std::string("# a comment\n0 key 97\n5 key 282 315\n5 keydown 'x'\n6 keyup 'x'\n10 move 3 4\n"
	                                    "10 click 3 4\n10 rclick 3 4\n10 mclick 3 4\n1 ldown 1 2\n2 lup 1 2\n3 rdown 1 2\n"
	                                    "4 rup 1 2\n1 wheelup 0 0\n1 wheeldown 0 0\n7 quit\n8 rtl\n7 focusout\n8 focusin\n"
	                                    "9 custom 3\nf3 key 13\n0x10 quit\n0 key ctrl+286\n0 keydown Shift+ctrl+'s' 83\n"
	                                    "4 type aB  1\n"));
	seeds.add("dialogs", std::string("10 key ctrl+286\n10 dialog key 274\n5 dialog type ok\n20 dialog key 13\n"
	                                 "20 dialog press GlobalMenu.Save\n30 quit\n"));
	seeds.add("out-of-order", std::string("30 key 3\n10 move 1 1\nf1 quit\n10 move 2 2\n0 rtl\nf0 click 5 5\n"
	                                      "4294967295 quit\nf2147483647 move -32768 32767\n"));
}

// Every event read is taken once, at or after its due point, each kind in the order of its due
// points, however the text reads.
void Fuzz::fuzzOne(const byte *data, size_t size) {
	Backends::EventScript script;
	script.parse(Common::String((const char *)data, (uint32)size));
	// The limit holds for both kinds of event together.
	if (script.pending() + script.dialogEvents().size() > Backends::EventScript::kMaxEvents)
		abort();
	const uint32 pending = script.pending();
	uint32 taken = 0, lastMillis = 0, lastFrame = 0;
	// The steps must rise, and the last is the largest uint32, so that even an event due at
	// 4294967295 is taken before the final check.
	const uint32 steps[] = { 0, 1, 10, 1000, 100000, 0x7FFFFFFF, 0xFFFFFFFF };
	for (uint32 now : steps) {
		Backends::ScriptEvent e;
		while (script.takeDue(now, now, e)) {
			// A negative afterFrame marks an event timed in milliseconds. Order is checked within
			// each kind only, since frames and milliseconds cannot be compared.
			const bool framed = e.afterFrame >= 0;
			const uint32 due = framed ? (uint32)e.afterFrame : e.atMillis;
			if (due > now || due < (framed ? lastFrame : lastMillis))
				abort();
			(framed ? lastFrame : lastMillis) = due;
			taken++;
		}
		while (script.takeDueDialogEvent(now, now, e))
			;
		// After the loops above, a claim that nothing is due must agree with takeDue().
		if (script.knownNothingDue(now, now) && script.takeDue(now, now, e))
			abort();
	}
	// Nothing may be lost, counted twice or left in either queue.
	if (taken != pending || script.pending() != 0 || !script.dialogEvents().empty())
		abort();
}
