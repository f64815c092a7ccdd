/*
 * Shows a modal message with up to three buttons and turns the chosen button into the run's
 * result. The constructor makes the buttons, open() sets a result before anything is shown, and a
 * button command or cancel() replaces it and closes the dialog. Layout wraps the message into
 * lines that drawing then reads, so it has to run first. The forced answer and the last message
 * are shared by all message dialogs.
 */
#include "gui/message.h"
#include "common/debug.h"
#include "gui/painter.h"

namespace GUI {

namespace {
int g_headlessAnswer = -1;
// Commands of the three buttons: the base value plus the button's number.
const uint32 kButtonCmd = 0x4D534730;  // 'MSG0'

Common::U32String g_lastMessage;
}

MessageDialog::MessageDialog(const Common::U32String &message, const Common::U32String &defaultButton,
                             const Common::U32String &altButton, const Common::U32String &altButton2)
	: Dialog("MessageDialog"), _message(message), _defaultButton(defaultButton), _altButton(altButton),
	  _altButton2(altButton2) {
	const Common::U32String *labels[3] = { &_defaultButton, &_altButton, &_altButton2 };
	for (uint32 i = 0; i < 3; ++i) {
		// The default button exists even with an empty label. An empty alternative is skipped
		// without renumbering: with only the second alternative given, its button still answers 2.
		if (i == 0 || !labels[i]->empty())
			new ButtonWidget(this, Common::String::format("MessageDialog.Button%u", i), *labels[i],
			                 Common::U32String(), kButtonCmd + i);
	}
}

int MessageDialog::runModal() {
	return Dialog::runModal();
}

void MessageDialog::handleCommand(GuiObject *sender, uint32 cmd, uint32 data) {
	if (cmd >= kButtonCmd && cmd < kButtonCmd + 3) {
		setResult((int)(cmd - kButtonCmd));
		close();
		return;
	}
	Dialog::handleCommand(sender, cmd, data);
}

void MessageDialog::open() {
	g_lastMessage = _message;
	logInfo("Message: %s [%s%s%s%s%s]", Common::String(_message).c_str(), Common::String(_defaultButton).c_str(),
	        _altButton.empty() ? "" : " | ", Common::String(_altButton).c_str(),
	        _altButton2.empty() ? "" : " | ", Common::String(_altButton2).c_str());
	int answer = kMessageOK;
	// A forced answer counts only when its button exists; forcing 2 on a dialog with one button
	// gives 0.
	if (g_headlessAnswer == kMessageAlt && !_altButton.empty())
		answer = kMessageAlt;
	else if (g_headlessAnswer == kMessageAlt2 && !_altButton2.empty())
		answer = kMessageAlt2;
	setResult(answer);
}

void MessageDialog::cancel() {
	setResult(_altButton.empty() ? kMessageOK : kMessageAlt);
	close();
}

void MessageDialog::layoutWidgets(int screenW, int screenH) {
	const int margin = 8, spacing = 6;
	const Graphics::Font &font = dialogFont();
	Common::Array<Widget *> buttons;
	int buttonsW = 0;
	for (Widget *c : getChildren()) {
		// The cast relies on every child being a ButtonWidget, as the constructor makes them.
		buttons.push_back(c);
		buttonsW += MAX(60, buttonWidth(*(ButtonWidget *)c)) + spacing;
	}
	// The text takes up to the screen's width less the margins; the box is as wide as its
	// widest line or the buttons.
	const int maxText = MAX(40, screenW - 4 * margin);
	_lines.clear();
	const int textW = font.wordWrapText(_message, maxText, _lines);
	const int lineH = font.getFontHeight() + 1;
	// Lines that do not fit are dropped, but one is kept at least. With a font height of 8 and a
	// screen 200 high, (200 - 24 - 12) / 9 leaves 18 lines.
	const int shownLines = MIN<int>((int)_lines.size(), MAX(1, (screenH - 3 * margin - dialogRowHeight()) / lineH));
	_lines.resize(shownLines);
	const int w = MAX(textW, buttonsW) + 2 * margin;
	centreOn(screenW, screenH, w, 2 * margin + shownLines * lineH + spacing + dialogRowHeight());
	_textTop = margin;
	layoutButtonRow(buttons, _h - margin - dialogRowHeight(), 60);
}

void MessageDialog::drawContents(DialogPainter &painter) const {
	const int lineH = painter.lineHeight() + 1;
	for (uint i = 0; i < _lines.size(); ++i) {
		const int y = getAbsY() + _textTop + (int)i * lineH;
		painter.text(_lines[i], Common::Rect(getAbsX() + 8, y, getAbsX() + _w - 8, y + lineH), kDialogText,
		             Graphics::kTextAlignCenter);
	}
}

void MessageDialog::setHeadlessAnswer(int answer) {
	g_headlessAnswer = answer;
}

Common::U32String MessageDialog::lastMessage() {
	return g_lastMessage;
}

void TimedMessageDialog::handleTickle(uint32 elapsedMillis) {
	if (elapsedMillis >= _duration) {
		setResult(kMessageOK);
		close();
	}
}

int TimedMessageDialog::runModal() {
	(void)_duration;
	// The result is ignored, so a timeout, a click and Escape all answer kMessageOK.
	MessageDialog::runModal();
	return kMessageOK;
}

} // End of namespace GUI
