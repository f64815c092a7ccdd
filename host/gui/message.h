#ifndef GUI_MESSAGE_H
#define GUI_MESSAGE_H

#include "common/str.h"
#include "gui/dialogs.h"

namespace GUI {

// The value runModal() answers.
enum {
	kMessageOK = 0,      // the default button
	kMessageAlt = 1,     // the alternative button
	kMessageAlt2 = 2     // the second alternative button
};

// A modal message with up to three buttons, run through the GuiManager (which is active while
// it runs). When it opens it logs the text and the buttons and takes the headless answer: the
// default button (0), as if the user had pressed Return, unless a test forced another answer
// with setHeadlessAnswer. A dialog runner of the back end may then let the user pick a button
// (the buttons are child widgets "MessageDialog.Button0" to "MessageDialog.Button2" whose clicks
// close the dialog with their number). Shown, the text is wrapped over the buttons' row; the
// default button has the focus first, and Escape answers the alternative button (the default
// one when there is none).
class MessageDialog : public Dialog {
public:
	MessageDialog(const Common::U32String &message,
	              const Common::U32String &defaultButton = Common::U32String("OK"),
	              const Common::U32String &altButton = Common::U32String(),
	              const Common::U32String &altButton2 = Common::U32String());
	~MessageDialog() override {}

	int runModal() override;
	void handleCommand(GuiObject *sender, uint32 cmd, uint32 data) override;

	const Common::U32String &getMessage() const { return _message; }
	const Common::U32String &getDefaultButton() const { return _defaultButton; }
	const Common::U32String &getAltButton() const { return _altButton; }

	// The answer of every later headless runModal() whose dialog has that button (clamped to
	// the default button otherwise); -1 restores the default answer.
	static void setHeadlessAnswer(int answer);
	// The text of the last dialog run, for tests.
	static Common::U32String lastMessage();

	void cancel() override;

protected:
	void open() override;
	void layoutWidgets(int screenW, int screenH) override;
	void drawContents(DialogPainter &painter) const override;

private:
	Common::U32String _message, _defaultButton, _altButton, _altButton2;
	// The message as laid out: its lines and where the first one starts.
	Common::U32StringArray _lines;
	int _textTop = 0;
};

// A message with a single OK button (same headless behaviour); shown, it also closes by itself
// after its duration.
class TimedMessageDialog : public MessageDialog {
public:
	TimedMessageDialog(const Common::U32String &message, uint32 durationMillis)
		: MessageDialog(message, Common::U32String()), _duration(durationMillis) {}
	int runModal() override;
	void handleTickle(uint32 elapsedMillis) override;
private:
	uint32 _duration;
};

} // End of namespace GUI

#endif
