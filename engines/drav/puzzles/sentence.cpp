// The sentence puzzle: a sentence in a box and a row of numbered oval buttons under it. Each
// button changes the sentence once and is then hidden: text on the left, on the right or on
// both sides, every occurrence of a text replaced by another, or the sentence reversed. The
// goal sentence of the record solves it; with every button used up and no goal, the next click
// starts over.

#include "common/textconsole.h"

#include "drav/game.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

// Indexed string table of the start sentence (entry 0) and the buttons' texts A (entry i) and
// B (entry N + i).
const int16 kSentenceTable = 1;
// The game file counts a puzzle's progress bytes in a signed word; the sentence's progress holds
// a flag of each button and the sentence's length before its letters.
const uint32 kLongestProgress = 32767;

uint32 longestSentence(int16 buttons) {
	return kLongestProgress - (uint32)buttons - 2;
}
// Replacements that give a sentence of the same length could in principle come back to one
// seen before: a button stops after this many.
const size_t kMostReplacements = 1u << 20;
const int16 kButtonTop = 242, kButtonBottom = 342, kButtonRow = 450;
const int16 kBandTop = 191, kBandBottom = 225;

// Program strings of the puzzle from the edition's base: the menu text around the title, the
// used-up message and the text after each button's number.
enum { kMenuBefore = 0, kMenuAfter = 1, kUsedUp = 4, kButtonSuffix = 6 };

} // End of anonymous namespace

void DravGame::sentenceRun() {
	fetchPuzzleData();
	puzzleActive = 1;
	sentenceBox = Common::Rect(0, kBandTop, 0, kBandBottom);
	sentenceBand = Common::Rect(0, kBandTop, 512, kBandBottom);
	const int32 e = stringBases[7];

	int16 pictureId = 0;
	if (!sentenceReadRecord(pictureId))
		return;
	const int16 n = buttonCount;
	basic->menu(8, 7, 1, basic->str(e + kMenuBefore) + sentenceTitle + basic->str(e + kMenuAfter));

	PicHandle backdrop = toolbox->GetPicture(pictureId);
	basic->picture(0, 20, backdrop);
	toolbox->ReleaseResource(backdrop);
	backdrop.reset();
	fillRect(sentenceBand.top, sentenceBand.left, sentenceBand.bottom, sentenceBand.right, 2);
	sentenceBoxWidth = 0;

	sentenceUnpack(puzzleContext);
	for (int j = 1; j <= n; j++) {
		if (buttonActive[j] != 1)
			continue;
		playTone((int16)(basic->rndInt(1000) + 25), 40, true);
		sentenceDrawButton(j);
	}
	sentenceDrawBuffer();
	stateBits = 0;
	puzzleSolved = sentenceText == sentenceGoal;

	do {
		getNextEvent(everyEvent);
		if (event.what == mouseDown)
			sentenceOnClick();
		if (sentenceText == sentenceGoal)
			puzzleSolved = true;
		if (stateBits == 2) {
			sentenceUndo();
			stateBits = 0;
		}
		if (stateBits == 4) {
			sentenceStoreState();
			saveGame();
		}
	} while (!(stateBits & 1) && !puzzleSolved);

	if (puzzleSolved)
		sentenceSuccess();
	sentenceStoreState();
}

bool DravGame::sentenceReadRecord(int16 &picture) {
	picture = puzzlesReadShort();
	const int16 n = puzzlesReadShort();
	if (n < 1 || n > kSentenceButtons) {
		// No buttons would divide the row by zero; more than its pixels would leave buttons
		// of no width.
		Common::fileWarning(puzzleRecordName(), "sentenceRun: %d buttons do not fit the row", n);
		return false;
	}
	buttonCount = n;
	basic->indexRawSet(puzzlesReadString(), kSentenceTable, 0);
	sentenceGoal = Common::U32String(puzzlesReadString(), Common::kMacRoman);
	sentenceTitle = Common::U32String(puzzlesReadString(), Common::kMacRoman);
	buttonPitch = (int16)(kButtonRow / n);
	buttonsLeft = (int16)(256 - n * buttonPitch / 2);
	for (int i = 1; i <= n; i++) {
		buttonActive[i] = 0;
		buttonKind[i] = puzzlesReadByte();
		basic->indexRawSet(puzzlesReadString(), kSentenceTable, i);
		basic->indexRawSet(puzzlesReadString(), kSentenceTable, (int16)(n + i));
		const int16 left = (int16)(buttonsLeft + (i - 1) * buttonPitch);
		cellRects[i] = Common::Rect(left, kButtonTop, (int16)(left + buttonPitch), kButtonBottom);
	}
	return true;
}

void DravGame::sentenceUnpack(const Common::String &context) {
	const int16 n = buttonCount;
	// The stored progress is a flag of each button (1 not used yet), the sentence's length and
	// its letters.
	bool fits = context.size() >= (uint)n + 2;
	for (int j = 0; fits && j < n; j++)
		fits = context[j] == '0' || context[j] == '1';
	if (fits) {
		const uint32 length = basic->decodeInt(context.substr((uint32)n, 2));
		fits = context.size() == (uint)n + 2 + length && length <= longestSentence(n);
	}
	if (!context.empty() && !fits) {
		storedProgressWarning("sentenceRun: the stored buttons and sentence do not fit the puzzle, starting afresh");
		sentenceUnpack(Common::String());
		return;
	}
	for (int j = 1; j <= n; j++)
		buttonActive[j] = context.empty() ? 1 : basic->castInt(basic->midStr(context, j, 1));
	if (context.empty()) {
		sentenceText = basic->index(kSentenceTable, 0);
	} else {
		// The length is the word sentenceStoreState writes: the longest sentence comes back whole.
		const uint16 length = basic->decodeInt(basic->midStr(context, (int16)(n + 1), 2));
		sentenceText = Common::U32String(context.substr((uint32)n + 2, length), Common::kMacRoman);
	}
}

void DravGame::sentenceOnClick() {
	sentenceFailed = 0;
	const Common::Point p = event.where;
	if (p.x < buttonsLeft || p.y <= kButtonTop - 1)
		return;
	const int16 i = (int16)((p.x - buttonsLeft) / buttonPitch + 1);
	if (i > buttonCount || buttonActive[i] != 1)
		return;

	buttonActive[i] = 0;
	toolbox->FillOval(cellRects[i], pattern(2));
	if (!sentenceApply(i))
		Common::fileWarning(puzzleRecordName(), "sentenceOnClick: breaking out of switch");
	sentenceDrawBuffer();
	waitForMouseUp();

	if (sentenceText == sentenceGoal)
		return;
	for (int j = 1; j <= buttonCount; j++)
		if (buttonActive[j] == 1)
			return;

	// Every button used without the goal: the message, then a press starts over.
	basic->text(255, 12, 0, srcBic);
	drawTextCenter(basic->str(stringBases[7] + kUsedUp), 292);
	waitForMouseUp();
	sentenceFailed = 1;
	stateBits = 0;
	do
		getNextEvent(everyEvent);
	while ((event.modifiers & btnState) && stateBits == 0);
	if (stateBits == 0)
		sentenceUndo();
}

bool DravGame::sentenceApply(int16 i) {
	switch (buttonKind[i]) {
	case 1:
		sentenceAddLeft(i);
		break;
	case 2:
		sentenceAddRight(i);
		break;
	case 3:
		sentenceAddLeftRight(i);
		break;
	case 4:
		sentenceReplace(i);
		break;
	case 5:
		sentenceReverse();
		break;
	default:
		return false;
	}
	// A sentence never grows past what the game file can keep of it.
	const uint32 longest = longestSentence(buttonCount);
	if (sentenceText.size() > longest) {
		Common::fileWarning(puzzleRecordName(), "sentenceApply: the sentence is cut to %u letters", longest);
		sentenceText = sentenceText.substr(0, longest);
	}
	return true;
}

void DravGame::sentenceAddLeft(int16 i) {
	sentenceText = basic->index(kSentenceTable, i) + sentenceText;
}

void DravGame::sentenceAddRight(int16 i) {
	sentenceText += basic->index(kSentenceTable, i);
}

void DravGame::sentenceAddLeftRight(int16 i) {
	sentenceText = basic->index(kSentenceTable, i) + sentenceText +
	               basic->index(kSentenceTable, (int16)(buttonCount + i));
}

void DravGame::sentenceReplace(int16 i) {
	const std::u32string a = basic->index(kSentenceTable, i).str();
	const std::u32string b = basic->index(kSentenceTable, (int16)(buttonCount + i)).str();
	replaceLength = (int16)a.size();
	// An empty text is found everywhere: there is nothing to replace.
	if (a.empty())
		return;
	std::u32string s = sentenceText.str();
	if (b.find(a) != std::u32string::npos) {
		// A new text that holds the old one would be found again for ever: each occurrence
		// of the sentence is replaced once and the new text is not searched.
		for (size_t from = 0;;) {
			const size_t at = s.find(a, from);
			if (at == std::u32string::npos)
				break;
			replacePos = (int16)MIN<size_t>(at + 1, 32767);
			s.replace(at, a.size(), b);
			from = at + b.size();
		}
		sentenceText = Common::U32String(s);
		return;
	}
	// The search starts again from the beginning after each replacement, so letters the new
	// text brings next to the sentence's own are searched as well. Nothing before the place
	// that held the old text holds it, so the sentence is read once, letter by letter, into
	// what is done, and each replacement puts its new text back in front of what is left to
	// read. A sentence that keeps growing stops past the longest the progress keeps.
	std::u32string done;
	std::u32string left(s.rbegin(), s.rend()); // its last letter first
	for (size_t steps = 0; !left.empty();) {
		done.push_back(left.back());
		left.pop_back();
		if (done.size() < a.size() || done.compare(done.size() - a.size(), a.size(), a) != 0)
			continue;
		if (steps++ == kMostReplacements) {
			Common::fileWarning(puzzleRecordName(), "sentenceReplace: stopped after %u replacements", (unsigned)kMostReplacements);
			break;
		}
		replacePos = (int16)MIN<size_t>(done.size() - a.size() + 1, 32767);
		done.resize(done.size() - a.size());
		left.append(b.rbegin(), b.rend());
		if (done.size() + left.size() > longestSentence(buttonCount))
			break;
	}
	s = done + std::u32string(left.rbegin(), left.rend());
	sentenceText = Common::U32String(s);
}

void DravGame::sentenceReverse() {
	const std::u32string s = sentenceText.str();
	sentenceText = Common::U32String(std::u32string(s.rbegin(), s.rend()));
}

void DravGame::sentenceUndo() {
	sentenceBoxWidth = 0;
	fillRect(sentenceBand.top, sentenceBand.left, sentenceBand.bottom, sentenceBand.right, 2);
	for (int i = 1; i <= buttonCount; i++) {
		buttonActive[i] = 1;
		sentenceDrawButton(i);
	}
	sentenceText = basic->index(kSentenceTable, 0);
	sentenceDrawBuffer();
}

void DravGame::sentenceDrawButton(int16 i) {
	basic->text(255, 12, 0, srcOr);
	const Common::String label =
	    Common::String::format("%d", i) + basic->str(stringBases[7] + kButtonSuffix).encode(Common::kMacRoman);
	const Common::Rect &r = cellRects[i];
	toolbox->FillOval(r, pattern(0));
	toolbox->FrameOval(r);
	toolbox->MoveTo((int16)(r.left + buttonPitch / 2 - toolbox->StringWidth(label) / 2), 297);
	toolbox->DrawString(label);
}

void DravGame::sentenceDrawBuffer() {
	basic->text(254, 24, 0, srcOr);
	const Common::String bytes = sentenceText.encode(Common::kMacRoman);
	int16 w = toolbox->StringWidth(bytes);
	// The box only grows until the next start-over.
	if (w < sentenceBoxWidth)
		w = sentenceBoxWidth;
	else
		sentenceBoxWidth = w;
	sentenceBox.left = (int16)(246 - w / 2);
	sentenceBox.right = (int16)(265 + w / 2);
	fillRect(sentenceBox.top, sentenceBox.left, sentenceBox.bottom, sentenceBox.right, 0);
	toolbox->MoveTo((int16)(256 - w / 2), 217);
	toolbox->DrawString(bytes);
}

void DravGame::sentenceStoreState() {
	puzzleContext.clear();
	if (sentenceFailed) {
		sentenceFailed = 0;
		return;
	}
	for (int i = 1; i <= buttonCount; i++)
		puzzleContext += (char)('0' + ABS(buttonActive[i]) % 10);
	const Common::String bytes = sentenceText.encode(Common::kMacRoman);
	packedLength = (int16)bytes.size();
	puzzleContext += basic->encodeInt((uint16)packedLength);
	puzzleContext += bytes;
}

void DravGame::sentenceSuccess() {
	if (puzzleState < 100) {
		puzzleState = 100;
		for (int i = 1; i <= buttonCount; i++)
			playTone((int16)(basic->rndInt(1000) + 25), 40, false);
	}
	menuClickMessage();
	waitForMouseUp();
	flashRect(sentenceBox.top, sentenceBox.left, sentenceBox.bottom, sentenceBox.right, 100);
}

} // End of namespace Drav
