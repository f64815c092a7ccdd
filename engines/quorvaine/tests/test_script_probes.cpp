// Chain probes: whether a chain does anything, and whether a pickup is held back by a text.

#include <gtest/gtest.h>

#include "common/str-array.h"

#include "quorvaine/script/script.h"

using namespace Quorvaine;

namespace {

// Commands written as "TAG OPCODE a1 a2 a3 a4" with "-" for an empty argument; exec lists as
// "NAME entry entry ...".
struct ProbeCase {
	const char *detail;
	Common::StringArray commands;
	Common::StringArray execLists;
	bool actionable;
	bool blocks;
	const char *text;
	const char *continuation;
};

// Splits a line at spaces. A lone "-" becomes an empty string but still takes its place, so "START
// EXEC_LIST TWO - - -" gives six words, the last three empty, and later arguments never shift to
// the left.
Common::StringArray words(const Common::String &line) {
	Common::StringArray out;
	Common::String w;
	// The index runs one past the last character so that the final word is stored by the same
	// branch as a space. Repeated spaces find w empty and add nothing.
	for (uint32 i = 0; i <= line.size(); i++) {
		if (i == line.size() || line[i] == ' ') {
			if (!w.empty())
				out.push_back(w == "-" ? Common::String() : w);
			w.clear();
		} else {
			w += line[i];
		}
	}
	return out;
}

// Replaces the script's commands and exec lists and nothing else, so the texts and run-time flags
// put in by SetUp stay in place from case to case.
void loadChains(Script &script, const ProbeCase &c) {
	script.commands.clear();
	script.execLists.clear();
	for (const Common::String &line : c.commands) {
		Common::StringArray w = words(line);
		// Short lines are padded with empty words, which makes w[0] to w[5] valid below whatever
		// the line holds.
		w.resize(6);
		CommandRecord r;
		r.tag = w[0];
		r.opcode = w[1];
		r.argument1 = w[2];
		r.argument2 = w[3];
		r.argument3 = w[4];
		r.argument4 = w[5];
		script.commands.push_back(r);
	}
	for (const Common::String &line : c.execLists) {
		Common::StringArray w = words(line);
		ExecListRecord r;
		r.name = w[0];
		// Entry 0 is the list's name. This line is not padded, so it must hold at least that one
		// word.
		for (uint32 i = 1; i < w.size(); i++)
			r.entries.push_back(w[i]);
		script.execLists.push_back(r);
	}
}

// Exec lists nested `levels` deep with a text at the bottom.
ProbeCase nestedLists(int levels, bool blocks) {
	// Builds a chain in which LISTi holds the one entry Ni, and Ni opens the next list or, at the
	// last level, shows the text. With levels = 2 the walk is START, LIST1, N1, LIST2, N2. The
	// wording of the detail follows blocks, not levels, so it fits only the calls (8, true) and
	// (9, false).
	ProbeCase c;
	c.detail = blocks ? "text eight lists down" : "text nine lists down";
	c.commands.push_back("START EXEC_LIST LIST1 - - -");
	for (int i = 1; i <= levels; i++) {
		c.execLists.push_back(Common::String::format("LIST%d N%d", i, i));
		if (i < levels)
			c.commands.push_back(Common::String::format("N%d EXEC_LIST LIST%d - - -", i, i + 1));
		else
			c.commands.push_back(Common::String::format("N%d SHOW_TEXT HELLO - - NEXT", i));
	}
	// Expected at either depth: nine levels hide the text from the pickup probe, yet the chain
	// still counts as doing something.
	c.actionable = true;
	c.blocks = blocks;
	c.text = blocks ? "Hello there" : "";
	c.continuation = blocks ? "NEXT" : "";
	return c;
}

class ProbeTest : public ::testing::Test {
protected:
	// Fills the tables directly, without loading a town. EMPTY has a text box but no text, so it
	// is a record that can be found and still shows nothing, unlike NOWHERE, which has no record.
	void SetUp() override {
		TextRecord hello;
		hello.name = "HELLO";
		hello.textbox = "BOX1";
		hello.text = "Hello there";
		_script.texts.push_back(hello);
		TextRecord empty;
		empty.name = "EMPTY";
		empty.textbox = "BOX2";
		_script.texts.push_back(empty);
		FlagRecord lamp;
		lamp.name = "LAMP_ON";
		lamp.value = true;
		_script.runtimeFlags.push_back(lamp);

		// An owner other than the inventory and an alternate picture make this a pickup. Its
		// action START is the tag at which the chains under test begin.
		_key.id = "KEY";
		_key.owner = "HALL";
		_key.alt = "GRAPHIC/KEY_ALT.BM";
		_key.action = "START";
	}

	Script _script;
	ObjectRecord _key;
};

TEST_F(ProbeTest, WalksOverChains) {
	const ProbeCase cases[] = {
		{ "a chance falls through to a flag", { "START CHECK_PERC 50 - SET - -", "SET SET_FLAG F T - -" }, {}, true, false, "", "" },
		{ "a set flag takes an empty branch", { "START CHECK_FLAG LAMP_ON - SHOW -", "SHOW SHOW_TEXT HELLO - - -" }, {}, false, false, "", "" },
		{ "a missing flag takes a3", { "START CHECK_FLAG DARK - SHOW -", "SHOW SHOW_TEXT HELLO - - N" }, {}, true, true, "Hello there", "N" },
		{ "unknown words linked to themselves", { "START FROB - - - START" }, {}, false, false, "", "" },
		{ "unknown words then a text", { "START FROB - - - SHOW", "SHOW SHOW_TEXT hello - - AFTER" }, {}, true, true, "Hello there", "AFTER" },
		{ "a text with nothing to show", { "START SHOW_TEXT EMPTY - - AFTER" }, {}, true, false, "", "" },
		{ "a text that is not there", { "START SHOW_TEXT NOWHERE - - AFTER" }, {}, true, false, "", "" },
		{ "a flag before the text", { "START SET_FLAG F T - SHOW", "SHOW SHOW_TEXT HELLO - - -" }, {}, true, false, "", "" },
		{ "a sound before the text", { "START START_WAV S.WAV - - SHOW", "SHOW SHOW_TEXT HELLO - - -" }, {}, true, false, "", "" },
		{ "ammunition is an effect", { "START ADD_NAILS 3 - - -" }, {}, true, false, "", "" },
		{ "a missing command", { "OTHER SET_FLAG F T - -" }, {}, false, false, "", "" },
		{ "entries are probed in order", { "START EXEC_LIST TWO - - -", "E1 SET_FLAG F T - -", "E2 SHOW_TEXT HELLO - - CONT" },
		  { "TWO E1 E2" }, true, true, "Hello there", "CONT" },
		{ "a missing list", { "START EXEC_LIST NONE - - -" }, {}, true, false, "", "" },
		nestedLists(8, true),
		nestedLists(9, false),
		// Every level walks X four times, so the walk would take 4^8 turns before it reaches the
		// text; the run itself never shows the text either (its lists nest until the run stops).
		{ "a text behind lists of lists", { "START EXEC_LIST TOP - - -", "X EXEC_LIST WIDE - - -", "T SHOW_TEXT HELLO - - -" },
		  { "TOP X T", "WIDE X X X X" }, true, false, "", "" },
	};
	for (const ProbeCase &c : cases) {
		loadChains(_script, c);
		// A copy, not a reference, so that a flag added by a probe shows as a difference in size.
		const Common::Array<FlagRecord> flagsBefore = _script.runtimeFlags;
		EXPECT_EQ(c.actionable, _script.hasActionableCommandChain("START")) << c.detail;
		InteractionResult result;
		// A leftover value has to be gone afterwards even in the cases where the probe answers
		// false.
		result.music = "stale";
		EXPECT_EQ(c.blocks, _script.isPickupBlockedByAction(_key, &result)) << c.detail;
		EXPECT_EQ(c.text, result.text.displayText) << c.detail;
		EXPECT_EQ(c.continuation, result.continuationTag) << c.detail;
		EXPECT_TRUE(result.music.empty()) << c.detail << ": the result is reset first";
		// The result pointer is optional, and leaving it out must not change the answer.
		EXPECT_EQ(c.blocks, _script.isPickupBlockedByAction(_key)) << c.detail << ": asked without a result";
		EXPECT_EQ(flagsBefore.size(), _script.runtimeFlags.size()) << c.detail << ": probes run nothing";
		// F is the flag that the chains set. Reading it by name would show a probe that ran the
		// command instead of only looking at it.
		EXPECT_FALSE(_script.getFlagValue("F")) << c.detail;
	}
}

TEST_F(ProbeTest, ObjectTests) {
	// Only the commands are filled in, which is enough because loadChains reads nothing but
	// commands and execLists.
	ProbeCase c;
	c.commands.push_back("START SHOW_TEXT HELLO - - -");
	loadChains(_script, c);
	// The unchanged key is blocked by this chain, so each false in the blocked column below comes
	// from the field that the row changes. The first two rows keep the blocking action and are
	// still not blocked, because they are no pickups.
	EXPECT_TRUE(_script.isPickupBlockedByAction(_key));

	struct Case {
		const char *detail;
		const char *owner;
		const char *alt;
		const char *action;
		bool pickup;
		bool blocked;
		bool interaction;
	};
	const Case cases[] = {
		{ "held already", "inventory", "GRAPHIC/KEY_ALT.BM", "START", false, false, true },
		{ "no alternate picture", "HALL", "", "START", false, false, true },
		{ "a pickup without action", "HALL", "GRAPHIC/KEY_ALT.BM", "", true, false, true },
		{ "a plain object without action", "HALL", "", "", false, false, false },
		{ "a plain object whose chain does nothing", "HALL", "", "NOTHING", false, false, false },
	};
	for (const Case &k : cases) {
		// A fresh copy for each row keeps one row's owner, picture and action out of the next.
		ObjectRecord o = _key;
		o.owner = k.owner;
		o.alt = k.alt;
		o.action = k.action;
		EXPECT_EQ(k.pickup, _script.isPickupObject(o)) << k.detail;
		EXPECT_EQ(k.blocked, _script.isPickupBlockedByAction(o)) << k.detail;
		EXPECT_EQ(k.interaction, _script.hasObjectInteraction(o)) << k.detail;
	}
}

} // namespace
