#include "backends/headless/event-script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

using Backends::EventScript;
using Backends::ScriptEvent;

namespace {

// Renders the events of a script, in firing order, as "type@when" words ("when" is the time
// or f<frame>), with key code, ascii, position or action where the type has them.
// A key's modifier flags follow as "+<flags>" when there are any.
std::string describe(const Common::Array<ScriptEvent> &events) {
	std::string out;
	for (const ScriptEvent &e : events) {
		char buf[96];
		if (e.afterFrame >= 0)
			snprintf(buf, sizeof(buf), "%d@f%d", e.type, e.afterFrame);
		else
			snprintf(buf, sizeof(buf), "%d@%u", e.type, e.atMillis);
		std::string w = buf;
		if (e.type == 1 || e.type == 2) {
			snprintf(buf, sizeof(buf), ":%d/%u", e.keycode, e.ascii);
			w += buf;
			if (e.flags) {
				snprintf(buf, sizeof(buf), "+%u", e.flags);
				w += buf;
			}
			if (e.repeat)
				w += "r";
		} else if (e.hasMouse) {
			snprintf(buf, sizeof(buf), ":%d,%d", e.x, e.y);
			w += buf;
		} else if (e.type == 20 || e.type == 21) {
			snprintf(buf, sizeof(buf), ":%d", e.customType);
			w += buf;
		}
		if (!out.empty())
			out += ' ';
		out += w;
	}
	return out;
}

std::string describe(EventScript &script) {
	return describe(script.events());
}

TEST(EventScript, ParsesEveryLineKind) {
	struct Case {
		const char *text;
		const char *events;
	} cases[] = {
		{ "0 key 97", "1@0:97/0 2@0:97/0" },
		{ "5 key 282 315", "1@5:282/315 2@5:282/315" },
		{ "5 keydown 'x'\n6 keyup 'x'", "1@5:120/0 2@6:120/0" },
		// A key held: the window repeats its press until it is let go.
		{ "5 keydown 273\n6 keyrepeat 273\n7 keyrepeat shift+273\n8 keyup 273", "1@5:273/0 1@6:273/0r 1@7:273/0+4r 2@8:273/0" },
		{ "10 move 3 4", "3@10:3,4" },
		{ "10 click 3 4", "3@10:3,4 4@10:3,4 5@10:3,4" },
		{ "10 rclick 3 4", "3@10:3,4 6@10:3,4 7@10:3,4" },
		{ "10 mclick 3 4", "3@10:3,4 13@10:3,4 14@10:3,4" },
		{ "1 ldown 1 2\n2 lup 1 2\n3 rdown 1 2\n4 rup 1 2", "4@1:1,2 5@2:1,2 6@3:1,2 7@4:1,2" },
		{ "1 wheelup 0 0\n1 wheeldown 0 0", "8@1:0,0 9@1:0,0" },
		{ "10 x1click 3 4\n11 x2click 5 6", "3@10:3,4 31@10:3,4 32@10:3,4 3@11:5,6 33@11:5,6 34@11:5,6" },
		{ "1 mdown 1 2\n2 mup 1 2\n3 x1down 1 2\n4 x1up 1 2\n5 x2down 1 2\n6 x2up 1 2",
		  "13@1:1,2 14@2:1,2 31@3:1,2 32@4:1,2 33@5:1,2 34@6:1,2" },
		{ "7 quit\n8 rtl", "10@7 16@8" },
		{ "7 focusout\n8 focusin", "37@7 36@8" },
		{ "9 custom 3", "20@9:3 21@9:3" },
		{ "f3 key 13", "1@f3:13/0 2@f3:13/0" },
		{ "0x10 quit", "10@16" },
		{ "# only a comment\n\n   \n\t1 quit   # trailing comment\r\n", "10@1" },
		// Modifiers held with a key: Ctrl 1, Alt 2, Shift 4, Meta 8.
		{ "0 key ctrl+286", "1@0:286/0+1 2@0:286/0+1" },
		{ "0 keydown Shift+ctrl+'s' 83", "1@0:115/83+5" },
		{ "0 key alt+meta+13", "1@0:13/0+10 2@0:13/0+10" },
		// Text: a key for each character, capitals with Shift, words joined by one space.
		{ "4 type aB  1", "1@4:97/97 2@4:97/97 1@4:98/66+4 2@4:98/66+4 1@4:32/32 2@4:32/32 1@4:49/49 2@4:49/49" },
		// Text past ASCII in UTF-8: each character once, with no key of its own.
		{ "4 type \xC3\xA9\xE2\x82\xAC\xE6\x97\xA5", "1@4:0/233 2@4:0/233 1@4:0/8364 2@4:0/8364 1@4:0/26085 2@4:0/26085" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		EventScript s;
		Common::String err;
		ASSERT_TRUE(s.parse(c.text, &err)) << err.c_str();
		EXPECT_EQ(c.events, describe(s));
	}
}

TEST(EventScript, RejectsBadLinesNamingThem) {
	struct Case {
		const char *text;
		const char *messageStart;
	} cases[] = {
		{ "abc quit", "line 1: bad time" },
		{ "-5 quit", "line 1: bad time" },
		{ "1 quit\n2 jump", "line 2: unknown event" },
		{ "1", "line 1: missing event" },
		{ "1 key", "line 1: expected <keycode>" },
		{ "1 key 1 2 3", "line 1: expected <keycode>" },
		{ "1 click 5", "line 1: expected <x> <y>" },
		{ "1 click 5 y", "line 1: bad number" },
		{ "1 quit now", "line 1: unexpected arguments" },
		{ "1 custom", "line 1: expected <action>" },
		{ "fx key 1", "line 1: bad frame number" },
		{ "1 key ctrl+", "line 1: bad number" },
		{ "1 key ctrl+shift", "line 1: bad number" },
		{ "1 key super+5", "line 1: bad number" },
		{ "1 type", "line 1: expected <text>" },
		// Bytes that are no UTF-8 (a lone continuation, a cut sequence, an overlong form, a
		// surrogate half) and a character the 16 bits of a key's character cannot hold.
		{ "1 type a\xA9", "line 1: text that is no UTF-8" },
		{ "1 type \xE2\x82", "line 1: text that is no UTF-8" },
		{ "1 type \xC0\xAE", "line 1: text that is no UTF-8" },
		{ "1 type \xED\xA0\x80", "line 1: text that is no UTF-8" },
		{ "1 type \xF0\x9F\x98\x80", "line 1: text that is no UTF-8" },
		{ "1 x1click 5", "line 1: expected <x> <y>" },
		{ "1 dialog", "line 1: missing event" },
		{ "1 dialog jump", "line 1: unknown event" },
		{ "1 dialog press", "line 1: expected <widget>" },
		{ "1 press GlobalMenu.Save", "line 1: unknown event" },
		{ "1 dialog wait", "line 1: expected <ms>" },
		{ "1 dialog wait 86400001", "line 1: bad number" },
		{ "1 dialog wait -1", "line 1: bad number" },
		{ "1 wait 5", "line 1: unknown event" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		EventScript s;
		Common::String err;
		EXPECT_FALSE(s.parse(c.text, &err));
		EXPECT_EQ(0, strncmp(err.c_str(), c.messageStart, strlen(c.messageStart))) << err.c_str();
	}
}

// A dialog's events never reach the game: a dialog takes those due when it is open, in the order
// written, whatever their times.
TEST(EventScript, DialogEventsWaitForADialogInTheirOrder) {
	EventScript s;
	Common::String err;
	ASSERT_TRUE(s.parse("10 key ctrl+286\n10 dialog key 274\n5 dialog type ok\n20 dialog key 13\n30 quit", &err))
	    << err.c_str();
	EXPECT_EQ("1@10:286/0+1 2@10:286/0+1 10@30", describe(s));
	EXPECT_EQ("1@10:274/0 2@10:274/0 1@5:111/111 2@5:111/111 1@5:107/107 2@5:107/107 1@20:13/0 2@20:13/0",
	          describe(s.dialogEvents()));
	EXPECT_EQ(3u, s.pending());

	ScriptEvent e;
	EXPECT_FALSE(s.takeDueDialogEvent(9, 0, e));  // the first one written is not due yet
	for (int i = 0; i < 6; i++) {
		ASSERT_TRUE(s.takeDueDialogEvent(10, 0, e)) << i;
		EXPECT_EQ(i < 2 ? 274 : i < 4 ? 'o' : 'k', e.keycode) << i;
	}
	EXPECT_FALSE(s.takeDueDialogEvent(19, 0, e));
	EXPECT_TRUE(s.takeDueDialogEvent(20, 0, e));
	EXPECT_EQ(13, e.keycode);
	// The game's events are all still there.
	EXPECT_EQ(3u, s.pending());
	EXPECT_TRUE(s.takeDue(10, 0, e));
	EXPECT_EQ(286, e.keycode);
}

TEST(EventScript, PlaybackOrder) {
	// Lines out of order are sorted by time; equal times keep their written order; frame events
	// are independent of the clock.
	EventScript s;
	ASSERT_TRUE(s.parse("30 key 3\n10 move 1 1\nf1 quit\n10 move 2 2\n0 rtl\n"));
	s.addClick(20, 5, 5);
	struct Step {
		uint32 now, frames;
		const char *taken; // types taken at this point, in order
	} steps[] = {
		{ 0, 0, "16" },
		{ 9, 0, "" },
		{ 10, 0, "3:1 3:2" },
		{ 25, 1, "3:5 4 5 10" },
		{ 1000, 5, "1 2" },
	};
	for (const Step &st : steps) {
		SCOPED_TRACE(testing::Message() << "at " << st.now << " ms, frame " << st.frames);
		std::string got;
		ScriptEvent e;
		while (s.takeDue(st.now, st.frames, e)) {
			if (!got.empty())
				got += ' ';
			got += std::to_string(e.type);
			if (e.type == 3)
				got += ":" + std::to_string(e.x);
		}
		EXPECT_EQ(st.taken, got);
	}
	EXPECT_EQ(0u, s.pending());
	// An event added after a poll that found nothing is seen by the next poll.
	ScriptEvent e;
	EXPECT_FALSE(s.takeDue(2000, 5, e));
	s.addClick(1500, 7, 7);
	ASSERT_TRUE(s.takeDue(2000, 5, e));
	EXPECT_EQ(3, (int)e.type);
}

// Every number stands for something of a given size; one past it is refused with its line
// rather than wrapped into another time, frame, place or key. The limits themselves are read.
TEST(EventScript, NumbersOutsideWhatTheyStandForAreRefused) {
	struct Case {
		std::string text;
		const char *events; // null: refused with the message
		const char *messageStart;
	} cases[] = {
		{ "4294967295 quit", "10@4294967295", nullptr },
		{ "4294967296 quit", nullptr, "line 1: bad time" },
		{ "1 quit\n99999999999999999999 quit", nullptr, "line 2: bad time" },
		{ "f2147483647 quit", "10@f2147483647", nullptr },
		{ "f2147483648 quit", nullptr, "line 1: bad frame number" },
		{ "f4294967295 quit", nullptr, "line 1: bad frame number" },
		{ "f-1 quit", nullptr, "line 1: bad frame number" },
		{ "1 move -32768 32767", "3@1:-32768,32767", nullptr },
		{ "1 move 32768 0", nullptr, "line 1: bad number" },
		{ "1 click 0 -32769", nullptr, "line 1: bad number" },
		{ "1 wheelup 4294967296 0", nullptr, "line 1: bad number" },
		// Key codes are the host's (356 the last), characters any of 16 bits.
		{ "1 key 356 65535", "1@1:356/65535 2@1:356/65535", nullptr },
		{ "1 key 357", nullptr, "line 1: bad number" },
		{ "1 key 65535", nullptr, "line 1: bad number" },
		{ "1 keydown 97 65536", nullptr, "line 1: bad number" },
		{ "1 key -1", nullptr, "line 1: bad number" },
		{ "1 key ctrl+4294967393", nullptr, "line 1: bad number" },
		{ "1 keydown ctrl+65535", nullptr, "line 1: bad number" },
		{ "1 key -1 97", nullptr, "line 1: bad number" },
		{ "1 keyup 97 -1", nullptr, "line 1: bad number" },
		{ "1 custom 2147483647", "20@1:2147483647 21@1:2147483647", nullptr },
		{ "1 custom 2147483648", nullptr, "line 1: bad number" },
		{ "1 custom -3", nullptr, "line 1: bad number" },
		// Only the number's characters: a NUL, a sign or blanks strtol would take are no number.
		{ std::string("5\0 quit", 7), nullptr, "line 1: bad time" },
		{ "+5 quit", nullptr, "line 1: bad time" },
		{ "1 move 0 +3", nullptr, "line 1: bad number" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		EventScript s;
		Common::String err;
		const bool ok = s.parse(Common::String(c.text.data(), (uint32)c.text.size()), &err);
		if (c.events) {
			ASSERT_TRUE(ok) << err.c_str();
			EXPECT_EQ(c.events, describe(s));
		} else {
			EXPECT_FALSE(ok);
			EXPECT_EQ(0, strncmp(err.c_str(), c.messageStart, strlen(c.messageStart))) << err.c_str();
		}
	}
}

// A bad line of a megabyte is named, and shown cut, not whole.
TEST(EventScript, ALongBadLineIsShownCut) {
	EventScript s;
	Common::String err;
	const std::string line = "1 move 1 " + std::string(1 << 20, '7');
	EXPECT_FALSE(s.parse(Common::String(("0 quit\n" + line).c_str()), &err));
	EXPECT_EQ(0, strncmp(err.c_str(), "line 2: bad number: 1 move 1 777", 32)) << err.c_str();
	EXPECT_LT(err.size(), 200u);
	EXPECT_EQ(1u, s.pending());
}

// A script holds at most kMaxEvents events: one of that many plays in full, in order, and the
// line that would pass them is refused (the lines before it are kept).
TEST(EventScript, AScriptHoldsAtMostItsLimitOfEvents) {
	const uint32 limit = EventScript::kMaxEvents;
	std::string text;
	text.reserve(limit * 12);
	for (uint32 i = 0; i < limit; i++)
		text += std::to_string(i / 4) + " move 1 2\n";
	EventScript s;
	Common::String err;
	ASSERT_TRUE(s.parse(Common::String(text.c_str()), &err)) << err.c_str();
	EXPECT_EQ(limit, s.pending());
	ScriptEvent e;
	uint32 taken = 0, last = 0;
	for (uint32 now = 0; now < limit / 4 + 1000; now += 1000)
		while (s.takeDue(now, 0, e)) {
			ASSERT_LE(e.atMillis, now);
			ASSERT_GE(e.atMillis, last);
			last = e.atMillis;
			taken++;
		}
	EXPECT_EQ(limit, taken);

	struct Case {
		const char *more;
		const char *messageStart;
	} cases[] = {
		{ "7 quit", "line 1: more events than a script can hold" },
		{ "7 dialog key 13", "line 1: more events than a script can hold" },
		{ "7 type ab", "line 1: more events than a script can hold" },
	};
	EventScript full;
	ASSERT_TRUE(full.parse(Common::String(text.c_str())));
	for (const Case &c : cases) {
		SCOPED_TRACE(c.more);
		EXPECT_FALSE(full.parse(c.more, &err));
		EXPECT_EQ(0, strncmp(err.c_str(), c.messageStart, strlen(c.messageStart))) << err.c_str();
		EXPECT_EQ(limit, full.pending());
	}
	// A megabyte of text to type is more than a script holds.
	EventScript typed;
	EXPECT_FALSE(typed.parse(Common::String(("0 quit\n3 type " + std::string(1 << 20, 'x')).c_str()), &err));
	EXPECT_EQ(0, strncmp(err.c_str(), "line 2: more events", 19)) << err.c_str();
	EXPECT_EQ(1u, typed.pending());
}

// The order events fire in, whatever the order they are written or added in: each is put among
// those there before as the documented rule says (after those of its kind due no later, before
// those due later; the two kinds in the order this gives them), here by a plain list of the
// events, against the script read from text and the same events added one by one.
TEST(EventScript, EventsInAnyOrderFireAsTheyWouldAddedOneByOne) {
	std::mt19937 random(7);
	for (int round = 0; round < 20; round++) {
		SCOPED_TRACE(round);
		std::vector<ScriptEvent> model;
		std::string text;
		EventScript added;
		const int n = 50 + round * 20;
		for (int i = 0; i < n; i++) {
			ScriptEvent e;
			e.type = 3;
			e.hasMouse = true;
			e.x = i;
			const bool framed = random() % 3 == 0;
			const uint32 due = random() % (round < 10 ? 8 : 400);
			if (framed)
				e.afterFrame = (int32)due;
			else
				e.atMillis = due;
			text += (framed ? "f" : "") + std::to_string(due) + " move " + std::to_string(i) + " 0\n";
			added.add(e);
			size_t at = model.size();
			for (size_t k = 0; k < model.size(); k++) {
				const ScriptEvent &m = model[k];
				if ((m.afterFrame >= 0) == framed && (framed ? m.afterFrame > e.afterFrame : m.atMillis > e.atMillis)) {
					at = k;
					break;
				}
			}
			model.insert(model.begin() + at, e);
		}
		EventScript read;
		ASSERT_TRUE(read.parse(Common::String(text.c_str())));
		// Taken with the clock and the frames moving at different paces.
		for (uint32 step = 0; step < 450 && !model.empty(); step++) {
			const uint32 now = step * 3 / 2, frames = step;
			std::string expected, fromText, fromAdds;
			for (size_t k = 0; k < model.size();) {
				const ScriptEvent &m = model[k];
				if (m.afterFrame >= 0 ? frames >= (uint32)m.afterFrame : now >= m.atMillis) {
					expected += std::to_string(m.x) + " ";
					model.erase(model.begin() + k);
					k = 0;  // the first due event of the list each time
				} else {
					k++;
				}
			}
			ScriptEvent e;
			while (read.takeDue(now, frames, e))
				fromText += std::to_string(e.x) + " ";
			while (added.takeDue(now, frames, e))
				fromAdds += std::to_string(e.x) + " ";
			ASSERT_EQ(expected, fromText) << "at " << now << " ms, frame " << frames;
			ASSERT_EQ(expected, fromAdds) << "at " << now << " ms, frame " << frames;
		}
		EXPECT_TRUE(model.empty());
		EXPECT_EQ(0u, read.pending());
		EXPECT_EQ(0u, added.pending());
	}
}

TEST(EventScript, LoadsFromFile) {
	char path[] = "/tmp/eventscriptXXXXXX";
	int fd = mkstemp(path);
	ASSERT_GE(fd, 0);
	FILE *f = fdopen(fd, "w");
	fputs("100 key 27\n200 quit\n", f);
	fclose(f);
	EventScript s;
	EXPECT_TRUE(s.loadFile(path));
	EXPECT_EQ("1@100:27/0 2@100:27/0 10@200", describe(s));
	remove(path);

	Common::String err;
	EXPECT_FALSE(s.loadFile("/nonexistent/dir/script.txt", &err));
	EXPECT_FALSE(err.empty());
	// A device that never ends is refused, not read until memory runs out.
	err.clear();
	EXPECT_FALSE(s.loadFile("/dev/zero", &err));
	EXPECT_TRUE(err.contains("/dev/zero")) << err.c_str();
}

} // End of anonymous namespace
