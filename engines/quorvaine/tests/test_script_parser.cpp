// The town script: number words, descrambling, tokens, record lines and the loading sequence.

#include <gtest/gtest.h>

#include "common/ptr.h"
#include "testing/testing.h"

#include "fixtures/town_script_builder.h"
#include "quorvaine/resource_manager.h"
#include "quorvaine/room/scene_entities.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using QuorvaineFixtures::SampleTown;
using QuorvaineFixtures::TownScriptBuilder;

namespace {

// Each test gets its own host and resource manager, and hands town text to a Script in one of two
// ways. writeTown puts a built file into the game folder, so that load runs the whole sequence of
// configuration, reading, decoding and parsing. parseLines sets plain text directly in the script
// and runs the record parser alone, which suits tests of a single line.
class TownTest : public Testing::HostFixture {
protected:
	// The host comes up before the resource manager, and TearDown goes the other way round, so the
	// manager never outlives the host it was created under.
	void SetUp() override {
		HostFixture::SetUp();
		_resources.reset(new ResourceManager());
	}
	void TearDown() override {
		_resources.reset();
		HostFixture::TearDown();
	}

	// The default name is the one load reads when no CONFIG.INI names another town. A failed
	// ASSERT in this helper returns from the helper only; the calling test carries on.
	void writeTown(const Common::Array<byte> &bytes, const char *name = "QUORVAN.SCR") {
		ASSERT_TRUE(host().writeGameFile(name, bytes.data(), bytes.size()));
	}

	// Parses lines without going through the file.
	void parseLines(Script &script, const TownScriptBuilder &b) {
		const Common::String t = b.text();
		// The bytes are already plain, so decode must not run on them: it would scramble them. The
		// size leaves out the terminating NUL, so the parser sees just the text.
		script.townScriptData = Common::Array<byte>((const byte *)t.c_str(), t.size());
		script.parseTownRecords(*_resources);
	}

	Common::ScopedPtr<ResourceManager> _resources;
};

// The parse skips leading blanks, takes at most one sign and then digits up to the first other
// character. Without a digit straight after the sign the result is 0, and values beyond 32 bits
// stop at the nearest limit instead of wrapping.
TEST(ScriptNumbers, ParseAsciiIntOrZero) {
	struct Case {
		const char *text;
		int expected;
	};
	// "0x10" stops at the x and gives 0, while "7x" keeps its 7. 2147483648 is one above the
	// largest value and comes back as 2147483647. "- 5" and "--5" have no digit after the first
	// sign, so both give 0.
	const Case cases[] = {
		{ "  -12abc", -12 }, { "+7", 7 }, { "-", 0 }, { "+", 0 }, { "", 0 }, { "loud", 0 },
		{ "0x10", 0 }, { "7x", 7 }, { "\t42", 42 }, { "2147483647", 2147483647 },
		{ "2147483648", 2147483647 }, { "99999999999999999999999", 2147483647 },
		{ "-2147483648", INT32_MIN }, { "-2147483649", INT32_MIN }, { "-99999999999999999999999", INT32_MIN },
		{ "- 5", 0 }, { "--5", 0 }
	};
	for (const Case &c : cases)
		EXPECT_EQ(c.expected, parseAsciiIntOrZero(c.text)) << "'" << c.text << "'";
}

// Every word goes through both parsers, which shows that neither accepts the other's words. The
// failure values differ: 0 means no damage type, but for a facing 0 is FRONT, so an unknown word
// must give -1.
TEST(ScriptNumbers, DamageAndFacingWords) {
	struct Case {
		const char *word;
		int damage;
		int facing;
	};
	// Case is ignored but the whole word has to match: "Proj" gives 4, "PROJECTILE" gives 0. The
	// damage values 1, 2 and 4 are separate bits, while the facings count from 0 to 3.
	const Case cases[] = {
		{ "BLUDGE", 1, -1 }, { "slash", 2, -1 }, { "Proj", 4, -1 }, { "PROJECTILE", 0, -1 }, { "FIRE", 0, -1 },
		{ "FRONT", 0, 0 }, { "left", 0, 1 }, { "Right", 0, 2 }, { "BACK", 0, 3 }, { "", 0, -1 }, { "ANY", 0, -1 }
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.damage, Script::parseDeathDamageType(c.word)) << c.word;
		EXPECT_EQ(c.facing, Script::parseFacingName(c.word)) << c.word;
	}
}

// Runs the full load on a scrambled file with CR LF line ends, then looks at the records by index;
// the indexes follow the order of the lines in the sample.
TEST_F(TownTest, SampleTownParsesIntoEveryRecordKind) {
	writeTown(SampleTown::builder().build(true));
	Script script;
	ASSERT_TRUE(script.load(*_resources));

	EXPECT_EQ(3u, script.entrances.size());
	EXPECT_EQ(1u, script.mapEntrances.size());
	EXPECT_EQ(1u, script.mapLocations.size());
	EXPECT_EQ(2u, script.rooms.size());
	// Only the rows that were kept count here; the dropped anonymous row is not among the 11.
	EXPECT_EQ(11u, script.objects.size());
	EXPECT_EQ(2u, script.anims.size());
	EXPECT_EQ(1u, script.npcs.size());
	EXPECT_EQ(1u, script.monsters.size());
	EXPECT_EQ(1u, script.timers.size());
	EXPECT_EQ(2u, script.regions.size());
	EXPECT_EQ(4u, script.flags.size());
	EXPECT_EQ(6u, script.commands.size());
	EXPECT_EQ(1u, script.execLists.size());
	EXPECT_EQ(3u, script.texts.size());
	EXPECT_EQ(1u, script.heads.size());
	EXPECT_EQ(1u, script.useItems.size());

	// Rooms: numbers, normalised paths, the slope and the day-lit flag.
	const RoomRecord &start = script.rooms[0];
	EXPECT_EQ("START", start.name);
	EXPECT_EQ(100, start.farDepth);
	EXPECT_EQ(400, start.walkBandBottomY);
	EXPECT_FLOAT_EQ(0.005f, start.depthScaleSlope);
	EXPECT_FLOAT_EQ(1.0f, start.depthStep);
	EXPECT_EQ("MUSIC/START.WAV", start.music);
	EXPECT_EQ("GRAPHIC/PAL/START.PAL", start.palette);
	EXPECT_EQ("START_ENTER", start.enterTag);
	EXPECT_EQ("START_EXIT", start.exitTag);
	EXPECT_FALSE(start.dayLit);
	const RoomRecord &closet = script.rooms[1];
	EXPECT_FLOAT_EQ(0.0f, closet.depthScaleSlope);
	EXPECT_TRUE(closet.dayLit);
	EXPECT_EQ("MUSIC/CLOSET.WAV", closet.music);
	EXPECT_TRUE(closet.enterTag.empty());

	// Entrances: three numbers read, none, and two (not read); facings from the word.
	EXPECT_EQ(10, script.entrances[0].x);
	EXPECT_EQ(30, script.entrances[0].z);
	EXPECT_EQ(0, script.entrances[0].facing);
	EXPECT_EQ("START_DOOR", script.entrances[0].name);
	EXPECT_EQ(1, script.entrances[1].facing);
	// The word is stored as the script spells it, lower case included, beside the number worked
	// out from it.
	EXPECT_EQ("left", script.entrances[1].facingName);
	EXPECT_EQ(0, script.entrances[2].x);
	EXPECT_EQ(0, script.entrances[2].y);

	EXPECT_EQ("Town Hall", script.mapLocations[0].label);
	EXPECT_EQ(25, script.mapLocations[0].labelY);
	EXPECT_EQ(3, script.mapEntrances[0].panel);

	// Objects: ids, anonymous names (the dropped row still takes a number), patches.
	const char *const ids[] = { "START_TOP", "START_BG", "KEY", "__ANON_OBJECT_0", "__ANON_OBJECT_2", "__ANON_OBJECT_3",
	                            "WALL", "EXIT_BM", "EXIT_HS", "CLOSET_BG", "SIGN" };
	for (uint32 i = 0; i < ARRAYSIZE(ids); i++)
		EXPECT_EQ(ids[i], script.objects[i].id) << i;
	EXPECT_EQ(12, script.objects[4].depthExtent);
	EXPECT_EQ(12, script.objects[5].depthExtent);
	EXPECT_EQ(10, script.objects[6].depthExtent);
	const ObjectRecord &key = script.objects[2];
	EXPECT_EQ(100, key.x);
	EXPECT_EQ(120, key.right);
	EXPECT_EQ(50, key.z);
	EXPECT_EQ(5, key.depthExtent);
	EXPECT_EQ("GRAPHIC/OBJ/KEY_ALT.BM", key.alt);
	EXPECT_EQ("KEY_TIP", key.tooltip);
	EXPECT_EQ("KEY_IDENT", key.ident);
	EXPECT_FALSE(key.identShown);
	EXPECT_TRUE(key.visible && key.runtimeVisible);
	EXPECT_EQ("START", key.owner);
	// A quote inside a quoted token is kept as part of the text when another character follows it
	// directly.
	EXPECT_EQ("Bob\"s Sign", script.objects[10].label);
	EXPECT_TRUE(script.objects[10].operatable);

	// Characters and monsters fill savedVisible in different orders.
	const NpcRecord &bob = script.npcs[0];
	EXPECT_TRUE(bob.active);
	EXPECT_TRUE(bob.visible);
	EXPECT_TRUE(bob.savedVisible);
	EXPECT_EQ("SOUND/BOB_DIE.WAV", bob.deathSound);
	EXPECT_EQ(10, bob.frameDelay);
	const MonsterRecord &beast = script.monsters[0];
	// Both values come from one number column, so a monster starts at full strength.
	EXPECT_EQ(12, beast.maxHp);
	EXPECT_EQ(12, beast.hp);
	EXPECT_EQ(4, beast.attackSoundFrame);
	EXPECT_EQ(9, beast.extraNumber2);
	EXPECT_EQ(1, beast.facing);
	EXPECT_EQ(2, beast.damageType);
	EXPECT_EQ("SOUND/A1.WAV", beast.attackSound1);
	EXPECT_TRUE(beast.attackSound3.empty());
	EXPECT_EQ("SOUND/DIE.WAV", beast.deathSound);
	EXPECT_EQ(20, beast.screenBoundsMin);
	EXPECT_EQ(600, beast.screenBoundsMax);
	EXPECT_EQ(0, beast.baseIndex);
	EXPECT_EQ("e3", beast.extra3);
	EXPECT_EQ("e1", beast.extra1);

	// The countdown starts at the timer's initial value, without waiting for a first run.
	EXPECT_EQ(500, script.timers[0].current);
	EXPECT_TRUE(script.timers[0].enabled);
	EXPECT_EQ(3, script.regions[0].facing);
	// -1 is what parseFacingName gives for a word that is no facing, so this region is tied to no
	// particular one.
	EXPECT_EQ(-1, script.regions[1].facing);
	EXPECT_EQ(480, script.regions[0].bottom);

	const bool flagValues[] = { true, false, false, true };
	for (uint32 i = 0; i < 4; i++)
		EXPECT_EQ(flagValues[i], script.flags[i].value) << script.flags[i].name.c_str();

	// Arguments that name files become full paths with folder and extension, but other arguments
	// of the same command, such as the tag in argument4, stay as written.
	EXPECT_EQ("MUSIC/THEME.WAV", script.commands[0].argument1);
	EXPECT_EQ("START_ENTER2", script.commands[0].argument4);
	EXPECT_EQ("SOUND/TICK.WAV", script.commands[5].argument1);
	EXPECT_EQ("KEY_IDENT", script.commands[2].argument1); // not a path opcode: as written
	ASSERT_EQ(1u, script.execLists[0].entries.size());
	EXPECT_EQ("TICK1", script.execLists[0].entries[0]);
	EXPECT_EQ("A brass key.", script.texts[0].text);
	EXPECT_EQ("Old key", script.texts[1].text);
	EXPECT_EQ("He said \"hi", script.texts[2].text);
	// Unlike the sound and picture paths, a head's path is left without an extension.
	EXPECT_EQ("GRAPHIC/HEADS/BOB1", script.heads[0].path);
	EXPECT_EQ("DOOR_OBJ", script.useItems[0].targetId);

	// The run-time tables are ready after loading.
	EXPECT_EQ(script.objects.size(), script.runtimeObjects.size());
	EXPECT_EQ(script.flags.size(), script.runtimeFlags.size());
}

// Takes the loading steps by hand, decode before parse because build returns scrambled bytes, and
// expects the same records for LF and CR LF, with and without a final line end.
TEST_F(TownTest, LineEndsDoNotChangeTheParse) {
	const TownScriptBuilder b = SampleTown::builder();
	struct Case {
		bool crlf;
		bool finalNewline;
	};
	const Case cases[] = { { false, true }, { true, true }, { false, false }, { true, false } };
	Common::Array<Common::String> firstIds;
	for (const Case &c : cases) {
		Common::Array<byte> bytes = b.build(c.crlf, c.finalNewline);
		Script script;
		script.townScriptData = bytes;
		script.decode();
		script.parseTownRecords(*_resources);
		EXPECT_EQ(11u, script.objects.size());
		EXPECT_EQ(1u, script.useItems.size()) << "the last line needs no line feed";
		// The size check before indexing turns a lost record into a failed comparison instead of a
		// read outside the array.
		EXPECT_EQ("DOOR_OBJ", script.useItems.empty() ? Common::String() : script.useItems[0].targetId);
		EXPECT_EQ("He said \"hi", script.texts.size() > 2 ? script.texts[2].text : Common::String());
	}
}

// Scrambling is its own inverse, so one decode gives the text and a second gives the scrambled
// bytes again. CR and LF pass through untouched in both directions.
TEST_F(TownTest, DecodeRestoresTheTextAndKeepsLineEnds) {
	const TownScriptBuilder b = SampleTown::builder();
	Script script;
	script.townScriptData = b.build(true);
	// The line ends must be the same kind as in the build above, or the two byte sequences would
	// not line up index by index.
	const Common::String plain = b.text(true);
	for (uint32 i = 0; i < plain.size(); i++) {
		// Plain char may be signed, and a value above 127 would then compare as negative against
		// the unsigned file bytes; the cast prevents that.
		const byte c = (byte)plain[i];
		if (c == 13 || c == 10)
			ASSERT_EQ(c, script.townScriptData[i]);
		else
			ASSERT_NE(c, script.townScriptData[i]) << "byte " << i << " is not scrambled";
	}
	// This also shows that no other character of the sample scrambles to 13 or 10: decode would
	// leave such a byte alone, and the text would come back changed.
	script.decode();
	EXPECT_EQ(plain, Common::String((const char *)script.townScriptData.data(), script.townScriptData.size()));
	script.decode();
	EXPECT_EQ(b.build(true), script.townScriptData);
}

// Each line is parsed in a fresh Script, so the counts show what that line alone produced,
// including nothing at all for a line that is dropped.
TEST_F(TownTest, RecordLineEdgeCases) {
	struct Case {
		const char *line;
		uint32 entrances;
		uint32 flagCount;
		uint32 execEntries; // entries of the one exec list, when the line makes one
		const char *detail;
	};
	// Keywords match exactly and in upper case: in "ROOMS FLAG X T" the word ROOMS is no keyword,
	// so the search goes on and finds FLAG. In the first EXEC_LIST row, "a b" and c are entries,
	// the empty token ends the list, and d is never reached. An opening brace makes the line a
	// comment even after blanks.
	const Case cases[] = {
		{ "   { 1 2 3 ENTRANCE FRONT A B", 0, 0, 0, "indented comment" },
		{ "7 FLAG X T", 0, 1, 0, "number before the keyword" },
		{ "flag X T", 0, 0, 0, "lower-case keyword" },
		{ "FLAG X", 0, 0, 0, "too few words" },
		{ "ROOMS FLAG X T", 0, 1, 0, "the first exact keyword decides" },
		{ "ENTRANCE FRONT \"\" NAME", 0, 0, 0, "empty key field" },
		{ "EXEC_LIST L \"a b\" c \"\" d", 0, 0, 2, "empty quoted token ends the entries" },
		{ "EXEC_LIST L \"unclosed entry", 0, 0, 1, "unclosed quote runs to the end" },
		{ "\t10 20 30 ENTRANCE FRONT R N \t\r", 1, 0, 0, "blanks, tabs and CR around the line" },
	};
	for (const Case &c : cases) {
		Script script;
		TownScriptBuilder b;
		b.line(c.line);
		parseLines(script, b);
		EXPECT_EQ(c.entrances, script.entrances.size()) << c.detail;
		EXPECT_EQ(c.flagCount, script.flags.size()) << c.detail;
		// A line that makes no exec list counts as 0 entries, so the first list is only indexed
		// when it exists.
		EXPECT_EQ(c.execEntries, script.execLists.empty() ? 0u : script.execLists[0].entries.size()) << c.detail;
	}

	Script script;
	TownScriptBuilder b;
	// In the FLAG line the quote after A is followed by B and stays in the name; the one after B
	// is followed by a blank and closes the token, giving A"B.
	b.line("EXEC_LIST L \"a b\" c \"\" d").line("EXEC_LIST M \"unclosed entry").line("FLAG \"A\"B\" t");
	parseLines(script, b);
	EXPECT_EQ("a b", script.execLists[0].entries[0]);
	EXPECT_EQ("c", script.execLists[0].entries[1]);
	EXPECT_EQ("unclosed entry", script.execLists[1].entries[0]);
	EXPECT_EQ("A\"B", script.flags[0].name);
	// The value word may be lower case, unlike the keyword in front of it.
	EXPECT_TRUE(script.flags[0].value);
}

// The numbers before a keyword are read in groups: a group is taken only if the line has enough of
// them, and otherwise its fields keep their defaults.
TEST_F(TownTest, NumberColumnThresholds) {
	Script script;
	TownScriptBuilder b;
	b.line("1 2 3 4 5 ROOM R m a b c p F e x");          // five numbers: none read
	b.line("0 100 0 0 100 50 ROOM S m a b c p F e x");   // equal depths: no slope
	// Six numbers reach as far as damage, which is 6, and leave the sound frames at 0. The empty
	// words at the end select the default screen bounds of 20 and 619.
	b.line("1 2 3 4 5 6 MONSTER R M mod a b c d LEFT PROJ s1 s2 s3 h1 h2 h3 x1 x2 d T F o \"\" \"\"");
	// With ten numbers the seventh becomes the attack sound frame, and the closing words 5 and 6
	// replace the default screen bounds.
	b.line("1 2 3 4 5 6 7 8 9 10 MONSTER R N mod a b c d LEFT PROJ s1 s2 s3 h1 h2 h3 x1 x2 d F F o 5 6");
	b.line("1 2 3 4 5 6 TIMER T R A T T T");              // only the first number is used
	parseLines(script, b);
	ASSERT_EQ(2u, script.rooms.size());
	// The first number in the row was 1, so 0 here shows that the short row was ignored as a whole
	// and not filled in as far as it went.
	EXPECT_EQ(0, script.rooms[0].nearDepth);
	EXPECT_EQ(100, script.rooms[0].farScalePercent);
	EXPECT_FLOAT_EQ(0.0f, script.rooms[1].depthScaleSlope);
	ASSERT_EQ(2u, script.monsters.size());
	EXPECT_EQ(6, script.monsters[0].damage);
	EXPECT_EQ(0, script.monsters[0].attackSoundFrame);
	EXPECT_EQ(20, script.monsters[0].screenBoundsMin);
	EXPECT_EQ(619, script.monsters[0].screenBoundsMax);
	EXPECT_TRUE(script.monsters[0].visible);      // active makes it visible
	EXPECT_FALSE(script.monsters[0].savedVisible); // as written
	EXPECT_EQ(7, script.monsters[1].attackSoundFrame);
	EXPECT_EQ(5, script.monsters[1].screenBoundsMin);
	EXPECT_EQ(6, script.monsters[1].screenBoundsMax);
	// The index is the monster's position among the monsters read so far, counted from 0.
	EXPECT_EQ(1, script.monsters[1].baseIndex);
	EXPECT_EQ(1, script.timers[0].initial);
}

TEST_F(TownTest, ObjectBoundsBeyondTheScreenStopAtItsEdge) {
	// Right and bottom are the inclusive edges of the object's bounds on the 640 x 480 screen;
	// larger or smaller values are taken as the screen's edges, so the bounds' exclusive edges
	// (right + 1, bottom + 1) stay in range.
	struct Case {
		// In column order: x, y, right, bottom, z and depth extent.
		const char *numbers;
		int32 right, bottom;
		Common::Rect bounds;
	};
	// Right is held between -1 and 639 and bottom between -1 and 479, so the exclusive edges lie
	// within 0 to 640 and 0 to 480. For example 20 and 30 give 21 and 31, while -5 is raised to -1
	// and gives 0. The left and top edges may still be negative, as in the last row.
	const Case cases[] = {
		{ "10 20 2147483647 2147483647 0 0", 639, 479, Common::Rect(10, 20, 640, 480) },
		{ "600 400 700 99999999999 0 0", 639, 479, Common::Rect(600, 400, 640, 480) },
		{ "0 0 639 479 0 0", 639, 479, Common::Rect(0, 0, 640, 480) },
		{ "10 10 20 30 0 0", 20, 30, Common::Rect(10, 10, 21, 31) },
		{ "-20 -20 -2147483648 -5 0 0", -1, -1, Common::Rect(-20, -20, 0, 0) },
	};
	for (const Case &c : cases) {
		// Names the row in any failure below, including the ASSERT that would end the whole test.
		SCOPED_TRACE(c.numbers);
		Script script;
		TownScriptBuilder b;
		b.line(Common::String::format("%s OBJECT HALL THING \"\" \"\" e \"\" e \"\" F T \"\" \"\"", c.numbers).c_str());
		parseLines(script, b);
		ASSERT_EQ(1u, script.objects.size());
		const ObjectRecord &o = script.objects[0];
		EXPECT_EQ(c.right, o.right);
		EXPECT_EQ(c.bottom, o.bottom);
		const Common::Rect r = SceneEntities::getSceneObjectBounds(o);
		EXPECT_EQ(c.bounds.left, r.left);
		EXPECT_EQ(c.bounds.top, r.top);
		EXPECT_EQ(c.bounds.right, r.right);
		EXPECT_EQ(c.bounds.bottom, r.bottom);
	}
}

// Positions a screen beyond the 640 x 480 screen's edges, depths and stats beyond a million
// either way are damage: each is brought to that edge, and the town script is warned of once.
TEST_F(TownTest, NumbersBeyondTheGameRangesStopAtTheirEdges) {
	// These are the limits of a 32-bit integer, so they parse exactly, and any change to them
	// comes from the game's own ranges and not from the number parser.
	const char *const big = "2147483647", *const small = "-2147483648";
	TownScriptBuilder b;
	b.line(Common::String::format("%s %s %s ENTRANCE FRONT HALL HALL_DOOR", big, small, big));
	b.line(Common::String::format("%s %s %s %s 0 %s %s MAP_LOCATION L HALL_DOOR", small, big, big, small, big, small));
	b.line(Common::String::format("%s %s %s %s %s %s ROOM HALL m a b c p F e x", small, big, big, small, big, big));
	// Right and bottom are plain zeros here because they follow the narrower screen limits tested
	// above.
	b.line(Common::String::format("%s %s %s %s %s %s OBJECT HALL THING \"\" \"\" e \"\" e \"\" F T \"\" \"\"",
	                              small, big, "0", "0", big, small));
	b.line(Common::String::format("%s %s %s %s ANIM HALL A.FLC SPARK T T T F F F", big, small, small, big));
	b.line(Common::String::format("%s %s %s %s NPC HALL BOB.ACT BOB \"\" T T \"\" \"\" \"\"", small, big, big, big));
	// Ten numbers are given so that the sound frames are read too; the last two words are the
	// screen bounds, which are held to the same range as x.
	b.line(Common::String::format("%s %s %s %s %s %s %s %s 0 0 MONSTER HALL RAT RAT.ACT a b c d LEFT PROJ s1 s2 s3 h1 h2 h3 x1 x2 d T T o %s %s",
	                              big, big, small, big, big, small, small, big, small, big));
	b.line(Common::String::format("%s TIMER TICK HALL A T T T", big));
	b.line(Common::String::format("%s %s %s %s %s %s REGION R FRONT HALL A T T", small, small, big, big, small, big));
	writeTown(b.build());
	Script script;
	{
		// The braces end this log after one load, so the count covers only this file. One message
		// is expected however many numbers were out of range.
		Testing::WarningLog warnings("QUORVAN.SCR");
		ASSERT_TRUE(script.load(*_resources));
		ASSERT_EQ(1u, warnings.messages.size());
		EXPECT_TRUE(warnings.messages[0].hasPrefix("QUORVAN.SCR: ")) << warnings.messages[0].c_str();
	}

	// The limits lie one screen outside the 640 x 480 area: 0 - 640 = -640 and 639 + 640 = 1279
	// across, 0 - 480 = -480 and 479 + 480 = 959 down.
	const int32 xs[] = { -640, 1279 }, ys[] = { -480, 959 }, far = 1000000;
	ASSERT_EQ(1u, script.entrances.size());
	EXPECT_EQ(xs[1], script.entrances[0].x);
	EXPECT_EQ(ys[0], script.entrances[0].y);
	EXPECT_EQ(far, script.entrances[0].z);
	ASSERT_EQ(1u, script.mapLocations.size());
	const MapLocationRecord &l = script.mapLocations[0];
	EXPECT_EQ(xs[0], l.left);
	EXPECT_EQ(ys[1], l.top);
	EXPECT_EQ(xs[1], l.right);
	EXPECT_EQ(ys[0], l.bottom);
	EXPECT_EQ(xs[1], l.labelX);
	EXPECT_EQ(ys[0], l.labelY);
	ASSERT_EQ(1u, script.rooms.size());
	const RoomRecord &r = script.rooms[0];
	EXPECT_EQ(-far, r.nearDepth);
	EXPECT_EQ(far, r.farDepth);
	EXPECT_EQ(ys[1], r.walkBandTopY);
	EXPECT_EQ(ys[0], r.walkBandBottomY);
	EXPECT_EQ(far, r.fullScaleDepth);
	EXPECT_FLOAT_EQ(0.0f, r.depthScaleSlope); // far and full-scale depths meet at the edge
	ASSERT_EQ(1u, script.objects.size());
	const ObjectRecord &o = script.objects[0];
	// The base position and the current one are both filled from the same column, so both have to
	// be limited.
	EXPECT_EQ(xs[0], o.baseX);
	EXPECT_EQ(xs[0], o.x);
	EXPECT_EQ(ys[1], o.baseY);
	EXPECT_EQ(ys[1], o.y);
	EXPECT_EQ(far, o.baseZ);
	EXPECT_EQ(far, o.z);
	EXPECT_EQ(-far, o.depthExtent);
	ASSERT_EQ(1u, script.anims.size());
	EXPECT_EQ(xs[1], script.anims[0].x);
	EXPECT_EQ(ys[0], script.anims[0].y);
	EXPECT_EQ(-far, script.anims[0].z);
	EXPECT_EQ(far, script.anims[0].rate);
	ASSERT_EQ(1u, script.npcs.size());
	EXPECT_EQ(xs[0], script.npcs[0].x);
	EXPECT_EQ(ys[1], script.npcs[0].y);
	EXPECT_EQ(far, script.npcs[0].z);
	EXPECT_EQ(far, script.npcs[0].frameDelay);
	ASSERT_EQ(1u, script.monsters.size());
	const MonsterRecord &m = script.monsters[0];
	EXPECT_EQ(xs[1], m.x);
	EXPECT_EQ(ys[1], m.y);
	EXPECT_EQ(-far, m.z);
	EXPECT_EQ(far, m.engage);
	EXPECT_EQ(far, m.maxHp);
	EXPECT_EQ(far, m.hp);
	EXPECT_EQ(-far, m.damage);
	EXPECT_EQ(-far, m.attackSoundFrame);
	EXPECT_EQ(far, m.hitSoundFrame);
	EXPECT_EQ(xs[0], m.screenBoundsMin);
	EXPECT_EQ(xs[1], m.screenBoundsMax);
	ASSERT_EQ(1u, script.timers.size());
	EXPECT_EQ(far, script.timers[0].initial);
	EXPECT_EQ(far, script.timers[0].current);
	ASSERT_EQ(1u, script.regions.size());
	const RegionRecord &g = script.regions[0];
	EXPECT_EQ(xs[0], g.left);
	EXPECT_EQ(ys[0], g.top);
	EXPECT_EQ(xs[1], g.right);
	EXPECT_EQ(ys[1], g.bottom);
	EXPECT_EQ(-far, g.zMin);
	EXPECT_EQ(far, g.zMax);

	// The edges themselves are in range, and the sample town is read without a word.
	TownScriptBuilder edges = SampleTown::builder();
	edges.line("-640 959 1000000 ENTRANCE FRONT HALL EDGE_DOOR");
	edges.line("1279 -480 -1000000 -1000000 OBJECT HALL EDGE \"\" \"\" e \"\" e \"\" F T \"\" \"\"");
	writeTown(edges.build());
	// A file is warned of once, and the damaged town above had the same name. Without forgetting
	// that, a new warning would be held back and the empty log would prove nothing.
	Common::forgetFileWarnings();
	Testing::WarningLog clean("QUORVAN.SCR");
	Script plain;
	ASSERT_TRUE(plain.load(*_resources));
	// The streamed message is evaluated only when the check fails, that is when there is a first
	// message to index.
	EXPECT_TRUE(clean.messages.empty()) << clean.messages[0].c_str();
}

// One Script is loaded twice, first with a town that does not exist and then with one that does,
// to show what a failed load leaves behind and what the next load resets.
TEST_F(TownTest, LoadAppliesConfigurationAndFailsWithoutTownScript) {
	writeTown(SampleTown::builder().build(), "TOWNS/OTHER.SCR");
	ASSERT_TRUE(host().writeGameFile("CONFIG.INI", "TOWN=.\\TOWNS\\MISSING.SCR\nGAMMA=4\n"));
	Script script;
	EXPECT_FALSE(script.load(*_resources));
	EXPECT_EQ(4, script.getGammaLevel()) << "the configuration is applied before the town script is read";
	EXPECT_EQ("TOWNS/MISSING.SCR", script.townScriptPath);
	// A failed load leaves no records and no run-time tables.
	EXPECT_TRUE(script.rooms.empty());
	EXPECT_TRUE(script.runtimeObjects.empty());

	// The new configuration has no GAMMA line, so the 4 from the first load would show up below if
	// settings carried over.
	ASSERT_TRUE(host().writeGameFile("CONFIG.INI", "TOWN=.\\TOWNS\\OTHER.SCR\n"));
	// A value other than the starting 30, so that the last check can tell whether load puts the
	// hit points back.
	script.playerHitPoints = 3;
	EXPECT_TRUE(script.load(*_resources));
	EXPECT_EQ(0, script.getGammaLevel()) << "every load starts from the default settings";
	EXPECT_EQ(2u, script.rooms.size());
	EXPECT_EQ(script.objects.size(), script.runtimeObjects.size());
	EXPECT_EQ(30, script.getPlayerCurrentHitPoints());
}

} // namespace
