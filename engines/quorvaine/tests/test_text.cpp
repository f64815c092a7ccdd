#include <gtest/gtest.h>

#include "common/config-manager.h"
#include "common/textconsole.h"
#include "testing/testing.h"

#include "fixtures/cft_writer.h"
#include "fixtures/text_writers.h"
#include "quorvaine/media/text.h"
#include "quorvaine/resource_manager.h"

#include <cstdio>

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// The engine's own warnings (the host's decoders add theirs about the same files).
class WarningLog : public Testing::WarningLog {
public:
	WarningLog() : Testing::WarningLog("Quorvaine: ") {}
};

const char *const kFontNames[6] = { "QUORFONT", "QUORFNT2", "TEXTFONT", "TEXTFNT2", "MEDFONT1", "MEDFONT2" };

} // End of anonymous namespace

class TextTables : public Testing::HostFixture {
protected:
	void writeIndex(const Common::Array<DialoguePair> &pairs, const Common::String &trailingId = "") {
		const Common::Array<byte> bytes = writeDialogueIndex(pairs, trailingId);
		ASSERT_TRUE(host().writeGameFile("DIALOGUE.IDX", bytes.data(), bytes.size()));
	}
	void writeResponses(const Common::String &name, const Common::StringArray &lines, bool finalNewline) {
		ASSERT_TRUE(host().writeGameFile(name, writeResponseFile(lines, finalNewline)));
	}
	void writeFonts() {
		for (uint32 i = 0; i < 6; i++) {
			const Common::Array<byte> bytes = writeCft(makeDigitFont(kFontNames[i]));
			ASSERT_TRUE(host().writeGameFile(kStartupFontPaths[i], bytes.data(), bytes.size()));
		}
	}
};

TEST_F(TextTables, DialogueIndexPairs) {
	const Common::String token500(500, 'x');
	Common::Array<DialoguePair> pairs = {
		{ "5", "Text A" },
		{ "0", "Text B" },
		{ "7", "Text C" },
		{ "9", token500 },
		{ "11", "after the long one" },
		{ "-4", "negative" },
		{ "12abc", "digits then letters" },
	};
	writeIndex(pairs, "40");
	ResourceManager resources;
	Text text;
	ASSERT_TRUE(text.loadDialogueIndex(resources));

	// Id 0 and the negative id are dropped, their texts consumed; the trailing id is dropped.
	const Common::Array<DialogueIndexEntry> &entries = text.getDialogueEntries();
	ASSERT_EQ(5u, entries.size());
	EXPECT_EQ(410u, entries[2].textLength);

	struct Case {
		int id;
		bool found;
		Common::String text;
	};
	const Case cases[] = {
		{ 5, true, "Text A" },
		{ 7, true, "Text C" },
		{ 9, true, Common::String(410, 'x') },
		{ 11, true, "after the long one" },
		{ 12, true, "digits then letters" },
		{ 0, false, "" },
		{ -4, false, "" },
		{ 40, false, "" },
		{ 6, false, "" },
	};
	for (const Case &c : cases) {
		Common::String out = "stale";
		EXPECT_EQ(c.found, text.resolveDialogueSubtitle(c.id, out)) << c.id;
		EXPECT_EQ(c.text, out) << c.id;
	}
}

TEST_F(TextTables, DialogueIndexScramblingAndFailures) {
	// The scrambling is its own inverse and leaves line breaks alone.
	Common::Array<byte> bytes = { 'A', '\r', '\n', 0, 0xFF };
	Text text;
	text.decodeXorText(bytes);
	EXPECT_EQ(Common::Array<byte>({ (byte)('A' ^ kDialogueIndexKey), '\r', '\n', kDialogueIndexKey, (byte)(0xFF ^ kDialogueIndexKey) }), bytes);
	text.decodeXorText(bytes);
	EXPECT_EQ(Common::Array<byte>({ 'A', '\r', '\n', 0, 0xFF }), bytes);
	// No printable character scrambles into a line break.
	for (int c = 32; c < 127; c++) {
		const byte scrambled = (byte)c ^ kDialogueIndexKey;
		EXPECT_TRUE(scrambled != '\n' && scrambled != '\r') << c;
	}

	ResourceManager resources;
	// Only dropped pairs: no entry, told naming the file (the game cannot start without one).
	writeIndex({ { "0", "nothing" } });
	WarningLog log;
	Text unusable;
	EXPECT_FALSE(unusable.loadDialogueIndex(resources));
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_EQ(Common::String("Quorvaine: DIALOGUE.IDX holds no dialogue line"), log.messages[0]);

	// Ids out of order can hide a present entry from the search by halving.
	writeIndex({ { "9", "nine" }, { "2", "two" }, { "5", "five" } });
	Text unordered;
	ASSERT_TRUE(unordered.loadDialogueIndex(resources));
	Common::String out;
	EXPECT_TRUE(unordered.resolveDialogueSubtitle(2, out));
	EXPECT_FALSE(unordered.resolveDialogueSubtitle(9, out));
}

TEST_F(TextTables, MissingIndex) {
	ResourceManager resources;
	WarningLog log;
	Text missing;
	EXPECT_FALSE(missing.loadDialogueIndex(resources));
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_EQ(Common::String("Quorvaine: unable to load DIALOGUE.IDX"), log.messages[0]);
}

TEST_F(TextTables, ResponseLinesAndFinalLineFeed) {
	struct Case {
		const char *what;
		Common::StringArray lines;
		bool finalNewline;
		int index;
		const char *expected;
	};
	const Case cases[] = {
		{ "last line with a line feed is whole", { "hello", "bye" }, true, 1, "bye" },
		{ "last line without one loses its last character", { "hello", "bye" }, false, 1, "by" },
		{ "other lines are whole", { "hello", "bye" }, false, 0, "hello" },
		{ "an index past the end gives the last line", { "hello", "bye" }, false, 999, "by" },
		{ "a negative index gives nothing", { "hello", "bye" }, true, -1, "" },
		{ "an empty last line stays empty", { "hello", "" }, true, 1, "" },
	};
	for (const Case &c : cases) {
		writeResponses("DIALOG.RSP", c.lines, c.finalNewline);
		ResourceManager resources;
		Text text;
		text.setNativeResponseSearch(false);
		ASSERT_TRUE(text.loadDialogueResponses(resources)) << c.what;
		EXPECT_EQ(c.finalNewline, text.responsesEndWithNewline()) << c.what;
		EXPECT_EQ(c.lines.size(), text.getDialogueResponseLines().size()) << c.what;
		EXPECT_EQ(Common::String(c.expected), text.getDialogueResponseLine(c.index)) << c.what;
	}

	ResourceManager resources;
	{
		ASSERT_TRUE(host().writeGameFile("DIALOG.RSP", ""));
		WarningLog log;
		Text text;
		EXPECT_FALSE(text.loadDialogueResponses(resources));
		ASSERT_EQ(1u, log.messages.size());
		EXPECT_EQ(Common::String("Quorvaine: unable to load DIALOG.RSP"), log.messages[0]);
	}
}

// A response file of the most lines its bytes can hold (each line one line feed, or one
// character) takes a small multiple of its bytes in memory, and its lines read as they are.
TEST_F(TextTables, ResponseFileOfVeryManyLines) {
	const uint32 kLines = 1000000;
	struct Case {
		const char *what;
		const char *line;
	};
	const Case cases[] = { { "empty lines", "\n" }, { "one character each", "x\r\n" } };
	for (const Case &c : cases) {
		Common::String file;
		for (uint32 i = 0; i < kLines; i++)
			file += c.line;
		file += "last";
		ASSERT_TRUE(host().writeGameFile("DIALOG.RSP", file)) << c.what;
		ResourceManager resources;
		Text text;
		text.setNativeResponseSearch(false);
		ASSERT_TRUE(text.loadDialogueResponses(resources)) << c.what;
		EXPECT_LE(text.responseTableBytes(), 8u * file.size()) << c.what;
		EXPECT_EQ(Common::String(c.line).size() == 1 ? "" : "x", text.getDialogueResponseLine(kLines / 2)) << c.what;
		EXPECT_EQ(Common::String("las"), text.getDialogueResponseLine(kLines)) << c.what;
		EXPECT_EQ(Common::String("las"), text.getDialogueResponseLine(kLines + 7)) << c.what;
	}
}

TEST_F(TextTables, NativeResponseFileOnlyFromTheGameFolder) {
	const Common::StringArray native = nativeResponseLines("game ");
	const Common::StringArray foreign = { "hello", "bye" };
	Common::StringArray nativeElsewhere = nativeResponseLines("outside ");

	// The disc folder's copy is found first; it lacks the native layout.
	writeResponses("CD1/DIALOG.RSP", foreign, true);

	// A native file above the game folder is never read.
	const Common::String parentFile = host().rootDir() + "/DIALOG.RSP";
	FILE *f = fopen(parentFile.c_str(), "wb");
	ASSERT_NE(nullptr, f);
	const Common::String outside = writeResponseFile(nativeElsewhere, true);
	fwrite(outside.c_str(), 1, outside.size(), f);
	fclose(f);

	ResourceManager resources;
	{
		Text text;
		ASSERT_TRUE(text.loadDialogueResponses(resources));
		EXPECT_EQ(foreign, text.getDialogueResponseLines().all());
	}

	// One in the game folder itself replaces the non-native table, with its own line feed flag.
	writeResponses("DIALOG.RSP", native, false);
	{
		Text text;
		ASSERT_TRUE(text.loadDialogueResponses(resources));
		EXPECT_EQ(native, text.getDialogueResponseLines().all());
		EXPECT_FALSE(text.responsesEndWithNewline());
		EXPECT_EQ(Common::String("by"), text.getDialogueResponseLine(242));
		EXPECT_EQ(Common::String("Mom"), text.getDialogueResponseLine(210));
	}
	// Its name may be in any case.
	ASSERT_EQ(0, rename((host().gameDir() + "/DIALOG.RSP").c_str(), (host().gameDir() + "/dialog.rsp").c_str()));
	{
		Text text;
		ASSERT_TRUE(text.loadDialogueResponses(resources));
		EXPECT_EQ(native, text.getDialogueResponseLines().all());
	}
	// The demo and the European release use their own file unchanged.
	{
		Text text;
		text.setNativeResponseSearch(false);
		ASSERT_TRUE(text.loadDialogueResponses(resources));
		EXPECT_EQ(foreign, text.getDialogueResponseLines().all());
	}

	Common::StringArray almost = native;
	almost[214] = "DERR0";
	EXPECT_TRUE(hasNativeResponseLayout(native));
	EXPECT_FALSE(hasNativeResponseLayout(almost));
	Common::StringArray lower = native;
	lower[210] = "mOM";
	EXPECT_TRUE(hasNativeResponseLayout(lower));
	lower.pop_back();
	EXPECT_FALSE(hasNativeResponseLayout(lower));
}

TEST_F(TextTables, LoadEverythingAndFindFonts) {
	writeIndex({ { "3", "three" } });
	writeResponses("DIALOG.RSP", { "a", "b" }, true);
	writeFonts();
	ResourceManager resources;
	Text text;
	ASSERT_TRUE(text.load(resources));
	ASSERT_EQ(6u, text.getFonts().size());
	for (uint32 i = 0; i < 6; i++)
		EXPECT_EQ(&text.getFonts()[i], text.findFont(Common::String(kFontNames[i]).asLowercase().c_str()));
	EXPECT_EQ(nullptr, text.findFont(nullptr));
	EXPECT_EQ(nullptr, text.findFont("NOFONT"));

	// A missing font fails the whole load.
	const Common::Array<byte> broken = writeCft(makeDigitFont("MEDFONT1"), 3);
	ASSERT_TRUE(host().writeGameFile(kStartupFontPaths[4], broken.data(), broken.size()));
	WarningLog log;
	Text failing;
	EXPECT_FALSE(failing.load(resources));
	ASSERT_EQ(1u, log.messages.size());
	EXPECT_EQ(Common::String("Quorvaine: invalid font 'GRAPHIC/FONT/MEDFONT1.CFT'"), log.messages[0]);
}
