#ifndef DRAV_PROLOGUE_H
#define DRAV_PROLOGUE_H

// The player of the prologue and the finale: a second Macintosh program beside the game, run
// on a Toolbox and a BASIC run-time of its own.

#include "common/path.h"
#include "common/ptr.h"
#include "common/rect.h"
#include "common/str.h"
#include "graphics/managed_surface.h"
#include "graphics/mactoolbox/toolbox.h"

#include "drav/drav.h"

namespace Drav {

class DravBasic;

class DravPrologue {
public:
	enum {
		kPageWidth = 512,
		kPageHeight = 342,
		kPictures = 92,
		kPatterns = 5,
		kRecords = 251,
		kBitmaps = 17,
		kPages = 12
	};

	DravPrologue(DravVersion version, const int *constants);
	~DravPrologue();

	// The host screen the window is laid on; the engine's screen when none is given.
	void setHostScreen(Graphics::ManagedSurface *screen) { hostScreen = screen; }

	void run(bool finale, const Common::SharedPtr<Graphics::ManagedSurface> &screen);
	void setup(bool finale, const Common::SharedPtr<Graphics::ManagedSurface> &screen);
	void setupWindow();

	void setPortBitsToPage(int16 page);
	void copyScreenToPage(int16 page);
	void blitPageToScreen(int16 page);

	void delay(int16 ticks);
	void delayFromMarker(int16 ticks);

	void fillRect(int16 top, int16 left, int16 bottom, int16 right, int16 pattern);
	void drawText(const Common::U32String &text, int16 x, int16 y);
	void drawTextRight(const Common::U32String &text, int16 x, int16 y);
	void drawTextCenter(const Common::U32String &text, int16 x, int16 y);
	void drawClickMessage();
	void drawClickMessageRightAlign();

	void waitForClick();
	void waitForMouseUp();
	void onUpdateEvent();
	void onDiskEvent();

	// Transitions.
	void shuffleScanlines();
	void scanlineBlitPageToScreen(int16 page, int16 left, int16 right, int16 speed);
	void scanlineTransition(int16 pattern);
	void zoomTransition(int16 page);
	void zoomClose(int16 pattern, Graphics::MacToolbox::PatternMode mode);
	void zoomFlash(int16 top1, int16 left1, int16 bottom1, int16 right1,
	               int16 top2, int16 left2, int16 bottom2, int16 right2, int16 steps);
	void drawTreasurePhaseIn(int16 offset, int16 count);
	// Lines drawn between two pauses of drawTreasurePhaseIn.
	static int16 treasurePace(int16 count);

	// The sequences.
	void prologueRun();
	void finaleRun();

	DravVersion version;
	const int *constants;
	Common::ScopedPtr<Graphics::MacToolbox::Toolbox> toolbox;
	Common::ScopedPtr<DravBasic> basic;
	bool aborted = false;
	uint32 tickMarker = 0;
	int16 rainIndex = 0;
	Graphics::MacToolbox::GrafPort *windowPort = nullptr;
	Graphics::MacToolbox::GrafPort *screenPort = nullptr;
	int16 screenWidth = 0, screenHeight = 0;
	int16 originX = 0, originY = 0;
	Graphics::MacToolbox::EventRecord event;
	Graphics::MacToolbox::WindowRecord window;
	Graphics::MacToolbox::BitMap screenBits; // the window port's bitmap, on the host screen
	Common::Rect screenRect;
	Common::SharedPtr<Graphics::ManagedSurface> currentPage;
	Common::SharedPtr<Graphics::ManagedSurface> workPage;
	int16 mode = 0;
	int16 nextPicture = 0;
	Common::SharedPtr<Graphics::MacToolbox::Picture> pictures[kPictures];
	Graphics::MacToolbox::Pattern patterns[kPatterns];
	struct RainDrop {
		int16 x, y, length, speed;
	};
	RainDrop rainDrops[kRecords];
	struct Span {
		int16 x1, x2, y;
	};
	Span spans[kRecords];
	Graphics::MacToolbox::GrafPort windowPortRecord, screenPortRecord;
	Common::SharedPtr<Graphics::ManagedSurface> bitmaps[kBitmaps];
	Common::SharedPtr<Graphics::ManagedSurface> pages[kPages];
	int16 scanlineOrder[kPageHeight];
	Common::Point cardFrom[4], cardTo[4], cardNow[4];

private:
	Graphics::ManagedSurface *hostScreen = nullptr;
	Graphics::ManagedSurface *hostSurface() const;
	void copyRect(const Graphics::MacToolbox::BitMap &from, const Graphics::MacToolbox::BitMap &to, const Common::Rect &r);
	void takeEvent();
	void loadFont(int16 fileId, int16 resId, int16 family, const char *name);
	void drawStringAt(const Common::U32String &text, int16 x, int16 y);
	void clickStyle();
};

// The stand-in of the run-time's program loader until it lands: opens the file and fills the
// run-time's tables from its 'SCOT' 1; answers the resource file id.
int16 prologueLoadProgram(DravBasic &basic, Graphics::MacToolbox::Toolbox &toolbox, const Common::Path &path);

} // End of namespace Drav

#endif
