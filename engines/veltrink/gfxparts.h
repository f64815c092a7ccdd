#ifndef VELTRINK_GFXPARTS_H
#define VELTRINK_GFXPARTS_H

// The four parts of the console presentation as the graphics engine sees them, the shared
// graphics state they all hold, and the factory that makes them for a platform.

#include "common/platform.h"
#include "common/stream.h"
#include "common/types.h"
#include "graphics/pixelformat.h"

#include "veltrink/records.h"
#include "veltrink/resource.h"
#include "veltrink/scrollstate.h"

class PaletteManager;

namespace Graphics {
class SegaRenderer;
}

namespace Veltrink {

class SoundEngine;
struct SaveInfo;

// The 13 graphics variables and the frame counter the parts share.
class GfxState {
public:
	enum { kVarCount = 13 };

	explicit GfxState(const VMInfo &vmInfo);

	uint8 getVar(uint8 var) const;
	void setVar(uint8 var, uint8 value);
	void setFlag(uint8 var, uint8 bit);
	void clearFlag(uint8 var, uint8 bit);
	bool testFlag(uint8 var, uint8 bit) const;

	uint16 frameCount() const { return _frameCounter; }
	void nextFrame() { _frameCounter++; }

	uint16 getDropFrames() const { return _vmInfo.droppedFrames; }
	uint16 frameCount2() const { return _vmInfo.moduleTicks; }
	uint32 getAudioSync() const { return _vmInfo.cdaTime; }

private:
	uint8 _vars[kVarCount];
	uint16 _frameCounter;
	const VMInfo &_vmInfo;
};

class Palette {
public:
	virtual ~Palette() {}
	virtual bool enqueueEvent(const ResourcePointer &events) = 0;
	virtual void processEventQueue() = 0;
	virtual void clearEvents() = 0;
	virtual void setDefaults(int mode) = 0;
	virtual void update() = 0;
	// Colours 0-63 as RGB byte triples, as the renderer draws them.
	virtual const uint8 *getSystemPalette() const = 0;
	// The palette block of a save; a load takes effect with postLoadProcess.
	virtual void saveState(Common::WriteStream *stream) const = 0;
	virtual void loadState(Common::ReadStream *stream) = 0;
	// Reads the block and tells whether loadState would take it whole; nothing changes.
	virtual bool checkState(Common::ReadStream *stream) const = 0;
	virtual void postLoadProcess() = 0;
	// While blocked the screen's colours stay black.
	virtual void block() = 0;
	virtual void unblock() = 0;
	// Colours by their three 4-bit components (blue, green, red): preset palettes for the four
	// lines (0xFF keeps a line), single colours, steps of a colour.
	virtual void selectPalettes(uint32 presets) = 0;
	virtual void getPresetColor(int preset, int index, uint8 &c1, uint8 &c2, uint8 &c3) const = 0;
	virtual void setColor(int index, uint8 c1, uint8 c2, uint8 c3) = 0;
	virtual void getColor(int index, uint8 &c1, uint8 &c2, uint8 &c3) const = 0;
	virtual void adjustColor(int index, int8 d1, int8 d2, int8 d3) = 0;
	// Called by the renderer between lines while it draws a frame.
	virtual void hINTCallback(Graphics::SegaRenderer *renderer) = 0;
};

class TransitionManager {
public:
	virtual ~TransitionManager() {}
	virtual void doCommand(uint8 command) = 0;
	virtual void clear() = 0;
	virtual void scroll_setDirectionAndSpeed(uint8 scroller, int16 value) = 0;
	virtual void scroll_setSingleStep(uint8 scroller, int16 value) = 0;
	// The transition-busy and verbs-tab bytes of the scroll state.
	virtual bool transitionBusy() const = 0;
	virtual bool verbsTabActive() const = 0;
	// One frame of scrolling and line effects; true when the scroll registers are to be
	// written again.
	virtual bool nextFrame() = 0;
	virtual const ScrollState &scroll_getState() const = 0;
	// Called by the renderer between lines while it draws a frame.
	virtual void hINTCallback(Graphics::SegaRenderer *renderer) = 0;
	// The transition block of a save; flags: SaveFlags of the game core.
	virtual void saveState(Common::WriteStream *stream, uint16 flags) const = 0;
	virtual void loadState(Common::ReadStream *stream, uint16 flags) = 0;
	// Reads the block and tells whether loadState would take it whole; nothing changes.
	virtual bool checkState(Common::ReadStream *stream, uint16 flags) const = 0;
	virtual void postLoadProcess() = 0;
};

class Animator {
public:
	virtual ~Animator() {}
	// Starts loading graphics data from a load list.
	virtual void initData(const ResourcePointer &data, uint8 arg) = 0;
	virtual void initAnimations(const ResourcePointer &records, uint16 length, bool flag) = 0;
	virtual void linkAnimations(const ResourcePointer &records, uint16 length) = 0;
	virtual void setPlaneMode(uint16 mode) = 0;
	// 0: all 64 slots; 1: all but slot 0 and protected slots.
	virtual void clearAnimations(int mode) = 0;
	virtual void clearDrawCommands() = 0;
	virtual bool enqueueDrawCommands(const ResourcePointer &commands) = 0;
	virtual void updateAnimations() = 0;
	// Renders the console picture into screen (real width x real height pixels). The screen
	// holds the last picture the animator drew into it: only rows that differ are written.
	virtual void updateScreen(uint8 *screen) = 0;
	virtual int drawBootLogoFrame(uint8 *screen, int frame) = 0;
	// The rows [top, bottom) of the screen the last updateScreen or drawBootLogoFrame wrote;
	// all of them unless the animator knows better.
	virtual void changedRows(int &top, int &bottom) const {
		top = 0;
		bottom = realScreenHeight();
	}
	virtual void resetTextFields() = 0;
	virtual void clearTextInputLine() = 0;
	// The text layer the text renderer draws into, and its upload by kilobytes.
	virtual uint8 *getTextRenderBuffer() = 0;
	virtual void renderTextBuffer(uint16 firstBlock, uint8 blockCount) = 0;
	virtual void updateSaveLoadDialog(SaveInfo &info) = 0;
	virtual void setAnimParameter(uint8 slot, int parameter, long value) = 0;
	virtual void setAnimGroupParameter(uint8 slot, int parameter, long value) = 0;
	virtual long getAnimParameter(uint8 slot, int parameter) const = 0;
	virtual uint8 getAnimScriptByte(uint8 slot, int offset) const = 0;
	virtual void animCopySpec(uint8 src, uint8 dst) = 0;
	virtual uint16 screenWidth() const = 0;
	virtual uint16 screenHeight() const = 0;
	virtual uint16 realScreenWidth() const = 0;
	virtual uint16 realScreenHeight() const = 0;
};

class TextRenderer {
public:
	virtual ~TextRenderer() {}
	virtual void setFont(const uint8 *font, uint32 size) = 0;
	virtual void setCharWidthTable(const uint8 *widths, uint32 size) = 0;
	virtual void enqueuePrintJob(const uint8 *text, const char *source = nullptr) = 0;
	virtual void setPrintDelay(uint16 delay) = 0;
	virtual bool needsPrint() const = 0;
	virtual void draw() = 0;
	virtual void reset() = 0;
};

// Makes the parts for a platform; each returns none for a platform it has no part for.
class GfxPartFactory {
public:
	virtual ~GfxPartFactory() {}
	virtual Palette *createPalette(const Graphics::PixelFormat *format, PaletteManager *pm,
	                               Common::Platform platform, GfxState &state) = 0;
	virtual TransitionManager *createTransitionManager(Common::Platform platform, GfxState &state) = 0;
	virtual Animator *createAnimator(const Graphics::PixelFormat *format, Common::Platform platform, GfxState &state,
	                                 Palette *palette, TransitionManager *transitions, SoundEngine *sound,
	                                 bool aspectCorrection) = 0;
	virtual TextRenderer *createTextRenderer(Common::Platform platform, Animator *animator) = 0;
};

} // End of namespace Veltrink

#endif
