#include "gui/message.h"
#include "common/debug.h"

namespace GUI {

namespace {
int g_headlessAnswer = -1;
Common::U32String g_lastMessage;
}

MessageDialog::MessageDialog(const Common::U32String &message, const Common::U32String &defaultButton,
                             const Common::U32String &altButton, const Common::U32String &altButton2)
	: _message(message), _defaultButton(defaultButton), _altButton(altButton), _altButton2(altButton2) {
}

int MessageDialog::runModal() {
	g_lastMessage = _message;
	logInfo("Message: %s [%s%s%s%s%s]", Common::String(_message).c_str(), Common::String(_defaultButton).c_str(),
	        _altButton.empty() ? "" : " | ", Common::String(_altButton).c_str(),
	        _altButton2.empty() ? "" : " | ", Common::String(_altButton2).c_str());
	int answer = kMessageOK;
	if (g_headlessAnswer == kMessageAlt && !_altButton.empty())
		answer = kMessageAlt;
	else if (g_headlessAnswer == kMessageAlt2 && !_altButton2.empty())
		answer = kMessageAlt2;
	return answer;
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
