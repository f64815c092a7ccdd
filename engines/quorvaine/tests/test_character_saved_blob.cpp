// The first handlers' fields inside the saved dialogue state, as the dialogue system writes and
// reads them: right after the shared state, in registration order.

#include <gtest/gtest.h>

#include "testing/testing.h"

#include "common/memstream.h"
#include "common/serializer.h"

#include "fixtures/dialogue_recorder.h"
#include "quorvaine/characters/butcher.h"
#include "quorvaine/characters/dad.h"
#include "quorvaine/characters/dark_woman.h"
#include "quorvaine/characters/grodin.h"
#include "quorvaine/characters/tamsk.h"
#include "quorvaine/dialogue/dialogue_system.h"
#include "quorvaine/quorvaine.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

class FirstHandlersSavedStateTest : public Testing::HostFixture {};

const uint kSharedStateBytes = 26 + 14 * 4;

Common::Array<byte> saveBlob(DialogueSystem &system) {
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	Common::Serializer s(nullptr, &out);
	s.setVersion(1);
	system.syncRuntimeSaveState(s);
	return Common::Array<byte>(out.getData(), out.size());
}

TEST_F(FirstHandlersSavedStateTest, FieldsFollowTheSharedStateInRegistrationOrder) {
	Common::Point mouse(0, 0);
	ASSERT_EQ(0, runDialogueGame(host(), SampleTown::builder(), [&](QuorvaineEngine &engine, DialogueBench &) {
		DialogueSystem system(engine, mouse);
		TamskDialogueHandler *tamsk = dynamic_cast<TamskDialogueHandler *>(system.findNpcHandler("tamsk"));
		GrodinDialogueHandler *grodin = dynamic_cast<GrodinDialogueHandler *>(system.findNpcHandler("GRODIN"));
		ButcherDialogueHandler *butcher = dynamic_cast<ButcherDialogueHandler *>(system.findNpcHandler("BUTCHER"));
		ASSERT_NE(nullptr, tamsk);
		ASSERT_NE(nullptr, grodin);
		ASSERT_NE(nullptr, butcher);
		EXPECT_NE(nullptr, dynamic_cast<DadDialogueHandler *>(system.findNpcHandler("DAD")));
		EXPECT_NE(nullptr, dynamic_cast<DarkWomanDialogueHandler *>(system.findNpcHandler("DARK_WOMAN")));
		// The authority (under both names) and the beggar keep nothing and write nothing.
		EXPECT_EQ(system.findNpcHandler("AUTHORITY"), system.findNpcHandler("authority2"));

		tamsk->getState().midgameRemarkMade = true;
		grodin->getState().confrontationPending = true;
		butcher->getState().topicText = "ab";
		butcher->getState().topicEntry = 609;
		const Common::Array<byte> blob = saveBlob(system);
		// Tamsk (6 bytes), Grodin (4), then the butcher (3 booleans, a string and an integer),
		// with nothing from the two handlers registered before them.
		const byte expected[] = { 1, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 'a', 'b', 0, 0x61, 0x02, 0, 0 };
		ASSERT_GE(blob.size(), kSharedStateBytes + sizeof(expected));
		EXPECT_EQ(Common::Array<byte>(expected, sizeof(expected)),
		          Common::Array<byte>(blob.data() + kSharedStateBytes, sizeof(expected)));

		system.resetRoomNpcDialogueState();
		EXPECT_FALSE(tamsk->getState().midgameRemarkMade);
		EXPECT_EQ(-1, butcher->getState().topicEntry);
		Common::MemoryReadStream in(blob.data(), blob.size());
		Common::Serializer load(&in, nullptr);
		load.setVersion(1);
		system.syncRuntimeSaveState(load);
		EXPECT_FALSE(load.err());
		EXPECT_TRUE(tamsk->getState().midgameRemarkMade);
		EXPECT_TRUE(grodin->getState().confrontationPending);
		EXPECT_EQ("ab", butcher->getState().topicText);
		EXPECT_EQ(609, butcher->getState().topicEntry);
		EXPECT_EQ(blob, saveBlob(system));
	}));
}

} // namespace
