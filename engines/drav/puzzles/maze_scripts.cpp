// The maze's hot-spot scripts: the parser of an entry's operations and the operations that
// change the maze's state.

#include "common/debug.h"
#include "common/game-clock.h"
#include "common/textconsole.h"

#include "drav/detection.h"
#include "drav/drav.h"
#include "drav/game.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

const Common::Rect kMessageBand(0, 310, 512, 342);
// A failing condition sends the script back to the entry's first failure mark; a script that
// keeps failing so would never end. An entry of 255 bytes holds at most 51 operations, so a
// pass that does this much work (mazePassWork) has gone round hundreds of times. A pass of the
// Toolbox that the pass's effects and delays wait (a tick, on a machine that keeps up) is worth
// 16 operations: a pass ends after 2048 of them, about 34 seconds, more than the longest delay
// an operation can ask for, and a pass going round a flash of the play area after a few hundred
// flashes instead of ten thousand. Passes, not the clock: a slow machine's frames or the whole
// program held for a minute (a machine suspended, a disk that hangs) are not the script's work.
const uint32 kMaxPassWork = 32767;
const uint32 kPassWorkPerTick = 16;

} // End of anonymous namespace

int16 DravGame::mazeArgWord(int16 pos) const {
	return (int16)basic->decodeInt(basic->midStr(mazeOpArgument, pos, 2));
}

void DravGame::mazeHotspot() {
	if (mazeClearEachMove() != 0 || mazeClearMessage) {
		fillRect(kMessageBand.top, kMessageBand.left, kMessageBand.bottom, kMessageBand.right, mazeMessagePattern);
		mazeClearMessage = false;
		mazeLastMessage.clear();
	}
	if (!mazeCellValid(mazeCurrentCell) || !(mazeCellMask[mazeCurrentCell] & kMazeHotspotOn)) {
		mazePrevCell = mazeCurrentCell;
		return;
	}
	mazeScript = mazeInTable(mazePlayerColumn, mazePlayerRow)
		? basic->indexRaw(1, mazeHotspotEntry[mazePlayerColumn][mazePlayerRow]) : Common::String();
	debugC(5, kDebugTables, "mazeHotspot: processing hotspot at (%d, %d)", mazePlayerColumn, mazePlayerRow);
	debugHexDump(mazeScript);
	mazeOpLetters = mazeString(3);
	mazeScriptPos = 1;
	basic->unk_20();

	const Common::String startMark = mazeString(4), endMark = mazeString(5), stopMark = mazeString(6);
	// Without marks no operation can be found (an empty mark is found everywhere).
	if (startMark.empty() || endMark.empty()) {
		Common::fileWarning(puzzleRecordName(), "mazeHotspot: the script marks are missing");
		mazeScriptPos = 0;
	}
	mazeInPass = true;
	mazePassSteps = 0;
	mazePassStartPasses = toolbox->passCount();
	mazePassIdlePasses = 0;
	while (mazeScriptPos > 0) {
		if (mazePassSpent()) {
			Common::fileWarning(puzzleRecordName(), "mazeHotspot: the script at (%d, %d) does not end", mazePlayerColumn, mazePlayerRow);
			break;
		}
		mazePassSteps++;
		const int16 at = basic->instr(mazeScriptPos, mazeScript, startMark);
		mazeScriptPos = at;
		if (at == 0)
			break;
		const Common::String letter = basic->midStr(mazeScript, (int16)(at + 2), 1);
		int16 op = 0;
		if (!letter.empty())
			for (int16 i = (int16)mazeOpLetters.size(); i >= 1 && op == 0; i--)
				if (mazeOpLetters[i - 1] == letter[0])
					op = i;
		mazeScriptEnd = basic->instr(at, mazeScript, endMark);
		mazeOpArgument = basic->midStr(mazeScript, (int16)(at + 3), (int16)(mazeScriptEnd - at - 3));
		mazeScriptPos = basic->midStr(mazeScript, (int16)(mazeScriptEnd + 2), 2) == stopMark ? 0 : mazeScriptEnd;
		// An end mark found where the operation starts would find the same operation again.
		if (mazeScriptPos == at)
			mazeScriptPos = (int16)(at + 1);
		mazeRunOperation(op);
	}
	mazeInPass = false;
	mazePrevCell = mazeCurrentCell;
}

uint32 DravGame::mazePassWork() const {
	// A difference of counts, which holds across their wrap.
	const uint32 ticks = toolbox->passCount() - mazePassStartPasses - mazePassIdlePasses;
	return mazePassSteps + MIN<uint32>(ticks, kMaxPassWork) * kPassWorkPerTick;
}

bool DravGame::mazePassSpent() const {
	return mazeInPass && mazePassWork() >= kMaxPassWork;
}

void DravGame::mazeRunOperation(int16 op) {
	switch (op) {
	case 1: mazePrintMessage(); break;
	case 2: mazePickUpItem(); break;
	case 3: mazeUseItem(); break;
	case 4: mazeWanderingWinds(); break;
	case 5: mazeDrawLetter(); break;
	case 6: sub_136_137c(); break;
	case 7: sub_136_163c(); break;
	case 8: sub_136_1650(); break;
	case 9: mazeHiddenDoorOpen(); break;
	case 10: mazeHiddenDoorShut(); break;
	case 11: sub_136_1806(mazeScript); break;
	case 12: mazeSetTrigger(); break;
	case 13: mazeClearTrigger(); break;
	case 14: mazePickUpTone(); break;
	case 15: mazeFireDemon(); break;
	case 16: sub_136_19d2(); break;
	case 17: mazeNoisySprite(); break;
	case 18: mazeDelay(); break;
	case 19: mazeYeetObject(); break;
	case 20: mazeThornsGetScroll(); break;
	case 21: mazeWaitForMouseUp(); break;
	case 22: mazeClearText(); break;
	default: Common::fileWarning(puzzleRecordName(), "mazeHotspot: breaking out of switch statement"); break;
	}
}

void DravGame::mazePrintMessage() {
	const Common::U32String t(mazeOpArgument, Common::kMacRoman);
	if (t == mazeLastMessage)
		return;
	fillRect(kMessageBand.top, kMessageBand.left, kMessageBand.bottom, kMessageBand.right, mazeMessagePattern);
	if (!mazeOpArgument.empty()) {
		basic->text(250, 12, 0, srcBic);
		const int16 half = (int16)(toolbox->StringWidth(mazeOpArgument) / 2);
		fillRect(315, (int16)(241 - half), 335, (int16)(271 + half), 2);
		drawTextCenter(t, 329);
	}
	mazeLastMessage = t;
}

void DravGame::mazePickUpItem() {
	const int16 k = mazeArgWord(1);
	if (!mazeItemValid(k)) {
		Common::fileWarning(puzzleRecordName(), "mazePickUpItem: no item %d", k);
		return;
	}
	mazeItemCount[k]++;
	if (mazeCellValid(mazeCurrentCell))
		mazeCellMask[mazeCurrentCell] &= (uint16)~kMazeHotspotOn;
	mazeSetupMenu();
}

void DravGame::mazeUseItem() {
	const int16 n = mazeArgWord(1), k = mazeArgWord(3);
	if (!mazeItemValid(k)) {
		Common::fileWarning(puzzleRecordName(), "mazeUseItem: no item %d", k);
		return;
	}
	if (n > 0) {
		const int32 left = (int32)mazeItemCount[k] - n;
		mazeItemCount[k] = (int16)(left < 0 ? 0 : left);
	}
	mazeSetupMenu();
}

void DravGame::mazeDrawLetter() {
	const Common::String sub = basic->midStr(mazeOpArgument, 1, 1);
	if (sub == mazeString(10)) {
		const int16 j = mazeArgWord(2);
		if (!mazeCellValid(j)) {
			Common::fileWarning(puzzleRecordName(), "mazeDrawLetter: no cell %d", j);
			return;
		}
		mazeLetterCell = j;
		mazeLetterCode = mazeArgWord(4);
		mazeCellLetter[j] = mazeLetterCode;
		mazeLetterMode = j == mazeCurrentCell ? srcOr : srcBic;
	} else if (sub == mazeString(11)) {
		int16 j = mazeArgWord(2);
		if (j < 0)
			j = mazeCurrentCell;
		if (!mazeCellValid(j)) {
			Common::fileWarning(puzzleRecordName(), "mazeDrawLetter: no cell %d", j);
			return;
		}
		mazeLetterCell = j;
		mazeLetterCode = mazeCellLetter[j];
		mazeCellLetter[j] = 0;
		mazeLetterMode = j == mazeCurrentCell ? srcBic : srcOr;
	} else if (sub == mazeString(12)) {
		mazeLetterCell = mazeCurrentCell;
		mazeLetterCode = mazeArgWord(2);
		if (mazeCellValid(mazeLetterCell))
			mazeCellLetter[mazeLetterCell] = mazeLetterCode;
		mazeLetterMode = srcOr;
	}
	basic->text(251, 12, 0, (SourceMode)mazeLetterMode);
	const Common::Rect b = mazeBox(mazeLetterCell);
	toolbox->MoveTo((int16)(b.left + gridInfo.textDx), (int16)(b.top + gridInfo.textDy));
	Common::String letter;
	letter += (char)(byte)mazeLetterCode;
	toolbox->DrawString(letter);
}

void DravGame::sub_136_137c() {
	const Common::String sub = basic->midStr(mazeOpArgument, 1, 1);
	debugC(5, kDebugTables, "%s: op %s", "sub_136_137c", sub.c_str());
	// A cell or item outside the tables fails its test.
	const auto itemCount = [&](int16 k) { return mazeItemValid(k) ? mazeItemCount[k] : (int16)0; };
	const auto hasLetter = [&](int16 j) { return mazeCellValid(j) && mazeCellLetter[j] != 0; };
	bool failed = false;
	if (sub == mazeString(13)) {
		failed = itemCount(mazeArgWord(2)) == 0;
	} else if (sub == mazeString(14)) {
		failed = itemCount(mazeArgWord(4)) < mazeArgWord(2);
	} else if (sub == mazeString(15)) {
		const int16 j = mazeArgWord(2);
		failed = !mazeCellValid(j) || !(mazeCellMask[j] & kMazeHotspotOn);
	} else if (sub == mazeString(16)) {
		// The letter of the player's cell.
		failed = !mazeCellValid(mazeCurrentCell) || mazeCellLetter[mazeCurrentCell] != mazeArgWord(2);
	} else if (sub == mazeString(17)) {
		const int16 m = mazeArgWord(2);
		for (int i = 1; i <= m && !failed; i++)
			failed = !hasLetter(mazeArgWord((int16)(2 * i + 2)));
	} else if (sub == mazeString(18)) {
		failed = mazePrevCell != mazeArgWord(2);
	}
	if (!failed)
		return;
	// The script goes on at the first failure mark, or ends without one.
	const Common::String mark = mazeString(19);
	mazeScriptPos = mark.empty() ? 0 : basic->instr(1, mazeScript, mark);
}

void DravGame::sub_136_163c() {
	debugC(5, kDebugTables, "sub_136_163c");
	mazeDoorCell = mazeCurrentCell;
	mazeDoorShutSide = mazeArgWord(1);
}

void DravGame::sub_136_1650() {
	debugC(5, kDebugTables, "sub_136_1650");
	mazeSwitchOnRandom(basic->indexRaw(1, mazeArgWord(1)));
}

void DravGame::mazeHiddenDoorOpen() {
	mazeDoorCell = mazeCurrentCell;
	mazeDoorOpenSide = mazeArgWord(1);
	mazeWallPen(2);
	if (!mazeDrawWall(mazeDoorOpenSide))
		Common::fileWarning(puzzleRecordName(), "mazeHiddenDoorOpen: broke out of switch statement");
}

void DravGame::mazeHiddenDoorShut() {
	mazeDoorCell = mazeCurrentCell;
	mazeDoorShutSide = mazeArgWord(1);
	mazeWallPen(mazeWallPattern());
	if (!mazeDrawWall(mazeDoorShutSide))
		Common::fileWarning(puzzleRecordName(), "mazeHiddenDoorShut: broke out of switch statement");
}

void DravGame::sub_136_1806(const Common::String &entry) {
	debugC(5, kDebugTables, "sub_136_1806");
	mazeSwitchOnRandom(entry);
	if (mazeCellValid(mazeCurrentCell))
		mazeCellMask[mazeCurrentCell] &= (uint16)~kMazeHotspotOn;
}

void DravGame::sub_136_2582(const Common::String &entry) {
	debugC(5, kDebugTables, "sub_136_2582");
	mazeSwitchOnRandom(entry);
}

void DravGame::mazeSwitchOnRandom(const Common::String &entry) {
	const auto word = [&](int32 pos) { return (int16)basic->decodeInt(basic->midStr(entry, (int16)pos, 2)); };
	const int16 m = word(1);
	int16 count = 0;
	// Cells past the entry's bytes are not in its list.
	for (int32 i = 1; i <= m && 2 * i + 3 <= (int32)entry.size() && count < kMazeCandidates; i++) {
		const int16 j = word(2 * i + 3);
		if (mazeCellValid(j) && !(mazeCellMask[j] & kMazeHotspotOn))
			mazeCandidates[++count] = j;
	}
	if (count > 0)
		mazeCellMask[mazeCandidates[basic->rndInt(count)]] |= kMazeHotspotOn;
}

void DravGame::mazeSetTrigger() {
	const int16 j = mazeArgWord(1);
	if (!mazeCellValid(j)) {
		Common::fileWarning(puzzleRecordName(), "mazeSetTrigger: no cell %d", j);
		return;
	}
	mazeCellMask[j] |= kMazeHotspotOn;
}

void DravGame::mazeClearTrigger() {
	const int16 j = mazeArgWord(1);
	if (!mazeCellValid(j)) {
		Common::fileWarning(puzzleRecordName(), "mazeClearTrigger: no cell %d", j);
		return;
	}
	mazeCellMask[j] &= (uint16)~kMazeHotspotOn;
}

void DravGame::mazeDelay() {
	const int16 t = mazeArgWord(1);
	if (t < 0) {
		Common::fileWarning(puzzleRecordName(), "mazeDelay: %d milliseconds", t);
		return;
	}
	// Tick by tick, so that a pass spent ends the wait. A leap of the ticks between two passes
	// (the program standing still) counts as a second at most, as in every timed hold.
	const uint32 ticks = (uint32)((int32)t * 60 / 1000);
	Common::GameClock clock(60);
	const uint64 start = clock.count(toolbox->TickCount());
	do
		toolbox->Delay(0);
	while (clock.count(toolbox->TickCount()) - start < ticks && !mazePassSpent());
}

void DravGame::mazeWaitForMouseUp() {
	// The player's time is not the script's work.
	const uint32 start = toolbox->passCount();
	waitForMouseUp();
	mazePassIdlePasses += toolbox->passCount() - start;
}

void DravGame::mazeClearText() {
	mazeClearMessage = true;
}

} // End of namespace Drav
