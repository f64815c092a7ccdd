#ifndef VELTRINK_ANIMATOR_SCD_H
#define VELTRINK_ANIMATOR_SCD_H

// The console animator: 64 animation slots, each running a byte-code script of four-byte
// entries that picks sprite frames, holds them, moves the slot and its children, and triggers
// palette events, draw programs, scrolling, transitions and sounds.

#include "common/array.h"
#include "common/ptr.h"
#include "graphics/segarenderer.h"

#include "veltrink/gfxparts.h"

namespace Veltrink {

// One animation slot. Positions and speeds are signed 16.16 fixed point.
struct AnimObject {
	explicit AnimObject(uint8 slotId) : id(slotId) { clear(); }
	// Every field but the id to 0; the slot stays in its parent's child list.
	void clear();

	uint16 active;
	uint16 blinkMask;
	uint16 drawFlags;
	int32 posX, posY;
	int32 speedX, speedY;
	uint8 paletteByte;
	uint16 extra8;
	uint16 spriteMods;
	uint8 groupMask;
	uint32 audioStamp;
	uint8 extra12;
	uint8 status; // bit 0 paused, bit 1 hidden, bit 2 waiting for the CD time
	uint8 frameDrop;
	uint8 loopCount;
	uint16 scriptPos; // 0xFFFF before the first entry
	int16 delay;
	int16 extra18;
	uint32 frameTable;
	ResourcePointer data;
	ResourcePointer script;
	ResourcePointer frameData; // empty: no frame
	bool hasFrame;
	uint16 extra19;
	uint16 extra20, extra21;
	int32 moveX, moveY;
	uint16 parent, firstChild, nextSibling; // 0: none
	uint8 comFlags;
	uint8 hold;
	uint8 id;
};

class Animator_SCD : public Animator, public Graphics::SegaRenderer::HINTClient {
public:
	enum {
		kSlots = 64,
		kDrawCommands = 7,
		kOpcodes = 48,
		kMaxEntriesPerRun = 1024,
		kTempBufferSize = 0x10000,
		kWorkAreaSize = 0x2000,
		kSpriteEntries = 64
	};

	Animator_SCD(const Graphics::PixelFormat *format, GfxState &state, Palette *palette,
	             TransitionManager *transitions, SoundEngine *sound, bool aspectCorrection);
	~Animator_SCD() override;

	void initData(const ResourcePointer &data, uint8 arg) override;
	void initAnimations(const ResourcePointer &records, uint16 length, bool keepRunning) override;
	void linkAnimations(const ResourcePointer &records, uint16 length) override;
	void setPlaneMode(uint16 mode) override;
	void clearAnimations(int keepProtected) override;
	void clearDrawCommands() override;
	bool enqueueDrawCommands(const ResourcePointer &commands) override;
	void updateAnimations() override;
	void updateScreen(uint8 *screen) override;
	int drawBootLogoFrame(uint8 *screen, int frame) override;
	void changedRows(int &top, int &bottom) const override;
	void resetTextFields() override;
	void clearTextInputLine() override;
	// The text layer the text renderer draws 4-bit pixels into: 255 tiles of 32 bytes, laid out
	// as video memory 0x0000-0x1FDF.
	uint8 *getTextRenderBuffer() override { return _tempBuffer.data() + kTextLayer; }
	// Uploads blockCount kilobytes of the text layer from kilobyte firstBlock.
	void renderTextBuffer(uint16 firstBlock, uint8 blockCount) override;
	void updateSaveLoadDialog(SaveInfo &info) override;
	void setAnimParameter(uint8 slot, int parameter, long value) override;
	void setAnimGroupParameter(uint8 slot, int parameter, long value) override;
	long getAnimParameter(uint8 slot, int parameter) const override;
	uint8 getAnimScriptByte(uint8 slot, int offset) const override;
	void animCopySpec(uint8 src, uint8 dst) override;
	uint16 screenWidth() const override { return (uint16)_width; }
	uint16 screenHeight() const override { return (uint16)_height; }
	uint16 realScreenWidth() const override { return (uint16)_realWidth; }
	uint16 realScreenHeight() const override { return (uint16)_realHeight; }

	void hINTCallback(Graphics::SegaRenderer *renderer) override;

	const AnimObject &slot(uint8 n) const { return *_animations[n]; }
	uint16 stopwatch() const { return _stopwatch; }
	uint8 planeConfig() const { return _planeConfig; }
	uint16 bootHScroll() const { return _bootHScroll; }
	uint16 bootVScroll() const { return _bootVScroll; }
	int bootTimer() const { return _bootTimer; }
	int bootLevel() const { return _bootLevel; }
	bool bootSpritesShown() const { return !_bootSprites.empty(); }
	uint8 pendingPlaneMode() const { return _pendingPlaneMode; }
	uint8 initDataArg() const { return _initDataArg; }
	const ResourcePointer &loadList() const { return _loadList; }
	// The draw programs waiting in the seven draw-command slots.
	int pendingDrawCommands() const;
	const ResourcePointer &drawCommand(int n) const { return _drawCommands[n].data; }
	uint8 drawCommandBits(int n) const { return _drawCommands[n].cmd; }
	const uint8 *tempBuffer() const { return _tempBuffer.data(); }
	Graphics::SegaRenderer &renderer() { return *_sr; }

private:
	enum {
		kTextCells = 0x5000,
		kTextLayer = 0x6000,
		kTextLayerSize = 8160,
		kSolidTile = 0x7FE0,
		kSpriteTable = 0xFE00
	};

	// A draw program in progress. cmd bits 0-3: type, 4-5: work area, 6: go on with the next
	// program in the same frame, 7: the source is already in the work area. 0 is a free slot.
	struct DrawCommand {
		DrawCommand() : cmd(0), count(0) {}
		void clear() { *this = DrawCommand(); }
		uint8 cmd;
		uint8 count;
		ResourcePointer records; // the current record
		ResourcePointer data;    // the program's start
	};
	struct DrawRecord {
		uint32 source;
		uint16 destination;
		int16 offset;
		uint16 length;
	};

	// The screen side, once a frame, in this order.
	void reconfigPlanes();
	void loadDataFromGfxScript();
	void executeDrawCommands();
	void drawAnimSprites();
	void updateScrollState();

	// Decodes a packed block (its 16-bit length, then the stream) into dst; the length read.
	uint16 decodeBlock(const ResourcePointer &block, uint8 *dst, uint32 dstSize, const char *caller);
	// Stops the engine unless bytes [start, start + length) lie in the work memory.
	// Stops the engine unless the bytes lie in the work memory; askedBy, when given, is the data
	// whose records named them, whose file the message names.
	void checkTemp(int32 start, uint32 length, const char *caller, const ResourcePointer *askedBy = nullptr) const;
	void upload(int32 start, uint32 length, uint16 destination, const char *caller,
	            const ResourcePointer *askedBy = nullptr);
	// One step of a draw program; false when it asks to stop for this frame.
	bool executeDrawCommand(DrawCommand &c);
	void dissolveStep(uint8 count, int &row, int &step) const;
	int generateSpriteData(const AnimObject &a, int n);
	// Copies boot logo block n into the work memory and uploads it.
	void loadBootBlock(int n, uint16 destination);
	void bootTextPiece(int first, int last, uint16 destination);
	int generateSnowFlakesSpriteData(int n);
	uint8 *spriteEntry(int n) { return _spriteBuffer + 8 * (n - 1); }

	typedef int (Animator_SCD::*AnimProc)(AnimObject &a, const uint8 *data);
	static const AnimProc kAnimProcs[kOpcodes];

	// Slot n; a number of 64 or more stops the engine, naming the file of from when the number
	// came from data.
	AnimObject &obj(uint8 n, const char *check, const ResourcePointer *from = nullptr);
	// The four bytes of entry pos of the slot's script.
	void readEntry(const AnimObject &a, uint16 pos, uint8 entry[4]) const;
	ResourcePointer frameOf(const AnimObject &a, uint8 frame) const;
	// Runs the slot's script up to its next frame entry, within the entries left of the slot's
	// share for this frame; false when the share ran out first.
	bool runAnimScript(AnimObject &a, int &entriesLeft);
	bool reachedAudioTimeStamp(const AnimObject &a) const;
	void anim_setGroupParameter(AnimObject &a, int op, int16 value, bool childrenOnly);
	void applyGroupOp(AnimObject &a, int op, int16 value);
	void applyToChildren(AnimObject &a, int op, int16 value, uint64 &visited);

	int anim_updateFrameDelay(AnimObject &a, const uint8 *data);
	int anim_terminate(AnimObject &a, const uint8 *data);
	int anim_setFrame(AnimObject &a, const uint8 *data);
	int anim_seqSetFrame(AnimObject &a, const uint8 *data);
	int anim_rndSeqSetFrame(AnimObject &a, const uint8 *data);
	int anim_setX(AnimObject &a, const uint8 *data);
	int anim_setY(AnimObject &a, const uint8 *data);
	int anim_setSpeedX(AnimObject &a, const uint8 *data);
	int anim_setSpeedY(AnimObject &a, const uint8 *data);
	int anim_palEvent(AnimObject &a, const uint8 *data);
	int anim_palReset(AnimObject &a, const uint8 *data);
	int anim_drawCmds(AnimObject &a, const uint8 *data);
	int anim_nop(AnimObject &a, const uint8 *data);
	int anim_scrollSingleStepH(AnimObject &a, const uint8 *data);
	int anim_scrollSingleStepV(AnimObject &a, const uint8 *data);
	int anim_scrollStartH(AnimObject &a, const uint8 *data);
	int anim_scrollStartV(AnimObject &a, const uint8 *data);
	int anim_pause(AnimObject &a, const uint8 *data);
	int anim_resumeAndUnsyncOther(AnimObject &a, const uint8 *data);
	int anim_terminateOther(AnimObject &a, const uint8 *data);
	int anim_pauseAndHideOther(AnimObject &a, const uint8 *data);
	int anim_break(AnimObject &a, const uint8 *data);
	int anim_setScriptComFlag(AnimObject &a, const uint8 *data);
	int anim_audioSync(AnimObject &a, const uint8 *data);
	int anim_protect(AnimObject &a, const uint8 *data);
	int anim_publishComFlags(AnimObject &a, const uint8 *data);
	int anim_fmSoundEffect(AnimObject &a, const uint8 *data);
	int anim_skip(AnimObject &a, const uint8 *data);
	int anim_pcmCommand(AnimObject &a, const uint8 *data);
	int anim_setDrawFlags(AnimObject &a, const uint8 *data);
	int anim_waitGfxDataLoaded(AnimObject &a, const uint8 *data);
	int anim_requestDefaultPalette(AnimObject &a, const uint8 *data);
	int anim_setStateFlag0(AnimObject &a, const uint8 *data);
	int anim_fadeOut(AnimObject &a, const uint8 *data);
	int anim_fadeIn(AnimObject &a, const uint8 *data);
	int anim_setPalette(AnimObject &a, const uint8 *data);
	int anim_transition(AnimObject &a, const uint8 *data);
	int anim_speechSync(AnimObject &a, const uint8 *data);
	int anim_frameStopwatch(AnimObject &a, const uint8 *data);
	int anim_toggleExtraPalette(AnimObject &a, const uint8 *data);
	int anim_allowFrameDrop(AnimObject &a, const uint8 *data);
	int anim_fmMusic(AnimObject &a, const uint8 *data);
	int anim_setStateFlag1(AnimObject &a, const uint8 *data);
	int anim_setGroupMask(AnimObject &a, const uint8 *data);

	GfxState &_gfxState;
	int32 _width, _height;
	int32 _realWidth, _realHeight;
	ResourcePointer _loadList;
	uint8 _initDataArg;
	uint8 _planeConfig;
	uint8 _pendingPlaneMode;
	uint16 _stopwatch;
	Common::ScopedPtr<Graphics::SegaRenderer> _sr;
	// The screen rows the last frame drawn wrote.
	int _changedTop, _changedBottom;
	Palette *_palette;
	TransitionManager *_transitions;
	SoundEngine *_sound;
	Common::ScopedPtr<AnimObject> _animations[kSlots];
	DrawCommand _drawCommands[kDrawCommands];
	Common::Array<uint8> _tempBuffer;
	uint8 _spriteBuffer[8 * kSpriteEntries]; // big-endian words, as uploaded
	int16 _loadDelay;
	uint16 _clearRequests;
	// The boot logo's state.
	int _bootTimer;
	uint16 _bootFrame;
	uint16 _bootHScroll, _bootVScroll;
	int _bootLevel;
	Common::Array<uint8> _bootSprites; // empty: none
};

} // End of namespace Veltrink

#endif
