// A jigsaw record with its packed progress, and the same bytes read as the actions of the
// justice puzzle's blocks. The first byte is the length of the progress, which ends the input;
// the bytes between them are the record.

#include "fuzz.h"

#include "drav/game.h"
#include "fixtures/jigsaw_records.h"
#include "fixtures/justice_records.h"
#include "fixtures/puzzles_writer.h"

using DravFixtures::JigsawRecord;
using DravFixtures::JusticeRecord;

using DravFixtures::recordWithProgress;

void Fuzz::writeSeeds(Seeds &seeds) {
	const JigsawRecord jigsaw(3, 2, { 2, 1, 3, 4, 5, 6 });
	seeds.add("jigsaw", recordWithProgress(jigsaw.bytes(), DravFixtures::jigsawProgress({ 1, 2, 3, 6, 5, 4 })));
	seeds.add("jigsaw-fresh", recordWithProgress(JigsawRecord(4, 4, std::vector<uint8>{ 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1 }).bytes(), ""));
	JusticeRecord justice = JusticeRecord::twoPresses();
	justice.actions[4] = JusticeRecord::switches({ 0, 26, 3 }, 7);
	seeds.add("justice", recordWithProgress(justice.bytes(), ""));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	if (!size)
		return;
	const size_t progressLength = MIN<size_t>(data[0], size - 1);
	const size_t recordEnd = size - progressLength;
	Drav::DravGame game(Drav::kDravV20, "");
	game.basic.reset(new Drav::DravBasic());
	uint32 sum = 0;

	game.puzzleData = Common::Array<byte>(data + 1, data + recordEnd);
	int16 picture = 0;
	if (game.jigsawReadRecord(picture)) {
		game.jigsawUnpack(Common::String((const char *)data + recordEnd, progressLength));
		for (int16 k = 1; k <= game.jigsawPieceCount; k++)
			sum += (uint32)game.jigsawPieceAt[k] * (uint32)k;
	}

	game.puzzleReadPos = 0;
	while ((uint32)game.puzzleReadPos < game.puzzleData.size()) {
		int16 raise = 0;
		Common::Array<int16> blocks;
		game.justiceParseAction(game.puzzlesReadString(), raise, blocks);
		sum += (uint32)raise;
		for (int16 b : blocks)
			sum += (uint32)b;
	}
	Fuzz::keep(sum);
}
