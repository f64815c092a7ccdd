// Brusk: the greeting cycle over the story days, the photo trades, his one-time remarks, his
// keyword topics and the keywords that advance the story in the European release.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "quorvaine/characters/brusk.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

// Checks Brusk's talks against full transcripts in a town stocked with the flags and objects his
// topics can change. A talk opens with a greeting chosen by his saved state and the story day,
// adds the remarks that are due on a return visit, then loops over typed keywords; a presented
// object takes a separate path. What lasts between talks sits in the handler, so the greeting and
// remark tests talk to the same Brusk more than once, while the photo and keyword tests take a new
// one for each row. The last test runs the European game.
class BruskDialogueTest : public Testing::HostFixture {};

TownScriptBuilder bruskTown() {
	TownScriptBuilder town = SampleTown::builder();
	addFlags(town, { "ROSAL_MIDGAME_PLAYED", "SHOWN_PHOTO_OF_OAKHURST_PEM", "SHOWN_PHOTO_OF_CORPSE_AROUN",
	                 "GOT_REMAINS_FOR_LODGE", "GIVEN_PAPER_TODAY", "JUST_GOT_MANHOLE_KEY", "HAVE_COMPLETED_LODGE_APP",
	                 "QUEST_1", "DAY_1", "DAY_2", "DAY_FLAG" });
	// These start in the shed and not with the player, so a gift found in the inventory after a
	// talk was handed over during it.
	for (const char *object : { "BRACKEL", "ROBOT", "CASKET_PHOTO", "PHOTO_OF_OAKHURST_PEMMARD", "MANKEY", "ORALUBE",
	                            "SHOVEL", "COMPLETED_LODGE_APPLICATION" })
		town.add(roomObject(object, "SHED"));
	return town;
}

// A Brusk who has met the player before and has nothing due: no greeting plays.
void quietBrusk(BruskDialogueHandler &brusk) {
	brusk.state.firstMeetingPending = false;
}

// laterTalkPending and meetingDay steer the cycle. The first meeting on day 1 sets pending and
// stores 1. On day 2 the days differ, so the later talk plays, clears pending and stores 2. Day 3
// finds nothing pending and changes nothing. Back on day 2, equal to the stored day, a return
// visit sets pending again, which lets day 6 play the later talk once more and store 6.
TEST_F(BruskDialogueTest, GreetingCycleFollowsTheStoryDays) {
	const char *const movie = "fst GRAPHIC/FST/RANGSHOT.FST";
	struct Row {
		const char *what;
		const char *day; // the day flag set for this talk; null: day 0
		std::vector<const char *> flags;
		std::vector<int> menus;
		Common::String transcript;
		const char *saved; // met, laterTalkDone, laterTalkPending and meetingDay's first byte afterwards
	};
	// One Brusk through the rows; each row is a later conversation.
	const Row table[] = {
		{ "first meeting: no remark even when due", "DAY_1", { "BUSTED_ONCE" }, { 2 },
		  "line 1795 BRUSK 0 | menu 199 -> 2 | line 1813 BRUSK 0 | topic 201 | keyword R201 -> ", "01 00 01 01" },
		{ "again on the same day: the movie, then the remark", "DAY_1", { "BUSTED_ONCE" }, { 1 },
		  Common::String(movie) + " | line 2481 BRUSK 0 | menu 206 -> 1 | line 2492 BRUSK 0 | keyword  -> ",
		  "01 00 01 01" },
		{ "the next day: the later talk with its menu", "DAY_2", {}, { 2 },
		  "line 2293 BRUSK 0 | menu 203 -> 2 | line 2328 BRUSK 0 | line 2335 PC 0 | line 2340 BRUSK 0 | keyword  -> ",
		  "01 01 00 02" },
		{ "another day: a return visit", "DAY_3", {}, {}, Common::String(movie) + " | keyword  -> ", "01 01 00 02" },
		{ "the day of the last meeting: a return visit that books the next talk", "DAY_2", {}, {},
		  Common::String(movie) + " | keyword  -> ", "01 01 01 02" },
		{ "day six: the later talk without its menu", "DAY_6", {}, { 1 }, "line 2293 BRUSK 0 | keyword  -> ",
		  "01 01 00 06" },
		{ "day six again: the line instead of the movie", "DAY_6", {}, {}, "line 2274 BRUSK 0 | keyword  -> ",
		  "01 01 01 06" },
	};
	ASSERT_EQ(0, runDialogueGame(host(), bruskTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		BruskDialogueHandler brusk;
		for (const Row &r : table) {
			SCOPED_TRACE(r.what);
			// Without the keep argument this drops the flags of the row before, its day flag
			// included, while brusk himself carries over.
			startRow(bench, r.flags, {}, r.menus);
			if (r.day)
				bench.setFlags({ r.day });
			EXPECT_EQ(Common::kNoError, bench.talk(brusk).getCode());
			EXPECT_STREQ(r.transcript.c_str(), joinTranscript(bench.callbacks.transcript).c_str());
			const Common::String bytes = hexBytes(savedHandlerBytes(brusk));
			// Skips "00 ", the first saved byte, and takes 11 characters, which are four bytes:
			// "01 00 01 01" reads as met, no later talk yet, one pending, day 1.
			EXPECT_STREQ(r.saved, Common::String(bytes.c_str() + 3, 11).c_str());
		}

		// The saved record: four booleans, the day, six remarks, the topic text (ended by a zero)
		// and its entry.
		EXPECT_STREQ("00 01 01 01 06 00 00 00 00 00 01 00 00 00 00 ff ff ff ff",
		             hexBytes(savedHandlerBytes(brusk)).c_str());
		brusk.state.topicText = "AB";
		// 213 is d5 in hexadecimal and is stored in four bytes, low byte first. The text grows
		// from a lone zero to 41 42 00, so the record goes from 19 to 21 bytes and the entry has
		// no fixed offset.
		brusk.state.topicEntry = 213;
		EXPECT_STREQ("00 01 01 01 06 00 00 00 00 00 01 00 00 00 41 42 00 d5 00 00 00",
		             hexBytes(savedHandlerBytes(brusk)).c_str());
		const Common::Array<byte> saved = savedHandlerBytes(brusk);
		BruskDialogueHandler loaded;
		// The entry can be read only after the end of the text has been found by its zero, so
		// reloading a record with a non-empty text tests more than an empty one would.
		ASSERT_TRUE(loadHandlerBytes(loaded, saved));
		EXPECT_EQ(hexBytes(saved), hexBytes(savedHandlerBytes(loaded)));
		loaded.resetState();
		BruskDialogueHandler fresh;
		EXPECT_EQ(hexBytes(savedHandlerBytes(fresh)), hexBytes(savedHandlerBytes(loaded)));
	}));
}

// A remark comes after the return visit's movie, and several can follow in one talk. Their order
// is the handler's own: the row that lists SIBBA_FOUND_DEAD, SIBBA_FOUND_ALIVE and BUSTED_ONCE
// hears the arrest first (2481), then alive (2571), then dead (2581).
TEST_F(BruskDialogueTest, OneTimeRemarks) {
	const char *const movie = "fst GRAPHIC/FST/RANGSHOT.FST | ";
	struct Row {
		const char *what;
		std::vector<const char *> flags;
		bool kidnappingHeard;
		std::vector<int> menus;
		int failOnLine;
		Common::ErrorCode code;
		Common::String transcript;
		const char *nextTalk = "fst GRAPHIC/FST/RANGSHOT.FST | keyword  -> "; // told once: only the return visit
	};
	const Row table[] = {
		{ "midgame scene, answers 1 and 1", { "ROSAL_MIDGAME_PLAYED" }, false, { 1, 1 }, -1, Common::kNoError,
		  Common::String(movie) + "line 2348 BRUSK 0 | menu 204 -> 1 | line 2361 BRUSK 0 | line 2367 MOM 2 | "
		                          "line 2383 BRUSK 0 | menu 205 -> 1 | line 2394 BRUSK 0 | line 2401 PC 2 | "
		                          "line 2417 BRUSK 0 | keyword  -> " },
		{ "midgame scene, answers 3 and none", { "ROSAL_MIDGAME_PLAYED" }, false, { 3, 0 }, -1, Common::kNoError,
		  Common::String(movie) + "line 2348 BRUSK 0 | menu 204 -> 3 | line 2376 BRUSK 0 | line 2383 BRUSK 0 | "
		                          "menu 205 -> 0 | line 2417 BRUSK 0 | keyword  -> " },
		{ "station fire", { "BURNED_TV_STATION" }, false, {}, -1, Common::kNoError,
		  Common::String(movie) + "line 2439 PC 0 | line 2443 BRUSK 0 | line 2447 PC 0 | line 2451 BRUSK 0 | "
		                          "line 2458 MOM 2 | line 2463 BRUSK 0 | line 2470 BRUSK 0 | line 2474 BRUSK 0 | "
		                          "keyword  -> " },
		{ "kidnapping already heard of", { "SIBBA_KIDNAPED" }, true, { 2 }, -1, Common::kNoError,
		  Common::String(movie) + "line 2517 BRUSK 0 | line 2522 PC 3 | line 2526 BRUSK 0 | line 2527 BRUSK 0 | "
		                          "line 2528 BRUSK 0 | line 2529 BRUSK 0 | line 2530 BRUSK 0 | menu 207 -> 2 | "
		                          "line 2561 BRUSK 0 | keyword  -> " },
		{ "kidnapping news, answer 1", { "SIBBA_KIDNAPED" }, false, { 1 }, -1, Common::kNoError,
		  Common::String(movie) + "line 2517 BRUSK 0 | line 2526 BRUSK 0 | line 2527 BRUSK 0 | line 2528 BRUSK 0 | "
		                          "line 2529 BRUSK 0 | line 2530 BRUSK 0 | menu 207 -> 1 | line 2548 BRUSK 0 | "
		                          "line 2556 BRUSK 0 | keyword  -> " },
		{ "second arrest answer, then Sibba alive and dead in order",
		  { "SIBBA_FOUND_DEAD", "SIBBA_FOUND_ALIVE", "BUSTED_ONCE" }, false, { 2, 2 }, -1, Common::kNoError,
		  Common::String(movie) + "line 2481 BRUSK 0 | menu 206 -> 2 | line 2497 BRUSK 0 | line 2501 PC 0 | "
		                          "line 2505 BRUSK 0 | line 2571 BRUSK 0 | line 2581 BRUSK 0 | menu 208 -> 2 | "
		                          "line 2598 BRUSK 0 | line 2603 BRUSK 0 | keyword  -> " },
		{ "Sibba dead, answer 1", { "SIBBA_FOUND_DEAD" }, false, { 1 }, -1, Common::kNoError,
		  Common::String(movie) + "line 2581 BRUSK 0 | menu 208 -> 1 | line 2592 BRUSK 0 | keyword  -> " },
		{ "a failing remark is used up; the next one waits", { "BURNED_TV_STATION", "SIBBA_FOUND_ALIVE" }, false, {},
		  2447, Common::kReadingFailed, Common::String(movie) + "line 2439 PC 0 | line 2443 BRUSK 0 | line 2447 PC 0",
		  "fst GRAPHIC/FST/RANGSHOT.FST | line 2571 BRUSK 0 | keyword  -> " },
	};
	ASSERT_EQ(0, runDialogueGame(host(), bruskTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		for (const Row &r : table) {
			SCOPED_TRACE(r.what);
			BruskDialogueHandler brusk;
			// A first meeting tells no remark even with one due, so it has to be out of the way.
			brusk.state.firstMeetingPending = false;
			brusk.state.met = true; // met today (day 0): a return visit
			startRow(bench, r.flags, {}, r.menus);
			bench.shared.flags[14] = r.kidnappingHeard;
			bench.callbacks.failOnLine = r.failOnLine;
			EXPECT_EQ(r.code, bench.talk(brusk).getCode());
			EXPECT_STREQ(r.transcript.c_str(), joinTranscript(bench.callbacks.transcript).c_str());

			// Keeps the script, so the story flags that made the remarks due are still set and
			// only the marks inside brusk can silence them. With a fresh script nothing would be
			// due, and the check would prove nothing.
			startRow(bench, {}, {}, {}, true);
			EXPECT_EQ(Common::kNoError, bench.talk(brusk).getCode());
			EXPECT_STREQ(r.nextTalk, joinTranscript(bench.callbacks.transcript).c_str());
		}
	}));
}

// Showing a photo sets its town flag and its shared integer whatever the menu brings, even when it
// is left. Only answer 1 trades: it hides the photo and puts BRACKEL (for the corpse photo) or
// ROBOT (for the photo of two) in the inventory.
TEST_F(BruskDialogueTest, PhotoTrades) {
	struct Row {
		const char *what;
		const char *presented;
		bool carried;
		std::vector<int> menus;
		Common::String transcript;
		const char *flagSet; // null: none of the two
		int corpseShown;
		int photoShown;
		const char *gift;    // object now in the inventory; null: none
		bool photoHidden;
	};
	const Row table[] = {
		{ "corpse photo traded, though not carried", "CASKET_PHOTO", false, { 1 },
		  "line 2622 BRUSK 0 | menu 197 -> 1 | line 2654 BRUSK 0", "SHOWN_PHOTO_OF_CORPSE_AROUN", 1, 0, "BRACKEL", true },
		{ "corpse photocopy kept", "casket_photocopy", false, { 2 }, "line 2622 BRUSK 0 | menu 197 -> 2 | line 2658 BRUSK 0",
		  "SHOWN_PHOTO_OF_CORPSE_AROUN", 1, 0, nullptr, false },
		{ "photo of two traded", "PHOTO_OF_OAKHURST_PEMMARD", true, { 1 },
		  "line 2643 BRUSK 0 | menu 198 -> 1 | line 2654 BRUSK 0", "SHOWN_PHOTO_OF_OAKHURST_PEM", 0, 1, "ROBOT", true },
		{ "photo of two, menu left", "PHOTO_OF_OAKHURST_PEMMARD", true, { 0 }, "line 2643 BRUSK 0 | menu 198 -> 0",
		  "SHOWN_PHOTO_OF_OAKHURST_PEM", 0, 1, nullptr, false },
		{ "anything else", "LEDGER", true, { 1 }, "line 2616 BRUSK 0", nullptr, 0, 0, nullptr, false },
	};
	ASSERT_EQ(0, runDialogueGame(host(), bruskTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		for (const Row &r : table) {
			SCOPED_TRACE(r.what);
			BruskDialogueHandler brusk;
			// The queued keyword is not asked for: no transcript in this table has a keyword
			// prompt, so a presented object makes up the whole talk.
			startRow(bench, {}, { "#214" }, r.menus);
			Script &script = bench.script();
			if (r.carried)
				script.addRuntimeObjectToInventory(r.presented);
			EXPECT_EQ(Common::kNoError, bench.talk(brusk, r.presented).getCode());
			EXPECT_STREQ(r.transcript.c_str(), joinTranscript(bench.callbacks.transcript).c_str());
			for (const char *flag : { "SHOWN_PHOTO_OF_CORPSE_AROUN", "SHOWN_PHOTO_OF_OAKHURST_PEM" })
				EXPECT_EQ(r.flagSet && !strcmp(r.flagSet, flag), script.getFlagValue(flag)) << flag;
			EXPECT_EQ(r.corpseShown, bench.shared.values[7]);
			EXPECT_EQ(r.photoShown, bench.shared.values[8]);
			for (const char *gift : { "BRACKEL", "ROBOT" })
				EXPECT_EQ(r.gift && !strcmp(r.gift, gift), script.isObjectInInventory(gift)) << gift;
			const ObjectRecord *photo = script.findRuntimeObject("", r.presented);
			// After a trade the photo's record is still found and is only made invisible. An
			// object without a record counts as not hidden instead of being dereferenced.
			EXPECT_EQ(r.photoHidden, photo && !photo->visible);
			// Showing something skips the greeting and must not use up the first meeting, which is
			// still due at the next plain talk.
			EXPECT_TRUE(brusk.state.firstMeetingPending);
		}
	}));
}

// The prompt shows the topic list in force: nothing while it is empty, R213 once topic 213 is
// opened. The list lasts until another topic replaces it, so after 235 has opened 236, both 237
// and 240 are asked under R236. An empty answer, given when the row's keywords run out, ends the
// talk.
TEST_F(BruskDialogueTest, KeywordTopics) {
	struct Row {
		const char *what;
		std::vector<const char *> keywords;
		std::vector<int> menus;
		int failOnLine;
		Common::ErrorCode code;
		Common::String transcript;
		bool commonTopicAsked;
	};
	const Row table[] = {
		{ "210 outside Europe: his story, with his portrait back", { "#210" }, {}, -1, Common::kNoError,
		  "keyword  -> R210 | line 1829 BRUSK 0 | line 1833 PC 0 | line 1837 BRUSK 0 | line 1843 PC 0 | "
		  "line 1847 BRUSK 0 | line 1851 PC 0 | line 1857 BRUSK 0 | line 1863 MOM 2 | portrait BRUSK 0 | topic 213 | "
		  "keyword R213 -> ",
		  false },
		{ "214 and 217", { "#214", "#217" }, {}, -1, Common::kNoError,
		  "keyword  -> R214 | line 1871 PC 0 | line 1875 BRUSK 0 | line 1880 PC 2 | line 1885 BRUSK 0 | "
		  "line 1889 PC 2 | line 1893 BRUSK 0 | topic 215 | keyword R215 -> R217 | line 1901 PC 0 | line 1905 BRUSK 0 | "
		  "topic 218 | keyword R218 -> ",
		  false },
		{ "220 with both answers", { "#220", "#219" }, { 2, 1 }, -1, Common::kNoError,
		  "keyword  -> R220 | line 1915 PC 0 | line 1919 BRUSK 0 | line 1924 PC 2 | line 1928 BRUSK 0 | "
		  "line 1934 MOM 2 | line 1939 BRUSK 0 | menu 221 -> 2 | line 1956 BRUSK 0 | topic 223 | keyword R223 -> R219 | "
		  "line 1915 PC 0 | line 1919 BRUSK 0 | line 1924 PC 2 | line 1928 BRUSK 0 | line 1934 MOM 2 | "
		  "line 1939 BRUSK 0 | menu 221 -> 1 | line 1949 BRUSK 0 | topic 222 | keyword R222 -> ",
		  false },
		{ "221 left keeps the list; 224 and 229 keep it too", { "#219", "#224", "#229" }, { 0 }, -1, Common::kNoError,
		  "keyword  -> R219 | line 1915 PC 0 | line 1919 BRUSK 0 | line 1924 PC 2 | line 1928 BRUSK 0 | "
		  "line 1934 MOM 2 | line 1939 BRUSK 0 | menu 221 -> 0 | keyword  -> R224 | line 1965 BRUSK 0 | "
		  "keyword  -> R229 | line 2036 BRUSK 0 | keyword  -> ",
		  false },
		{ "225 and 227", { "#225", "#227" }, {}, -1, Common::kNoError,
		  "keyword  -> R225 | line 1975 PC 0 | line 1979 BRUSK 0 | line 1984 PC 0 | line 1988 BRUSK 0 | "
		  "line 1994 PC 0 | line 1998 BRUSK 0 | topic 226 | keyword R226 -> R227 | line 2006 PC 0 | line 2010 BRUSK 0 | "
		  "line 2015 PC 0 | line 2019 BRUSK 0 | line 2024 PC 4 | line 2028 BRUSK 0 | topic 228 | keyword R228 -> ",
		  false },
		{ "230 with its movie", { "#230" }, {}, -1, Common::kNoError,
		  "keyword  -> R230 | line 2044 PC 0 | line 2049 BRUSK 0 | line 2053 PC 0 | line 2057 BRUSK 0 | "
		  "fst GRAPHIC/FST/C021.FST | line 2066 BRUSK 0 | line 2070 PC 0 | line 2074 BRUSK 0 | line 2078 PC 0 | "
		  "line 2084 BRUSK 0 | topic 232 | keyword R232 -> ",
		  false },
		{ "233 with its menu", { "#233" }, { 2 }, -1, Common::kNoError,
		  "keyword  -> R233 | line 2093 PC 0 | line 2097 BRUSK 0 | line 2101 PC 0 | line 2105 BRUSK 0 | "
		  "line 2109 PC 4 | line 2114 BRUSK 0 | line 2120 BRUSK 0 | line 2124 BRUSK 0 | menu 234 -> 2 | "
		  "line 2138 BRUSK 0 | keyword  -> ",
		  false },
		{ "235, 237 and 240", { "#235", "#237", "#240" }, {}, -1, Common::kNoError,
		  "keyword  -> R235 | line 2147 PC 0 | line 2151 BRUSK 0 | line 2155 PC 0 | line 2159 BRUSK 0 | "
		  "line 2163 PC 0 | line 2167 BRUSK 0 | topic 236 | keyword R236 -> R237 | line 2177 PC 0 | line 2181 BRUSK 0 | "
		  "line 2186 PC 0 | line 2191 BRUSK 0 | line 2196 PC 0 | line 2200 BRUSK 0 | keyword R236 -> R240 | "
		  "line 2208 BRUSK 0 | line 2213 PC 0 | line 2217 BRUSK 0 | line 2223 PC 0 | line 2227 BRUSK 0 | "
		  "keyword R236 -> ",
		  false },
		{ "241 is the common topic; 242 says goodbye", { "#241", "#242", "#214" }, {}, -1, Common::kNoError,
		  "keyword  -> R241 | line 2239 BRUSK 0 | line 2245 PC 0 | line 2249 BRUSK 0 | line 2255 PC 0 | "
		  "line 2259 BRUSK 0 | keyword  -> R242 | line 2268 BRUSK 0",
		  true },
		{ "the generic farewell is just another word to him", { "!bye", "#212" }, {}, -1, Common::kNoError,
		  "keyword  -> BYE | line 2610 BRUSK 0 | keyword  -> R212 | line 2610 BRUSK 0 | keyword  -> ", false },
		{ "a failing farewell", { "#242" }, {}, 2268, Common::kReadingFailed, "keyword  -> R242 | line 2268 BRUSK 0",
		  false },
	};
	ASSERT_EQ(0, runDialogueGame(host(), bruskTown(), [&](QuorvaineEngine &, DialogueBench &bench) {
		for (const Row &r : table) {
			SCOPED_TRACE(r.what);
			BruskDialogueHandler brusk;
			quietBrusk(brusk);
			startRow(bench, {}, r.keywords, r.menus);
			bench.callbacks.failOnLine = r.failOnLine;
			EXPECT_EQ(r.code, bench.talk(brusk).getCode());
			EXPECT_STREQ(r.transcript.c_str(), joinTranscript(bench.callbacks.transcript).c_str());
			EXPECT_EQ(r.commonTopicAsked, bench.shared.flags[15]);
			// 210 and 212 are typed in this table too; outside the European release they must
			// leave the story flags alone, unlike in the next test.
			EXPECT_FALSE(bench.script().getFlagValue("GOT_REMAINS_FOR_LODGE"));
			EXPECT_FALSE(bench.script().getFlagValue("QUEST_1"));
		}

		// A topic list left in the saved state is emptied at the start of the next talk.
		BruskDialogueHandler brusk;
		quietBrusk(brusk);
		brusk.state.topicText = "OLD";
		brusk.state.topicEntry = 226;
		startRow(bench, {}, {}, {});
		EXPECT_EQ(Common::kNoError, bench.talk(brusk).getCode());
		EXPECT_STREQ("keyword  -> ", joinTranscript(bench.callbacks.transcript).c_str());
		// -1 is the entry of an empty list, the ff ff ff ff at the end of the saved record.
		EXPECT_EQ(-1, brusk.state.topicEntry);
	}));
}

TEST_F(BruskDialogueTest, EuropeanKeywordsAdvanceTheStory) {
	const char *const storyFlags[] = { "GOT_REMAINS_FOR_LODGE", "GIVEN_PAPER_TODAY", "JUST_GOT_MANHOLE_KEY",
		                               "HAVE_COMPLETED_LODGE_APP", "QUEST_1", "DAY_1", "DAY_2", "DAY_FLAG" };
	const char *const objects[] = { "COMPLETED_LODGE_APPLICATION", "MANKEY", "ORALUBE", "SHOVEL" };
	struct Row {
		const char *what;
		const char *keyword;
		Common::String transcript;
		// Read by position in storyFlags: 212 gives "01111011", where the sixth digit, DAY_1, is
		// now 0 and the seventh, DAY_2, is 1. The last digit, DAY_FLAG, is 1 in each row, 783
		// included, so it does not tell the keywords apart.
		const char *flagsAfter;   // of storyFlags, 1 for set
		const char *objectsAfter; // of objects, 1 for carried
		bool sharedUnlocked;      // shared booleans 13 and 16
	};
	// The application and its flag do not go together: 211 puts the object in the inventory but
	// leaves HAVE_COMPLETED_LODGE_APP unset, while 212 sets that flag and hands over the other
	// three objects without the application.
	const Row table[] = {
		{ "210: the remains, then the no-match line", "#210",
		  "keyword  -> R210 | line 2610 BRUSK 0 | keyword  -> ", "10000101", "0000", false },
		{ "211: the application", "#211", "keyword  -> R211 | line 2610 BRUSK 0 | keyword  -> ", "01000101", "1000",
		  false },
		{ "212: the second day begins", "#212", "keyword  -> R212 | line 2610 BRUSK 0 | keyword  -> ", "01111011", "0111",
		  true },
		{ "783 is his story there", "#783",
		  "keyword  -> R783 | line 1829 BRUSK 0 | line 1833 PC 0 | line 1837 BRUSK 0 | line 1843 PC 0 | "
		  "line 1847 BRUSK 0 | line 1851 PC 0 | line 1857 BRUSK 0 | line 1863 MOM 2 | portrait BRUSK 0 | topic 213 | "
		  "keyword R213 -> ",
		  "00000101", "0000", false },
	};
	ASSERT_EQ(0, runEuropeanDialogueGame(host(), bruskTown(), [&](QuorvaineEngine &engine, DialogueBench &bench) {
		ASSERT_TRUE(engine.isEuropeanRelease());
		for (const Row &r : table) {
			SCOPED_TRACE(r.what);
			BruskDialogueHandler brusk;
			quietBrusk(brusk);
			// DAY_1 is set in advance so that 212 has a day to clear.
			startRow(bench, { "DAY_1" }, { r.keyword }, {});
			EXPECT_EQ(Common::kNoError, bench.talk(brusk).getCode());
			EXPECT_STREQ(r.transcript.c_str(), joinTranscript(bench.callbacks.transcript).c_str());
			Common::String flags, carried;
			for (const char *flag : storyFlags)
				flags += bench.script().getFlagValue(flag) ? "1" : "0";
			for (const char *object : objects)
				carried += bench.script().isObjectInInventory(object) ? "1" : "0";
			EXPECT_STREQ(r.flagsAfter, flags.c_str());
			EXPECT_STREQ(r.objectsAfter, carried.c_str());
			EXPECT_EQ(r.sharedUnlocked, bench.shared.flags[13]);
			EXPECT_EQ(r.sharedUnlocked, bench.shared.flags[16]);
		}
	}));
}

} // namespace
