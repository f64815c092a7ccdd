/*
 * Shows what characters say, text boxes, overlay texts and dialogue choices, and ends the script's
 * wait when the player answers. showSpeechAct stores the lines and lays out portrait and text, and
 * drawCurrentSpeaker and showStringBox later draw from that stored state. showDialogueChoice
 * builds on showSpeechAct and adds the line counts by which handleDialogueChoiceClick turns a
 * click into a choice. Measuring, drawing and clicking take line height and inset from the same
 * engine values, so the lines are hit where they are drawn.
 */
#include "common/debug.h"
#include "common/textconsole.h"
#include "tovan/characters.h"
#include "tovan/tovan.h"
#include "tovan/view1.h"
#include "tovan/view1_rules.h"
#include "tovan/view1_services.h"

namespace Tovan {

namespace {


// The text is in DOS code page 850 and is turned into UTF-8 only when asked; the separator stands
// between lines, not after the last.
Common::String joinLines(const Common::Array<Common::String> &lines, bool toUtf8) {
	Common::String out;
	for (uint i = 0; i < lines.size(); i++) {
		if (i)
			out += " | ";
		out += toUtf8 ? Common::U32String(lines[i], Common::kDos850).encode() : lines[i];
	}
	return out;
}

Common::String utf8(const Common::String &s) {
	return Common::U32String(s, Common::kDos850).encode();
}

} // End of anonymous namespace

// Resets any panel and choice left from before, so a caller that wants choices must set them after
// this call. The speaker may be null, and then there is no portrait and its width counts as 0.
void View1::showSpeechAct(uint16 speakerId, const Common::Array<Common::String> &lines,
                          const Common::Point &position, bool rightSide) {
	TovanEngine *engine = g_engine;
	_textLines = lines;
	_speechActShown = 1;
	_panelState = kPanelNone;
	_choiceCount = 0;

	_speechAct.speaker = getCharacterByIndex(speakerId);
	_speechAct.timed = 0;
	_speechAct.lines = lines;
	_speechAct.portraitPosition = position;
	_speechAct.rightSide = rightSide ? 1 : 0;

	int portraitWidth = 0;
	if (_speechAct.speaker) {
		const Common::ScopedPtr<AnimFrame> talking = _speechAct.speaker->getCurrentPortrait(false, 0);
		const Common::ScopedPtr<AnimFrame> silent = _speechAct.speaker->getCurrentPortrait(true, 0);
		// The wider of the talking and silent portraits sets the layout, so the text does not
		// shift when the speaker falls silent.
		portraitWidth = MAX<int>(talking ? talking->sprite.width : 0, silent ? silent->sprite.width : 0);
	}
	const SpeechLayout layout =
	    layoutSpeechAct(position, rightSide, engine->_text.measureStrings(lines), lines.size(),
	                    engine->dialogLineHeight(), engine->dialogPadW(), engine->dialogPadH(), portraitWidth,
	                    engine->portraitTextGap());

	uint total = 0;
	for (uint i = 0; i < lines.size(); i++)
		total += lines[i].size();
	_speechAct.portraitPosition = layout.portraitPosition;
	_speechAct.talking = _speechAct.speaker ? 1 : 0;
	// One count for each character, so lines of 5 and 3 characters give 8. The limit keeps the
	// value within 16 signed bits, and an empty text still gets 1.
	_speechAct.talkCounter = (int16)(total ? MIN<uint>(total, 0x7FFF) : 1);
	_textBoxPosition = layout.textPosition;

	debugC(kDebugScript,
	       "Layout speech act: speaker=%u rawPos=(%d,%d) rightSide=%u portraitBorderPos=(%d,%d) textBorderPos=(%d,%d) "
	       "textBorderSize=(%d,%d) text=\"%s\"",
	       (uint)speakerId, position.x, position.y, rightSide ? 1u : 0u, layout.portraitPosition.x,
	       layout.portraitPosition.y, layout.textPosition.x, layout.textPosition.y, layout.boxSize.x, layout.boxSize.y,
	       joinLines(lines, false).c_str());

	// Ends the wait at once and runs the interpreter before this method returns, so the state set
	// above may have changed by then.
	if (_autoClick) {
		handleTextBoxInput();
		engine->runScriptExecutor(false);
	}
}

void View1::drawCurrentSpeaker(Graphics::ManagedSurface &surface) {
	TovanEngine *engine = g_engine;
	Character *speaker = _speechAct.speaker;
	if (!speaker)
		return;
	// The mouth rests once the counter has run down to 0.
	const bool silent = _speechAct.talking && _speechAct.talkCounter <= 0;
	// The frames are read where they lie in the portraits' blobs; the two the frame is sized by
	// only for their sizes (each asked for in turn, as the sequencers move on when asked).
	AnimFrame shownCopy, other;
	uint16 w = 0, h = 0;
	const byte *pixels = nullptr;
	if (!speaker->currentPortrait(silent, 0, shownCopy, w, h, pixels))
		return;
	Common::Point at = _speechAct.portraitPosition;
	// On the Amiga the portrait is drawn at the position itself, without a border.
	if (!engine->isAmiga()) {
		uint16 tw = 0, th = 0, qw = 0, qh = 0;
		const byte *unused = nullptr;
		if (!speaker->currentPortrait(false, 0, other, tw, th, unused))
			tw = th = 0;
		if (!speaker->currentPortrait(true, 0, other, qw, qh, unused))
			qw = qh = 0;
		// The border fits both portraits, so it keeps its size when they alternate: 40 by 50 and
		// 44 by 48 give 44 by 50 before padding. A portrait that cannot be read counts as 0.
		const int bw = MAX<int>(tw, qw);
		const int bh = MAX<int>(th, qh);
		const int pad = engine->portraitBorderPad(), inset = engine->portraitContentInset();
		drawBorder(at, Common::Point((int16)(bw + pad), (int16)(bh + pad)), surface);
		at = Common::Point((int16)(at.x + inset), (int16)(at.y + inset));
	}
	drawSprite(at.x, at.y, w, h, pixels, surface, false, false, 0, false);
}

void View1::showStringBox(const Common::Array<Common::String> &lines) {
	TovanEngine *engine = g_engine;
	const int lineHeight = engine->dialogLineHeight();
	// The box's lines are measured and drawn with one index of the dialogue font.
	const Text &text = engine->_text;
	const GlyphIndex &font = *text.fontIndex(text.dialogueFont(), text._dialogueGlyphCount);
	const Common::Point size = boxExtent(Text::measureStrings(lines, font) + engine->dialogPadW(),
	                                     engine->_text.measureStringsVertically(lines, lineHeight) + engine->dialogPadH());
	const int inset = engine->dialogTextInset();
	StringBoxLog &log = _stringBoxLog;
	// The log texts are made anew only when something they depend on has changed, as the box is
	// drawn again frame after frame. Entry 0 describes the box and entry i + 1 is line i, hence
	// the size of one more than the lines.
	if (log.entries.size() != lines.size() + 1 || log.lines != lines || log.position != _textBoxPosition ||
	    log.size != size || log.inset != inset || log.lineHeight != lineHeight) {
		log.entries.clear();
		log.entries.push_back(Common::String::format("Render text box: lines=%u pos=(%d,%d) size=(%d,%d) text=",
		                                             lines.size(), _textBoxPosition.x, _textBoxPosition.y, size.x,
		                                             size.y) +
		                      "\"" + joinLines(lines, true) + "\"");
		for (uint i = 0; i < lines.size(); i++)
			log.entries.push_back(Common::String::format("%s text at (%d,%d): %s", "TextBox",
			                                             _textBoxPosition.x + inset,
			                                             _textBoxPosition.y + inset + (int)i * lineHeight,
			                                             utf8(lines[i]).c_str()));
		log.lines = lines;
		log.position = _textBoxPosition;
		log.size = size;
		log.inset = inset;
		log.lineHeight = lineHeight;
	}
	logText(log.entries[0]);
	Graphics::ManagedSurface surface = getSurface();
	drawBorder(_textBoxPosition, size, surface);
	// Only the lines that start on the surface are drawn (and logged): the rest could not show,
	// and a box taller than 16 bits of rows would otherwise wrap its later lines back onto it.
	const int firstY = _textBoxPosition.y + inset;
	const uint first = firstY < 0 && lineHeight > 0 ? (uint)((-firstY + lineHeight - 1) / lineHeight) : 0;
	for (uint i = first; i < lines.size(); i++) {
		const int y = firstY + (int)i * lineHeight;
		if (y >= surface.h || y < 0)
			break;
		logText(log.entries[i + 1]);
		renderText((uint16)(_textBoxPosition.x + inset), (uint16)y, lines[i], text.dialogueFont(),
		           text._dialogueGlyphCount, surface, false, true, &font);
	}
}

void View1::addOverlayTextEntry(const OverlayTextEntry &entry) {
	_overlayTexts.push_back(entry);
	redraw();
}

// An already empty list returns early and so asks for no redraw.
void View1::clearOverlayTextEntries() {
	if (_overlayTexts.empty())
		return;
	_overlayTexts.clear();
	redraw();
}

void View1::drawOverlayTextEntries() {
	const Text &t = g_engine->_text;
	// The overlay font is used when it has glyphs, otherwise the dialogue font; measuring and
	// drawing must use the same one for the alignment to hold.
	const bool overlay = t._overlayGlyphCount > 0;
	const GlyphData *table = overlay ? t.overlayFont() : t.dialogueFont();
	const uint16 count = overlay ? t._overlayGlyphCount : t._dialogueGlyphCount;
	for (uint i = 0; i < _overlayTexts.size(); i++) {
		const OverlayTextEntry &e = _overlayTexts[i];
		int x = e.x;
		// Alignment 1 ends the text at x and 2 centres it there: with x 160 and a width of 100 it
		// starts at 60 or 110.
		if (e.alignment == 1)
			x -= measureStringWithFont(e.text, table, count);
		else if (e.alignment == 2)
			x -= measureStringWithFont(e.text, table, count) / 2;
		// The start is cast to unsigned below, where a negative value would wrap far to the right.
		if (x < 0)
			x = 0;
		logText(Common::String::format("%s text at (%d,%d): %s", "Overlay", x, e.y, utf8(e.text).c_str()));
		renderStringWithFont((uint16)x, (uint16)e.y, e.text, table, count);
	}
}

// --- Dialogue choices and text boxes ---

void View1::showDialogueChoice(uint16 speakerId, const Common::Array<Common::Array<Common::String> > &choices,
                               const Common::Point &position, bool rightSide) {
	Common::Array<Common::String> lines;
	Common::String spoken;
	for (uint i = 0; i < choices.size(); i++) {
		if (!spoken.empty())
			spoken += ". ";
		// Choices are numbered from 1, as triggerDialogueChoice expects. The choices Yes and No
		// are spoken as "1: Yes . 2: No ".
		spoken += Common::String::format("%u: ", i + 1);
		for (uint k = 0; k < choices[i].size(); k++) {
			lines.push_back(choices[i][k]);
			spoken += choices[i][k] + " ";
		}
	}
	g_engine->sayText(spoken, 0, speakerId);
	showSpeechAct(speakerId, lines, position, rightSide);
	_dialogueChoiceShown = 1;
	_choiceCount = (uint16)choices.size();
	_choiceLineCounts.clear();
	for (uint i = 0; i < choices.size(); i++)
		_choiceLineCounts.push_back((uint16)choices[i].size());
}

// Only stores the result for the script and does not run it.
void View1::triggerDialogueChoice(byte n) {
	Script::ScriptExecutor *se = g_engine->_scriptExecutor.get();
	if (n == 0 || n > _choiceCount) {
		warning("Ignoring dialogue choice %u without an active matching choice UI", (uint)n);
		return;
	}
	// Choice n is at place n - 1 of the ids; where the script gave no id for it, the number n
	// itself is the result.
	const uint32 script = n - 1u < se->_dialogueChoiceIds.size() ? se->_dialogueChoiceIds[n - 1] : n;
	se->_dialogueResult = script;
	debugC(kDebugScript, "triggerDialogueChoice: index=%u scriptIndex=%u executing=%d", (uint)n, script,
	       se->isExecuting() ? 1 : 0);
}

// Takes y before x. False means that no choice was hit, and the choices then stay open.
bool View1::handleDialogueChoiceClick(int16 clickY, int16 clickX) {
	TovanEngine *engine = g_engine;
	const int lineHeight = engine->dialogLineHeight();
	// The height is a divisor below, so 0 must not get past here.
	if (lineHeight <= 0)
		return false;
	const int w = engine->_text.measureStrings(_textLines);
	const int h = engine->_text.measureStringsVertically(_textLines, lineHeight);
	const int inset = engine->dialogTextInset();
	const int firstLineY = _textBoxPosition.y + inset;
	if (clickX < _textBoxPosition.x + inset || clickY < firstLineY ||
	    clickX > _textBoxPosition.x + engine->dialogPadW() + w - inset ||
	    clickY > _textBoxPosition.y + engine->dialogPadH() + h - inset)
		return false;
	const int line = (clickY - firstLineY) / lineHeight;
	debugC(kDebugScript, "handleDialogueChoiceClick: clickY=%d firstLineY=%d relY=%d lineHeight=%d clickedLine=%d",
	       clickY, firstLineY, clickY - firstLineY, lineHeight, line);
	const uint16 choice = choiceAtLine(_choiceLineCounts, line);
	if (!choice)
		return false;
	_dialogueChoiceShown = 0;
	triggerDialogueChoice((byte)choice);
	return true;
}

namespace {

// Speech is stopped before asking what still plays. A sample that goes on playing keeps both the
// sound wait and the lowered music.
void endTextWait() {
	TovanEngine *engine = g_engine;
	Script::ScriptExecutor *se = engine->_scriptExecutor.get();
	se->_uiWait = false;
	ViewServices::stopSpeech();
	if (!ViewServices::isSamplePlaying() && !ViewServices::isSpeechPlaying()) {
		se->_soundWait = false;
		ViewServices::musicSetSmfDucked(false, 50);
	}
}

} // End of anonymous namespace

// Ends the wait but does not run the script; showSpeechAct does that itself after calling this.
void View1::handleTextBoxInput() {
	_textBoxShown = 0;
	endTextWait();
	redraw();
}

void View1::dismissDialoguePanel() {
	_speechActShown = 0;
	endTextWait();
	redraw();
}

} // End of namespace Tovan
