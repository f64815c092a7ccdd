#include "gui/message.h"
#include "common/debug.h"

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
	if (g_headlessAnswer == kMessageAlt && !_altButton.empty())
		answer = kMessageAlt;
	else if (g_headlessAnswer == kMessageAlt2 && !_altButton2.empty())
		answer = kMessageAlt2;
	setResult(answer);
}

void MessageDialog::setHeadlessAnswer(int answer) {
	g_headlessAnswer = answer;
}

Common::U32String MessageDialog::lastMessage() {
	return g_lastMessage;
}

int TimedMessageDialog::runModal() {
	(void)_duration;
	MessageDialog::runModal();
	return kMessageOK;
}

} // End of namespace GUI
