#ifndef GUI_MESSAGE_H
#define GUI_MESSAGE_H

#include "common/str.h"

namespace GUI {

// The value runModal() answers.
enum {
	kMessageOK = 0,      // the default button
	kMessageAlt = 1,     // the alternative button
	kMessageAlt2 = 2     // the second alternative button
};

// A modal message with up to three buttons. Until the host has a dialog toolkit the dialog is
// shown nowhere: runModal() logs the text and the buttons and answers the default button (0),
// as if the user had pressed Return. A test can force another answer with setHeadlessAnswer.
class MessageDialog {
public:
	MessageDialog(const Common::U32String &message,
	              const Common::U32String &defaultButton = Common::U32String("OK"),
	              const Common::U32String &altButton = Common::U32String(),
	              const Common::U32String &altButton2 = Common::U32String());
	virtual ~MessageDialog() {}

	virtual int runModal();

	const Common::U32String &getMessage() const { return _message; }
	const Common::U32String &getDefaultButton() const { return _defaultButton; }
	const Common::U32String &getAltButton() const { return _altButton; }

	// The answer of every later headless runModal() whose dialog has that button (clamped to
	// the default button otherwise); -1 restores the default answer.
	static void setHeadlessAnswer(int answer);
	// The text of the last dialog run, for tests.
	static Common::U32String lastMessage();

private:
	Common::U32String _message, _defaultButton, _altButton, _altButton2;
};

// A message with a single OK button (same headless behaviour).
class TimedMessageDialog : public MessageDialog {
public:
	TimedMessageDialog(const Common::U32String &message, uint32 durationMillis)
		: MessageDialog(message, Common::U32String()), _duration(durationMillis) {}
	int runModal() override;
private:
	uint32 _duration;
};

} // End of namespace GUI

#endif
