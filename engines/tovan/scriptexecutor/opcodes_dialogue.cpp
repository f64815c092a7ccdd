// Handlers that put text on screen and let characters speak: plain text boxes, speech acts with
// a speaker's portrait, boxes of dialogue choices whose answer the script reads back, overlay
// texts in their own font and, in the second data generation, the protagonist's timed talk
// with a voice file. The game view lays the texts out and ends the boxes on a click or key.

#include "audio/audiostream.h"
#include "common/memstream.h"
#include "common/textconsole.h"
#include "tovan/cursor.h"
#include "tovan/game_objects.h"
#include "tovan/scriptexecutor/game_view_access.h"
#include "tovan/scriptexecutor/script_executor.h"
#include "tovan/tovan.h"
#include "tovan/view1_services.h"

namespace Tovan {
namespace Script {

namespace {

const uint kMaxDialogueChoices = 16;
const int kMaxOverlayTexts = 10;
const uint kMaxOverlayTextLength = 40;
const uint kFileNameField = 13;
// Least number of frames a line stands when no talk time is given; scriptTalkTo adds one frame for
// each character.
const uint16 kTalkFramesBase = 18;

// A speaker shows its talking portraits, slots 18 and 19; both must hold a blob.
bool hasTalkingSlots(const GameObject *object) {
	const ByteArray *a = object->getAnimSlotBlob(18);
	const ByteArray *b = object->getAnimSlotBlob(19);
	return a && b && !a->empty() && !b->empty();
}

uint32 totalCharacters(const Common::StringArray &lines) {
	uint32 n = 0;
	for (const Common::String &l : lines)
		n += l.size();
	return n;
}

} // End of anonymous namespace

// --- Strings and names ---

Common::StringArray ScriptExecutor::readScriptLines(uint16 stringOffset, uint16 lineCount) {
	if (_executingObjectId != 0 && _executingObjectId <= 512) {
		const Common::ScopedPtr<Common::MemoryReadStream> strings(
		    GameObjects::readGameObjectStrings(_executingObjectId, _engine->getResourceStream()));
		return _engine->decodeStrings(strings.get(), stringOffset, lineCount, 0, _executingObjectId);
	}
	return _engine->decodeStrings(Scenes::instance().sceneStrings.get(), stringOffset, lineCount, currentSceneNumber(), 0);
}

// Builds the voice file's name from the text's place in the data: object 0x12 with offset 0x3A
// gives SPEECH/o012_003a, and scene 5 with the same offset gives SPEECH/s05_003a. No extension is
// added.
Common::String ScriptExecutor::dialogueSpeechPath(uint16 stringOffset) const {
	const Common::String name = _executingObjectId != 0
	                                ? Common::String::format("o%03x_%04x", (uint)_executingObjectId, (uint)stringOffset)
	                                : Common::String::format("s%02x_%04x", (uint)currentSceneNumber(), (uint)stringOffset);
	return "SPEECH/" + name;
}

Common::String ScriptExecutor::scriptReadFixedFileName() {
	Common::String field;
	// Stops at the end of the opcode's operands as well as at 13 bytes, so a shorter field does
	// not eat into the next instruction. Zero bytes are dropped.
	for (uint i = 0; i < kFileNameField && _script && _script->pos() < (int64)_expectedPos; i++) {
		const byte b = readByte();
		if (b)
			field += (char)b;
	}
	return scriptParsePascalFileName(field);
}

// Accepts a name with or without a leading length byte. A 4 followed by DOOR has size 5, and 4 <
// 5, so DOOR is cut out and anything after it dropped. Plain DOOR starts with D, which is 68 and
// not below its size of 4, so the field is returned whole.
Common::String ScriptExecutor::scriptParsePascalFileName(const Common::String &field) {
	if (field.empty())
		return field;
	const uint n = (byte)field[0];
	if (n == 0 || n >= field.size())
		return field;
	return Common::String(field.c_str() + 1, n);
}

Common::String ScriptExecutor::stripAudioExtension(const Common::String &name) {
	static const char *const kExtensions[] = {".wav", ".ogg", ".mp3", ".flac", ".fla", ".m4a"};
	Common::String lower = name;
	lower.toLowercase();
	for (const char *ext : kExtensions) {
		if (lower.hasSuffix(ext))
			return Common::String(name.c_str(), name.size() - strlen(ext));
	}
	return name;
}

// Returns a path without extension, because openStreamFile tries the known audio extensions
// itself. The preferred folder comes first and the other serves as a fallback.
Common::String ScriptExecutor::resolveAudioFilePath(const Common::String &name, bool speech) const {
	if (name.empty())
		return Common::String();
	const Common::String base = stripAudioExtension(name);
	const char *const folders[2] = {speech ? "SPEECH" : "SOUNDFX", speech ? "SOUNDFX" : "SPEECH"};
	for (const char *folder : folders) {
		const Common::String path = Common::String(folder) + "/" + base;
		// The stream is opened just to learn whether a playable file exists; the scoped pointer
		// frees it again, and the caller plays the file by its path.
		const Common::ScopedPtr<Audio::SeekableAudioStream> stream(
		    Audio::SeekableAudioStream::openStreamFile(Common::Path(path)));
		if (stream)
			return path;
	}
	return Common::String();
}

// --- Text boxes and speech acts ---

int ScriptExecutor::scriptPrintStringLeft() {
	return scriptPrintString(false);
}

int ScriptExecutor::scriptPrintStringRight() {
	return scriptPrintString(true);
}

// Shows a plain text box and makes the script wait for the player to end it. Both alignments share
// this code and differ only in how x is worked out.
int ScriptExecutor::scriptPrintString(bool rightAligned) {
	GameViewAccess::endPanelScriptForText(_engine);
	int16 x = (int16)scriptReadValue16();
	const int16 y = (int16)scriptReadValue16();
	const uint16 offset = readUint16();
	const uint16 count = readUint16();
	const Common::StringArray lines = readScriptLines(offset, count);
	// Here x names the right edge, so the text's width and the box padding are taken off: 300 with
	// a width of 80 and a padding of 10 gives 210. The MAX keeps a negative measurement from
	// pushing the box to the right.
	if (rightAligned)
		x = (int16)(x - MAX(0, _engine->_text.measureStrings(lines)) - _engine->dialogPadW());
	if (GameViewAccess::showTextBox(_engine, lines, Common::Point(x, y)))
		_engine->sayText(joinLinesWithSpaces(lines));
	_uiWait = true;
	// The box is ended by the player, so a disabled cursor is given back first. Any other mode is
	// kept.
	if (_mouseMode == Disabled)
		setCursorMode(*_engine, Walk);
	return 2;
}

// Shows a line with the speaker's portrait, with its voice if there is one. All operands are read
// before the checks, and a failed check returns 1 with no box and no wait: error 5 for a side
// above 1, error 6 for a speaker without both portraits.
int ScriptExecutor::scriptShowDialogue() {
	const uint32 speakerOperand = scriptReadValue32();
	const int16 x = (int16)scriptReadValue16();
	const int16 y = (int16)scriptReadValue16();
	const uint16 side = scriptReadValue16();
	const uint16 offset = readUint16();
	const uint16 count = readUint16();
	clearScriptError();
	GameObject *speaker = checkedObject(speakerOperand, true);
	if (!speaker)
		return 1;
	if (side > 1) {
		setScriptError(5);
		return 1;
	}
	if (!hasTalkingSlots(speaker)) {
		setScriptError(6);
		return 1;
	}
	const Common::StringArray lines = readScriptLines(offset, count);
	// Must be set before tryPlayDialogueSpeech, which passes _speaker on to the text to speech.
	_speaker = speaker->index;
	GameViewAccess::showSpeechAct(_engine, speaker->index, lines, Common::Point(x, y), side != 0, false);
	tryPlayDialogueSpeech(offset, lines);
	_uiWait = true;
	if (_mouseMode == Disabled)
		setCursorMode(*_engine, Walk);
	// The player's click or key ends this box, so no frame count is left running beside it.
	endFrameWait();
	return 2;
}

// Lets either the voice file or the text to speech be heard, not both. Whether the file really
// started is learnt by asking isSpeechPlaying, so a missing voice file falls back to reading the
// lines aloud.
void ScriptExecutor::tryPlayDialogueSpeech(uint16 stringOffset, const Common::StringArray &lines) {
	const Common::String path = dialogueSpeechPath(stringOffset);
	if (_soundEnabled && _engine->enhancementEnabled(16))
		_engine->playAudioFile(Common::Path(path), true);
	if (_engine->isSpeechPlaying())
		_engine->stopTextToSpeech();
	else
		_engine->sayText(joinLinesWithSpaces(lines), 0, _speaker);
}

// --- Dialogue choices ---

int ScriptExecutor::scriptClearDialogueChoices() {
	_dialogueChoices.clear();
	_dialogueResult = 0;
	_dialogueChoiceIds.clear();
	return 0;
}

// Ids and texts are two arrays matched by index, so they must grow and be cleared together; that
// is also why checking the size of one is enough. A 17th choice is read past and dropped with
// error 14.
int ScriptExecutor::scriptAddDialogueChoice() {
	const uint16 id = scriptReadValue16();
	const uint16 offset = readUint16();
	const uint16 count = readUint16();
	if (_dialogueChoiceIds.size() >= kMaxDialogueChoices) {
		setScriptError(14);
		return 0;
	}
	_dialogueChoiceIds.push_back(id);
	_dialogueChoices.push_back(readScriptLines(offset, count));
	return 0;
}

int ScriptExecutor::scriptShowDialogueChoice() {
	const uint32 x = scriptReadValue32();
	const uint32 y = scriptReadValue32();
	const uint16 side = scriptReadValue16();
	// With nothing to pick neither a click nor a digit could ever end the box, and the script
	// would wait for good: it goes on at once with no answer.
	if (_dialogueChoices.empty()) {
		tellScriptFault(kFaultOpcode + _currentOpcode, "showDialogueChoice with no choice to pick");
		return 0;
	}
	const uint16 speaker = (uint16)Scenes::instance().activeActorId;
	// The coordinates come as 32-bit values of which the low word counts, as a signed number:
	// 0xFFFFFFF6 gives 0xFFF6, which is -10.
	GameViewAccess::showDialogueChoice(_engine, speaker, _dialogueChoices,
	                                   Common::Point((int16)(x & 0xFFFF), (int16)(y & 0xFFFF)), side != 0);
	_uiWait = true;
	if (_mouseMode == Disabled)
		setCursorMode(*_engine, Walk);
	return 2;
}

// --- Panels ---

int ScriptExecutor::scriptDismissPanel() {
	if (_script)
		_script->seek(0, SEEK_END);
	return 3;
}

int ScriptExecutor::scriptDismissAllPanels() {
	GameViewAccess::dismissPanelsOfPanelScript(_engine);
	return 0;
}

// --- Overlay texts ---

int ScriptExecutor::scriptLoadOverlayFont() {
	const byte resource = readByte();
	_overlayFontLoaded = true;
	if (!_engine->loadOverlayFont(resource, _executingObjectId))
		tellScriptFault(kFaultOpcode + _currentOpcode, "Opcode 0x38: failed to load overlay font resource %u",
		                (uint)resource);
	return 0;
}

int ScriptExecutor::scriptEndOverlayText() {
	_overlayFontLoaded = false;
	return 0;
}

// Adds one line of overlay text. The checks come after the operands are read, each with its own
// error: 33 for no font, 34 for ten texts already shown, 35 for a type other than 1, 36 for a text
// of more than 40 characters. A text of exactly 40 is taken.
int ScriptExecutor::scriptAddOverlayTextEntry() {
	if (!GameViewAccess::find(_engine)) {
		// The operands must not be taken for instructions.
		scriptSkipOpcodeRemainder(_currentOpcode);
		return 0;
	}
	clearScriptError();
	const int16 x = (int16)scriptReadValue16();
	const int16 y = (int16)scriptReadValue16();
	const byte alignment = (byte)(scriptReadValue16() & 0xFF);
	const uint16 offset = readUint16();
	const uint16 type = readUint16();
	if (!_overlayFontLoaded) {
		setScriptError(33);
		return 0;
	}
	if (GameViewAccess::overlayTextCount(_engine) >= kMaxOverlayTexts) {
		setScriptError(34);
		return 0;
	}
	if (type != 1) {
		setScriptError(35);
		return 0;
	}
	const Common::StringArray lines = readScriptLines(offset, 1);
	if (lines.empty() || lines[0].empty()) {
		tellScriptFault(kFaultOpcode + _currentOpcode, "Empty overlay text entry at offset %u", (uint)offset);
		return 0;
	}
	if (lines[0].size() > kMaxOverlayTextLength) {
		setScriptError(36);
		return 0;
	}
	GameViewAccess::addOverlayText(_engine, x, y, alignment, lines[0]);
	return 0;
}

int ScriptExecutor::scriptClearOverlayText() {
	GameViewAccess::clearOverlayTexts(_engine);
	return 0;
}

// --- The protagonist's talk (second generation) ---

int ScriptExecutor::scriptTalkTo() {
	scriptReadValue32();
	const int16 x = scriptReadCoord16();
	const int16 y = scriptReadCoord16();
	const Common::String voice = scriptReadFixedFileName();
	const uint16 offset = readUint16();
	const uint16 count = readUint16();
	const uint16 talkTime = scriptReadValue16();
	scriptSkipOpcodeRemainder(_currentOpcode);
	const uint16 actorId = (uint16)Scenes::instance().activeActorId;

	clearScriptError();
	// checkedObject expects an operand as scripts write it, so 1024 is added to the plain actor
	// number.
	GameObject *actor = checkedObject(1024u + actorId, true);
	if (!actor)
		return 1;
	if (!hasTalkingSlots(actor)) {
		setScriptError(6);
		return 1;
	}
	const Common::StringArray lines = readScriptLines(offset, count);
	_speaker = actorId;
	// With speech texts turned off the portrait is still shown, but with no lines.
	GameViewAccess::showSpeechAct(_engine, actorId, _speechEnabled ? lines : Common::StringArray(), Common::Point(x, y),
	                              false, true);
	// setCursorMode refreshes the view's cursor image itself.
	if (_mouseMode == Disabled)
		setCursorMode(*_engine, Walk);

	bool speaking = false;
	if (_soundEnabled && !voice.empty()) {
		const Common::String path = resolveAudioFilePath(voice, true);
		if (!path.empty()) {
			_engine->playAudioFile(Common::Path(path), true);
			// A file that was found may still fail to play. Asking here keeps the script from
			// waiting for a sound that never started; the frame wait below is used instead.
			speaking = _engine->isSpeechPlaying();
		} else {
			if (firstTellOfFile("talkTo " + voice))
				warning("talkTo: missing voice %s (looked in SPEECH/SOUNDFX)", voice.c_str());
		}
	}
	enterBlockingWaitCursor();
	if (speaking) {
		_engine->stopTextToSpeech();
		// The music is lowered under the voice, and the end of the sound, not a frame count, lets
		// the script go on.
		ViewServices::musicSetSmfDucked(true, _engine->_waveVolume);
		_soundWait = true;
		endFrameWait();
	} else {
		if (_speechEnabled)
			_engine->sayText(joinLinesWithSpaces(lines), 0, actorId);
		// A talk time from the script is used as it stands; 0 means that the text's length
		// decides, so 30 characters give 18 + 30 = 48 frames. The sum is capped at 0xFFFF because
		// the wait takes 16 bits and a longer text would wrap to a short wait.
		const uint32 frames = talkTime ? talkTime : kTalkFramesBase + totalCharacters(lines);
		startFrameWait((uint16)MIN<uint32>(frames, 0xFFFF));
	}
	return 2;
}

} // namespace Script
} // namespace Tovan
