/*
 * Checks the toolbox's file calls: finding a file by name and volume, the save and open dialogs,
 * and the current volume. The dialog test answers through a scripted callback whose static fields
 * carry the answer in and the arguments out, so they must be reset before each dialog. Output
 * records are filled with stale values before most calls, which shows that the call itself wrote
 * the result.
 */
#include <gtest/gtest.h>

#include "common/punycode.h"
#include "graphics/mactoolbox/toolbox.h"
#include "testing/testing.h"

using namespace Graphics::MacToolbox;

namespace {

// A scripted chooser: what it was asked and what it answers.
struct Chooser {
	static Common::String answer;
	static int calls;
	static bool save;
	static Common::String text1, text2;

	static Common::String pick(bool s, const Common::String &t1, const Common::String &t2) {
		++calls;
		save = s;
		text1 = t1;
		text2 = t2;
		return answer;
	}
	static void reset(const char *a) {
		answer = a;
		calls = 0;
		save = false;
		text1.clear();
		text2.clear();
	}
};
Common::String Chooser::answer;
int Chooser::calls;
bool Chooser::save;
Common::String Chooser::text1, Chooser::text2;

} // End of anonymous namespace

TEST(MacToolboxFiles, GetFInfoFindsGameFolderFiles) {
	Testing::TestHost host;
	ASSERT_TRUE(host.writeGameFile("The Drav's Gambol", "x"));
	// A name the host stores in its punycode form: the trade mark sign (Mac OS Roman 0xAA).
	Common::String stored = Common::punycode_encodefilename(Common::U32String("Drav's Puzzles\xE2\x84\xA2"));
	// Makes sure the encoding really changed the name. Otherwise the lookups by Mac Roman name and
	// by stored name would be the same case.
	ASSERT_NE(Common::String("Drav's Puzzles\xAA"), stored);
	ASSERT_TRUE(host.writeGameFile(stored, "x"));
	const struct {
		Common::String name;
		int16 volume;
		int16 result;
	} cases[] = {
		{ "The Drav's Gambol", 0, noErr },
		{ "Drav's DEMO", 0, fnfErr },
		{ "Drav's Puzzles\xAA", 0, noErr },
		{ stored, 0, noErr },
		{ "", 0, fnfErr },
		{ "The Drav's Gambol", 1, nsvErr },
	};
	Toolbox tb;
	for (const auto &c : cases) {
		FInfo info;
		// A stale value: the type must come back as 0 after a failed lookup too.
		info.fdType = 1;
		EXPECT_EQ(c.result, tb.GetFInfo(c.name, c.volume, info)) << c.name.c_str();
		EXPECT_EQ(0u, info.fdType);
	}
}

// The dialogs ask the callback (save flag, default name, prompt) and put what it answers into
// the reply; an empty answer is a cancel.
TEST(MacToolboxFiles, StandardFileDialogsGoThroughTheCallback) {
	const struct {
		bool save;
		const char *answer;
		bool good;
	} cases[] = {
		{ true, "drav-mac-Mine.007", true },
		{ true, "", false },
		{ false, "drav-mac-game.012", true },
		{ false, "", false },
	};
	for (const auto &c : cases) {
		Testing::TestHost host;
		Toolbox tb;
		tb.setFileNameCallback(Chooser::pick);
		Chooser::reset(c.answer);
		SFReply reply;
		// Left over from an earlier dialog, as it were: a cancel has to clear both the flag and
		// the name.
		reply.good = true;
		reply.fName = "old";
		const uint32 types[] = { MKTAG('D', 'R', 'A', 'V') };
		if (c.save)
			tb.SFPutFile(Common::Point(104, 61), "New Name?", "Mine", nullptr, reply);
		else
			tb.SFGetFile(Common::Point(83, 61), "", nullptr, 1, types, nullptr, reply);
		EXPECT_EQ(1, Chooser::calls);
		EXPECT_EQ(c.save, Chooser::save);
		EXPECT_EQ(Common::String(c.save ? "Mine" : ""), Chooser::text1);
		EXPECT_EQ(Common::String(c.save ? "New Name?" : ""), Chooser::text2);
		EXPECT_EQ(c.good, reply.good) << c.answer;
		EXPECT_EQ(Common::String(c.answer), reply.fName);
		EXPECT_EQ(0, reply.vRefNum);
		// Opening with an answer reports the first type asked for, so the third case gives 'DRAV';
		// saving or cancelling gives 0.
		EXPECT_EQ(c.good && !c.save ? types[0] : 0u, reply.fType);
	}
	Testing::TestHost host;
	Toolbox tb;
	SFReply reply;
	tb.SFPutFile(Common::Point(), "Name of game?", "", nullptr, reply);
	EXPECT_FALSE(reply.good) << "no callback: cancelled";
}

TEST(MacToolboxFiles, OneVolume) {
	Toolbox tb;
	VolumeParam pb;
	// Not a valid volume here, so the 0 read back must come from PBGetVol.
	pb.ioVRefNum = 5;
	EXPECT_EQ(noErr, tb.PBGetVol(pb));
	EXPECT_EQ(0, pb.ioVRefNum);
	const struct {
		int16 volume, result;
	} cases[] = { { 0, noErr }, { 1, nsvErr }, { -1, nsvErr } };
	for (const auto &c : cases) {
		pb.ioVRefNum = c.volume;
		EXPECT_EQ(c.result, tb.PBSetVol(pb)) << c.volume;
		EXPECT_EQ(c.result, pb.ioResult);
		// Asked anew with a fresh record: a refused volume such as 1 or -1 leaves 0 as the current
		// one.
		VolumeParam now;
		tb.PBGetVol(now);
		EXPECT_EQ(0, now.ioVRefNum);
	}
}
