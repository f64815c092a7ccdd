#include <gtest/gtest.h>

#include <functional>

#include "fixtures/script_writer.h"
#include "selvarium/tokenizer.h"
#include "testing/testing.h"

using Selvarium::Parser;
using StringList = Common::Array<Common::String>;

namespace {

// The items of readStringList over line; with afterParen, the reader first takes the "("
// with maybe('('), which leaves any blank after it unread, as the dialect-2 grammar does.
struct ListCase {
	const char *line;
	bool afterParen;
	std::vector<const char *> items;
	char stopsAt; // the character left at the read position (0: the end of the line)
};

TEST(TokenizerTest, StringListsSplitAsWritten) {
	const ListCase cases[] = {
		{ "a, b ,\"c d\", e)", false, { "a", "b", "c d", "e" }, ')' },
		{ "a,,b", false, { "a", "", "b" }, 0 },
		{ "a,", false, { "a" }, 0 },
		{ "x = 1; y, z", false, { "x = 1; y", "z" }, 0 },
		// A blank right after the parenthesis makes the first item a plain argument that keeps
		// its quotes; later items are read after expect(','), which skips the blanks.
		{ "f( \"one\", \"two\")", true, { "\"one\"", "two" }, ')' },
		{ "f(\"one\")", true, { "one" }, ')' },
		{ "f( )", true, { "" }, ')' },
		{ "f()", true, {}, ')' },
		{ "\"unclosed text", false, { "unclosed text" }, 0 },
	};
	for (const ListCase &c : cases) {
		SCOPED_TRACE(c.line);
		Common::String line(c.line);
		Parser p(line, 1);
		if (c.afterParen) {
			p.nextWord();
			ASSERT_TRUE(p.maybe('('));
		}
		StringList got = p.readStringList();
		ASSERT_EQ(c.items.size(), got.size());
		for (uint i = 0; i < got.size(); ++i)
			EXPECT_STREQ(c.items[i], got[i].c_str()) << "item " << i;
		EXPECT_EQ(c.stopsAt, p.peek());
	}
}

TEST(TokenizerTest, LinesThatReadAsEmpty) {
	const struct {
		const char *line;
		bool empty;
	} cases[] = {
		{ ",warp]=x.vr", true },   // a comma as the very first character
		{ "  ,warp]=x.vr", false }, // but not after blanks
		{ "   ; a comment", true },
		{ " \t ", true },
		{ "word ; comment", false },
	};
	for (const auto &c : cases) {
		Common::String line(c.line);
		Parser p(line, 1);
		EXPECT_EQ(c.empty, p.atEnd()) << c.line;
		if (c.empty) {
			EXPECT_TRUE(p.nextWord().empty()) << c.line;
		}
	}
}

TEST(TokenizerTest, MatchingFixedTexts) {
	const struct {
		const char *line;
		std::function<bool(Parser &)> match;
		bool matches;
		char leftAt;
	} cases[] = {
		// Texts ignore case and consume the blanks after them.
		{ "WARP]=  a.vr", [](Parser &p) { return p.maybe(Common::String("warp]=")); }, true, 'a' },
		{ "Warp]=a.vr", [](Parser &p) { return p.maybe(Common::String("warp]=")); }, true, 'a' },
		{ "war", [](Parser &p) { return p.maybe(Common::String("warp]=")); }, false, 'w' },
		{ "  ifand=a", [](Parser &p) { return p.peek(Common::String("IFAND")); }, true, 'i' },
		// Single characters match exactly and leave the blanks after them.
		{ "A", [](Parser &p) { return p.maybe('a'); }, false, 'A' },
		{ "( x", [](Parser &p) { return p.maybe('('); }, true, ' ' },
		// A keyword refuses a following letter only.
		{ "end", [](Parser &p) { return p.keyword("end"); }, true, 0 },
		{ "End 5", [](Parser &p) { return p.keyword("end"); }, true, '5' },
		{ "end2", [](Parser &p) { return p.keyword("end"); }, true, '2' },
		{ "endplugin", [](Parser &p) { return p.keyword("end"); }, false, 'e' },
		{ "playsound3d a", [](Parser &p) { return p.keyword("playsound"); }, true, '3' },
	};
	for (const auto &c : cases) {
		Common::String line(c.line);
		Parser p(line, 1);
		EXPECT_EQ(c.matches, c.match(p)) << c.line;
		EXPECT_EQ(c.leftAt, p.peek()) << c.line;
	}
}

TEST(TokenizerTest, ScalarReaders) {
	{
		Common::String line("-12x");
		Parser p(line, 1);
		EXPECT_EQ(-12, p.nextInt());
		EXPECT_EQ('x', p.peek());
	}
	{
		Common::String line("-2147483648,2147483647");
		Parser p(line, 1);
		EXPECT_EQ(-2147483647 - 1, p.nextInt());
		p.expect(',');
		EXPECT_EQ(2147483647, p.nextInt());
	}
	{
		// Words stop at blanks and at , ( = ); arguments only at , and ).
		Common::String line("name=value (x), rest of it)");
		Parser p(line, 1);
		EXPECT_EQ(Common::String("name"), p.nextWord());
		EXPECT_TRUE(p.maybe('='));
		EXPECT_EQ(Common::String("value (x"), p.nextArg());
		p.expect(')');
		p.expect(',');
		EXPECT_EQ(Common::String("rest of it"), p.nextArg());
	}
	{
		// Blanks after the opening quote are dropped; a semicolon there ends the line.
		Common::String line("\"  padded\" \"; gone\"");
		Parser p(line, 1);
		EXPECT_EQ(Common::String("padded"), p.nextString());
		EXPECT_EQ(Common::String(""), p.nextString());
		EXPECT_TRUE(p.atEnd());
	}
}

TEST(TokenizerTest, SyntaxErrorsAreFatalAndNameTheLine) {
	const struct {
		const char *line;
		std::function<void(Parser &)> read;
		const char *message;
	} cases[] = {
		{ "- 5", [](Parser &p) { p.nextInt(); }, "expected digit at 2, line: 7, - 5" },
		{ "+5", [](Parser &p) { p.nextInt(); }, "expected digit at 1, line: 7" },
		{ "x", [](Parser &p) { p.nextInt(); }, "expected digit" },
		{ "", [](Parser &p) { p.nextInt(); }, "expected digit" },
		// Numbers beyond the 32-bit range stop loading instead of wrapping around.
		{ "2147483648", [](Parser &p) { p.nextInt(); }, "number out of range at line 7" },
		{ "-2147483649", [](Parser &p) { p.nextInt(); }, "number out of range at line 7" },
		{ "99999999999999999999999", [](Parser &p) { p.nextInt(); }, "number out of range" },
		{ "a b", [](Parser &p) { p.nextWord(); p.expect(','); }, "expected ',' at line 7, got b in a b" },
		{ "\"a\" b, c", [](Parser &p) { p.readStringList(); }, "expected ',' at line 7" },
		{ "f(a", [](Parser &p) { p.nextWord(); p.expect('('); p.readStringList(); p.expect(')'); }, "expected ')' at line 7" },
	};
	for (const auto &c : cases) {
		Common::String line(c.line);
		Parser p(line, 7);
		EXPECT_TRUE(SelvariumTest::expectScriptError([&] { c.read(p); }, c.message)) << c.line;
	}
}

} // End of anonymous namespace
