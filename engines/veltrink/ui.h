#ifndef VELTRINK_UI_H
#define VELTRINK_UI_H

// The game core's user interface on the console screen: the verbs tab and its keyboards'
// modes, the flash light the player moves over a dark picture while the verbs are offered, and
// the interface's block of a save.

#include "common/stream.h"
#include "common/types.h"

#include "veltrink/resource.h"
#include "veltrink/script.h"

namespace Veltrink {

class FanTranslationHandler;
class GraphicsEngine;

class UI {
public:
	// The flash light: the held buttons while it moves, its place in 16.16 fixed-point pixels
	// from the centre, and the byte of the object under it.
	struct FlashLightStatus {
		FlashLightStatus() : status(0), x(0), y(0), object(0) {}
		uint16 status;
		int32 x;
		int32 y;
		uint8 object;
	};

	enum VerbInterfaceMode {
		kModeVerbs = 0,
		kModeFlashLight = 1,
		kModePhoneKeypad = 2,
		kModeLetterKeyboard = 3
	};

	// scd: the resident block, which holds the interface's tables. None of the links is owned.
	UI(GraphicsEngine *gfx, CmdQueue *queue, const ResourcePointer *scd, FanTranslationHandler *translator);

	// One frame of the dialog box: opens it, prints the text page by page under the speaker's
	// name and waits for the select button at each page's end; true once it has closed.
	// pressed: this frame's mapped buttons.
	bool displayDialog(int dialogNumber, int textOffset, uint16 pressed);
	// The texts of the script just loaded, size bytes; a text that runs past them ends there.
	void setScriptTextResource(const uint8 *text, uint32 size) {
		_scriptTextResource = text;
		_scriptTextSize = size;
	}

	int8 getSelectedVerb() const { return _selectedVerb; }
	void resetVerbSelection() { _verbIndex = 0; }
	void setScriptVerbsArray(ScriptArray *verbs) { _scriptVerbsArray = verbs; }
	void setScriptSentenceArray(ScriptArray *sentence) { _scriptSentenceArray = sentence; }
	void setInterpreterMode(uint16 mode) { _interpreterMode = mode; }
	void setVideoPhoneMode(uint16 mode) { _videoPhoneMode = mode; }
	void setInputStringLength(uint16 length) { _inputStringLength = length; }
	void setHeadLineYOffset(int16 offset) { _headLineYOffset = offset; }
	void setControllerConfig(uint8 config) { _controllerConfig = config; }
	// Mode 1 also puts the flash light at the centre.
	void setVerbInterfaceMode(uint16 mode);
	uint16 verbInterfaceMode() const { return _verbInterfaceMode; }
	const FlashLightStatus &getFlashLightStatus() const { return _flashLight; }

	// One frame of opening the verbs tab, and one frame of its prompt; true when done.
	bool drawVerbs();
	bool verbsTabInputPrompt(const InputState &input);

	// Once a frame: in flash-light mode the light trembles by a pixel.
	void moveFlashLight();
	// Moves the light by one of the two offsets (16.16); a step that would leave the picture
	// leaves it where it is.
	void moveFlashLight(int32 dx, int32 dy);
	// The object byte of the 4-pixel cell in the resident map of 36 by 20 cells.
	uint8 checkFlashLightPos(int16 column, int16 row) const;

	// The verb menu waits for input, outside the keyboards and the video phone.
	bool canSaveHere() const;

	void saveState(Common::WriteStream *stream, SaveFlags flags) const;
	void loadState(Common::ReadStream *stream, SaveFlags flags);

private:
	void printDialogStringHead();
	void printDialogStringBody();
	bool checkStringPrintProgress();
	bool waitWithCursorAnim(uint16 pressed);
	// The transition that opens a page of the box for the verb area type.
	void openPageTransition();
	// The byte at index i of the current dialog text; the text end past the script's texts.
	uint8 textByte(uint32 i) const;

	GraphicsEngine *_gfx;
	CmdQueue *_queue;
	const ResourcePointer *_scd;
	FanTranslationHandler *_translator;

	uint8 _dialogColor;
	uint8 _dialogLineY;
	int16 _headLineYOffset;
	uint8 _speaker;
	uint8 _lineEnd;
	bool _textEnded;
	uint16 _textPos;
	uint16 _dialogNumber;
	int16 _textStart;
	uint16 _textBase;
	uint8 _cursorFrame;
	uint8 _cursorDelay;
	uint8 _printBuffer[256];
	const uint8 *_scriptTextResource;
	uint32 _scriptTextSize;
	// The dialog text after translation, and whether it is the script's own.
	const uint8 *_text;
	bool _textIsScripts;
	uint8 _controllerConfig;
	int16 _progress1;
	uint16 _interpreterMode;
	uint8 _verbIndex;
	uint16 _videoPhoneMode;
	uint16 _inputStringLength;
	int8 _selectedVerb;
	uint8 _lastHilite;
	uint8 _restoreHilite;
	uint16 _verbInterfaceMode;
	bool _keyboardTransition;
	ScriptArray *_scriptVerbsArray;
	ScriptArray *_scriptSentenceArray;
	uint16 _progress2;
	FlashLightStatus _flashLight;
};

} // End of namespace Veltrink

#endif
