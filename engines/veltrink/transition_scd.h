#ifndef VELTRINK_TRANSITION_SCD_H
#define VELTRINK_TRANSITION_SCD_H

// The console's transitions: the game's one-byte commands turned into per-frame scroll register
// settings. Commands 1 and 2 scroll the planes from the scripts' steps and speeds; 3 to 6 run
// line-scroll effects (parallax bands, a video-phone interference, shaking bottom rows); 7 to 29
// are raster transitions (shutters, sliding verb tabs, the virtual keyboard, text windows, the
// video-phone call window) whose line-interrupt handlers change the vertical scroll, the
// horizontal scroll words or the display switch in the middle of a frame. The result is
// published in the scroll record the animator writes to the renderer.

#include "graphics/segarenderer.h"

#include "veltrink/gfxparts.h"
#include "veltrink/scrollstate.h"

namespace Veltrink {

class TransitionManager_SCD : public TransitionManager {
public:
	enum {
		kUpdaters = 30,
		kHintHandlers = 29,
		kLineTableSize = 512,
		kClear = 252,
		kSuspend = 253,
		kEndTransition = 254,
		kClearAll = 255
	};

	explicit TransitionManager_SCD(GfxState &state);

	// Whether doCommand takes the command: a scroll or transition updater, or one of the
	// commands that clear, suspend or end.
	static bool isCommand(uint8 command) { return command < kUpdaters || command >= kClear; }

	void doCommand(uint8 command) override;
	void clear() override;
	void scroll_setDirectionAndSpeed(uint8 scroller, int16 value) override;
	void scroll_setSingleStep(uint8 scroller, int16 value) override;
	bool transitionBusy() const override { return _record.transitionBusy != 0; }
	bool verbsTabActive() const override { return _record.verbsTab != 0; }
	bool nextFrame() override;
	const ScrollState &scroll_getState() const override { return _record; }
	void hINTCallback(Graphics::SegaRenderer *renderer) override;
	void saveState(Common::WriteStream *stream, uint16 flags) const override;
	void loadState(Common::ReadStream *stream, uint16 flags) override;
	bool checkState(Common::ReadStream *stream, uint16 flags) const override;
	void postLoadProcess() override;

	uint8 currentTransition() const { return _currentTransition; }
	uint8 requestedTransition() const { return _requestedTransition; }
	uint8 scrollCommand() const { return _scrollCommand; }
	uint8 lineEffect() const { return _lineEffect; }
	uint8 rasterKind() const { return _rasterKind; }
	uint8 step() const { return _step; }
	int16 effectA() const { return _valueA; }
	int16 effectB() const { return _valueB; }
	int16 effectC() const { return _valueC; }
	uint16 lineEntry(int i) const { return _hScrollTable[i]; }

private:
	// The transition block of a save as read, before any of it is applied.
	struct SavedBlock {
		uint8 data[3];
		ScrollInternalState states[4];
	};
	static bool readBlock(Common::ReadStream *stream, uint16 flags, SavedBlock &block);

	typedef void (TransitionManager_SCD::*Updater)(int step);
	typedef void (TransitionManager_SCD::*HintHandler)(Graphics::SegaRenderer *renderer);
	static const Updater kUpdaterTable[kUpdaters];
	static const HintHandler kHintHandlerTable[kHintHandlers];

	void processTransition();
	void processCmdInternal();
	void runUpdater(uint8 command, int step);
	void resetVars(uint8 bits);
	void setHINTHandler(uint8 index);
	void next() { _step++; }

	void lineScrollInit();
	void lineScrollTableFill(int start, int count, uint16 value);
	void lineScrollTableIncr(int start, int count, int delta);
	void lineScrollTableDecr(int start, int count) { lineScrollTableIncr(start, count, -1); }
	void textScreenTrsUpdate(uint8 kind, uint8 handler, int16 a);
	void slide(int step, uint8 kind, uint8 handler, int16 from, int16 delta, int16 threshold, int16 end, bool tabShown,
	           uint8 resetBits);

	// H-interrupt helpers: plane A's (and B's) vertical scroll, the published offsets again,
	// and no further call this frame.
	void vertical(Graphics::SegaRenderer *r, int v);
	void bothVertical(Graphics::SegaRenderer *r, int v);
	void restore(Graphics::SegaRenderer *r);
	void stop() { _record.hintEnable = 0; }

	void trsUpdt_dummy(int step);
	void trsUpdt_engineScroll(int step);
	void trsUpdt_skyParallaxScroll(int step);
	void trsUpdt_floorParallaxScroll(int step);
	void trsUpdt_videoPhoneInterference(int step);
	void trsUpdt_scrollSceneBottomRows(int step);
	void trsUpdt_screenShutter(int step);
	void trsUpdt_revealShutter(int step);
	void trsUpdt_showStdVerbsTab(int step);
	void trsUpdt_hideStdVerbsTab(int step);
	void trsUpdt_showDialogueTab1(int step);
	void trsUpdt_showVirtKeybTab(int step);
	void trsUpdt_hideVirtKeybTab(int step);
	void trsUpdt_showSmallVerbsTab(int step);
	void trsUpdt_hideSmallVerbsTab(int step);
	void trsUpdt_showDialogueTab2(int step);
	void trsUpdt_showMonitorTextField(int step);
	void trsUpdt_showDefaultTextScreen(int step);
	void trsUpdt_videoPhoneCallStart1(int step);
	void trsUpdt_videoPhoneCallStart2(int step);
	void trsUpdt_videoPhoneCallEnd1a(int step);
	void trsUpdt_videoPhoneCallEnd1b(int step);
	void trsUpdt_videoPhoneCallStart3(int step);
	void trsUpdt_videoPhoneCallEnd2a(int step);
	void trsUpdt_videoPhoneCallEnd2b(int step);

	void hIntHandler_dummy(Graphics::SegaRenderer *r);
	void hIntHandler_showInputTextLine(Graphics::SegaRenderer *r);
	void hIntHandler_showVirtKeybTab(Graphics::SegaRenderer *r);
	void hIntHandler_hideInputTextLine(Graphics::SegaRenderer *r);
	void hIntHandler_hideVirtKeybTab(Graphics::SegaRenderer *r);
	void hIntHandler_screenShutter(Graphics::SegaRenderer *r);
	void hIntHandler_revealShutter(Graphics::SegaRenderer *r);
	void hIntHandler_toggleStdVerbsTab(Graphics::SegaRenderer *r);
	void hIntHandler_showDialogueTab1(Graphics::SegaRenderer *r);
	void hIntHandler_toggleSmallVerbsTab(Graphics::SegaRenderer *r);
	void hIntHandler_showDialogueTab2(Graphics::SegaRenderer *r);
	void hIntHandler_showMonitorTextField(Graphics::SegaRenderer *r);
	void hIntHandler_showDefaultTextScreen(Graphics::SegaRenderer *r);
	void hIntHandler_videoPhoneCallStart(Graphics::SegaRenderer *r);
	void hIntHandler_videoPhoneShutter(Graphics::SegaRenderer *r);
	void hIntHandler_videoPhoneCallEnd2(Graphics::SegaRenderer *r);

	GfxState &_gfxState;
	ScrollState _record;
	ScrollInternalState _internalState[4];
	uint16 _hScrollTable[kLineTableSize];
	int16 _lineCount;
	uint8 _scrollFlags;
	uint8 _pendingTransition, _pendingScroll, _pendingClear;
	uint8 _scrollCommand;
	uint8 _activeScrollCommand;
	uint8 _lineEffect;
	uint8 _requestedTransition, _currentTransition;
	uint8 _dialogueTabAfterCall;
	uint8 _rasterKind;
	uint8 _step;
	int16 _valueA, _valueB, _hintCount, _valueC;
	int16 _interference;
	int16 _counters[5];
	uint8 _engineScroll;
	uint8 _restoreData[3];
	uint8 _restorePending;
	int _currentHandler, _pendingHandler; // -1: none
};

} // End of namespace Veltrink

#endif
