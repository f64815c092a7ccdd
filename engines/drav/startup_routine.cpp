// The start-up routine of the game program: screen layout and ports, the title band, the
// pictures, the puzzles file's header, the Apple and File menus, and the first request of the
// main loop.

#include "engines/engine.h"
#include "graphics/macgui/macmenu.h"
#include "graphics/macgui/macwindowmanager.h"

#include "drav/game.h"

namespace Drav {

using namespace Graphics::MacToolbox;

namespace {

const int16 kPuzzlesFileNo = 1;
const unsigned long kPuzzlesRecord = 1000;
const int16 kStartingUp = 666;
const int16 kTitleBandSteps = 22;
const int16 kLastLoadedPicture = 83;

// One MENU statement of the start-up.
struct MenuLine {
	int16 menu, item, state;
	const char *text;
};

const MenuLine kAppleMenu[] = {
	{ 1, 0, 1, "~" }, { 1, 1, 0, "-" }, { 1, 2, 1, "/FAbout Drav's Gambol" },
};
const MenuLine kAppleMenuFull[] = {
	{ 1, 3, 1, "Show Prologue" }, { 1, 4, 0, "Show Finale" }, { 1, 5, 0, "-" },
};
const MenuLine kMenusDemo[] = {
	{ 1, 3, 0, "-" }, { 2, 0, 1, "Demonstration" }, { 2, 1, 1, "/IInstructions" }, { 2, 2, 0, "-" }, { 2, 3, 1, "/QQuit" },
};
const MenuLine kFileMenuFull[] = {
	{ 2, 0, 1, "File" },  { 2, 1, 1, "/NNew" },    { 2, 2, 1, "/OOpen" },       { 2, 3, 1, "/SSave" },
	{ 2, 4, 1, "/ASave As" }, { 2, 5, 0, "-" }, { 2, 6, 1, "Sound" }, { 2, 7, 1, "Print Story" },
	{ 2, 8, 0, "-" },     { 2, 9, 1, "/QQuit" },
};

template<size_t N>
void addMenus(DravBasic &basic, const MenuLine (&lines)[N]) {
	for (const MenuLine &l : lines)
		basic.menu((uint16)l.menu, (uint16)l.item, (uint16)l.state, Common::U32String(l.text));
}

PicHandle loadPicture(Toolbox &toolbox, int16 id) {
	PicHandle pic = toolbox.GetPicture(id);
	toolbox.DetachResource(pic);
	return pic;
}

} // End of anonymous namespace

void DravGame::markMenuBarDirty() {
	if (basic && basic->getMenuBar())
		basic->getMenuBar()->setOverlayDirty(true);
}

void DravGame::sub_129_004() {
	fileError = false;
	basic->openR(kPuzzlesFileNo, puzzlesFileName, kPuzzlesRecord, defaultVolume);
	if (!fileError) {
		puzzlesFilePath = puzzlesFileName;
		puzzlesFileVolume = defaultVolume;
		basic->close(kPuzzlesFileNo);
		fileError = false;
	}
}

void DravGame::sub_129_068() {
	storyFlags = kStartingUp;
	soundOn = true;
	cursorVisible = true;
	toggleMouseCursor(false);

	static const byte kGrey[8] = { 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55 };
	memcpy(patterns[1], kGrey, sizeof(kGrey));
	memset(patterns[2], 0xFF, sizeof(patterns[2]));

	// The game area is centred on the host screen.
	const Graphics::MacWindowManager *wm = g_engine->getWindowManager();
	screenWidth = (int16)wm->getWidth();
	screenHeight = (int16)wm->getHeight();
	areaLeft = (int16)((screenWidth - 512) / 2);
	areaTop = (int16)((screenHeight - 342) / 2);
	bordered = areaLeft != 0 || areaTop != 0;

	basic->window(1, Common::String(), 0, 0, screenWidth, screenHeight, (DravBasicWindowType)3);
	basic->coordinateWindow();
	toolbox->ClearMenuBar();
	toolbox->DrawMenuBar();
	fillRect(0, 0, screenHeight, screenWidth, screenWidth == 512 && screenHeight == 342 ? 1 : 2);

	menuBarPort = &portRecords[2];
	toolbox->OpenPort(menuBarPort);
	if (Graphics::ManagedSurface *strip = toolbox->getMenuSurface()) {
		toolbox->SetPortBits(BitMap(strip));
		menuBarPort->portRect = menuBarPort->portBits.bounds;
	}
	GrafPort **areaPorts[3] = { &thothPort, &modalPort, &storyPort };
	const int records[3] = { 3, 1, 0 };
	for (int i = 0; i < 3; i++) {
		*areaPorts[i] = &portRecords[records[i]];
		toolbox->OpenPort(*areaPorts[i]);
		toolbox->PortSize(512, 342);
		toolbox->MovePortTo(areaLeft, areaTop);
		toolbox->ClipRect(clipRect);
	}

	sub_128_5fea();
	fillRect(0, 0, 342, 512, 1);
	sub_128_61ec();

	freeMemory = basic->mem(-1);
	if (freeMemory <= 119999) {
		static const char *const kLowMemory[7] = { "There is not enough available memory", "to run the program at this time.",
		                                           "", "Check your instruction manual for", "for possible solutions.", "",
		                                           "Quit" };
		for (int i = 0; i < 7; i++)
			messageLines[i] = Common::U32String(kLowMemory[i]);
		showChoiceModal(255, 5, 1, true, true);
		basic->unk_4();
	}

	// A game file named by the launcher, or the puzzles file itself.
	puzzlesFilePath.clear();
	gameFileName.clear();
	openDialogName = Common::U32String(startFileName, Common::kUtf8);
	if (!openDialogName.empty()) {
		if (openDialogName == puzzlesFileName) {
			puzzlesFilePath = openDialogName;
			puzzlesFileVolume = openDialogVolume;
		} else {
			writeSaveFile();
			if (!openDialogName.empty()) {
				gameFileName = openDialogName;
				gameFileVolume = openDialogVolume;
			}
		}
	}
	startVolume = defaultVolume = getVolRefNum();
	if (puzzlesFilePath.empty())
		sub_129_004();

	setVolRefNum(puzzlesFileVolume);
	puzzlesResFile = toolbox->OpenResFile(Common::Path(puzzlesFilePath.encode(), ':'));
	toolbox->UseResFile(puzzlesResFile);
	setVolRefNum(startVolume);

	// The title: a band of picture 84 slides to the DATA table's first 22 positions.
	if (pictures.size() <= 85)
		pictures.resize(86);
	pictures[84] = loadPicture(*toolbox, 84);
	pictures[85] = loadPicture(*toolbox, 85);
	basic->picture(0, 20, pictures[84]);
	basic->get(0, 89, 512, 180, storyBackup, false);
	basic->get(0, 335, 7, 342, puzzleBitmaps[0], false);
	basic->get(505, 335, 512, 342, cornerBitmap, false);
	for (int i = 0; i < kTitleBandSteps; i++) {
		const int16 y = basic->readDataInt();
		basic->put(0, y, storyBackup, srcCopy);
		delay(2);
	}
	basic->put(0, 335, puzzleBitmaps[0], srcCopy);
	basic->put(505, 335, cornerBitmap, srcCopy);
	basic->picture(57, 41, pictures[85]);
	toolbox->ReleaseResource(pictures[84]);
	toolbox->ReleaseResource(pictures[85]);

	tickMarker = toolbox->TickCount();
	menuLoadingMessage(40);
	for (int16 id = 1; id <= kLastLoadedPicture; id++)
		pictures[id] = loadPicture(*toolbox, id);
	menuLoadingMessage(60);
	rewardPicture = loadPicture(*toolbox, 86);
	metapuzzleWheelPicture = loadPicture(*toolbox, 172);
	aboutIcon = toolbox->GetIcon(257);
	toolbox->DetachResource(aboutIcon);

	// The header stays in puzzleData; the file stays open for the puzzle records.
	basic->openR(kPuzzlesFileNo, puzzlesFileName, kPuzzlesRecord, puzzlesFileVolume);
	const int32 headerLength = basic->readFileDblInt(kPuzzlesFileNo);
	puzzleReadPos = 0;
	puzzleData = basic->readFile(kPuzzlesFileNo, headerLength > 0 ? (unsigned long)headerLength : 0);
	menuLoadingMessage(80);
	readPuzzlesHeader();
	menuLoadingMessage(100);

	toolbox->UseResFile(puzzlesResFile);
	delayFromMarker(200);

	storyFlags = 0;
	zoneCursor = 10;
	toolbox->InitCursor();
	toggleMouseCursor(true);

	addMenus(*basic, kAppleMenu);
	if (isDemo) {
		addMenus(*basic, kMenusDemo);
	} else {
		addMenus(*basic, kAppleMenuFull);
		addMenus(*basic, kFileMenuFull);
	}

	sub_128_6244();

	// A quit that the host asked for while the game started up is not lost in the waits above:
	// the main loop ends at once.
	if (Engine::shouldQuit()) {
		stateBits = 32;
		return;
	}
	// A game file named at start was checked before the story was read: it is checked again
	// against the story's pages, and one refused there is told and leaves a new game.
	if (!gameFileName.empty()) {
		openDialogName = gameFileName;
		openDialogVolume = gameFileVolume;
		writeSaveFile();
		if (openDialogName.empty())
			gameFileName.clear();
	}
	if (gameFileName.empty()) {
		stateBits = 8;
	} else {
		stateBits = 16;
		openDialogName = gameFileName;
		openDialogVolume = gameFileVolume;
	}
}

} // End of namespace Drav
