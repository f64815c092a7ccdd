/*
 * Runs Grodin's conversations as a small state machine over four saved booleans. A presented
 * object is answered by itself; otherwise the pending stage plays, be it first meeting,
 * confrontation or aftermath, with a single line when none is pending. The first two stages lead
 * into a keyword loop, where a reaction may put new topics in the shared topic buffer for the next
 * menu to show. The loop ends on an empty keyword, a failed call or a reaction that closes the
 * conversation. Fatal answers hand the result of the game-over screen back as the result of the
 * conversation.
 */
#include "quorvaine/characters/grodin.h"

#include "common/util.h"
#include "graphics/screen.h"

#include "quorvaine/characters/character_factories.h"
#include "quorvaine/characters/handler_conventions.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/script/script.h"

namespace Quorvaine {

namespace {

const char *const kSpeaker = "GRODIN";

const DialogueLineEntry kCorpsePhoto[] = { { 6276, "GRODIN", 0 }, { 6281, "PC", 4 }, { 6286, "GRODIN", 2 },
	                                       { 6293, "GRODIN", 2 } };
const DialogueLineEntry kFirstMeeting[] = {
	{ 5692, "GRODIN", 2 }, { 5696, "PC", 0 }, { 5700, "GRODIN", 0 }, { 5705, "PC", 0 },
	{ 5709, "GRODIN", 0 }, { 5716, "PC", 0 }, { 5720, "GRODIN", 0 }, { 5726, "PC", 4 },
	{ 5730, "GRODIN", 0 }, { 5737, "PC", 0 }, { 5742, "GRODIN", 0 }, { 5747, "PC", 0 },
	{ 5751, "GRODIN", 0 }, { 5758, "GRODIN", 0 }, { 5762, "GRODIN", 2 }, { 5774, "GRODIN", 0 }
};
const DialogueLineEntry kConfrontation[] = { { 6184, "GRODIN", 2 }, { 6188, "PC", 2 }, { 6192, "GRODIN", 2 } };
const DialogueLineEntry kAftermath[] = { { 6341, "GRODIN", 2 }, { 6345, "PC", 4 }, { 6349, "GRODIN", 2 } };
// The reaction to keywords 40 and 41 is split in two because a movie plays between the halves.
const DialogueLineEntry kKeyword40Before[] = { { 5784, "GRODIN", 0 }, { 5788, "PC", 4 }, { 5793, "GRODIN", 0 } };
const DialogueLineEntry kKeyword40After[] = { { 5805, "GRODIN", 2 }, { 5814, "GRODIN", 0 } };
const DialogueLineEntry kKeyword50[] = { { 5898, "PC", 0 }, { 5903, "GRODIN", 0 }, { 5904, "GRODIN", 0 },
	                                     { 5905, "GRODIN", 0 }, { 5906, "GRODIN", 0 } };
const DialogueLineEntry kKeyword52[] = { { 5927, "GRODIN", 0 }, { 5928, "GRODIN", 0 }, { 5929, "GRODIN", 0 },
	                                     { 5930, "GRODIN", 0 }, { 5931, "GRODIN", 0 } };
const DialogueLineEntry kKeyword54[] = { { 5949, "PC", 0 }, { 5954, "GRODIN", 0 }, { 5961, "PC", 0 },
	                                     { 5965, "GRODIN", 0 }, { 5966, "GRODIN", 0 }, { 5967, "GRODIN", 0 },
	                                     { 5968, "GRODIN", 2 }, { 5986, "GRODIN", 2 } };
const DialogueLineEntry kKeyword56Second[] = { { 6023, "GRODIN", 0 }, { 6033, "GRODIN", 0 }, { 6038, "PC", 0 },
	                                           { 6045, "GRODIN", 0 } };
const DialogueLineEntry kKeyword59After[] = { { 6075, "GRODIN", 0 }, { 6083, "GRODIN", 0 } };
const DialogueLineEntry kKeyword62[] = { { 6092, "GRODIN", 0 }, { 6093, "GRODIN", 0 }, { 6094, "GRODIN", 0 },
	                                     { 6107, "GRODIN", 0 } };
const DialogueLineEntry kKeyword64[] = { { 6116, "GRODIN", 0 }, { 6117, "GRODIN", 0 }, { 6118, "GRODIN", 0 },
	                                     { 6119, "GRODIN", 0 }, { 6135, "GRODIN", 0 } };

// Grodin's own list of blackmail evidence: the note he reacts to is the one kept with the casket
// photo, not the plain note.
const char *const kGrodinBlackmailObjects[] = { "NOTE_CASKET_PHOTO", "NOTE_PHOTOCOPY", "CHECKBOOK",
	                                            "CHECKBOOK_PHOTOCOPY" };

const int kKeywords40[] = { 40, 41 };
const int kKeywords44[] = { 44, 45 };
const int kKeywords64[] = { 64, 65 };
const int kKeywords68[] = { 68, 69, 70 };

Common::Error line(const DialogueRuntime &runtime, int id, int variant) {
	return runtime.playDialogueLineWithVariant(id, kSpeaker, variant);
}

// The comparison ignores case and asks nothing of the script. A plain NOTE is not in the list, so
// it ends at the general reply 6261.
bool isGrodinBlackmailEvidence(const Common::String &object) {
	for (uint i = 0; i < ARRAYSIZE(kGrodinBlackmailObjects); i++) {
		if (object.equalsIgnoreCase(kGrodinBlackmailObjects[i]))
			return true;
	}
	return false;
}

// His last line, the screen blacked out, his movie and the game-over screen, whose result ends
// the conversation.
Common::Error playFatalEnding(const DialogueRuntime &runtime, int lineId, int variant) {
	// The line has to finish before the screen is cleared, since it belongs to the scene still on
	// display.
	QUORVAINE_DIALOGUE_TRY(line(runtime, lineId, variant));
	Graphics::Screen *screen = runtime.engine().getScreen();
	// Without a screen just the blackout is skipped; the movie and the game-over screen still run.
	// The update shows the black frame before the movie starts.
	if (screen) {
		screen->fillRect(screen->getBounds(), 0);
		screen->update();
	}
	QUORVAINE_DIALOGUE_TRY(runtime.playDialogueFst("GRAPHIC/FST/C086.FST"));
	return runtime.runGameOverScreen();
}

enum LoopStep {
	kLoopGoOn,
	kLoopEnd // the conversation is over with `error`
};

// Runs one keyword's reaction. kLoopEnd carries the conversation's result in `error`.
LoopStep reactToKeyword(const DialogueRuntime &runtime, const Common::String &keyword,
                        const DialogueTopicBuffer &topics, Common::Error &error) {
// Leaves reactToKeyword when a call fails and otherwise carries on. The do/while wrapper makes it
// one statement, which the unbraced if/else pair under keyword 59 depends on.
#define GRODIN_STEP(expr)                                                      \
	do {                                                                       \
		error = (expr);                                                        \
		if (dialogueFailed(error))                                             \
			return kLoopEnd;                                                   \
	} while (0)
// Unlike GRODIN_STEP this returns on success as well, so nothing after it on that path runs.
#define GRODIN_END(expr)                                                       \
	do {                                                                       \
		error = (expr);                                                        \
		return kLoopEnd;                                                       \
	} while (0)

	// One variable serves the nested menus, so each test must come before the next chooseResponse
	// overwrites it.
	int choice = 0;
	error = Common::Error(Common::kNoError);
	if (runtime.matchesResponseLine(keyword, 39))
		GRODIN_END(line(runtime, 6168, 0));
	if (matchesAny(runtime, keyword, kKeywords40)) {
		GRODIN_STEP(playSequence(runtime, kKeyword40Before));
		GRODIN_STEP(runtime.playDialogueFst("GRAPHIC/FST/C085.FST"));
		GRODIN_STEP(playSequence(runtime, kKeyword40After));
		// The buffer is only updated once the lines and the movie have succeeded; the loop reads
		// it when it opens the next menu.
		topics.assign(43);
		return kLoopGoOn;
	}
	if (matchesAny(runtime, keyword, kKeywords44)) {
		GRODIN_STEP(line(runtime, 5822, 0));
		GRODIN_STEP(line(runtime, 5829, 0));
		GRODIN_STEP(chooseResponse(runtime, 46, choice));
		if (choice == 1)
			GRODIN_END(playFatalEnding(runtime, 5840, 0));
		if (choice == 2) {
			GRODIN_STEP(line(runtime, 5846, 0));
			GRODIN_STEP(chooseResponse(runtime, 47, choice));
			if (choice == 1) {
				GRODIN_STEP(line(runtime, 5858, 0));
				GRODIN_STEP(chooseResponse(runtime, 48, choice));
				if (choice == 1)
					GRODIN_END(playFatalEnding(runtime, 5871, 0));
				if (choice == 2) {
					GRODIN_STEP(line(runtime, 5878, 0));
					topics.assign(49);
				}
			} else if (choice == 2) {
				GRODIN_END(playFatalEnding(runtime, 5890, 0));
			}
		}
		// An answer that is neither 1 nor 2 arrives here with the topics unchanged, so the same
		// menu is offered again.
		return kLoopGoOn;
	}
	if (runtime.matchesResponseLine(keyword, 50)) {
		GRODIN_STEP(playSequence(runtime, kKeyword50));
		topics.assign(51);
		return kLoopGoOn;
	}
	if (runtime.matchesResponseLine(keyword, 52)) {
		GRODIN_STEP(playSequence(runtime, kKeyword52));
		topics.assign(53);
		return kLoopGoOn;
	}
	if (runtime.matchesResponseLine(keyword, 54)) {
		GRODIN_STEP(playSequence(runtime, kKeyword54));
		topics.assign(55);
		return kLoopGoOn;
	}
	if (runtime.matchesResponseLine(keyword, 56)) {
		GRODIN_STEP(line(runtime, 5995, 0));
		GRODIN_STEP(runtime.playDialogueFst("GRAPHIC/FST/C058.FST"));
		GRODIN_STEP(chooseResponse(runtime, 57, choice));
		if (choice == 1)
			GRODIN_END(line(runtime, 6017, 0));
		if (choice == 2)
			GRODIN_STEP(playSequence(runtime, kKeyword56Second));
		// Reached after answer 2 and also when the menu gave neither 1 nor 2; the latter skips the
		// extra lines but still gets the new topics.
		topics.assign(58);
		return kLoopGoOn;
	}
	if (runtime.matchesResponseLine(keyword, 59)) {
		GRODIN_STEP(line(runtime, 6053, 0));
		GRODIN_STEP(chooseResponse(runtime, 60, choice));
		if (choice == 1)
			GRODIN_STEP(line(runtime, 6067, 0));
		else if (choice == 2)
			GRODIN_STEP(line(runtime, 6071, 0));
		// The answers to menu 60 differ by one line and meet again here.
		GRODIN_STEP(playSequence(runtime, kKeyword59After));
		topics.assign(61);
		return kLoopGoOn;
	}
	if (runtime.matchesResponseLine(keyword, 62)) {
		GRODIN_STEP(playSequence(runtime, kKeyword62));
		topics.assign(63);
		return kLoopGoOn;
	}
	if (matchesAny(runtime, keyword, kKeywords64)) {
		GRODIN_STEP(playSequence(runtime, kKeyword64));
		GRODIN_STEP(chooseResponse(runtime, 66, choice));
		// Answer 1 is fatal, answer 2 opens topic 67, and another value returns to the old topics.
		if (choice == 1)
			GRODIN_END(playFatalEnding(runtime, 6148, 0));
		if (choice == 2) {
			GRODIN_STEP(line(runtime, 6155, 0));
			topics.assign(67);
		}
		return kLoopGoOn;
	}
	if (matchesAny(runtime, keyword, kKeywords68)) {
		GRODIN_STEP(line(runtime, 6174, 2));
		topics.assign(71);
		return kLoopGoOn;
	}
	// This keyword ends the game at once, with no menu in between to back out of.
	if (runtime.matchesResponseLine(keyword, 72))
		GRODIN_END(playFatalEnding(runtime, 6367, 2));
	// He answers but assigns no topic, so the player returns to the menu he came from.
	if (runtime.matchesResponseLine(keyword, 73))
		GRODIN_STEP(line(runtime, 6255, 0));
	// Any other keyword gets no answer: the menu simply comes back.
	return kLoopGoOn;
#undef GRODIN_STEP
#undef GRODIN_END
}

// Text and index are read afresh on each pass, which is how a topic assigned by a reaction reaches
// the next menu. An empty keyword ends the talk as a success, and on kLoopEnd the error may
// equally hold a success.
Common::Error keywordLoop(const DialogueRuntime &runtime, const DialogueTopicBuffer &topics) {
	for (;;) {
		Common::String keyword;
		QUORVAINE_DIALOGUE_TRY(runtime.runKeywordMenu(topics.text(), topics.index(), keyword));
		if (keyword.empty())
			return Common::Error(Common::kNoError);
		Common::Error error;
		if (reactToKeyword(runtime, keyword, topics, error) == kLoopEnd)
			return error;
	}
}

} // End of anonymous namespace

// Back to the initial stage, with the first meeting pending and the other three booleans false.
void GrodinDialogueHandler::resetState() {
	state = GrodinRoomDialogueState();
}

// The order of these calls is the layout in the save, and loading the four values resumes him at
// the stage he had reached.
void GrodinDialogueHandler::syncState(Common::Serializer &s) {
	syncDialogueBool(s, state.firstMeetingPending, 0, 0xFFFFFFFFUL);
	syncDialogueBool(s, state.confrontationPending, 0, 0xFFFFFFFFUL);
	syncDialogueBool(s, state.aftermathPending, 0, 0xFFFFFFFFUL);
	syncDialogueBool(s, state.confrontationPostponed, 0, 0xFFFFFFFFUL);
}

Common::Error GrodinDialogueHandler::handleDialogue(DialogueRuntime &runtime, const Common::String &presentedObject,
                                                    DialogueSharedState &shared) {
	Script &script = runtime.startupScript();
	Common::String topicText;
	int topicEntry = -1;
	const DialogueTopicBuffer topics(runtime, topicText, topicEntry, "Grodin topic buffer");
	int choice = 0;

	// Showing him something leaves the stage booleans alone, so a pending meeting or confrontation
	// is still to come afterwards.
	if (!presentedObject.empty()) {
		// What was shown is recorded before his answer plays.
		if (evidenceMatches(script, kEvidencePhotoOfTwo, presentedObject)) {
			markEvidenceShown(script, shared, kEvidencePhotoOfTwo);
			return line(runtime, 6267, 0);
		}
		if (evidenceMatches(script, kEvidenceCorpsePhoto, presentedObject)) {
			markEvidenceShown(script, shared, kEvidenceCorpsePhoto);
			return playSequence(runtime, kCorpsePhoto);
		}
		if (isGrodinBlackmailEvidence(presentedObject)) {
			// His own list decides what matches, but the record goes to the common blackmail
			// group, so NOTE_CASKET_PHOTO counts there although that group does not name it.
			markEvidenceShown(script, shared, kEvidenceBlackmail);
			QUORVAINE_DIALOGUE_TRY(line(runtime, 6299, 0));
			QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 35, choice));
			if (choice == 1) {
				QUORVAINE_DIALOGUE_TRY(line(runtime, 6310, 1));
				QUORVAINE_DIALOGUE_TRY(runtime.playDialogueLineWithVariant(6314, "PC", 0));
				return line(runtime, 6318, 0);
			}
			if (choice == 2) {
				QUORVAINE_DIALOGUE_TRY(line(runtime, 6325, 2));
				return line(runtime, 6334, 2);
			}
			return Common::Error(Common::kNoError);
		}
		return line(runtime, 6261, 0);
	}

	if (state.firstMeetingPending) {
		// The stage advances before anything plays, so a talk that breaks off or ends in the
		// keyword loop is still followed by the confrontation.
		state.firstMeetingPending = false;
		state.confrontationPending = true;
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kFirstMeeting));
		topics.assign(36);
		return keywordLoop(runtime, topics);
	}

	if (state.confrontationPending) {
		// Aftermath is set up as the next stage in advance; just the postponing branch below takes
		// that back.
		state.confrontationPending = false;
		state.aftermathPending = true;
		QUORVAINE_DIALOGUE_TRY(playSequence(runtime, kConfrontation));
		QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 37, choice));
		if (choice == 1)
			return playFatalEnding(runtime, 6202, 2);
		if (choice == 2) {
			QUORVAINE_DIALOGUE_TRY(line(runtime, 6209, 0));
			// On the first confrontation answer 2 plays 6209 and 6238 and postpones. On the second
			// the same answer plays 6209 and 6213 and opens menu 38, where 1 is fatal and 2 lets
			// him off with 6232.
			if (state.confrontationPostponed) {
				QUORVAINE_DIALOGUE_TRY(line(runtime, 6213, 0));
				QUORVAINE_DIALOGUE_TRY(chooseResponse(runtime, 38, choice));
				if (choice == 1)
					return playFatalEnding(runtime, 6224, 0);
				if (choice == 2)
					QUORVAINE_DIALOGUE_TRY(line(runtime, 6232, 0));
			} else {
				QUORVAINE_DIALOGUE_TRY(line(runtime, 6238, 0));
				// Put off once: the confrontation comes again at the next conversation.
				state.confrontationPostponed = true;
				state.confrontationPending = true;
				state.aftermathPending = false;
			}
		}
		// Survivors of either round go on to the keyword menu, here without a topic having been
		// assigned first.
		return keywordLoop(runtime, topics);
	}

	if (state.aftermathPending) {
		state.aftermathPending = false;
		return playSequence(runtime, kAftermath);
	}

	return line(runtime, 6248, 0);
}

NpcDialogueHandler *createGrodinDialogueHandler() {
	return new GrodinDialogueHandler();
}

} // End of namespace Quorvaine
