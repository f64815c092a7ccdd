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

	// --- The prologue and finale sequences ---
	void prologueRun();
	void prologueBufferNextPicture();
	void prologueDrawLoadingMsg();
	void drawRain();
	void drawRainDrop();
	void drawRainRecycle(int16 ticks);
	void prologueRenderNextText();

	void finaleRun();
	void finaleDrawLoadingMsg();
	void finaleStartText();
	void finaleDrawDravUhOh();
	void finaleDrawWind(int16 i);
	void finaleCardRotate();
	// The treasure figure from the DATA of the finale, and the reader of one of its groups.
	void finaleTreasure();
	int16 finaleReadTreasureGroup();
	// The most spans a treasure group keeps: the entries 1 to kRecords - 1 of spans.
	static int16 treasureGroupSize(int16 count);
	// Helpers of the sequences.
	void marker();
	void loadPicture(int16 n);
	void releasePicture(int16 n);
	void drawPicture(int16 n, int16 x, int16 y);
	void intoPage(int16 page);
	// Draws into the page and leaves it the drawing target.
	void pictureOnPage(int16 page, int16 n, int16 x, int16 y);
	void backToScreen();
	void copyPage(int16 to, int16 from);
	void fillPage(int16 page, int16 pattern);
	void copyPageRect(int16 page, const Common::Rect &r);
	void invertWindow();
	void textStyle(int16 font, int16 size, int16 mode);
	void markMenuBarDirty();
	void menuStripOnHostScreen();
	// The sequence's text number n (from the edition's first finale string on).
	Common::U32String finaleString(int16 n) const;
	void drawQuote(int16 n, int16 x, int16 y, bool open, bool close, bool right);
	void finaleWind();
	void finaleCardFlurry();
	void finaleRise(int16 left, int16 right, int16 base, int16 mask, int16 image);
	void finaleRectZoom(int16 page, const Common::Rect &from, int16 steps);
	void finalePulse(const Common::Point &p, bool down);
	void finaleCredits();
	// The later scenes of the finale; the first answers false when the finale ended early.
	bool finaleScenesToLetters();
	void finaleScenesToEnd();
	// The finale's letters: where each is put and where it flies to; entries from 1.
	struct LetterPoint {
		int16 x, y, targetX, targetY;
	};
	LetterPoint letterPoints[15] = {};
	// --- end of the prologue and finale sequences ---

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
	// Installs the program's 'FOND' resId as the family numbered family, named name; a program
	// without it stops the game, naming the program file.
	void loadFont(const char *program, int16 fileId, int16 resId, int16 family, const char *name);
	void drawStringAt(const Common::U32String &text, int16 x, int16 y);
	void clickStyle();
};

} // End of namespace Drav

#endif
