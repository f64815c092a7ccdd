// The card game: three-card hands of tarot cards against the computer, to the edition's
// winning score.

#include "common/debug.h"
#include "common/textconsole.h"

#include "drav/detection.h"
#include "drav/game.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

const int16 kCardsTable = 1;   // indexed string table of the record's texts and the hands
const int16 kCards = 22;
const int16 kCombinations = 8;
// Entries of table 1.
const int16 kCombinationCards = 21; // + n: the letters of combination n
const int16 kCombinationNames = 29; // + n: its name
const int16 kHands = 37;            // + side: the hand
const int16 kDescriptions = 39;     // + side: its description
const int16 kTopNames = 41;         // + side: the name of its top card
// The record fills entries 0 to 37: the names of the 22 cards at 0 to 21, the letters of the
// combinations at 22 to 29 and their names at 30 to 37. Entries from 38 on are rewritten for every
// hand.
const int16 kRecordTexts = 38;
const int16 kFirstPicture = 84, kPictures = 24, kLastPictureResource = 118;

// The slots of the table (top, left, bottom, right): middle cards 1 to 3, the opponent's 4 and
// 6, the player's 5 and 7, the opponent's and the player's middle card at the showdown 8 and 9.
const int16 kSlots[10][4] = {
	{ 0, 0, 0, 0 },
	{ 25, 120, 174, 209 }, { 25, 211, 174, 300 }, { 25, 302, 174, 391 },
	{ 42, 1, 191, 90 }, { 42, 422, 191, 511 }, { 192, 1, 341, 90 },
	{ 192, 422, 341, 511 }, { 192, 91, 341, 180 }, { 192, 332, 341, 421 },
};

} // End of anonymous namespace

// --- Table, deal and progress ---

void DravGame::cardsRun() {
	cardsSide = 0;
	fetchPuzzleData();
	puzzleActive = 1;
	// kSlots lists top before left, while Common::Rect wants left first, hence the crossed
	// indices.
	for (int16 s = 1; s <= 9; s++)
		cellRects[s] = Common::Rect(kSlots[s][1], kSlots[s][0], kSlots[s][3], kSlots[s][2]);
	for (int16 e = 0; e < kRecordTexts; e++)
		basic->indexSet(Common::U32String(puzzlesReadString(), Common::kUtf8), kCardsTable, e);

	if (pictures.size() < (uint)(kFirstPicture + kPictures))
		pictures.resize(kFirstPicture + kPictures);
	// The order is reversed: resource 118 lands in entry 84 and resource 95 in entry 107.
	for (int16 d = kPictures - 1; d >= 0; d--)
		pictures[kFirstPicture + d] = toolbox->GetPicture((int16)(kLastPictureResource - d));

	screenZap(1, 1, 0, 1, 1, 1);
	fillRect(180, 181, 342, 331, 2);
	basic->picture(195, 243, pictures[kFirstPicture + kPictures - 1]);

	if (puzzleContext.empty())
		puzzleContext = cardsFreshProgress();
	cardsUnpack(puzzleContext);
	// A stored match that one side has already won starts over at 0 to 0 with a new deal.
	if (cardsScore(1) > cardsWinScore || cardsScore(2) > cardsWinScore) {
		cardsScore(1) = cardsScore(2) = 0;
		cardsHandDealt = 0;
	}

	// An extra position behind the deck, drawn in slot 6 while the opponent's second card is
	// hidden. The shuffle reaches only positions 0 to 21 and leaves it alone.
	cardsDeck[kCards] = kCards;
	cardsButton = Common::Rect(226, 219, 286, 238);
	cardsDelta = 0;
	stateBits = 0;
	cardsDrawScores();
	// With a hand still open, the stored deck is kept and the same cards come back on the table.
	if (cardsHandDealt == 0)
		cardsShuffleDeck();
	cardsDrawTable();

	while (!(stateBits & 1)) {
		cardsDealAgain = 0;
		stateBits = 0;
		while (stateBits == 0) {
			getNextEvent(everyEvent);
			// btnState is clear while the button is held, so a press is noticed from the modifiers
			// of whatever event arrives.
			if (!(event.modifiers & btnState))
				cardsOnClick();
			if (cardsDealAgain == 1)
				sub_139_50e();
		}
		if (stateBits == 2)
			cardsReset();
		if (stateBits & 4) {
			cardsStoreState();
			saveGame();
		}
	}

	cardsStoreState();
	for (int16 i = 0; i < kPictures; i++) {
		toolbox->ReleaseResource(pictures[kFirstPicture + i]);
		pictures[kFirstPicture + i].reset();
	}
}

// Three zero words for the scores and the dealt flag, then the 22 cards. Swapping entries of an
// ordered deck keeps each card present exactly once; rndInt counts from 1, hence the - 1.
Common::String DravGame::cardsFreshProgress() const {
	Common::String p;
	for (int i = 0; i < 3; i++)
		p += basic->encodeInt(0);
	int16 deck[kCards];
	for (int16 i = 0; i < kCards; i++)
		deck[i] = i;
	for (int i = 0; i < kCards; i++) {
		const int16 a = (int16)(basic->rndInt(kCards) - 1);
		const int16 b = (int16)(basic->rndInt(kCards) - 1);
		basic->swapInt(deck[a], deck[b]);
	}
	for (int16 v : deck)
		p += basic->encodeInt((uint16)v);
	return p;
}

void DravGame::cardsUnpack(const Common::String &progress) {
	// Missing bytes read as 0.
	const auto word = [&](int16 at) { return (int16)basic->decodeInt(basic->midStr(progress, at, 2)); };
	// Positions count from 1 and every value takes two bytes, so card i lies at 7 + 2 * i and the
	// last one at 49. cardsStoreState must write the same order.
	cardsScore(1) = word(1);
	cardsScore(2) = word(3);
	cardsHandDealt = word(5);
	bool seen[kCards] = {};
	bool whole = true;
	for (int16 i = 0; i < kCards; i++) {
		const int16 v = word((int16)(7 + 2 * i));
		cardsDeck[i] = v;
		// The range test must come first, as v indexes seen. A progress cut short by two cards
		// reads 0 for both and fails here as a duplicate.
		if (v < 0 || v >= kCards || seen[v])
			whole = false;
		else
			seen[v] = true;
	}
	if (whole)
		return;
	// A deck with cards missing or twice (a short or damaged progress) would deal the same
	// card to both hands.
	storedProgressWarning("cardsRun: the stored deck is not whole, a new one is dealt");
	for (int16 i = 0; i < kCards; i++)
		cardsDeck[i] = i;
	// Makes cardsRun shuffle the ordered deck before it is dealt.
	cardsHandDealt = 0;
}

void DravGame::cardsShuffleDeck() {
	basic->unk_20();
	for (int pass = 0; pass < 3; pass++)
		for (int16 j = 0; j < kCards; j++)
			basic->swapInt(cardsDeck[j], cardsDeck[basic->rndInt(kCards) - 1]);
}

void DravGame::sub_139_17fc() {
	fillRect(180, 181, 243, 331, 2);
	fillRect(20, 95, 175, 420, 1);
	fillRect(42, 0, 342, 180, 1);
	fillRect(42, 332, 342, 512, 1);
	for (int16 s = 1; s <= 2; s++)
		cardsKind(s) = cardsTop(s) = 0;
	for (int16 e = kHands + 1; e <= kTopNames + 2; e++)
		basic->indexSet(Common::U32String(), kCardsTable, e);
}

void DravGame::cardsDrawTable() {
	sub_139_17fc();
	// Pairs of slot and deck position. The player holds positions 0 and 2, the opponent 1 and 3,
	// and the middle cards are 4 to 6; position 3 stays hidden until the showdown.
	const int16 order[7][2] = { { 5, 0 }, { 4, 1 }, { 7, 2 }, { 6, kCards }, { 1, 4 }, { 2, 5 }, { 3, 6 } };
	for (const auto &o : order)
		drawTarotCard(o[0], o[1], 0);
	const int32 b = stringBases[10];
	basic->text(250, 12, 0, srcBic);
	drawTextCenter(basic->str(b + 0), 195);
	drawTextCenter(basic->str(b + 1), 212);
	toolbox->FillRoundRect(cardsButton, 10, 10, pattern(0));
	toolbox->FrameRoundRect(cardsButton, 10, 10);
	basic->text(255, 12, 0, srcOr);
	drawTextCenter(basic->str(b + 2), 233);
	// The player is the side to be scored from here on, so giving up the hand with the button
	// costs the player the points.
	cardsSide = 1;
	cardsHandDealt = 1;
	waitForMouseUp();
}

void DravGame::cardsDrawScores() {
	basic->text(250, 12, 0, srcBic);
	// Every call adds cardsDelta to the score of cardsSide, so a mere redraw needs a delta of 0
	// first. Scores stop at -999: -990 less 27 would be -1017 and becomes -999.
	cardsScore(cardsSide) = (int16)(cardsScore(cardsSide) + cardsDelta);
	for (int16 s = 1; s <= 2; s++)
		if (cardsScore(s) < -999)
			cardsScore(s) = -999;
	const int32 b = stringBases[10];
	fillRect(20, 0, 41, 90, 2);
	drawTextAt(basic->str(b + 20) + Common::U32String(Common::String::format(" %d", cardsScore(2))), 45, 35);
	fillRect(20, 422, 41, 512, 2);
	drawTextAt(basic->str(b + 21) + Common::U32String(Common::String::format(" %d", cardsScore(1))), 467, 35);
}

void DravGame::sub_139_50e() {
	cardsDealAgain = 0;
	cardsShuffleDeck();
	cardsDrawTable();
}

void DravGame::cardsReset() {
	cardsScore(1) = cardsScore(2) = 0;
	cardsDelta = 0;
	cardsDrawScores();
	cardsShuffleDeck();
	cardsDrawTable();
}

void DravGame::cardsStoreState() {
	Common::String p = basic->encodeInt((uint16)cardsScore(1));
	p += basic->encodeInt((uint16)cardsScore(2));
	p += basic->encodeInt((uint16)cardsHandDealt);
	for (int16 i = 0; i < kCards; i++)
		p += basic->encodeInt((uint16)cardsDeck[i]);
	puzzleContext = p;
	debugC(5, kDebugTables, "cardsStoreState: scores %d and %d, dealt %d", cardsScore(1), cardsScore(2), cardsHandDealt);
}

void DravGame::sub_139_1d3e() {
	// Ends the loop of cardsRun. puzzleState is only ever raised here, so a higher value survives.
	stateBits = 1;
	if (puzzleState < 100)
		puzzleState = 100;
	waitForMouseUp();
	menuClickMessage();
	flashRect(20, 0, 342, 512, 200);
}

// --- Turn, opponent and showdown ---

Common::U32String DravGame::cardsLetter(int16 position) const {
	// Card 0 is A and card 21 is V, which lets a hand be kept and searched as a string.
	return basic->chr((uint16)(65 + cardsDeck[position]));
}

int16 DravGame::cardsMatches(int16 combination, const Common::U32String &hand) const {
	const Common::U32String cards = basic->index(kCardsTable, (int16)(kCombinationCards + combination));
	int16 count = 0;
	for (int16 i = 1; i <= (int16)cards.size(); i++)
		if (basic->instr(1, hand, basic->midStr(cards, i, 1)) != 0)
			count++;
	return count;
}

// Grades the hand of cardsSide: 9 to 16 for a full combination, 1 to 8 for two of its three cards,
// 0 for neither. Both loops run downwards, so the highest number wins, and full combination 1,
// graded 9, still beats two cards of combination 8.
void DravGame::sub_139_19da() {
	const int16 s = cardsSide;
	const Common::U32String hand = basic->index(kCardsTable, (int16)(kHands + s));
	cardsKind(s) = 0;
	for (int16 n = kCombinations; n >= 1; n--) {
		if (cardsMatches(n, hand) == 3) {
			cardsKind(s) = (int16)(n + 8);
			return;
		}
	}
	for (int16 n = kCombinations; n >= 1; n--) {
		if (cardsMatches(n, hand) == 2) {
			cardsKind(s) = n;
			return;
		}
	}
}

void DravGame::sub_139_191c() {
	const int16 s = cardsSide;
	const Common::U32String hand = basic->index(kCardsTable, (int16)(kHands + s));
	cardsTop(s) = 0;
	for (int16 i = 1; i <= (int16)hand.size(); i++) {
		// Lower cards rank higher: A gives 21 and V gives 0.
		const int16 rank = (int16)(86 - basic->asc(basic->midStr(hand, i, 1)));
		if (rank > cardsTop(s))
			cardsTop(s) = rank;
	}
}

void DravGame::cardsOnClick() {
	cardsChoice = 0;
	const int16 x = eventWhere.x, y = eventWhere.y;
	if (x < 120 || y < 25 || x > 391 || y > 174) {
		if (Toolbox::PtInRect(eventWhere, cardsButton)) {
			toolbox->InvertRoundRect(cardsButton, 10, 10);
			waitForMouseUp();
			toolbox->InvertRoundRect(cardsButton, 10, 10);
			if (Toolbox::PtInRect(eventWhere, cardsButton)) {
				playTone(25, 100, false);
				cardsDelta = -27;
				cardsDrawScores();
				cardsDealAgain = 1;
			}
		} else {
			playTone(15, 100, true);
			for (int round = 0; round < 2; round++)
				for (int16 s = 1; s <= 3; s++)
					drawTarotCard(s, 0, 3);
		}
		return;
	}

	fillRect(180, 181, 243, 331, 2);
	// The limits follow the slot edges, and the choice is the deck position of the card, 4 to 6.
	if (x <= 209) {
		cardsChoice = 4;
		drawTarotCard(1, 0, 1);
	} else if (x <= 301) {
		cardsChoice = 5;
		drawTarotCard(2, 0, 1);
	} else {
		cardsChoice = 6;
		drawTarotCard(3, 0, 1);
	}
	drawTarotCard(9, cardsChoice, 0);

	// The player's hand has to be graded before sub_139_a22 runs, because that switches cardsSide
	// to 2 and overwrites cardsChoice with the opponent's card.
	basic->indexSet(cardsLetter(0) + cardsLetter(2) + cardsLetter(cardsChoice), kCardsTable, kHands + 1);
	sub_139_19da();
	sub_139_191c();
	sub_139_a22();
	int16 baseline;
	if (cardsYield == 1) {
		cardsOpponentYields();
		baseline = 215;
	} else {
		cardsRevealHands();
		baseline = 195;
	}
	cardsHandDealt = 0;
	if (cardsScore(1) > cardsWinScore) {
		sub_139_1d3e();
		return;
	}

	sub_128_61ec();
	basic->text(252, 9, 0, srcBic);
	drawTextCenter(basic->str(stringBases[10] + 3), baseline);
	cardsDealAgain = 0;
	stateBits = 0;
	do {
		getNextEvent(everyEvent);
		if (event.what == mouseUp)
			cardsDealAgain = 1;
		if (stateBits & 4) {
			cardsStoreState();
			saveGame();
		}
	} while (stateBits == 0 && cardsDealAgain != 1);
	// Bits 2 alone make cardsRun reset the match, which deals by itself; clearing cardsDealAgain
	// avoids a second deal.
	if (!(stateBits & 1) && cardsScore(2) > cardsWinScore) {
		stateBits = 2;
		cardsDealAgain = 0;
	}
}

// Plays the opponent: tries the two middle cards the player left, settles on one in cardsChoice,
// and then decides in cardsYield whether to give up. It judges the player only by the pair in
// slots 5 and 7.
void DravGame::sub_139_a22() {
	cardsPlayerPair = cardsLetter(0) + cardsLetter(cardsChoice);
	cardsPlayerChoice = cardsChoice;
	cardsOpponentPair = cardsLetter(1) + cardsLetter(3);
	basic->indexSet(cardsOpponentPair, kCardsTable, kHands + 2);
	cardsSide = 2;
	cardsBestKind = 0;
	cardsBestTop = 0;
	for (int16 i = 4; i <= 6; i++) {
		if (i == cardsPlayerChoice)
			continue;
		basic->indexSet(cardsOpponentPair + cardsLetter(i), kCardsTable, kHands + 2);
		sub_139_19da();
		if (cardsKind(2) > cardsBestKind) {
			cardsBestKind = cardsKind(2);
			cardsChoice = i;
		} else if (cardsKind(2) == cardsBestKind) {
			sub_139_191c();
			if (cardsTop(2) > cardsBestTop) {
				cardsBestTop = cardsTop(2);
				cardsChoice = i;
			}
		}
	}
	// The loop leaves the last hand it tried in the table and in cardsKind(2), so the chosen one
	// is put back before its top card is ranked.
	basic->indexSet(cardsOpponentPair + cardsLetter(cardsChoice), kCardsTable, kHands + 2);
	cardsKind(2) = cardsBestKind;
	sub_139_191c();

	// What the opponent makes of the two cards of the player that it sees.
	cardsBestKind = 0;
	for (int16 n = kCombinations; n >= 1; n--) {
		if (cardsMatches(n, cardsPlayerPair) == 2) {
			cardsBestKind = n;
			break;
		}
	}
	cardsYield = 0;
	if (cardsKind(2) < cardsBestKind) {
		cardsYield = 1;
	} else if (cardsBestKind == cardsKind(2)) {
		for (int16 i = 1; i <= 2; i++)
			if (86 - basic->asc(basic->midStr(cardsPlayerPair, i, 1)) > cardsTop(2))
				cardsYield = 1;
	}
	// Giving up costs 27, so the opponent plays on when the player's pair threatens no more than
	// that. Kind 2 is worth 27 and is played; kind 3 is worth 36 and makes it yield.
	if (cardsYield == 1 && (cardsBestKind + 1) * 9 <= 27)
		cardsYield = 0;
}

void DravGame::cardsOpponentYields() {
	playTone(25, 100, true);
	// cardsSide is still 2 from sub_139_a22, so the opponent pays.
	cardsDelta = -27;
	cardsDrawScores();
	basic->text(250, 12, 0, srcBic);
	drawTextCenter(basic->str(stringBases[10] + 4), 196);
}

void DravGame::cardsRevealHands() {
	const int32 b = stringBases[10];
	for (int16 s = 1; s <= 3; s++)
		drawTarotCard(s, 0, 1);
	drawTarotCard(8, cardsChoice, 0);

	Common::U32String description[3], topName[3];
	for (int16 s = 1; s <= 2; s++) {
		// For a full combination, 21 + k is the entry of its name: k = 9 gives 30, the name of
		// combination 1.
		const int16 k = cardsKind(s);
		if (k >= 1 && k <= 8)
			description[s] = basic->index(kCardsTable, (int16)(kCombinationNames + k)) + basic->str(b + 6);
		else if (k >= 9)
			description[s] = basic->index(kCardsTable, (int16)(kCombinationCards + k)) + basic->str(b + 7);
		topName[s] = basic->index(kCardsTable, (int16)(21 - cardsTop(s)));
		if (description[s].empty())
			description[s] = topName[s];
	}

	cardsSide = 0;
	if (cardsKind(1) > cardsKind(2))
		cardsSide = 1;
	else if (cardsKind(2) > cardsKind(1))
		cardsSide = 2;
	else {
		// The hands share no card, so their top ranks differ and one side wins.
		if (cardsTop(1) > cardsTop(2))
			cardsSide = 1;
		else if (cardsTop(2) > cardsTop(1))
			cardsSide = 2;
		// At kind 0 the description already is the top card's name, so it is not added again.
		if (cardsKind(1) != 0)
			for (int16 s = 1; s <= 2; s++)
				description[s] = description[s] + basic->str(b + 9) + topName[s] + basic->str(b + 10);
	}
	for (int16 s = 1; s <= 2; s++) {
		basic->indexSet(description[s], kCardsTable, (int16)(kDescriptions + s));
		basic->indexSet(topName[s], kCardsTable, (int16)(kTopNames + s));
	}

	drawTarotCard(6, 3, 0);
	// The winner's own kind sets the points: 9 for kind 0, 81 for kind 8 and 153 for kind 16.
	cardsDelta = (int16)((cardsKind(cardsSide) + 1) * 9);
	cardsDrawScores();

	const bool playerWon = cardsSide == 1;
	Common::U32String tail;
	if (cardsScore(1) > cardsWinScore || cardsScore(2) > cardsWinScore)
		tail = basic->str(b + 13);
	else
		tail = Common::U32String(Common::String::format(" %d", cardsDelta)) + basic->str(b + 14);
	Common::U32String *lines = cardsResultLines;
	lines[1] = basic->str(playerWon ? b + 11 : b + 12) + basic->str(b + 15) + tail;
	lines[2] = description[playerWon ? 1 : 2];
	lines[3] = basic->str(b + 16);
	lines[4] = description[playerWon ? 2 : 1];

	int16 widest = 0;
	for (int16 l : { 1, 2, 4 })
		widest = MAX<int16>(widest, toolbox->StringWidth(lines[l].encode(Common::kMacRoman)));
	// Half the widest measured line plus a margin of 20 on each side of the centre at 256: a width
	// of 200 gives a box from 136 to 376.
	const int16 h = (int16)(widest / 2 + 20);
	fillRect(46, (int16)(256 - h), 154, (int16)(256 + h), 2);
	basic->text(250, 12, 0, srcBic);
	const int16 baselines[5] = { 0, 70, 100, 120, 140 };
	for (int16 l = 1; l <= 4; l++)
		drawTextCenter(lines[l], baselines[l]);

	// The cards that did not count are greyed: the player's in slots 5, 7, 9, the opponent's in
	// 4, 6, 8, in the order of their hands' letters.
	const int16 handSlots[3][3] = { { 0, 0, 0 }, { 5, 7, 9 }, { 4, 6, 8 } };
	for (int16 s = 1; s <= 2; s++) {
		const Common::U32String hand = basic->index(kCardsTable, (int16)(kHands + s));
		const int16 k = cardsKind(s);
		const Common::U32String top = basic->chr((uint16)(86 - cardsTop(s)));
		const Common::U32String counted =
			k == 0 ? Common::U32String() : basic->index(kCardsTable, (int16)(kCombinationCards + (k > 8 ? k - 8 : k)));
		for (int16 i = 1; i <= 3; i++) {
			const Common::U32String letter = basic->midStr(hand, i, 1);
			// With no combination only the top card counts; otherwise each card whose letter
			// belongs to it. Kind 11, for instance, looks up the letters of combination 3.
			const bool counts = k == 0 ? letter == top : basic->instr(1, counted, letter) != 0;
			if (!counts)
				drawTarotCard(handSlots[s][i - 1], 0, 2);
		}
	}
}

} // End of namespace Drav
