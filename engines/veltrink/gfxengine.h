#ifndef VELTRINK_GFXENGINE_H
#define VELTRINK_GFXENGINE_H

// The console presentation's front: the one object through which the game core reaches the
// screen. It owns the shared graphics state, the frame buffer, the two mouse cursors and the
// four parts (animator, palette, text renderer, transition manager), runs the module's
// graphics scripts, resets parts of the presentation by a bit mask and renders the frames.

#include "common/array.h"
#include "common/ptr.h"

#include "veltrink/gfxparts.h"
#include "veltrink/presentation.h"

namespace Veltrink {

class ConsoleGraphics : public GraphicsEngine {
public:
	enum MouseCursorType { kCursorCrossHair = 0, kCursorLightGun = 1, kCursorNone = -1 };

	ConsoleGraphics(GfxPartFactory &factory, const Graphics::PixelFormat *format, OSystem *system,
	                Common::Platform platform, const VMInfo &vmInfo, SoundEngine *sound, bool aspectRatio);
	~ConsoleGraphics() override;

	void setAnimParameter(uint8 slot, int parameter, long value) override;
	long getAnimParameter(uint8 slot, int parameter) const override;
	uint8 getAnimScriptByte(uint8 slot, int offset) const override;
	void animCopySpec(uint8 src, uint8 dst) override;
	void enqueuePaletteEvent(ResourcePointer events) override;
	void enqueueDrawCommands(ResourcePointer commands) override;
	void reset(uint8 mask) override;
	uint16 frameCount() const override { return _state.frameCount(); }
	void setVar(uint8 index, uint8 value) override { _state.setVar(index, value); }
	uint8 getVar(uint8 index) const override { return _state.getVar(index); }
	bool busy(int kind) const override;
	void updateAnimations() override;
	void updateText() override;
	void nextFrame() override;
	int displayBootLogoFrame(int frame) override;
	void transitionCommand(uint8 command) override;
	uint16 screenWidth() const override;
	uint16 screenHeight() const override;
	uint16 realScreenWidth() const override;
	uint16 realScreenHeight() const override;
	void setTextFont(const uint8 *glyphs, uint32 glyphBytes, const uint8 *widths, uint32 widthCount) override;
	void initAnimations(ResourcePointer records, uint16 length, bool flag) override;
	void setAnimGroupParameter(uint8 slot, int parameter, long value) override;
	bool testAnimParameterFlags(uint8 slot, int parameter, int mask) const override;
	void clearAnimParameterFlags(uint8 slot, int parameter, int mask) override;
	void addAnimParameterFlags(uint8 slot, int parameter, int mask);
	bool isTextInQueue() const override;
	void printText(const uint8 *text, const char *source = nullptr) override;
	void setTextPrintDelay(uint16 delay);
	void runScript(ResourcePointer data, int index) override;
	bool holdsScript(const uint8 *module, uint32 size, int index) const override;
	void resetTextFields() override;
	void clearTextInputLine() override;
	void saveState(Common::WriteStream *stream, uint16 flags) override;
	void loadState(Common::ReadStream *stream, uint16 flags) override;
	bool checkState(Common::ReadStream *stream, uint16 flags) const override;
	void postLoadProcess() override;
	void toggleMouseCursor(int type) override;
	uint8 getVerbAreaType() const override { return _verbAreaType; }
	bool transitionStateBusy() const override;
	bool isVerbsTabActive() const override;
	void setScrollStep(uint8 mode, int16 value) override;
	void updateSaveLoadDialog(SaveInfo &info) override;

	// The cursor's pulse, advanced once a frame; force sets the cursor colours even without a pulse.
	void updateMouseCursorPalette(bool force);
	const GfxState &state() const { return _state; }
	const Common::Array<uint8> &animSaveLoadData() const { return _animSaveLoadData; }
	uint8 cursorLevel() const { return _cursorLevel; }
	int cursorType() const { return _cursorType; }

	struct Cursor {
		Cursor() : width(0), height(0), hotX(0), hotY(0) {}
		uint8 width, height, hotX, hotY;
		Common::Array<uint8> pixels; // 0 transparent, 255 the cursor colour
	};
	// Cursor 0 the cross-hair, 1 the light-gun sight.
	const Cursor &cursor(int n) const { return _cursors[n]; }

private:
	void restoreDefaults();
	void restoreDefaultsExt();
	void createMouseCursors(bool both);
	// Hands the host's screen the rows of _screen the animator's last frame wrote.
	void showChangedRows();

	// A graphics script record's handler, given the pointer at its data and the data's length.
	typedef void (ConsoleGraphics::*ScriptOp)(const ResourcePointer &data, uint8 length);
	void opPaletteEvent(const ResourcePointer &data, uint8 length);
	void opLoadData(const ResourcePointer &data, uint8 length);
	void opInitAnimations(const ResourcePointer &data, uint8 length);
	void opLinkAnimations(const ResourcePointer &data, uint8 length);
	void opVerbAreaType(const ResourcePointer &data, uint8 length);
	void opPlaneMode(const ResourcePointer &data, uint8 length);
	void opInitDataArg(const ResourcePointer &data, uint8 length);
	static const ScriptOp kScriptOps[10];

	GfxState _state;
	uint8 _bytesPerPixel;
	uint8 _initDataArg;
	uint8 _verbAreaType;
	Common::Array<uint8> _animSaveLoadData;
	Common::Array<uint8> _pendingSlotRecords; // empty: none
	uint8 _transitionPostLoadPending;
	OSystem *_system;
	// Declared so that the animator goes first, the text renderer last.
	Common::ScopedPtr<TextRenderer> _text;
	Common::Array<uint8> _screen;
	Common::ScopedPtr<TransitionManager> _transitions;
	Common::ScopedPtr<Palette> _palette;
	Common::ScopedPtr<Animator> _animator;
	Cursor _cursors[2];
	uint8 _cursorMinDefault, _cursorMax, _cursorMin;
	int8 _cursorType;
	uint8 _cursorLevel;
	int8 _cursorStep;
};

} // End of namespace Veltrink

#endif
