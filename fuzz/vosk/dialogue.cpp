// The conversation reader and the steps that read its state data: the input's first 18 bytes
// are the nine conversation words of the room data offsets (16-bit little-endian, signed), the
// next two the level and the group a saved game would give, the rest the dialogue resource.
// Every offered choice of the group is drawn, and each is asked and answered with the engine
// quitting, so the lines are queued and copied but not waited for.

#include "fuzz.h"

#include "common/endian.h"
#include "common/ptr.h"
#include "testing/byte_writer.h"
#include "testing/testing.h"

#include "fixtures/dialogue_writer.h"
#include "fixtures/fixture_engine.h"
#include "fixtures/vosk_fixture.h"

using namespace VoskFixtures;

namespace {

const int kResourceId = 700;
const int kHeaderSize = 20;

Bytes withHeader(const DialogueWriter &w, uint8 level, uint8 group) {
	int32 offsets[Vosk::kRoomDataOffsetsCount] = {};
	w.applyOffsets(offsets);
	Bytes out;
	for (int word = Vosk::kDlgQuestionsOffset; word <= Vosk::kDlgReplySoundsSize; word++) {
		Testing::appendLE16(out, (uint32)offsets[word]);
	}
	out.push_back(level);
	out.push_back(group);
	const Bytes resource = w.build();
	out.insert_at(out.size(), resource);
	return out;
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	DialogueWriter w;
	w.choice(1, 1, 1, { 1, 0, 3, 1, 1, 5 }).choice(1, 1, 3, { 1, 2, 1, 2, 2, 0 }).choice(2, 2, 1, { 1, 1, 2, 1, 0, 0 });
	w.question(1, "Who are you?", "", 11).question(2, "Where is", "the church?", 12);
	w.reply(1, "I am the keeper.", 31).reply(2, "Over there,", 32).reply(3, "behind it.", 33);
	w.replyList(1, { { 1, 1 } }).replyList(2, { { 2, 2 } });
	seeds.add("at-end", withHeader(w, 1, 1));
	w.speechLayout(DialogueWriter::kSpeechBlocks);
	seeds.add("blocks", withHeader(w, 2, 2));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (size < (size_t)kHeaderSize)
		return;
	VoskFixture f(6);
	f.startupResources(4);
	f.resource(kResourceId, VoskFixtures::Bytes(data + kHeaderSize, data + size));
	Testing::TestHost host;
	if (!f.write(host))
		return;
	const Vosk::VoskGameDescription desc = VoskFixture::description(4, Vosk::kFeatureSpeech);
	FixtureMetaEngine meta;
	Common::ScopedPtr<FixtureEngine> engine(static_cast<FixtureEngine *>(host.createEngine(meta, &desc.desc)));
	engine->startUp();
	for (int word = Vosk::kDlgQuestionsOffset; word <= Vosk::kDlgReplySoundsSize; word++)
		engine->_roomDataOffsets[word] = (int16)READ_LE_UINT16(data + 2 * (word - Vosk::kDlgQuestionsOffset));
	engine->loadDialogueData(kResourceId);
	engine->_gameState.dialogueChoiceStart = data[18];
	engine->_gameState.dialogueChoiceCount = data[19];
	engine->drawDialogueChoices();
	engine->_quitRequested = true;
	for (int line = 1; line <= engine->_dialogueInfo[0]; line++) {
		engine->_dialogueSelected = line;
		keep(engine->dialogueChoiceText(line, "@").size());
		engine->dialogueAskQuestion();
		engine->dialogueReplyToQuestion(160, 60, 63, 0, 0, 0);
	}
	keep((uint8)engine->_globalDialogueTexts[299][0]);
}
