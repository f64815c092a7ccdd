#ifndef ZUB_ZUB_H
#define ZUB_ZUB_H

// The engine: editions, coordinate scaling, the screen driver, waits, media and player state,
// and the screens with which a case is closed.

#include "common/array.h"
#include "common/error.h"
#include "common/events.h"
#include "common/game-clock.h"
#include "common/ptr.h"
#include "common/rect.h"
#include "common/str-array.h"
#include "common/str.h"
#include "engines/engine.h"
#include "graphics/managed_surface.h"

#include "zub/detection.h"
#include "zub/media.h"
#include "zub/mystery.h"
#include "zub/players.h"
#include "zub/scrollbar.h"

namespace Common {
class SeekableReadStream;
}

namespace Zub {

class LennoScrollBar;
class ZUBEngine;

const int16 kScreenNone = -1;
const uint16 kNoPreviousScreen = 0xFFFF;
const uint32 kNoTimeLimit = 0xFFFFFFFF;

enum ScreenId {
	kScreenSite = 3,
	kScreenAccuse = 7,
	kScreenAction = 12
};

// How a wait for input ended.
enum WaitResult {
	kWaitTimeout = 0,
	kWaitClick = 1,
	kWaitKey = 2,
	kWaitQuit = 3
};

// Which PDA portrait placement to draw the partner with.
enum PdaPlacement {
	kPdaStandard = 0,
	kPdaMacVoice = 1
};

// A player profile as saved: the player's name, the progress bytes and the chain stage.
//
// Save file (little-endian): "ZUBP", version byte 1, name length (byte, at most 64), the name,
// 55 progress bytes (0 unsolved, 1 solved, 2 solved with the first accusation), the chain stage
// (16 bits), and nothing after it.
struct Profile {
	Common::String name;
	byte progress[kMysteryCount] = {};
	uint16 chainStage = 0;
};
bool readProfile(Common::SeekableReadStream &stream, Profile &profile);

// --- Shared helpers of the investigation screens ---

// The first index (from + step*k) mod n, k = 1 to n, whose rectangle is not empty; from when
// there is none; 0 for an empty list.
int nextLiveSlot(const Common::Array<Common::Rect> &rects, int from, int step);
bool rectListContains(const Common::Array<Common::Rect> &rects, int x, int y);
// The first suspect, in index order, that is drawn (its slot entry is not -1) and whose
// rectangle contains the point; -1 when none.
int suspectAt(const Common::Array<Common::Rect> &rects, const Common::Array<int> &slots, const Common::Point &p);
// Copies a whole surface to the screen and updates it.
void copyToScreen(const Graphics::ManagedSurface &surface);
// The position after count dialog records (fixed part of 11 bytes, 14 in the Mac form, then a
// text ended by a zero byte), or null when they run past end.
const byte *advanceFloppyDialogRecords(const byte *records, uint count, const byte *end, bool macForm);
// Rotates the PDA colours 239 to 243 of the screen palette by one step.
void cycleLennoPalette(bool pda);
// Mac scaling of a 320x200 position.
Common::Point scrapbookExtraPosition(int x, int y, bool mac);
// Reads a text of the given length (empty for 0); false on a short read.
bool readScrapbookExtraText(Common::SeekableReadStream &file, uint length, Common::String &text);
bool restoredContentVoiceAppliesTo(uint number);
bool usesLennoScrollBar(const ZUBEngine &engine);
// Keyboard navigation of the Mac screens; answers whether it consumed the event.
bool handleMacLennoKey(ZUBEngine &engine, Common::Event &event, const Common::Array<Common::Rect> &rects,
                       bool withPdaControls);

// Digit-led texts: whether the text begins with a digit, and the text without it.
bool leadingDigit(const Common::String &text, int &digit);
Common::String withoutLeadingDigit(const Common::String &text);

class ZUBEngine : public Engine {
public:
	ZUBEngine(OSystem *system, const ZubGameDescription *desc);
	~ZUBEngine() override;

	Common::Error run() override;
	// The host's menu neither saves nor loads: progress lives in the player's profile.
	bool canLoadGameStateCurrently(Common::U32String *msg = nullptr) override;
	bool canSaveGameStateCurrently(Common::U32String *msg = nullptr) override;
	bool hasFeature(EngineFeature f) const override;

	// --- Editions ---
	bool isFloppy() const;
	bool isTulmere() const;
	bool isMacintosh() const;
	bool isMacCD() const;
	bool isMacTalkie() const;
	bool isSpanish() const;
	int screenWidth() const { return isMacintosh() ? 512 : 320; }
	int screenHeight() const { return isMacintosh() ? 384 : 200; }
	static int scaleCoord(int v, int num, int den);
	int scaleX(int x) const { return isMacintosh() ? scaleCoord(x, 512, 320) : x; }
	int scaleY(int y) const { return isMacintosh() ? scaleCoord(y, 384, 200) : y; }
	Common::Point scalePoint(int x, int y) const { return Common::Point((int16)scaleX(x), (int16)scaleY(y)); }
	int unscaleY(int y) const { return isMacintosh() ? scaleCoord(y, 200, 384) : y; }

	// --- The screen driver ---
	// Loads the game's files and prepares the driver (also what tests call before a screen). A
	// required file that is missing, or any that is damaged, gives an error naming it.
	Common::Error startUp();
	// Runs screens until nextScreen is -1 or a quit is requested.
	void runScreens();
	// One pass of the driver: runs the screen of nextScreen and applies the after-screen rules.
	void runOneScreen();
	virtual void runScreen(int16 id);
	// nextScreen's value after a screen that returns to where the player came from.
	int16 returnScreen() const { return previousScreen == kNoPreviousScreen ? (int16)kScreenSite : (int16)previousScreen; }

	// --- Waits, screen and sound services ---
	// The milliseconds the game has run, for its timed waits and its redraws: the
	// host's unpaused clock, except that a leap of it between two readings (the machine
	// suspended, the program held by a debugger or a slow disk) counts as a second, so
	// that a timed text or a jingle goes on where it was instead of ending at the wake.
	uint32 gameMillis() { return (uint32)_gameClock.count(getUnpausedMillis()); }
	WaitResult waitForInput(uint32 ms);
	void setInteractiveMouseCursor(bool on);
	bool interactiveCursor() const { return _interactiveCursor; }
	bool setSitePalette(uint n);
	void showStillPicture(uint picture, uint palette, uint32 ms, bool thunder, bool keepPalette);
	virtual bool playAnm(const Common::String &path, uint frameMs, bool waitAtEnd, bool fadeIn, bool escapeSkips,
	                     bool lastFrameOnSkip);
	void interruptAudio(bool withMusic);
	void waitForMusicDone(uint32 ms);
	void stopMusic();
	void stopSpool();
	bool quitRequested() const { return shouldQuit(); }
	// The current screen contents as a surface of the logical screen size.
	void grabScreen(Graphics::ManagedSurface &surface) const;
	// Opens the host's main menu dialog.
	virtual void openMainMenu();
	// Shows a message to the player through the host.
	virtual void showMessage(const Common::String &text);

	// --- Profiles ---
	virtual Common::Error saveProfile(const Common::String &name);
	virtual void advanceChainStageAfterSolve(uint number);
	Common::Array<ProfilePickerEntry> listProfiles() const;
	// The slot of the player's profile (the first readable one of that name); -1 when none.
	int findProfileSlot(const Common::String &name) const;
	// The save files of profile slots that are there but do not read as a profile.
	Common::StringArray damagedProfileFiles() const;
	bool loadProfile(int slot);

	// --- Services of the other investigation screens ---
	// The text with each '@' standing for the player's name; a text naming the player more than
	// kMaxNamesInText times keeps its later '@' out (told, naming source, the file it came from),
	// so that what it expands to stays near its own length.
	static const uint kMaxNamesInText = 256;
	virtual Common::String parseString(const Common::String &text, const Common::String &playerName, uint partner,
	                                   const Common::String &source = Common::String());
	virtual uint getKDTextBalloon(char c);
	virtual uint fitBalloonToText(uint balloon, const Common::String &text);
	virtual bool getBalloonInsets(uint balloon, int &left, int &top, int &width);
	virtual bool doAccuseNotes();
	virtual void displayClue(const byte *block, uint maxCount);
	virtual void displayFloppyDialogRecords(const byte *records, uint count, int mode);
	virtual bool floppyDialogWaitForClick();
	virtual void doShowEnding(uint number, bool afterSolve);
	virtual void setPartnerEraseBg(const Graphics::ManagedSurface *surface);
	virtual void setPartnerIdleAnim(bool on, uint animation, int x, int y);
	virtual void blitPdaPartner(Graphics::ManagedSurface &surface, PdaPlacement placement, uint32 timeMs, bool mac,
	                            bool macVoiceStyle, bool secondTitle);
	virtual void blitLennoBackground(Graphics::ManagedSurface &surface, const Picture &picture, bool remap);
	virtual void playMacScrapbookPartnerAnimation(Graphics::ManagedSurface &surface);

	// --- Screens that close a case ---
	void doAccuse();
	void drawAccuseGallery(uint count, const byte *galleryData, int selected, Common::Array<Common::Rect> &rects,
	                       Common::Array<int> &slots);
	void doAccuseFloppy();
	void accuseDrawGallery(int selected, Common::Array<Common::Rect> &rects, Common::Array<int> &slots, uint count,
	                       bool withBackground, const Picture &background);
	void displayScrapbookExtra(uint number);
	void displayMacPracticeScrapbook();
	void drawKDBalloonOverCurrentScreen(Common::String text);
	void floppyKDHint(uint index, const byte *kdIndex, const byte *data, uint32 size);

	// The stand-in screens of the driver.
	virtual void siteScreen();
	virtual void actionScreen();

	// The evidence-selection screen's context record.
	struct AccuseNotesCtx {
		AccuseNotesCtx() {}
		int first = 0;
		int selected = 0;
		Common::Array<int> noteIds;
		Common::ScopedPtr<LennoScrollBar> scrollBar;
	};

	// --- State ---
	const ZubGameDescription *_gameDescription;
	byte partner = 0;
	int16 nextScreen = kScreenSite;
	uint16 previousScreen = kNoPreviousScreen;
	byte progress[kMysteryCount] = {};
	uint16 chainStage = 0;
	bool soundOption = true;
	bool musicOption = true;
	bool restoredContentLoaded = false;
	bool skipRequested = false;
	Common::String playerName;
	ZUBFont mainFont, macFont;
	DBDArchive pictures, animations, sites, balloons;
	Common::ScopedPtr<MusicPlayer> music;
	Common::ScopedPtr<AudioPlayer> audio;
	Mystery mystery;
	// Site palettes, 768 bytes each.
	Common::Array<byte> sitePalettes;
	// The partner animation's background and idle animation (stand-in state).
	Graphics::ManagedSurface partnerEraseBg;
	bool partnerIdleOn = false;
	uint partnerIdleAnim = 0;
	Common::Point partnerIdleAt;

protected:
	// One pass of a modal loop: updates the screen and waits 10 ms.
	void idle(uint32 ms = 10);

private:
	Common::GameClock _gameClock{1000};
	// Pieces of the accuse screen.
	int readinessLevel() const;
	bool evidenceHolds() const;
	void accuseRightPick(int picked);
	void accuseWrongPick(int picked);
	bool pickLoop(int &picked);
	void updateProgressAfterSolve();
	void saveProfileAfterSolve();
	void drawAlibiScene(Graphics::ManagedSurface &base, int picked, const Common::String &alibi, int tableIndex,
	                    uint balloonNumber);
	// Draws a balloon (when loaded) with its text and the partner's portrait over the scene.
	void drawBalloonScene(Graphics::ManagedSurface &scene, const Picture *balloon, uint number, int x, int y,
	                      bool mirrored, const Common::String &text, const MacColourMap &map);
	Common::String kdText(uint entry);
	void floppyRightPick();
	void floppyWrongPick(int picked, const Picture &background);
	bool waitForClickOrKey();

	bool _interactiveCursor = false;
};

} // End of namespace Zub

#endif
