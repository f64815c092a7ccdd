// A sentence record with its packed progress, and the same record bytes read as a straight-path
// record. The first byte is the length of the progress, which ends the input; the bytes between
// them are the record. The progress is unpacked, the buttons applied in order while the sentence
// stays short, and the progress packed, which unpacked and packed once more must give the same
// bytes.

#include "fuzz.h"
#include "record_input.h"

#include <cstdlib>

#include "drav/game.h"
#include "fixtures/sentence_records.h"
#include "fixtures/straight_path_records.h"

using DravFixtures::SentenceRecord;
using DravFixtures::StraightPathRecord;

void Fuzz::writeSeeds(Seeds &seeds) {
	const SentenceRecord sentence{ 0, "AXA", "GOAL", "T", { { 1, "<", "" }, { 2, ">", "" }, { 3, "(", ")" },
	                                                       { 4, "A", "AA" }, { 5, "", "" } } };
	seeds.add("sentence", DravFuzz::recordInput(sentence.bytes(), ""));
	seeds.add("sentence-resumed", DravFuzz::recordInput(sentence.bytes(), DravFixtures::sentenceProgress("01010", "AAXAA>")));
	seeds.add("path", DravFuzz::recordInput(StraightPathRecord(4, 3, { { 1, 1, "TH" }, { 2, 2, "E" }, { 3, 2, " END" } }).bytes(), ""));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	DravFuzz::RecordInput input;
	if (!input.split(data, size))
		return;
	Drav::DravGame game(Drav::kDravV20, "");
	game.basic.reset(new Drav::DravBasic());
	uint32 sum = 0;

	game.puzzleData = input.record;
	int16 picture = 0;
	if (game.sentenceReadRecord(picture)) {
		game.sentenceUnpack(input.progress);
		for (int16 i = 1; i <= game.buttonCount && game.sentenceText.size() < 2000; i++)
			game.sentenceApply(i);
		game.sentenceStoreState();
		const Common::String packed = game.puzzleContext;
		game.sentenceUnpack(packed);
		game.sentenceStoreState();
		if (game.puzzleContext != packed)
			abort();
		sum += (uint32)packed.size();
	}

	game.puzzleReadPos = 0;
	if (game.straightPathReadRecord())
		sum += (uint32)game.pathText.size() + (uint32)game.pathLength;
	Fuzz::keep(sum);
}
