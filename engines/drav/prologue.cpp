/*
 * Sets up and runs the prologue or finale program, and supplies the drawing, timing and event
 * steps its sequences are built from. run creates a Toolbox and a BASIC run-time, finds the
 * program file, loads its fonts and passes to setup, which prepares the pages and window before
 * starting the chosen sequence. Drawing goes to the current port, which is either the window or
 * one of the off-screen pages, and the copy methods move pictures between the two. A quit during a
 * wait sets aborted, which callers must check after waiting.
 */
#include "drav/prologue.h"

#include "common/endian.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/pixelformat.h"

#include "drav/basic.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

// A rectangle given top, left, bottom, right.
Common::Rect tlbr(int top, int left, int bottom, int right) {
	// Common::Rect takes left, top, right, bottom, so the order is changed here.
	return Common::Rect((int16)left, (int16)top, (int16)right, (int16)bottom);
}

const byte kPatternBytes[DravPrologue::kPatterns][8] = {
	{ 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 },
	{ 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55 },
	{ 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF },
	{ 0x01, 0x07, 0x0E, 0x0C, 0x7C, 0x70, 0xC0, 0xC0 },
	{ 0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00 }
};

// Tried in order; the first name that exists is used.
const char *const kProgramNames[] = { "Prologue - Finale", "Prologue-Finale", "Prologue & Finale" };

// The sequences draw on the engine's screen, which the host shows only when it is handed over:
// every pass of their waits hands it over.
void presentEngineScreen(void *) {
	Graphics::ManagedSurface &s = g_engine->getScreen();
	if (s.w > 0 && s.h > 0)
		g_system->copyRectToScreen(s.getPixels(), s.pitch, 0, 0, s.w, s.h);
	g_system->updateScreen();
}

} // End of anonymous namespace

// The constants pointer is kept, not copied, so the array must outlive this object.
DravPrologue::DravPrologue(DravVersion version_, const int *constants_)
	: version(version_), constants(constants_) {
	for (auto &d : rainDrops)
		d = RainDrop{ 0, 0, 0, 0 };
	for (auto &s : spans)
		s = Span{ 0, 0, 0 };
	for (auto &r : scanlineOrder)
		r = 0;
}

DravPrologue::~DravPrologue() {
}

// May be null when there is neither a host screen nor an engine; setupWindow then falls back to
// the page size.
Graphics::ManagedSurface *DravPrologue::hostSurface() const {
	if (hostScreen)
		return hostScreen;
	return g_engine ? &g_engine->getScreen() : nullptr;
}

void DravPrologue::loadFont(const char *program, int16 fileId, int16 resId, int16 family, const char *name) {
	const Handle h = toolbox->GetResource(MKTAG('F', 'O', 'N', 'D'), resId);
	// Without its families the sequences would draw their texts in no font of theirs.
	if (!h || h->size() < 4)
		error("%s: DravPrologue::run: the program has no font family resource %d", program, resId);
	// Works on a copy so that the loaded resource stays unchanged. Bytes 2 and 3 of a FOND hold
	// its family number, which is why at least 4 bytes are required.
	Common::Array<byte> bytes(*h);
	WRITE_BE_UINT16(&bytes[2], (uint16)family);
	toolbox->_injectFOND(fileId, bytes.data(), bytes.size(), name);
}

void DravPrologue::run(bool finale, const Common::SharedPtr<Graphics::ManagedSurface> &screen) {
	toolbox.reset(new Toolbox());
	toolbox->setScreenSurface(hostSurface());
	// Only the engine's own screen needs handing over; a surface given by setHostScreen is left to
	// its owner.
	if (!hostScreen && g_engine)
		toolbox->setPresenter(presentEngineScreen, nullptr);
	basic.reset(new DravBasic());
	basic->setToolbox(toolbox.get());

	const char *found = nullptr;
	for (const char *name : kProgramNames) {
		FInfo info;
		if (toolbox->GetFInfo(name, 0, info) == noErr) {
			found = name;
			break;
		}
	}
	if (!found)
		error("DravGame::run: Prologue - Finale program not found");
	if (!basic->loadProgram(Common::Path(found, ':')))
		error("%s: DravGame::run: the program holds no tables", found);
	// The fonts are registered under the program's file number, which is known only once the
	// program is loaded.
	const int16 fileId = basic->getFileId();

	loadFont(found, fileId, 250, 240, "Drav Prologue");
	loadFont(found, fileId, 251, 241, "Small Prologue");

	setup(finale, screen);

	// The run-time holds a plain pointer to the Toolbox, so it goes first.
	basic.reset();
	toolbox.reset();
}

void DravPrologue::setup(bool finale, const Common::SharedPtr<Graphics::ManagedSurface> &screen) {
	mode = finale ? 2 : 1;
	toolbox->ClearMenuBar();
	toolbox->HideCursor();
	toolbox->UseResFile(toolbox->CurResFile());
	// The pages are cleared through the current port; the run-time's own port is that port.
	if (!toolbox->GetPort())
		toolbox->OpenPort(&screenPortRecord);

	const Graphics::PixelFormat clut8 = Graphics::PixelFormat::createFormatCLUT8();
	for (int i = 0; i < kBitmaps - 1; i++)
		bitmaps[i].reset(new Graphics::ManagedSurface(kPageWidth, kPageHeight, clut8));
	for (auto &p : pages)
		p.reset(new Graphics::ManagedSurface(kPageWidth, kPageHeight, clut8));
	bitmaps[kBitmaps - 1].reset(new Graphics::ManagedSurface(kPageWidth, kPageHeight, clut8));
	// Shares page 11 rather than copying it: drawing on either changes both.
	workPage = pages[11];
	for (int i = 0; i < kPatterns; i++)
		memcpy(patterns[i].pat, kPatternBytes[i], 8);

	// Clears the pages by pointing the current port at each in turn. This comes before
	// setupWindow, which opens fresh ports for the screen.
	for (int i = 0; i < kPages; i++) {
		setPortBitsToPage((int16)i);
		fillRect(0, 0, kPageHeight, kPageWidth, 0);
	}

	setupWindow();
	if (aborted)
		return;

	// screenBits is filled in by setupWindow, so the given picture can be laid down only now.
	if (screen && screenBits.surface)
		screenBits.surface->copyFrom(*screen);

	if (mode == 1)
		prologueRun();
	else if (mode == 2)
		finaleRun();
	toolbox->ShowCursor();
}

void DravPrologue::setupWindow() {
	const Graphics::ManagedSurface *host = hostSurface();
	screenWidth = host ? (int16)host->w : (int16)kPageWidth;
	screenHeight = host ? (int16)host->h : (int16)kPageHeight;
	// Centres the page on the host: 640 by 480 gives an origin of (64, 69).
	originX = (int16)((screenWidth - kPageWidth) / 2);
	originY = (int16)((screenHeight - kPageHeight) / 2);

	screenPortRecord = GrafPort();
	screenPort = &screenPortRecord;
	toolbox->OpenPort(screenPort);
	windowPortRecord = GrafPort();
	windowPort = &windowPortRecord;
	toolbox->OpenPort(windowPort);

	// A host of exactly page size has no room for a surround. At 640 by 480 the frame runs from
	// (62, 67) to (578, 413), just outside the page.
	if (screenWidth != kPageWidth || screenHeight != kPageHeight) {
		toolbox->SetPort(screenPort);
		toolbox->FillRect(tlbr(20, 0, screenHeight, screenWidth), patterns[2]);
		toolbox->PenPat(patterns[1]);
		toolbox->FrameRect(Common::Rect(originX - 2, originY - 2, originX + 514, originY + 344));
		toolbox->PenNormal();
	}

	toolbox->SetPort(windowPort);
	toolbox->PortSize(kPageWidth, kPageHeight);
	toolbox->MovePortTo(originX, originY);
	toolbox->ClipRect(Common::Rect(0, 0, kPageWidth, kPageHeight));

	// On a host of page height the top 20 rows are the menu bar and stay untouched.
	if (screenHeight == kPageHeight)
		toolbox->FillRect(Common::Rect(0, 20, kPageWidth, kPageHeight), patterns[1]);
	else
		toolbox->FillRect(Common::Rect(0, 0, kPageWidth, kPageHeight), patterns[1]);

	// Taken after MovePortTo, since the bitmap's bounds then carry the offset that puts the page's
	// corner at (0, 0).
	screenBits = windowPort->portBits;
	// The whole host in window coordinates: at 640 by 480 it runs from (-64, -69) to (576, 411).
	screenRect = tlbr(-originY, -originX, originY + kPageHeight, originX + kPageWidth);

	// The press that started the sequence must be over, or it could count as the first click.
	waitForMouseUp();
}

// Later drawing lands on the page and not on the screen until the port's bits are changed back.
void DravPrologue::setPortBitsToPage(int16 page) {
	currentPage = pages[page];
	toolbox->SetPortBits(BitMap(currentPage.get()));
}

// One rectangle serves both sides because page and window share the same coordinates.
void DravPrologue::copyRect(const BitMap &from, const BitMap &to, const Common::Rect &r) {
	toolbox->CopyBits(from, to, r, r, srcCopy, nullptr);
}

void DravPrologue::copyScreenToPage(int16 page) {
	currentPage = pages[page];
	copyRect(screenBits, BitMap(currentPage.get()), screenRect);
}

void DravPrologue::blitPageToScreen(int16 page) {
	currentPage = pages[page];
	copyRect(BitMap(currentPage.get()), screenBits, screenRect);
}

void DravPrologue::delay(int16 ticks) {
	waitTicksFrom(*toolbox, toolbox->TickCount(), ticks < 0 ? 0 : (uint32)ticks);
}

// Time already spent since the marker counts: a wait of 10 with 4 ticks gone lasts about 7 more. A
// negative value adds no wait.
void DravPrologue::delayFromMarker(int16 ticks) {
	// Until the tick after the marker's `ticks`.
	waitTicksFrom(*toolbox, tickMarker, ticks < 0 ? 0 : (uint32)ticks + 1);
}

void DravPrologue::fillRect(int16 top, int16 left, int16 bottom, int16 right, int16 pattern) {
	toolbox->FillRect(tlbr(top, left, bottom, right), patterns[pattern]);
}

void DravPrologue::drawStringAt(const Common::U32String &text, int16 x, int16 y) {
	toolbox->MoveTo(x, y);
	toolbox->DrawString(text.encode(Common::kMacRoman));
}

void DravPrologue::drawText(const Common::U32String &text, int16 x, int16 y) {
	drawStringAt(text, x, y);
}

// x is the right edge, so text 100 wide at 507 starts at 407.
void DravPrologue::drawTextRight(const Common::U32String &text, int16 x, int16 y) {
	drawStringAt(text, (int16)(x - toolbox->StringWidth(text.encode(Common::kMacRoman))), y);
}

void DravPrologue::drawTextCenter(const Common::U32String &text, int16 x, int16 y) {
	drawStringAt(text, (int16)(x - toolbox->StringWidth(text.encode(Common::kMacRoman)) / 2), y);
}

// With srcXor, drawing the same message again in the same place erases it.
void DravPrologue::clickStyle() {
	toolbox->TextFont(241);
	toolbox->TextSize(9);
	toolbox->TextFace(0);
	toolbox->TextMode(srcXor);
}

void DravPrologue::drawClickMessage() {
	clickStyle();
	drawText(basic->str((unsigned int)constants[18]), 5, 337);
}

void DravPrologue::drawClickMessageRightAlign() {
	clickStyle();
	drawTextRight(basic->str((unsigned int)constants[18] + 1), 507, 340);
}

// A quit the host asked for ends the next wait even when its event was taken by a step that
// does not wait.
void DravPrologue::takeEvent() {
	// Only an empty queue is turned into a quit, so events already waiting are delivered first.
	toolbox->GetNextEvent(everyEvent, event);
	if (event.what == nullEvent && Engine::shouldQuit())
		event.what = kHostQuitEvt;
}

// Returns only on a null event with the button up, so queued events, earlier clicks included, are
// thrown away first.
void DravPrologue::waitForMouseUp() {
	for (;;) {
		takeEvent();
		switch (event.what) {
		case updateEvt:
			onUpdateEvent();
			break;
		case diskEvt:
			onDiskEvent();
			break;
		case kHostQuitEvt:
		case kHostReturnToLauncherEvt:
			aborted = true;
			return;
		case nullEvent:
			if (event.modifiers & btnState)
				return;
			toolbox->Delay(0);
			break;
		default:
			break;
		}
	}
}

// The first wait drops old clicks and a button still held down; after that a full press and
// release is needed.
void DravPrologue::waitForClick() {
	waitForMouseUp();
	for (;;) {
		takeEvent();
		switch (event.what) {
		case mouseDown:
			waitForMouseUp();
			return;
		case kHostQuitEvt:
		case kHostReturnToLauncherEvt:
			aborted = true;
			return;
		case nullEvent:
			toolbox->Delay(0);
			break;
		default:
			break;
		}
	}
}

// The empty begin and end pair clears the window's update region; without it the same update event
// would keep coming back.
void DravPrologue::onUpdateEvent() {
	toolbox->BeginUpdate(&window);
	toolbox->EndUpdate(&window);
}

void DravPrologue::onDiskEvent() {
}

} // End of namespace Drav
