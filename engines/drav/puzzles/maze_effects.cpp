// The maze's tones and animated effects. Everything is drawn by inverting or in exclusive or,
// twice, so that each effect leaves the screen as it found it; only the winds move the player.

#include "common/debug.h"
#include "common/textconsole.h"

#include "drav/detection.h"
#include "drav/game.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

// Plays the sounds and moving pictures that a maze script asks for. Each effect reads its numbers
// as two-byte words from the operation's argument, at positions counted from 1, then loads its
// tone from the words after them and animates. Tone, cells, shape and trail are shared members, so
// an effect sets them before it calls the common routines. Loops that repeat a scripted number of
// times also end on a pending quit or a spent pass, while the trails run to their end.
const Common::Rect kPlayArea(0, 20, 512, 342);

// The order top, left, bottom, right is shared with rectOfEdges and with the per-edge tables of
// the trails.
void edgesOf(const Common::Rect &r, int32 out[4]) {
	out[0] = r.top;
	out[1] = r.left;
	out[2] = r.bottom;
	out[3] = r.right;
}

Common::Rect rectOfEdges(const int32 e[4]) {
	Common::Rect r;
	Toolbox::SetRect(r, (int16)e[1], (int16)e[0], (int16)e[3], (int16)e[2]);
	return r;
}

} // End of anonymous namespace

void DravGame::mazeLoadTone(int16 pos) {
	mazeTonePitch = mazeArgWord(pos);
	// A pitch of 0 or less means silence; step and duration then keep their earlier values, so
	// callers test the pitch before playing.
	if (mazeTonePitch <= 0)
		return;
	mazeToneStep = mazeArgWord((int16)(pos + 2));
	mazeToneDuration = (int16)(2 * mazeArgWord((int16)(pos + 4)));
	mazeArgWord((int16)(pos + 6));
}

void DravGame::mazePlayTone() {
	mazePassSteps++;
	playTone(mazeTonePitch, mazeToneDuration, false);
	// A glide stops changing once it leaves 15 to 31999.
	if (mazeTonePitch > 14 && mazeTonePitch <= 31999)
		mazeTonePitch = (int16)(mazeTonePitch + mazeToneStep);
}

// Shape 1 is the box and 2 the oval; other values draw nothing. A second call with the same
// arguments undoes the first.
void DravGame::mazeInvertShape(int16 shape, int16 cell) {
	const Common::Rect b = mazeBox(cell);
	if (shape == 1)
		toolbox->InvertRect(b);
	else if (shape == 2)
		toolbox->InvertOval(b);
}

void DravGame::mazeMovementTrail() {
	int32 a[4], b[4];
	edgesOf(mazeBox(mazeEffectCell), a);
	edgesOf(mazeBox(mazeEffectTarget), b);
	// Every edge moves by its own step, so the frame also changes size if the two boxes differ.
	// For a target 50 to the right the step is 2, and 25 frames take the left edge from a + 4 to a
	// + 54.
	for (int e = 0; e < 4; e++)
		mazeTrailStep[e] = (float)(b[e] - a[e]) / 25.0f;
	static const int32 inset[4] = { 4, 4, -4, -4 };
	// The second pass inverts the same frames again and wipes the trail away.
	for (int pass = 0; pass < 2; pass++) {
		// Both passes must start from the same values and step alike, or the second would miss
		// frames of the first. For the same reason the loop has no early way out.
		for (int e = 0; e < 4; e++)
			mazeTrailRect[e] = (float)(a[e] + inset[e]);
		for (int i = 0; i < 25; i++) {
			tickMarker = toolbox->TickCount();
			int32 edges[4];
			for (int e = 0; e < 4; e++) {
				mazeTrailRect[e] += mazeTrailStep[e];
				edges[e] = (int32)mazeTrailRect[e];
			}
			mazeAnimRect = rectOfEdges(edges);
			if (mazeEffectShape == 1)
				toolbox->InvertRect(mazeAnimRect);
			else if (mazeEffectShape == 2)
				toolbox->InvertOval(mazeAnimRect);
			delayFromMarker(0);
		}
	}
}

void DravGame::mazeWanderingWinds() {
	const Common::String form = basic->midStr(mazeOpArgument, 1, 1);
	if (form == mazeString(8)) {
		// A list of n cells stands at 4, 6 and so on, with the tone after it: for n = 3 the cells
		// are at 4, 6 and 8 and the tone at 10.
		const int16 n = mazeArgWord(2);
		const int16 k = basic->rndInt(n);
		mazeEffectTarget = mazeArgWord((int16)(2 * k + 2));
		mazeLoadTone((int16)(2 * n + 4));
	} else if (form == mazeString(9)) {
		// This form gives a first column and row and how far each may reach beyond it; a reach of
		// 0 fixes the value.
		const int16 column = (int16)(mazeArgWord(2) + basic->rndInt((int16)(mazeArgWord(6) + 1)) - 1);
		const int16 row = (int16)(mazeArgWord(4) + basic->rndInt((int16)(mazeArgWord(8) + 1)) - 1);
		mazeLoadTone(10);
		if (!mazeInTable(column, row)) {
			Common::fileWarning(puzzleRecordName(), "mazeWanderingWinds: no cell at (%d, %d)", column, row);
			return;
		}
		mazeEffectTarget = mazeCellNumber[column][row];
	}
	// The player can only be carried to a cell of the grid.
	if (mazeEffectTarget < 1 || mazeEffectTarget > mazeCells()) {
		Common::fileWarning(puzzleRecordName(), "mazeWanderingWinds: no cell %d", mazeEffectTarget);
		return;
	}
	// Takes the player's oval off before the trail, which starts from an oval inset by the same 4
	// pixels.
	toolbox->InvertOval(mazePlayerOval);
	mazeEffectCell = mazeCurrentCell;
	mazeEffectShape = 2;
	mazeMovementTrail();
	// Turns the cell number back into a position. With 10 columns, cell 23 gives column 22 % 10 +
	// 1 = 3 and row 22 / 10 + 1 = 3.
	mazePlayerColumn = (int16)((mazeEffectTarget - 1) % gridInfo.columns + 1);
	mazePlayerRow = (int16)((mazeEffectTarget - 1) / gridInfo.columns + 1);
	// Updates mazeCurrentCell, by which the caller's loop notices the move and runs the new cell's
	// hot spot.
	mazeDrawPlayer();
}

void DravGame::mazePickUpTone() {
	const int16 n = mazeArgWord(1);
	mazeLoadTone(3);
	for (int i = 0; i < n && !mazePassSpent(); i++)
		mazePlayTone();
}

void DravGame::mazeFireDemon() {
	const int16 n = mazeArgWord(1);
	mazeLoadTone(3);
	// The conditions are tested only between turns, so both inversions of a turn are done and the
	// screen is left normal.
	for (int i = 0; i < n && !toolbox->hostQuitPending() && !mazePassSpent(); i++) {
		toolbox->InvertRect(kPlayArea);
		toolbox->Delay(0);
		if (mazeTonePitch > 0)
			mazePlayTone();
		toolbox->InvertRect(kPlayArea);
		toolbox->Delay(0);
	}
}

void DravGame::sub_136_19d2() {
	debugC(5, kDebugTables, "sub_136_19d2");
	const int16 n = mazeArgWord(1), a = mazeArgWord(3), sa = mazeArgWord(5), b = mazeArgWord(7), sb = mazeArgWord(9);
	mazeLoadTone(11);
	toolbox->PenNormal();
	toolbox->PenMode(patXor);
	toolbox->PenSize(6, 6);
	const Common::Rect ra = mazeBox(a), rb = mazeBox(b);
	// The 6 x 6 pen centred on both centres.
	const int16 ax = (int16)(ra.left + (ra.right - ra.left) / 2 - 3), ay = (int16)(ra.top + (ra.bottom - ra.top) / 2 - 3);
	const int16 bx = (int16)(rb.left + (rb.right - rb.left) / 2 - 3), by = (int16)(rb.top + (rb.bottom - rb.top) / 2 - 3);
	mazeEffectCell = a;
	mazeEffectTarget = b;
	// Two turns make one flash: the first shows the shapes and the line, the second takes them
	// away.
	for (int32 i = 0; i < 2 * (int32)n && !toolbox->hostQuitPending() && !mazePassSpent(); i++) {
		mazeInvertShape(sa, a);
		toolbox->MoveTo(ax, ay);
		toolbox->LineTo(bx, by);
		mazeInvertShape(sb, b);
		if (mazeTonePitch > 0)
			mazePlayTone();
		toolbox->Delay(0);
	}
	toolbox->PenNormal();
}

void DravGame::mazeNoisySprite() {
	const int16 n = mazeArgWord(1), j = mazeArgWord(3), s = mazeArgWord(5);
	mazeLoadTone(7);
	// Here every shape but the box is the oval.
	const int16 shape = s == 1 ? 1 : 2;
	for (int i = 0; i < n && !toolbox->hostQuitPending() && !mazePassSpent(); i++) {
		if (mazeTonePitch > 0)
			mazePlayTone();
		mazeInvertShape(shape, j);
		toolbox->Delay(0);
		mazeInvertShape(shape, j);
		toolbox->Delay(0);
	}
}

void DravGame::mazeYeetObject() {
	mazeEffectCell = mazeArgWord(1);
	mazeEffectTarget = mazeArgWord(3);
	mazeEffectShape = mazeArgWord(5);
	mazeLoadTone(7);
	mazeMovementTrail();
}

void DravGame::mazeThornsGetScroll() {
	const int16 j = mazeArgWord(1), shape = mazeArgWord(3), mode = mazeArgWord(5);
	mazeLoadTone(7);
	toolbox->PenNormal();
	toolbox->PenSize(4, 4);
	toolbox->PenMode(patXor);

	const Common::Rect box = mazeBox(j);
	int32 anim[4], end[4];
	// Mode 1 grows frames from the cell's box to the play area; mode 2 shrinks them from a square
	// area to the box.
	if (mode == 1) {
		edgesOf(kPlayArea, anim);
		edgesOf(box, end);
	} else {
		edgesOf(box, anim);
		for (int32 &e : anim)
			e += 1;
		const int32 area[4] = { 20, 0, 342, 342 };
		memcpy(end, area, sizeof(end));
	}
	mazeAnimRect = rectOfEdges(anim);
	mazeAnimEnd = rectOfEdges(end);
	// Points from end towards anim, because both modes start at end. In mode 1 with a box at left
	// 100 the step is (0 - 100) / 25 = -4.
	for (int e = 0; e < 4; e++)
		mazeTrailStep[e] = (float)((double)(anim[e] - end[e]) / 25.0);

	// The second pass erases the frames while the tone alternates between two pitches.
	for (int pass = 0; pass < 2; pass++) {
		for (int e = 0; e < 4; e++)
			mazeTrailRect[e] = (float)end[e];
		for (int i = 0; i < 24; i++) {
			if (pass == 1)
				mazeToneStep = (int16)-mazeToneStep;
			for (int e = 0; e < 4; e++) {
				// Mode 1 takes the edge before the step, so its first frame is the box itself and
				// the left edge runs 100, 96 and so on to 8. Mode 2 takes it after the step.
				if (mode == 1)
					anim[e] = (int32)mazeTrailRect[e];
				mazeTrailRect[e] += mazeTrailStep[e];
				if (mode == 2)
					anim[e] = (int32)mazeTrailRect[e];
			}
			mazeAnimRect = rectOfEdges(anim);
			if (shape == 1)
				toolbox->FrameRect(mazeAnimRect);
			else if (shape == 2)
				toolbox->FrameOval(mazeAnimRect);
			if (mazeTonePitch > 0)
				mazePlayTone();
			toolbox->Delay(0);
		}
	}
	toolbox->PenNormal();
}

} // End of namespace Drav
