/*
 * Checks the text side of the common library: code pages, console warnings, debug channels,
 * language and platform names, GUI options, file-name encoding, translation and small utilities.
 * Conversions are compared in both directions where they can be reversed, and the multi-byte pages
 * are also hashed as a whole against a stored digest. The console, debug, configuration and
 * translation tests work on process-wide state, so they set it up themselves and most put it back
 * at the end. Console tests look at two outputs, the captured stderr text and the messages that
 * recordHook collects in g_messages.
 */
#include "common/str.h"
#include "common/textconsole.h"
#include "common/memstream.h"
#include "common/debug.h"
#include "common/debug-channels.h"
#include "common/language.h"
#include "common/platform.h"
#include "common/gui-options.h"
#include "common/punycode.h"
#include "common/translation.h"
#include "common/util.h"
#include "common/config-manager.h"

#include "common/codepage-tables.h"

#include <gtest/gtest.h>

using namespace Common;

namespace Common {
// Failure messages show code points instead of the object's bytes.
void PrintTo(const U32String &s, std::ostream *os) {
	*os << "U32String{";
	// std::hex stays in force on a stream, so std::dec puts it back after each number. The text
	// 'A' followed by U+00E9 prints as U32String{U+41 U+e9}.
	for (uint32 i = 0; i < s.size(); ++i)
		*os << (i ? " " : "") << "U+" << std::hex << s[i] << std::dec;
	*os << "}";
}
} // End of namespace Common

namespace {

// Builds the string straight from code points without any decoding, so it can also hold values
// such as 0xD800 or 0x110000 that no valid UTF-8 text would yield.
U32String u32(std::initializer_list<uint32> cps) {
	std::u32string s;
	for (uint32 c : cps)
		s += (char32_t)c;
	return U32String(s);
}

// Takes ints because byte values above 0x7F do not fit a signed char, and braces would reject the
// narrowing; the cast below makes the conversion explicit.
String bytes(std::initializer_list<int> bs) {
	std::string s;
	for (int b : bs)
		s += (char)b;
	return String(s);
}

} // namespace

// Known byte <-> code point pairs of each single-byte page, checked in both directions.
TEST(CodePage, SingleBytePagesMapKnownCharacters) {
	struct Case { CodePage page; int byte; uint32 cp; };
	// The kASCII rows show that this page is not limited to 7 bits: byte 0xE9 becomes code point
	// 0xE9.
	const Case cases[] = {
		{ kWindows1250, 0x8A, 0x0160 }, { kWindows1250, 0xB9, 0x0105 },
		{ kWindows1251, 0xC0, 0x0410 }, { kWindows1251, 0xFF, 0x044F }, { kWindows1251, 0xA8, 0x0401 },
		{ kWindows1252, 0x80, 0x20AC }, { kWindows1252, 0x9F, 0x0178 }, { kWindows1252, 0xE9, 0x00E9 },
		{ kWindows1253, 0xC1, 0x0391 }, { kWindows1254, 0xD0, 0x011E }, { kWindows1255, 0xE0, 0x05D0 },
		{ kWindows1256, 0xC7, 0x0627 }, { kWindows1257, 0xC0, 0x0104 },
		{ kDos437, 0x81, 0x00FC }, { kDos437, 0xE1, 0x00DF }, { kDos437, 0xDB, 0x2588 }, { kDos437, 0x9B, 0x00A2 },
		{ kDos850, 0x81, 0x00FC }, { kDos850, 0x9B, 0x00F8 }, { kDos850, 0xD5, 0x0131 },
		{ kDos862, 0x80, 0x05D0 }, { kDos866, 0x80, 0x0410 }, { kDos866, 0xF0, 0x0401 },
		{ kISO8859_1, 0xE4, 0x00E4 }, { kISO8859_2, 0xA1, 0x0104 }, { kISO8859_5, 0xB0, 0x0410 },
		{ kMacRoman, 0x80, 0x00C4 }, { kMacRoman, 0xA5, 0x2022 }, { kMacRoman, 0xDB, 0x20AC }, { kMacRoman, 0xF0, 0xF8FF },
		{ kASCII, 0xE9, 0x00E9 }, { kASCII, 0x41, 0x41 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "page " << c.page << " byte " << c.byte);
		EXPECT_EQ(c.cp, codePageByteToUnicode((byte)c.byte, c.page));
		// The pair is checked through the string paths too, which must agree with the single-byte
		// look-up; the leading 'a' shows that plain ASCII passes through beside it.
		U32String decoded(bytes({ 'a', c.byte }), c.page);
		EXPECT_EQ(u32({ 'a', c.cp }), decoded);
		EXPECT_EQ(bytes({ 'a', c.byte }), decoded.encode(c.page));
	}
	// The tables cover only the upper half of the page, so the index is the byte less 0x80; byte
	// 0xC0 is entry 64.
	EXPECT_EQ(0x0410u, kWindows1251ConversionTable[0xC0 - 0x80]);
	EXPECT_EQ(0x20ACu, kWindows1252ConversionTable[0]);
}

// Every defined byte of every single-byte page survives decoding and encoding again.
TEST(CodePage, SingleBytePagesRoundTripEveryDefinedByte) {
	const CodePage pages[] = {
		kASCII, kWindows1250, kWindows1251, kWindows1252, kWindows1253, kWindows1254, kWindows1255,
		kWindows1256, kWindows1257, kISO8859_1, kISO8859_2, kISO8859_5, kMacRoman, kDos850, kDos437,
		kDos862, kDos866,
	};
	for (CodePage page : pages) {
		SCOPED_TRACE(testing::Message() << "page " << page);
		std::string all;
		// Bytes the page leaves undefined decode to 0xFFFD and are left out, since they could not
		// be encoded back to the byte they came from.
		for (int b = 0; b < 256; ++b)
			if (codePageByteToUnicode((byte)b, page) != 0xFFFD)
				all += (char)b;
		// Made from a std::string and not a C string, because the first byte is zero and would
		// otherwise end the text at once.
		String original(all);
		U32String decoded(original, page);
		// One code point per byte must come out.
		ASSERT_EQ(original.size(), decoded.size());
		EXPECT_EQ(original, decoded.encode(page));
	}
	// Code page 0 keeps all 256 byte values as code points of the same value.
	std::string all;
	for (int b = 0; b < 256; ++b)
		all += (char)b;
	U32String decoded(String(all), kASCII);
	for (int b = 0; b < 256; ++b)
		EXPECT_EQ((uint32)b, decoded[b]);
}

TEST(CodePage, UnrepresentableCharactersEncodeAsQuestionMark) {
	struct Case { CodePage page; uint32 cp; };
	// 0x0410 + 0x10000 has the same low 16 bits as a Cyrillic letter, so a look-up that cut code
	// points to 16 bits would wrongly find it. The UTF-8 rows use a surrogate and the first value
	// above U+10FFFF, which have no valid encoding.
	const Case cases[] = {
		{ kASCII, 0x0410 }, { kISO8859_1, 0x20AC }, { kWindows1252, 0x0410 }, { kWindows1251, 0x00E9 },
		{ kDos437, 0x20AC }, { kMacRoman, 0x0410 }, { kWindows932, 0x0410 + 0x10000 }, { kWindows949, 0xFFFD },
		{ kUtf8, 0xD800 }, { kUtf8, 0x110000 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "page " << c.page << " cp " << c.cp);
		// The neighbours x and y show that one bad character costs exactly one question mark and
		// nothing around it.
		EXPECT_EQ(String("x?y"), u32({ 'x', c.cp, 'y' }).encode(c.page));
	}
}

TEST(CodePage, Utf8DecodesAndEncodesAllLengths) {
	// The code points take 1, 2, 3, 4 and 4 bytes, 14 in all; the last is the highest there is.
	U32String text = u32({ 0x41, 0xE9, 0x20AC, 0x1F600, 0x10FFFF });
	String encoded = bytes({ 0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80, 0xF4, 0x8F, 0xBF, 0xBF });
	EXPECT_EQ(encoded, text.encode(kUtf8));
	EXPECT_EQ(text, U32String(encoded, kUtf8));
	// Without a page argument, a C string is decoded as UTF-8.
	EXPECT_EQ(text, U32String(encoded.c_str()));
}

TEST(CodePage, Utf8InvalidBytesBecomeReplacementCharacters) {
	struct Case { const char *name; String in; U32String out; };
	const uint32 R = 0xFFFD;
	// A rejected lead byte gives one replacement and decoding resumes at the very next byte. In E0
	// 80 AF the 80 is not allowed after E0, so E0 fails alone and the other two then fail as stray
	// continuations, making three. In C3 'b' the letter is kept, not swallowed.
	const Case cases[] = {
		{ "stray continuation", bytes({ 'a', 0x80, 'b' }), u32({ 'a', R, 'b' }) },
		{ "invalid lead", bytes({ 0xFF, 'b' }), u32({ R, 'b' }) },
		{ "overlong slash", bytes({ 0xC0, 0xAF }), u32({ R, R }) },
		{ "overlong three bytes", bytes({ 0xE0, 0x80, 0xAF }), u32({ R, R, R }) },
		{ "surrogate", bytes({ 0xED, 0xA0, 0x80 }), u32({ R, R, R }) },
		{ "above U+10FFFF", bytes({ 0xF4, 0x90, 0x80, 0x80 }), u32({ R, R, R, R }) },
		{ "cut short at the end", bytes({ 'a', 0xE2, 0x82 }), u32({ 'a', R, R }) },
		{ "cut short by ASCII", bytes({ 0xC3, 'b' }), u32({ R, 'b' }) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.out, U32String(c.in, kUtf8));
	}
}

TEST(CodePage, MultiBytePagesRoundTrip) {
	struct Case { CodePage page; U32String text; String encoded; };
	const Case cases[] = {
		// "日本" and a half-width katakana in Shift JIS.
		{ kWindows932, u32({ 'A', 0x65E5, 0x672C, 0xFF71 }), bytes({ 'A', 0x93, 0xFA, 0x96, 0x7B, 0xB1 }) },
		// The first and the last character of the first kanji row, hiragana "あ", the last
		// character of the standard set and an extension kanji; the ideographic space.
		{ kWindows932, u32({ 0x4E9C, 0x852D, 0x3042, 0x7199, 0x9AD9, 0x3000 }),
		  bytes({ 0x88, 0x9F, 0x88, 0xFC, 0x82, 0xA0, 0xEA, 0xA4, 0xFB, 0xFC, 0x81, 0x40 }) },
		// "中文" in GBK; its first extension character.
		{ kWindows936, u32({ 0x4E2D, 0x6587, 'z', 0x4E02 }), bytes({ 0xD6, 0xD0, 0xCE, 0xC4, 'z', 0x81, 0x40 }) },
		// "한국" in the unified Hangul code; "가", the first syllable of the standard set, and
		// the first of the extension with its trail bytes below 0xA1.
		{ kWindows949, u32({ 0xD55C, 0xAD6D, 0xAC00, 0xAC02, 0xAC03 }),
		  bytes({ 0xC7, 0xD1, 0xB1, 0xB9, 0xB0, 0xA1, 0x81, 0x41, 0x81, 0x42 }) },
		// "中文" in Big5; its ideographic space.
		{ kWindows950, u32({ 0x4E2D, 0x6587, 0x3000 }), bytes({ 0xA4, 0xA4, 0xA4, 0xE5, 0xA1, 0x40 }) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "page " << c.page);
		EXPECT_EQ(c.text, U32String(c.encoded, c.page));
		EXPECT_EQ(c.encoded, c.text.encode(c.page));
	}
	// The single-byte look-up answers only for bytes that are a character by themselves. 0xB1 is a
	// half-width katakana; 0x93 and, in UTF-8, 0xC3 merely begin a longer sequence and give
	// 0xFFFD.
	EXPECT_EQ(0xFF71u, codePageByteToUnicode(0xB1, kWindows932));
	EXPECT_EQ(0xFFFDu, codePageByteToUnicode(0x93, kWindows932));
	EXPECT_EQ(0xFFFDu, codePageByteToUnicode(0xC3, kUtf8));
	// A lead byte without its trail byte decodes to a replacement character.
	EXPECT_EQ(u32({ 'a', 0xFFFD }), U32String(bytes({ 'a', 0x93 }), kWindows932));
}

TEST(CodePage, MultiByteInvalidSequences) {
	struct Case { const char *name; CodePage page; String in; U32String out; };
	const uint32 R = 0xFFFD;
	// In 88 82 A0 the first two bytes make no pair, so 88 alone is replaced and 82 A0 is then read
	// as U+3042. Skipping both would lose that character. An unassigned pair is different: both of
	// its bytes go into a single replacement.
	const Case cases[] = {
		// The byte after a lead byte that makes no pair with it is read on its own.
		{ "trail below the trail range", kWindows932, bytes({ 0x88, 0x30, 'b' }), u32({ R, '0', 'b' }) },
		{ "lead before a lead", kWindows932, bytes({ 0x88, 0x82, 0xA0 }), u32({ R, 0x3042 }) },
		{ "byte no character starts", kWindows932, bytes({ 0xFD, 'a' }), u32({ R, 'a' }) },
		{ "lead at the end", kWindows950, bytes({ 'x', 0xA4 }), u32({ 'x', R }) },
		{ "half-width katakana between pairs", kWindows932, bytes({ 0xB1, 0x82, 0xA0, 0xDF }), u32({ 0xFF71, 0x3042, 0xFF9F }) },
		// A pair of the Hangul code's ranges that holds no character is one replacement, and the
		// text goes on after it.
		{ "unassigned pair", kWindows949, bytes({ 0xA2, 0xE8, 'A', 0xB0, 0xA1 }), u32({ R, 'A', 0xAC00 }) },
		{ "unassigned pair at the end", kWindows949, bytes({ 'x', 0xA2, 0xE8 }), u32({ 'x', R }) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.out, U32String(c.in, c.page));
	}
	// Tag characters are dropped; what the page cannot hold is a question mark.
	EXPECT_EQ(String("ab"), u32({ 'a', 0xE0041, 'b' }).encode(kWindows932));
	EXPECT_EQ(String("a?b"), u32({ 'a', 0x1F600, 'b' }).encode(kWindows949));
}

// Every lone byte and every pair of each multi-byte page decoded, and every code point encoded,
// against the digest the table generator took from the build machine's converter: one mapping
// wrong, in the tables or in their look-up, changes it.
TEST(CodePage, MultiBytePagesMatchTheBuildMachinesConverter) {
	struct Page { CodePage page; int number; };
	const Page pages[] = { { kWindows932, 932 }, { kWindows936, 936 }, { kWindows949, 949 }, { kWindows950, 950 } };
	// The code points from 0x80 up to 0x10FFFF, without the surrogates, gathered once and encoded
	// for each page. Those a page lacks take part as well, so a wrong fallback also changes the
	// digest.
	std::u32string all;
	for (uint32 c = 0x80; c <= 0x10FFFF; ++c)
		if (c < 0xD800 || c > 0xDFFF)
			all += (char32_t)c;
	const U32String allText(all);
	for (const Page &p : pages) {
		SCOPED_TRACE(testing::Message() << "page " << p.number);
		// The table is found by its page number; a missing entry must stop the test, as its digest
		// is read at the end.
		const MultiBytePageTable *table = nullptr;
		for (const MultiBytePageTable &t : kMultiBytePageTables)
			if (t.number == p.number)
				table = &t;
		ASSERT_NE(nullptr, table);
		uint32 h = 2166136261u;
		// Mixes a value into the hash as four bytes, highest first. Shifting instead of reading
		// memory gives the same result on hosts of either byte order. The hash depends on order,
		// so the lone bytes, the pairs and the encoded text must be added in just this sequence to
		// meet the stored digest.
		auto add = [&h](uint32 v) {
			for (int s = 24; s >= 0; s -= 8) {
				h ^= (v >> s) & 0xFF;
				h *= 16777619u;
			}
		};
		// The length goes in before the characters, so a character that moved from one result to
		// its neighbour changes the hash too.
		auto decode = [&](const char *in, uint32 len) {
			U32String u = convertToU32String(in, len, p.page);
			add(u.size());
			for (uint32 i = 0; i < u.size(); ++i)
				add(u[i]);
		};
		for (int b = 0; b < 256; ++b) {
			char in[1] = { (char)b };
			decode(in, 1);
		}
		// Pairs start at 0x80 because a byte below that is a character by itself and does not lead
		// a pair.
		for (int b1 = 0x80; b1 < 256; ++b1) {
			for (int b2 = 0; b2 < 256; ++b2) {
				char in[2] = { (char)b1, (char)b2 };
				decode(in, 2);
			}
		}
		String encoded = allText.encode(p.page);
		// The cast to byte matters: a signed char such as 0x93 would otherwise be extended to
		// 0xFFFFFF93 and mixed in as different bytes.
		for (uint32 i = 0; i < encoded.size(); ++i)
			add((byte)encoded[i]);
		EXPECT_EQ(table->digest, h);
	}
}

namespace {
// Shared by the console tests and not emptied between them, so a test that counts its entries has
// to clear it first.
std::vector<std::pair<std::string, std::string> > g_messages;
// Copies both strings, so the entries do not depend on how long the caller's buffers live.
void recordHook(const char *kind, const char *message) {
	g_messages.push_back(std::make_pair(std::string(kind), std::string(message)));
}
} // namespace

TEST(TextConsole, WarningGoesOnAndErrorThrows) {
	g_messages.clear();
	setWarningHook(recordHook);
	// Quiet applies to warnings: the text of error() is still expected on stderr below, and the
	// hook still receives both messages.
	setQuietWarnings(true);
	warning("value %d", 42);
	testing::internal::CaptureStderr();
	try {
		error("File %s missing", "A.DAT");
		// Reached only if error() came back instead of throwing.
		FAIL() << "error returned";
	} catch (const FatalError &e) {
		EXPECT_STREQ("File A.DAT missing", e.what());
	}
	std::string err = testing::internal::GetCapturedStderr();
	// The hook and the quiet setting are put back before the ASSERT below, which would leave the
	// test early if it failed.
	setWarningHook(nullptr);
	setQuietWarnings(false);
	EXPECT_NE(std::string::npos, err.find("Error: File A.DAT missing"));
	ASSERT_EQ(2u, g_messages.size());
	EXPECT_EQ("warning", g_messages[0].first);
	EXPECT_EQ("value 42", g_messages[0].second);
	EXPECT_EQ("error", g_messages[1].first);
}


// A damaged resource that warns on every character of every frame must not flood the output.
TEST(TextConsole, RepeatedWarningIsPrintedOnceThenCounted) {
	g_messages.clear();
	setWarningHook(recordHook);
	// Repeats still pending from an earlier test would otherwise be reported inside this capture.
	flushRepeatedWarnings();
	testing::internal::CaptureStderr();
	// Of 1000 equal warnings the first is printed and 999 are counted; the count comes out just
	// before the next different line.
	for (int i = 0; i < 1000; i++)
		warning("bad glyph in %s", "FONT.CFT");
	warning("other");
	warning("other");
	// Flushing reports the pending count and also forgets the lines, which is why the same "other"
	// is printed in full again right after.
	flushRepeatedWarnings();
	warning("other");
	std::string err = testing::internal::GetCapturedStderr();
	setWarningHook(nullptr);
	EXPECT_EQ("Warning: bad glyph in FONT.CFT\n"
	          "Warning: the last message was repeated 999 times\n"
	          "Warning: other\n"
	          "Warning: the last message was repeated once\n"
	          "Warning: other\n",
	          err);
	// The hook still sees every warning.
	EXPECT_EQ(1003u, g_messages.size());
	// Forgets the final "other", so that a later test warning with the same text sees it printed.
	flushRepeatedWarnings();
}

// Faults told in turn on every frame (a room's missing picture and its missing sound, the rooms
// of a walk back and forth each missing a file) are told once each, as one told alone is; the
// counts come at the end, and a line pushed out by many newer ones is told again when it comes.
TEST(TextConsole, WarningsToldInTurnArePrintedOnceEachThenCounted) {
	g_messages.clear();
	setWarningHook(recordHook);
	flushRepeatedWarnings();
	testing::internal::CaptureStderr();
	for (int frame = 0; frame < 1000; frame++) {
		warning("unable to load bitmap '%s'", "HALL.ABM");
		warning("unable to load sound '%s'", "HALL.WAV");
		// True for frames 0, 10, ... 990, which is 100 times: one line printed and 99 counted.
		if (frame % 10 == 0)
			warning("unable to load bitmap '%s'", "YARD.ABM");
	}
	flushRepeatedWarnings();
	std::string err = testing::internal::GetCapturedStderr();
	// YARD.ABM was the last line printed, so its count can say "the last message"; the other two
	// have newer lines below them and are quoted by their text. The hook got 1000 + 1000 + 100 =
	// 2100 messages.
	EXPECT_EQ("Warning: unable to load bitmap 'HALL.ABM'\n"
	          "Warning: unable to load sound 'HALL.WAV'\n"
	          "Warning: unable to load bitmap 'YARD.ABM'\n"
	          "Warning: the last message was repeated 99 times\n"
	          "Warning: the message \"unable to load bitmap 'HALL.ABM'\" was repeated 999 more times\n"
	          "Warning: the message \"unable to load sound 'HALL.WAV'\" was repeated 999 more times\n",
	          err);
	EXPECT_EQ(2100u, g_messages.size());

	// Lines told once each push the oldest out: its count is told then, and it is printed again.
	testing::internal::CaptureStderr();
	warning("first");
	warning("second");
	// Counted, not printed, because "first" is still remembered behind "second".
	warning("first");
	// These 64 different lines push "first" out, which reports its one repeat; the warning after
	// the loop is then new again and printed a second time.
	for (int i = 0; i < 64; i++)
		warning("line %d", i);
	warning("first");
	flushRepeatedWarnings();
	err = testing::internal::GetCapturedStderr();
	setWarningHook(nullptr);
	size_t firsts = 0;
	// The search text includes the prefix and the line end, so the quoted form in the count line
	// is not taken for a printed "first".
	for (size_t at = err.find("Warning: first\n"); at != std::string::npos; at = err.find("Warning: first\n", at + 1))
		firsts++;
	EXPECT_EQ(2u, firsts);
	EXPECT_NE(std::string::npos, err.find("Warning: the message \"first\" was repeated once more\n"));
	EXPECT_NE(std::string::npos, err.find("Warning: line 63\n"));
}

TEST(TextConsole, RecorderKeepsTheLastWarningOfItsScope) {
	setQuietWarnings(true);
	warning("before");
	{
		WarningRecorder outer;
		// The warning given before the recorder existed is not seen by it.
		EXPECT_EQ("", outer.last());
		warning("cannot read %s: %s", "TOWN.SCR", "truncated");
		{
			// While the inner recorder lives it takes the warnings, and the outer one keeps what
			// it had, as the check after this block shows.
			WarningRecorder inner;
			warning("inner");
			EXPECT_EQ("inner", inner.last());
		}
		EXPECT_EQ("cannot read TOWN.SCR: truncated", outer.last());
		// A failure without a detail of its own is explained by the warning; others stay.
		EXPECT_EQ(outer.explain(Error(kReadingFailed)).getDesc(), "Reading data failed (cannot read TOWN.SCR: truncated)");
		// An error that already carries its own detail keeps it, and a result without an error
		// gets none.
		EXPECT_EQ(outer.explain(Error(kReadingFailed, "own")).getExtra(), "own");
		EXPECT_EQ(outer.explain(Error(kNoError)).getExtra(), "");
	}
	setQuietWarnings(false);
}
// Gives each test the same four channels, all added afresh, and restores the global debug level
// afterwards. The channel manager is shared by the whole process, so channels are removed both
// before and after a test.
class DebugTest : public testing::Test {
protected:
	void SetUp() override {
		DebugMan.removeAllDebugChannels();
		// The list carries no count; the end marker tells addDebugChannels where to stop.
		static const DebugChannelDef channels[] = {
			{ 1, "Graphics", "Graphics" },
			{ 8, "FilePath", "File paths" },
			{ 32, "Script", "Script" },
			{ 100008, "ImGui", "Tool windows" },
			DEBUG_CHANNEL_END
		};
		DebugMan.addDebugChannels(channels);
		_savedLevel = gDebugLevel;
	}
	void TearDown() override {
		DebugMan.removeAllDebugChannels();
		gDebugLevel = _savedLevel;
	}
	int _savedLevel = 0;
};

// The id 100008 shares bits with 8 and 32; it must only follow its own state.
TEST_F(DebugTest, IdChannelIsIndependentOfBitChannels) {
	// Channels are found by name without regard to case, or by number.
	EXPECT_TRUE(DebugMan.enableDebugChannel("filepath"));
	EXPECT_TRUE(DebugMan.enableDebugChannel(32));
	EXPECT_FALSE(DebugMan.isDebugChannelEnabled(100008));
	// The level -1 passes even when the debug level hides everything else, so only the channel's
	// own state decides the result here.
	EXPECT_FALSE(debugChannelSet(-1, 100008));
	// 9 is not a registered id, so it is taken as a set of bits, and one enabled bit (8) is
	// enough; bit 1 alone is still off.
	EXPECT_TRUE(DebugMan.isDebugChannelEnabled(8 | 1));
	EXPECT_FALSE(DebugMan.isDebugChannelEnabled(1));

	EXPECT_TRUE(DebugMan.enableDebugChannel("ImGui"));
	// The opposite direction: with both bit channels off the id channel stays on, and enabling it
	// did not turn on the bits it shares with them.
	EXPECT_TRUE(DebugMan.disableDebugChannel(8));
	EXPECT_TRUE(DebugMan.disableDebugChannel(32));
	EXPECT_TRUE(debugChannelSet(-1, 100008));
	EXPECT_FALSE(DebugMan.isDebugChannelEnabled(8));
	EXPECT_FALSE(DebugMan.isDebugChannelEnabled(32));
	EXPECT_FALSE(DebugMan.enableDebugChannel("NoSuchChannel"));

	DebugMan.enableAllDebugChannels();
	for (const DebugManager::DebugChannel &c : DebugMan.getDebugChannels())
		EXPECT_TRUE(DebugMan.isDebugChannelEnabled(c.channel)) << c.name.c_str();
	DebugMan.disableAllDebugChannels();
	EXPECT_FALSE(DebugMan.isDebugChannelEnabled(100008));
	EXPECT_FALSE(DebugMan.isDebugChannelEnabled(1));
}

// Small ids that are not single bits (1, 2, 3) are separate channels too.
TEST_F(DebugTest, SmallNumberedIds) {
	// Drops the channels from SetUp, whose id 1 would clash with the ones added here.
	DebugMan.removeAllDebugChannels();
	DebugMan.addDebugChannel(1, "one", "");
	DebugMan.addDebugChannel(2, "two", "");
	DebugMan.addDebugChannel(3, "three", "");
	DebugMan.enableDebugChannel(1);
	DebugMan.enableDebugChannel(2);
	// 3 equals 1 | 2 and both of those are on, yet it is a registered id and so is not read as a
	// set of bits.
	EXPECT_FALSE(DebugMan.isDebugChannelEnabled(3));
	DebugMan.disableDebugChannel(1);
	DebugMan.enableDebugChannel("THREE");
	EXPECT_TRUE(DebugMan.isDebugChannelEnabled(3));
	EXPECT_FALSE(DebugMan.isDebugChannelEnabled(1));
	EXPECT_TRUE(DebugMan.isDebugChannelEnabled(2));
}

TEST_F(DebugTest, MessagesFollowLevelAndChannel) {
	// Messages up to level 2 pass; a channel message must also have its channel enabled.
	gDebugLevel = 2;
	DebugMan.enableDebugChannel("Graphics");
	testing::internal::CaptureStdout();
	debug(2, "shown %d", 1);
	debug(3, "hidden");
	// debugN ends no line, so the two pieces and the channel message after them come out as one
	// line, which debugC finishes.
	debugN(1, "no newline ");
	debugN(1, "here");
	debugC(1, 1, " chan %s", "ok");
	debugC(1, 8, "hidden channel");
	debugC(3, 1, "hidden level");
	logInfo("info");
	std::string out = testing::internal::GetCapturedStdout();
	EXPECT_EQ("shown 1\nno newline here chan ok\ninfo\n", out);

	// Below zero, even level 0 and messages without a level are hidden, and enabling the channel
	// does not help: level 0 is above -1.
	gDebugLevel = -1;
	testing::internal::CaptureStdout();
	debug("hidden without -d");
	debug(0, "hidden too");
	EXPECT_EQ("", testing::internal::GetCapturedStdout());
	EXPECT_FALSE(debugChannelSet(0, 1));
	EXPECT_TRUE(debugChannelSet(-1, 1));
}

TEST(Language, FixedNumbersCodesAndParsing) {
	struct Case { Language id; int number; const char *code; };
	// The numbers are checked beside the names so that an enumerator added or moved, which could
	// shift the ones after it, is noticed.
	const Case cases[] = {
		{ DE_DEU, 5, "de" }, { EN_ANY, 7, "en" }, { ES_ESP, 10, "es" }, { IT_ITA, 15, "it" },
		{ JA_JPN, 21, "ja" }, { KO_KOR, 22, "ko" }, { ZH_CHN, 23, "cn" }, { RU_RUS, 31, "ru" },
		{ ZH_TWN, 40, "tw" }, { EN_USA, 9, "us" }, { FR_FRA, 13, "fr" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.code);
		EXPECT_EQ(c.number, (int)c.id);
		EXPECT_STREQ(c.code, getLanguageCode(c.id));
		EXPECT_EQ(c.id, parseLanguage(c.code));
		EXPECT_EQ(c.id, parseLanguage(String(c.code).asUppercase()));
		EXPECT_NE(nullptr, getLanguageDescription(c.id));
	}
	EXPECT_EQ(-1, (int)UNK_LANG);
	// Other spellings are accepted besides the short code, and unknown or empty text gives
	// UNK_LANG, not an error.
	EXPECT_EQ(FR_FRA, parseLanguage("FR_FRA"));
	EXPECT_EQ(DE_DEU, parseLanguage("de_DE"));
	EXPECT_EQ(UNK_LANG, parseLanguage("xx"));
	EXPECT_EQ(UNK_LANG, parseLanguage(""));
	// An unknown language has a null code and description, so callers must test before using them
	// as text.
	EXPECT_EQ(nullptr, getLanguageCode(UNK_LANG));
	EXPECT_EQ(nullptr, getLanguageDescription((Language)999));
	EXPECT_STREQ("Spanish", getLanguageDescription(parseLanguage("es")));
	// The encoding after the dot is ignored, and a country without an entry of its own falls back
	// to the language, so de_AT is German.
	EXPECT_EQ(PT_BRA, parseLanguageFromLocale("pt_BR.UTF-8"));
	EXPECT_EQ(DE_DEU, parseLanguageFromLocale("de_AT"));

	// Every code parses back to its own language: no two languages share a code.
	for (const LanguageDescription *l = g_languages; l->code; ++l)
		EXPECT_EQ(l->id, parseLanguage(l->code)) << l->code;
}

TEST(Platform, FixedNumbersCodesAndParsing) {
	struct Case { Platform id; int number; const char *code; };
	const Case cases[] = {
		{ kPlatformAmiga, 4, "amiga" }, { kPlatformWindows, 9, "windows" }, { kPlatformMacintosh, 10, "macintosh" },
		{ kPlatformConsoleCD, 19, "consolecd" }, { kPlatformCDi, 20, "cdi" }, { kPlatformDOS, 0, "pc" },
		{ kPlatformSaturn, 17, "saturn" }, { kPlatformPCEngine, 21, "pce" }, { kPlatformConsoleCartridge, 32, "consolecart" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.code);
		EXPECT_EQ(c.number, (int)c.id);
		EXPECT_STREQ(c.code, getPlatformCode(c.id));
		EXPECT_EQ(c.id, parsePlatform(String(c.code).asUppercase()));
		EXPECT_NE(nullptr, getPlatformDescription(c.id));
	}
	// Some platforms answer to several names: DOS reports "pc" as its code but is also found as
	// "dos".
	EXPECT_EQ(kPlatformMacintosh, parsePlatform("mac"));
	EXPECT_EQ(kPlatformDOS, parsePlatform("dos"));
	EXPECT_EQ(kPlatformUnknown, parsePlatform("nothing"));
	EXPECT_EQ(nullptr, getPlatformCode(kPlatformUnknown));
	// Walks the table up to its entry with a null code. Requiring all three spellings to lead back
	// to the same entry also proves that no platform's spelling is taken by another.
	for (const PlatformDescription *p = g_platforms; p->code; ++p) {
		EXPECT_EQ(p->id, parsePlatform(p->code)) << p->code;
		EXPECT_EQ(p->id, parsePlatform(p->code2)) << p->code2;
		EXPECT_EQ(p->id, parsePlatform(p->abbrev)) << p->abbrev;
	}
}

TEST(GuiOptions, CodesWordsAndConfiguration) {
	const String options = GUIO3(GUIO_NOSPEECH, GUIO_GAMEOPTIONS1, GUIO_GAMEOPTIONS4);
	// An option's code may take two bytes, so options have to be compared as whole codes.
	EXPECT_EQ(String("\xDF\x80"), String(GUIO_GAMEOPTIONS1));
	struct Case { const char *option; bool present; };
	// "\xDF" is only the first byte of an option that is present, and a plain substring search
	// would report it; an empty option must not count as found either.
	const Case cases[] = {
		{ GUIO_NOSPEECH, true }, { GUIO_GAMEOPTIONS1, true }, { GUIO_GAMEOPTIONS4, true },
		{ GUIO_GAMEOPTIONS2, false }, { GUIO_NOSUBTITLES, false }, { "\xDF", false }, { "", false },
	};
	for (const Case &c : cases)
		EXPECT_EQ(c.present, checkGameGUIOption(c.option, options)) << getGameGUIOptionsDescription(c.option).c_str();

	String words = getGameGUIOptionsDescription(options);
	EXPECT_EQ(String("noSpeech gameOption1 gameOption4"), words);
	// Going from words back to codes works with a language word in the same text, the form in
	// which the options are stored in the configuration.
	EXPECT_TRUE(checkGameGUIOption(GUIO_GAMEOPTIONS4, parseGameGUIOptions(words + " lang_German")));
	EXPECT_FALSE(checkGameGUIOption(GUIO_GAMEOPTIONS2, parseGameGUIOptions(words)));

	EXPECT_EQ(String("lang_English_GB"), getGameGUIOptionsDescriptionLanguage(EN_GRB));
	// The unknown language is skipped without leaving a second space.
	EXPECT_EQ(String("lang_German lang_French"), getGameGUIOptionsDescriptionLanguages({ DE_DEU, UNK_LANG, FR_FRA }));
	EXPECT_EQ(String("plat_Console_CD"), getGameGUIOptionsDescriptionPlatform(kPlatformConsoleCD));
	EXPECT_EQ(String(), getGameGUIOptionsDescriptionPlatform(kPlatformUnknown));

	// The configuration manager is global, so it is emptied before and after. The update writes to
	// the active domain, which must therefore be set first.
	ConfMan.clear();
	ConfMan.setActiveDomain("game");
	updateGameGUIOptions(options, getGameGUIOptionsDescriptionLanguage(DE_DEU), getGameGUIOptionsDescriptionPlatform(kPlatformAmiga));
	EXPECT_EQ(String("noSpeech gameOption1 gameOption4 lang_German plat_Amiga"), ConfMan.get("guioptions", "game"));
	ConfMan.clear();
}

TEST(Punycode, EncodesAndDecodesFileNames) {
	struct Case { U32String text; const char *encoded; };
	// An encoded name is "xn--", the ASCII characters, a hyphen and the coded rest; a name with no
	// ASCII characters has no hyphen. Plain ASCII names stay as they are. The literal in
	// "b\xC3\xBC" "cher" is split because the c would otherwise be read as another digit of the
	// hex escape.
	const Case cases[] = {
		{ U32String("The Drav's Gambol\xE2\x84\xA2"), "xn--The Drav's Gambol-306j" },
		{ U32String("plain name"), "plain name" },
		{ U32String("b\xC3\xBC" "cher"), "xn--bcher-kva" },
		{ U32String("\xE4\xBE\x8B\xE3\x81\x88"), "xn--r8jz45g" },
		{ U32String(""), "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.encoded);
		EXPECT_EQ(String(c.encoded), punycode_encodefilename(c.text));
		EXPECT_EQ(c.text, punycode_decodefilename(c.encoded));
	}
	// Names that would be unsafe on disk are wrapped and come back unchanged.
	const char *unsafe[] = { "a/b", "what?", "c:\\x", "ends with dot.", "ends with space ", "tab\there" };
	// These are ASCII, yet each holds a character or an ending that forces encoding; the encoded
	// form must not contain the characters checked below.
	for (const char *u : unsafe) {
		SCOPED_TRACE(u);
		EXPECT_TRUE(punycode_needEncode(String(u)));
		String enc = punycode_encodefilename(U32String(u));
		EXPECT_TRUE(enc.hasPrefix("xn--"));
		for (char c : enc)
			EXPECT_TRUE(c != '/' && c != '\\' && c != ':' && c != '?' && c != '\t');
		EXPECT_EQ(U32String(u), punycode_decodefilename(enc));
	}
	// Spaces inside a name and an apostrophe do not force encoding, but a single character outside
	// ASCII does.
	EXPECT_FALSE(punycode_needEncode(String("The Drav's Gambol")));
	EXPECT_TRUE(punycode_needEncode(String("caf\xC3\xA9")));
	// Malformed punycode is taken as the name itself.
	EXPECT_EQ(U32String("xn--a!b"), punycode_decodefilename("xn--a!b"));
}

TEST(Translation, TextsUnchangedUntilLoaded) {
	TransMan.setLanguage("");
	EXPECT_EQ(U32String("Quit the game?"), _("Quit the game?"));
	EXPECT_STREQ("Cancel", _s("Cancel"));
	// The text passed in is decoded as UTF-8 even when no translation applies.
	EXPECT_EQ(U32String("caf\xC3\xA9"), _("caf\xC3\xA9"));

	TransMan.setLanguage("fr");
	TransMan.addTranslation("Quit", "Quitter");
	TransMan.addTranslation("Open", "Ouvrir (fichier)", "file");
	EXPECT_EQ(U32String("Quitter"), _("Quit"));
	EXPECT_STREQ("Quitter", _s("Quit"));
	EXPECT_EQ(U32String("Ouvrir (fichier)"), _c("Open", "file"));
	// A translation added for a context is not used without it, while the reverse is allowed: a
	// look-up with an unknown context takes the plain entry.
	EXPECT_EQ(U32String("Open"), _("Open"));
	EXPECT_EQ(U32String("Quitter"), _c("Quit", "menu"));   // falls back to the text without context
	TransMan.setLanguage("");
	// With the language cleared the translations added above no longer apply.
	EXPECT_EQ(U32String("Quit"), _("Quit"));
}

TEST(Util, HexdumpAndTags) {
	const byte data[] = { 'H', 'i', 0x00, 0xFF, 0x41 };
	// Five bytes at four a row, with addresses starting at 0x10, so the second row begins at 0x14.
	// Its single byte is padded to keep the text column in line, and bytes that cannot be printed
	// appear as dots.
	EXPECT_EQ(String("00000010: 48 69 00 ff  |Hi..|\n00000014: 41           |A|\n"), hexdump(data, 5, 4, 0x10));
	EXPECT_EQ(String(), hexdump(data, 0));
	EXPECT_EQ(String("RIFF"), tag2str(MKTAG('R', 'I', 'F', 'F')));
	// A text shorter than four characters is filled up with spaces.
	EXPECT_EQ(MKTAG('a', 'b', ' ', ' '), str2tag("ab"));
	EXPECT_EQ(MKTAG('W', 'A', 'V', 'E'), str2tag("WAVE"));
}

// A damaged file used many times is told once, naming it; its archive's members count as it.
TEST(TextConsole, FileWarningsAreToldOncePerFileNamingIt) {
	// Both memories are emptied, the one of files already told about and the one of repeated
	// lines, since an entry left by another test would hide a warning expected here.
	forgetFileWarnings();
	flushRepeatedWarnings();
	g_messages.clear();
	setWarningHook(recordHook);
	testing::internal::CaptureStderr();
	// The texts differ by their number, so it is the file name that holds back the other 48, not
	// the check for repeated lines.
	for (int i = 0; i < 49; i++)
		fileWarning("VOSKCD.SND", "sound %d: not a VOC file", i);
	// The part before ": " names the archive, so member 7 counts as a further warning about the
	// same file as member 3.
	fileWarning("SONIDOS.DAT: 3", "not a RIFF WAVE file");
	fileWarning("SONIDOS.DAT: 7", "not a RIFF WAVE file");
	// Without a name there is no prefix, and the warning is not counted for any file.
	fileWarning("", "a warning about nothing named");
	flushRepeatedWarnings();
	std::string err = testing::internal::GetCapturedStderr();
	setWarningHook(nullptr);
	EXPECT_EQ("Warning: VOSKCD.SND: sound 0: not a VOC file\n"
	          "Warning: SONIDOS.DAT: 3: not a RIFF WAVE file\n"
	          "Warning: a warning about nothing named\n"
	          "Warning: SONIDOS.DAT: one more warning about this file was not shown\n"
	          "Warning: VOSKCD.SND: 48 more warnings about this file were not shown\n",
	          err);
	// The warnings held back do not reach the hook either, unlike repeated lines, which the hook
	// still receives.
	ASSERT_EQ(3u, g_messages.size());
	EXPECT_EQ("VOSKCD.SND: sound 0: not a VOC file", g_messages[0].second);
	// Forgotten, a file is told again.
	forgetFileWarnings();
	setQuietWarnings(true);
	setWarningHook(recordHook);
	// An empty stream will do, as only its name is used: the overload taking a stream warns under
	// that name.
	MemoryReadStream named(nullptr, 0);
	named.setStreamName("VOSKCD.SND");
	fileWarning(named, "again");
	setWarningHook(nullptr);
	setQuietWarnings(false);
	// The list was not cleared, so the new message is the fourth.
	ASSERT_EQ(4u, g_messages.size());
	EXPECT_EQ("VOSKCD.SND: again", g_messages[3].second);
	forgetFileWarnings();
}
