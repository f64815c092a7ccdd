#ifndef VELTRINK_UI_H
#define VELTRINK_UI_H

// The game core's user interface on the console screen: the dialog box, the verbs tab with its
// two pages and highlight bar, the letter keyboard and phone keypad that take its place when
// the game wants a typed word, the flash light the player moves over a dark picture while the
// verbs are offered, and the interface's block of a save. Everything is a step machine that a
// frame advances by one step.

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
	// source, a text that outlives them, names their file in the errors of their printing.
	void setScriptTextResource(const uint8 *text, uint32 size, const char *source = nullptr) {
		_scriptTextResource = text;
		_scriptTextSize = size;
		_scriptTextSource = source;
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

	// One frame of opening the verbs tab (or the keyboard that replaces it), and one frame of
	// its prompt; true when done. The prompt's answer is then getSelectedVerb.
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
	// Why canSaveHere is false, for the player; null when it is true.
	const char *whyNoSaveHere() const;

	void saveState(Common::WriteStream *stream, SaveFlags flags) const;
	void loadState(Common::ReadStream *stream, SaveFlags flags);
	// Reads the block at the stream's position and tells whether it is whole; nothing changes.
	bool checkState(Common::ReadStream *stream, SaveFlags flags) const;

	// What the mouse control lays its regions by: the two step machines, the tab's rows and
	// pages, and the highlighted row and key.
	int16 dialogStep() const { return _progress1; }
	uint16 verbsStep() const { return _progress2; }
	uint8 rowCount() const { return _rowCount; }
	uint8 pageRows() const { return _pageRows; }
	uint8 pageMode() const { return _pageMode; }
	uint8 page2WrapRow() const { return _page2WrapRow; }
	int8 hilite() const { return _hilite; }
	uint8 keyIndex() const { return _keyIndex; }
	// The typed cells (0 none) and the cursor's cell.
	const uint8 *typed() const { return _typed; }
	int16 inputPos() const { return _inputPos; }

	static const int kTypedBytes = 30;

private:
	// Steps of the verbs tab and the keyboards, and the flag bits above them.
	enum {
		kIdle = 0xFFFF,
		kStepPrompt = 100,
		kStepInput = 103,
		kStepClose = 104,
		kStepSwapPage = 109,
		kStepKeyPress = 256,
		kStepKeyType = 257,
		kStepPrint = 512,
		kFlagAnswerTyped = 0x80,
		kFlagKeyPress = 0x100,
		kFlagPrinting = 0x200,
		kFlagWaitKeySprite = 0x400,
		kFlagResultAfterWait = 0x800
	};

	void printDialogStringHead();
	void printDialogStringBody();
	bool checkStringPrintProgress();
	bool waitWithCursorAnim(uint16 pressed);
	// The transition that opens a page of the box for the verb area type.
	void openPageTransition();
	// The byte at index i of the current dialog text; the text end past the script's texts.
	uint8 textByte(uint32 i) const;
	// The byte at offset of the script's texts; the end code past them.
	uint8 scriptTextByte(uint32 offset) const;

	// The interface block of a save as read, before any of it is applied.
	struct SavedBlock {
		uint16 verbInterfaceMode, interpreterMode, videoPhoneMode, inputStringLength;
		uint8 verbIndex, hilite;
		uint8 keyboardTransitionByte;
		bool keyboardTransition;
		FlashLightStatus flashLight;
	};
	static bool readBlock(Common::ReadStream *stream, SaveFlags flags, SavedBlock &block);
	// Whether the block is of a state the interface can be in when a save of those flags is made.
	static bool blockIsPossible(const SavedBlock &block, SaveFlags flags);

	// Commands for the queue, each started at once: the command word, then no operand, one
	// word or a 32-bit address.
	void queueCommand(uint16 command, int operandWords = 0, uint32 operand = 0);
	void queuePrint(uint32 address);
	void queueSelectionSound();

	bool isKeyboard() const { return _verbInterfaceMode == kModePhoneKeypad || _verbInterfaceMode == kModeLetterKeyboard; }
	bool sentenceEmpty() const { return !_scriptSentenceArray || _scriptSentenceArray->pos() == 0; }
	uint8 verbCount() const { return _scriptVerbsArray ? _scriptVerbsArray->pos() : 0; }
	void setPageLayout();
	// Verbs tab steps, and the keyboards'; each answers whether the opening is done.
	bool drawVerbsTab();
	bool drawKeyboard();
	bool closeVerbsTab();
	bool closeKeyboard();

	// The verbs tab.
	uint8 drawVerb(uint8 row);
	void printVerbJob(uint8 row);
	void drawHiliteVerb(bool on);
	void verbTabSwapPage();
	void verbSelect();
	void verbsTabHandleInput(const InputState &input);
	void handleFlashLight(uint16 held);
	void moveHiliteVerb(uint8 pressed);

	// The keyboards.
	uint8 keyAt(int index, bool &inside) const;
	bool verbsTabMoveHilite(int &index);
	void moveKeyHilite(int step);
	void adjustHilitePos();
	bool verbSelect2();
	bool verbSelect2checkSelection(uint16 offset) const;
	void verbSelect2setResult();
	// The pressed-key sprite over the delete or the end key of the letter keyboard.
	void pressSpecialKey(int16 x, long frame, bool hideHilite);
	void virtKeybStart();
	void virtKeybPrint();
	void virtKeybBackspace();
	// Deletes the character before the cursor (or under it on the last place); false when
	// there was none.
	bool deleteTyped();
	bool drawUnderscoreString();
	void drawUnderscoreCursor();
	void printCursorJob(uint8 x, uint8 color);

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
	const char *_scriptTextSource = nullptr;
	const char *_verbJobSource = nullptr; // the file of the verb text in _verbJob
	// The dialog text after translation, and whether it is the script's own.
	const uint8 *_text;
	bool _textIsScripts;
	uint8 _controllerConfig;
	int16 _progress1;
	uint16 _interpreterMode;
	uint8 _page1MoreRow;
	uint8 _page2Offset;
	uint8 _page1LastRow;
	uint8 _page2WrapRow;
	uint8 _verbIndex;
	uint8 _pageRows;
	uint8 _pageMode;
	uint16 _videoPhoneMode;
	uint8 _inputX;
	int16 _inputPos;
	uint16 _inputStringLength;
	uint8 _cursorBlink;
	uint8 _cursorTimer;
	int8 _selectedVerb;
	uint8 _keyIndex;
	uint8 _keyRowWidth;
	uint8 _keyBaseX;
	uint8 _keyBaseY;
	uint8 _lastHilite;
	uint8 _restoreHilite;
	int8 _hilite;
	uint8 _rowCount;
	uint8 _verbJob[50];
	uint8 _cursorJob[12];
	uint8 _typed[kTypedBytes];
	ResourcePointer _keyLayout;
	uint16 _verbInterfaceMode;
	int16 _keySpriteX;
	int16 _keySpriteY;
	bool _keyboardTransition;
	ScriptArray *_scriptVerbsArray;
	ScriptArray *_scriptSentenceArray;
	uint16 _progress2;
	FlashLightStatus _flashLight;
};

} // End of namespace Veltrink

#endif
