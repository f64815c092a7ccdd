// Parts 88 to 91 of the metapuzzle: a secret code typed through an alphabet of the part's own,
// drawn in a black strip at the bottom of the screen.

#include "drav/game.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

// Metapuzzle strings of each part's answer and alphabet, and the letter count of its separator.
const struct {
	// The first two are offsets for metapuzzleString. With breakAt 8 the separator goes in before
	// the eighth letter; 0 means none, as the count is at least 1 when it is compared.
	int16 answer, alphabet, breakAt;
} kCodeParts[] = {
	{ 4, 5, 8 },   // 88
	{ 6, 7, 0 },   // 89
	{ 8, 9, 5 },   // 90
	{ 10, 11, 9 }, // 91
};
const int16 kFirstCodePart = 88;
const int16 kStripTop = 290, kStripLeft = 0, kStripBottom = 342, kStripRight = 512;

} // End of anonymous namespace

// The outer loop serves requests (2 resets, 4 saves, 1 leaves) and the inner one takes keys until
// a request or the right answer sets stateBits.
void DravGame::metapuzzleSecretCode() {
	const int16 p = currentPuzzle;
	const int index = p - kFirstCodePart;
	if (index < 0 || index >= (int)ARRAYSIZE(kCodeParts))
		return;
	puzzleActive = 1;
	const int16 *r = metapuzzleRects[p - 80];
	for (int pass = 0; pass < 2; pass++)
		zoomRect(r[0], r[1], r[2], r[3], kStripTop, kStripLeft, kStripBottom, kStripRight, 1, patXor, 26);
	secretCodeAnswer = metapuzzleString(kCodeParts[index].answer);
	secretCodeAlphabet = metapuzzleString(kCodeParts[index].alphabet);
	secretCodeBreak = kCodeParts[index].breakAt;

	// The Shift hint on the map uses this same box for its highlight, so the strip's bounds are
	// set anew on each entry.
	int16 *box = secretCodeBox();
	box[0] = kStripTop;
	box[1] = kStripLeft;
	box[2] = kStripBottom;
	box[3] = kStripRight;
	fillRect(box[0], box[1], box[2], box[3], 2);
	if (puzzleContext.empty()) {
		metapuzzleSecretCodeReset();
	} else {
		secretCodeText = Common::U32String(puzzleContext, Common::kMacRoman);
		const Common::U32String notLetter = metapuzzleString(12);
		// Only the text is stored, so the letter count is rebuilt from it, passing over the
		// separator character.
		secretCodeCount = 0;
		for (uint i = 0; i < secretCodeText.size(); i++)
			if (notLetter.empty() || secretCodeText[i] != notLetter[0])
				secretCodeCount++;
		sub_138_9c4();
	}

	while (!(stateBits & 1)) {
		stateBits = 0;
		keyChar = 0;
		while (stateBits == 0) {
			getNextEvent(-1);
			if (keyChar > 0) {
				metapuzzleSecretCodeDrawText();
				keyChar = 0;
			}
			if (secretCodeText == secretCodeAnswer)
				sub_138_a90();
		}
		if (stateBits == 2)
			metapuzzleSecretCodeReset();
		// The progress is written back as it is read: in the Mac's character set.
		puzzleContext = secretCodeText.encode(Common::kMacRoman);
		if (stateBits == 4)
			saveGame();
	}
}

// Letters are looked up by place: 'c' becomes 'C' (67), letter 3, the third character of the
// alphabet. Return and Enter give up the attempt.
void DravGame::metapuzzleSecretCodeDrawText() {
	int16 k = keyChar;
	if (k == 3 || k == 13) {
		sub_138_a06();
		return;
	}
	if (k >= 'a' && k <= 'z')
		k = (int16)(k - 32);
	if (k < 'A' || k > 'Z')
		return;
	toolbox->TextFont(254);
	toolbox->TextSize(24);
	toolbox->TextFace(25);
	toolbox->TextMode(srcBic);
	secretCodeCount++;
	// The separator appears only if everything before it is right: with a break at 8, the first
	// seven characters must match the answer.
	if (secretCodeCount == secretCodeBreak &&
	    secretCodeAnswer.substr(0, (uint)(secretCodeBreak - 1)) == secretCodeText)
		secretCodeText += metapuzzleString(14);
	const uint letter = (uint)(k - 64);
	if (letter <= secretCodeAlphabet.size())
		secretCodeText += secretCodeAlphabet[letter - 1];
	// Wrong letters stay until the text grows wider than the answer. Both widths depend on the
	// font set above.
	if (toolbox->StringWidth(secretCodeText.encode(Common::kMacRoman)) <=
	    toolbox->StringWidth(secretCodeAnswer.encode(Common::kMacRoman)))
		sub_138_9c4();
	else
		sub_138_a06();
}

void DravGame::sub_138_9c4() {
	const int16 *box = secretCodeBox();
	toolbox->TextFont(254);
	toolbox->TextSize(24);
	toolbox->TextFace(25);
	toolbox->TextMode(srcBic);
	fillRect(box[0], box[1], box[2], box[3], 2);
	drawTextCenter(secretCodeText, 326);
}

// With no letters typed the prompt is still showing, so only the tone is played.
void DravGame::sub_138_a06() {
	playTone(25, 100, true);
	if (secretCodeCount != 0)
		metapuzzleSecretCodeReset();
}

void DravGame::metapuzzleSecretCodeReset() {
	const int16 *box = secretCodeBox();
	fillRect(box[0], box[1], box[2], box[3], 2);
	toolbox->TextFont(250);
	toolbox->TextSize(12);
	toolbox->TextFace(0);
	toolbox->TextMode(srcBic);
	drawTextCenter(metapuzzleString(15), 320);
	secretCodeText.clear();
	secretCodeCount = 0;
}

// Bit 1 ends both loops of metapuzzleSecretCode.
void DravGame::sub_138_a90() {
	stateBits = 1;
	puzzleContext = secretCodeText.encode(Common::kMacRoman);
	menuClickMessage();
	waitForMouseUp();
	const int16 *box = secretCodeBox();
	flashRect(box[0], box[1], box[2], box[3], 200);
}

} // End of namespace Drav
