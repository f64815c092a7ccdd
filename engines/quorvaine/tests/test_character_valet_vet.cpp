// The valet's scene with its movie at every click, and the vet's exchange while the town script
// has armed it.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "fixtures/conversation_table.h"
#include "quorvaine/characters/valet.h"
#include "quorvaine/characters/vet.h"
#include "quorvaine/script/script.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

class ValetVetDialogueTest : public Testing::HostFixture {};

TEST_F(ValetVetDialogueTest, ValetScene) {
	ValetDialogueHandler valet;
	// Also the full transcript of the row whose movie fails: the movie is logged although it
	// fails, and menu 766 is not reached.
	const Common::String opening("3884 VALET 1, 3889 PC 0, 3893 VALET 0, 3897 PC 0, fst GRAPHIC/FST/MIDGET02.FST");
	const Talk talks[] = {
		{ "answer 1", true, "", "", "", "1", opening + ", menu 766 -> 1, 3914 VALET 0, 3926 VALET 0" },
		{ "answer 2, and a presented object changes nothing", false, "", "NOTE", "", "2",
		  opening + ", menu 766 -> 2, 3920 VALET 2, 3926 VALET 0" },
		{ "no answer still closes", false, "", "", "", "0", opening + ", menu 766 -> 0, 3926 VALET 0" },
		{ "the movie fails: no menu", false, "", "", "", "1", opening, Common::kReadingFailed, -1,
		  [](DialogueBench &b) { b.callbacks.failOnFst = "GRAPHIC/FST/MIDGET02.FST"; } },
		{ "a failing opening line", false, "", "", "", "1", "3884 VALET 1, 3889 PC 0", Common::kReadingFailed, 3889 },
	};
	ASSERT_EQ(0, runDialogueGame(host(), SampleTown::builder(), [&](QuorvaineEngine &, DialogueBench &bench) {
		runTalks(bench, valet, talks);
		// Read after all the talks, so it also shows that none of them leaves anything to save.
		EXPECT_STREQ("", savedStateBytes(valet).c_str());
	}));
}

TEST_F(ValetVetDialogueTest, VetExchange) {
	VetDialogueHandler vet;
	const Common::String opening("1753 VET 0, 1095 PC 0, 1761 VET 2");
	auto disarmed = [](DialogueBench &b) { EXPECT_FALSE(b.script().getFlagValue("VET_INTERRUPT")); };
	// Each exchange uses up VET_INTERRUPT, so every row that expects one sets it again. The second
	// click lists no flag and gets an empty transcript.
	const Talk talks[] = {
		{ "not armed: nothing at all", true, "", "", "", "1", "" },
		{ "armed, answer 1, clears the flag", false, "VET_INTERRUPT", "", "", "1",
		  opening + ", menu 767 -> 1, 1772 VET 2, 1780 VET 2", Common::kNoError, -1, nullptr, disarmed },
		{ "a second click plays nothing", false, "", "", "", "", "" },
		{ "armed with a presented object, answer 2", false, "VET_INTERRUPT", "BAT", "", "2",
		  opening + ", menu 767 -> 2, 1776 VET 0, 1780 VET 2" },
		{ "no answer still closes", false, "VET_INTERRUPT", "", "", "0", opening + ", menu 767 -> 0, 1780 VET 2" },
		{ "a failing line: the flag is already cleared", false, "VET_INTERRUPT", "", "", "", "1753 VET 0",
		  Common::kReadingFailed, 1753, nullptr, disarmed },
	};
	ASSERT_EQ(0, runDialogueGame(host(), SampleTown::builder(), [&](QuorvaineEngine &, DialogueBench &bench) {
		runTalks(bench, vet, talks);
		EXPECT_STREQ("", savedStateBytes(vet).c_str());
	}));
}

} // namespace
