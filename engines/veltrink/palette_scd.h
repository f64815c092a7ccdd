#ifndef VELTRINK_PALETTE_SCD_H
#define VELTRINK_PALETTE_SCD_H

// The console's colour memory: a working and a display copy of 128 colour words (0000 BBB0
// GGG0 RRR0), the timed palette events of the game's data run once a frame, the host palette
// made from display colours 0-63, and the conversation portrait's palette split at a line.

#include "common/array.h"
#include "common/stream.h"
#include "graphics/pixelformat.h"
#include "graphics/segarenderer.h"

#include "veltrink/gfxparts.h"

class PaletteManager;

namespace Veltrink {

class SCDPalette : public Palette {
public:
	enum { kColors = 128, kEvents = 12 };

	SCDPalette(const Graphics::PixelFormat *format, PaletteManager *pm, GfxState &state);

	bool enqueueEvent(const ResourcePointer &events) override;
	void processEventQueue() override;
	void clearEvents() override;
	void setDefaults(int mode) override;
	void update() override;

	void hINTCallback(Graphics::SegaRenderer *renderer) override;
	void selectPalettes(uint32 presets) override;
	void getPresetColor(int preset, int index, uint8 &c1, uint8 &c2, uint8 &c3) const override;
	void setColor(int index, uint8 c1, uint8 c2, uint8 c3) override;
	void getColor(int index, uint8 &c1, uint8 &c2, uint8 &c3) const override;
	void adjustColor(int index, int8 d1, int8 d2, int8 d3) override;
	void setHINTHandler(int8 handler);
	bool isValidHINTHandler() const { return _hintHandler >= 0; }

	// The palette's part of a save: the display and working colours by banks of 64.
	void saveState(Common::WriteStream *stream) const override;
	// Reads the colours into a store that postLoadProcess applies.
	void loadState(Common::ReadStream *stream) override;
	bool checkState(Common::ReadStream *stream) const override;
	void postLoadProcess() override;

	void updateSystemPalette();
	void block() override;
	void unblock() override;
	const uint8 *getSystemPalette() const override { return _systemPalette.data(); }
	uint16 workingColor(int index) const { return _colorRam[index]; }
	uint16 displayColor(int index) const { return _displayColorRam[index]; }

private:
	// The 256 colours of the block, or false for a block that is cut short or lacks its magic.
	static bool readBlock(Common::ReadStream *stream, Common::Array<uint16> &colours);

	struct Event {
		Event() { clear(); }
		void clear();
		uint8 opcode, delay, delayCounter, firstColor, bank, numColors, step;
		ResourcePointer dataList, dataListStart;
		ResourcePointer module;
	};

	typedef void (SCDPalette::*EventProc)(Event &e);
	static const EventProc kEventProcs[11];
	void event_palSet(Event &e);
	void event_palFadeFromBlack(Event &e);
	void event_palFadeToBlack(Event &e);
	void event_palFadeFromWhite(Event &e);
	void event_palFadeToWhite(Event &e);
	void event_palCycle(Event &e);
	void event_palFadeToColor(Event &e);
	void event_palFadeToGrey(Event &e);
	void event_palFadeToPal(Event &e);
	void event_palClear(Event &e);

	typedef void (SCDPalette::*HINTProc)(Graphics::SegaRenderer *renderer);
	void hIntHandler_characterChatPortraitPalette(Graphics::SegaRenderer *renderer);
	void hIntHandler_dummy(Graphics::SegaRenderer *renderer);

	bool updateDelay(Event &e);
	// The event's range, cut at the end of the colour memory.
	int rangeEnd(const Event &e) const;
	// The colour words at the module address the current list entry holds.
	ResourcePointer currentColors(const Event &e) const;
	void fillRange(const Event &e, uint16 colour);
	void copyList(Event &e, bool cycle);
	void fadeSteps(Event &e, int kind);
	static void fadeStep(uint16 &colour, uint16 r, uint16 g, uint16 b);
	static bool cancelsRefresh(uint8 type);

	Common::Array<uint8> _systemPalette;
	uint8 _blocked;
	int32 _refreshCountdown;
	Graphics::PixelFormat _pixelFormat;
	PaletteManager *_paletteManager;
	GfxState &_gfxState;

	Event _events[kEvents];
	int _queuePos;
	uint16 _colorRam[kColors];
	uint16 _displayColorRam[kColors];
	// Banks 0-1 display, 2-3 working colours, read by a load; empty when none waits.
	Common::Array<uint16> _loadedColors;
	int _hintHandler; // -1 none, else 0 or 1
	int32 _hintLineCount;
};

} // End of namespace Veltrink

#endif
