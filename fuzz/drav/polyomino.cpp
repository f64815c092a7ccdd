// A polyomino record with its packed progress (see record_input.h).

#include "fuzz.h"

#include "drav/game.h"
#include "fixtures/jigsaw_records.h"
#include "fixtures/polyomino_records.h"
#include "fixtures/puzzles_writer.h"
#include "record_input.h"

using DravFixtures::PolyominoRecord;

void Fuzz::writeSeeds(Seeds &seeds) {
	// The progress gives six numbers for the pieces to be unpacked from; the labelled seed below
	// has none, so it covers a record whose pieces were never placed.
	seeds.add("polyomino", DravFuzz::recordInput(PolyominoRecord().bytes(), DravFixtures::jigsawProgress({ 1, 1, 2, 1, 4, 2 })));
	PolyominoRecord labelled;
	labelled.pieces[1].labels = { 5, 15, 'A', 25, 15, 'B' };
	seeds.add("polyomino-labels", DravFuzz::recordInput(labelled.bytes(), ""));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	DravFuzz::RecordInput input;
	// Only an empty input is refused. A length byte larger than what follows is cut down: with 200
	// in front of 9 bytes, all 9 become progress and the record is empty.
	if (!input.split(data, size))
		return;
	Drav::DravGame game(Drav::kDravV20, "");
	game.basic.reset(new Drav::DravBasic());
	for (int i = 0; i < 16; i++)
		game.bitValues[i] = DravFixtures::PuzzlesFile::bitValue(i);
	uint32 sum = 0;

	game.puzzleData = input.record;
	Common::U32String title;
	Common::Array<Drav::DravGame::PolyominoOutline> outlines;
	// The unpacking and the solved check work on the piece count and pieces this read sets up, so
	// a refused record skips them.
	if (game.polyominoReadRecord(title, outlines)) {
		game.polyominoUnpack(input.progress);
		game.polyominoCheckIfSolved();
		sum += game.puzzleSolved;
		// Pieces count from 1 in both arrays, so slot 0 is passed over.
		for (int16 p = 1; p <= game.polyominoPieceCount; p++) {
			sum += (uint32)(game.polyominoPieces[p].column * 64 + game.polyominoPieces[p].row);
			sum += outlines[p].points.size() + outlines[p].labels.size();
		}
	}
	Fuzz::keep(sum);
}
