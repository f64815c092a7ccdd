#include "zub/zub.h"

#include "backends/graphics-init.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/file.h"
#include "common/memstream.h"
#include "common/savefile.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/palette.h"
#include "gui/message.h"

namespace Zub {

namespace {

const char *const kProfileMagic = "ZUBP";
const uint kMaxProfileName = 64;
const int kMaxProfileSlot = 99;
// The longest profile: its head, a name of the longest, the progress and the chain stage.
const uint32 kMaxProfileBytes = 6 + kMaxProfileName + kMysteryCount + 2;

// An 8x8 arrow and a hand for the two forms of the mouse cursor (colour 1 drawn, 0 clear).
const byte kCursorColours[2] = { 15, 0 };

void makeCursor(bool interactive, byte *pixels) {
	for (int y = 0; y < 8; y++) {
		for (int x = 0; x < 8; x++) {
			const bool on = interactive ? (x >= 2 && x <= 5 && y >= 1) || (y >= 4 && x <= 6) : x <= y && x + y < 12;
			pixels[y * 8 + x] = on ? kCursorColours[0] : 255;
		}
	}
}

// The profile of the save file name, read from its first bytes: a file longer than any profile
// is not one, however large it is.
bool readProfileFile(Common::SaveFileManager &saves, const Common::String &name, Profile &profile) {
	int64 fileSize = 0;
	Common::ScopedPtr<Common::InSaveFile> in(saves.openForLoadingStart(name, kMaxProfileBytes + 1, fileSize));
	return in && fileSize <= (int64)kMaxProfileBytes && readProfile(*in, profile);
}

} // End of anonymous namespace

bool readProfile(Common::SeekableReadStream &stream, Profile &profile) {
	byte head[6];
	if (stream.read(head, sizeof(head)) != sizeof(head) || memcmp(head, kProfileMagic, 4) != 0 || head[4] != 1 ||
	    head[5] > kMaxProfileName)
		return false;
	char name[kMaxProfileName];
	if (stream.read(name, head[5]) != head[5])
		return false;
	Profile p;
	p.name = Common::String(name, head[5]);
	if (stream.read(p.progress, kMysteryCount) != kMysteryCount)
		return false;
	byte stage[2];
	if (stream.read(stage, 2) != 2)
		return false;
	p.chainStage = READ_LE_UINT16(stage);
	// A case is unsolved (0), solved (1) or solved with the first accusation (2); the profile
	// ends with the chain stage.
	for (byte b : p.progress) {
		if (b > 2)
			return false;
	}
	byte more;
	if (stream.read(&more, 1) != 0)
		return false;
	profile = p;
	return true;
}

ZUBEngine::ZUBEngine(OSystem *system, const ZubGameDescription *desc) : Engine(system), _gameDescription(desc) {
	g_engine = this;
	ConfMan.registerDefault("restored_content", false);
}

ZUBEngine::~ZUBEngine() {
	if (g_engine == this)
		g_engine = nullptr;
}

bool ZUBEngine::hasFeature(EngineFeature f) const {
	return f == kSupportsReturnToLauncher;
}

namespace {

const char *const kNoSavedGames = "This game keeps no saved games: the player's profile keeps the cases solved.";

} // End of anonymous namespace

bool ZUBEngine::canLoadGameStateCurrently(Common::U32String *msg) {
	if (msg)
		*msg = Common::U32String(kNoSavedGames);
	return false;
}

bool ZUBEngine::canSaveGameStateCurrently(Common::U32String *msg) {
	if (msg)
		*msg = Common::U32String(kNoSavedGames);
	return false;
}

// --- Editions ---

bool ZUBEngine::isFloppy() const {
	return (_gameDescription->title == kTitleFirst && (_gameDescription->features & kFeatureFloppy)) ||
	       (_gameDescription->features & kFeatureDemo);
}

bool ZUBEngine::isTulmere() const {
	return _gameDescription->title == kTitleSecond;
}

bool ZUBEngine::isMacintosh() const {
	return _gameDescription->desc.platform == Common::kPlatformMacintosh;
}

bool ZUBEngine::isMacCD() const {
	return isMacintosh() && !isTulmere() && (_gameDescription->desc.flags & ADGF_CD);
}

bool ZUBEngine::isMacTalkie() const {
	return isMacCD() || (isMacintosh() && isTulmere());
}

bool ZUBEngine::isSpanish() const {
	return _gameDescription->desc.language == Common::ES_ESP;
}

int ZUBEngine::scaleCoord(int v, int num, int den) {
	const int64 a = v < 0 ? -(int64)v : v;
	const int r = (int)((a * num + den / 2) / den);
	return v < 0 ? -r : r;
}

// --- The screen driver ---

Common::Error ZUBEngine::run() {
	const Common::Error started = startUp();
	if (started.getCode() != Common::kNoError)
		return started;
	runScreens();
	return Common::kNoError;
}

namespace {

// A game data file that is there but does not read, or a required one that is missing.
Common::Error dataFileError(const char *name, bool missing) {
	return Common::Error(Common::kReadingFailed,
	                     Common::String::format(missing ? "the game data file %s is missing" : "the game data file %s is damaged", name));
}

// A palette whose colours are all one colour shows every picture as a blank screen: a file of
// nothing but such palettes (filled with zeros, say) would leave the whole game unseen.
bool anyPaletteShowsAPicture(const Common::Array<byte> &palettes) {
	for (uint first = 0; first + 768 <= palettes.size(); first += 768) {
		for (uint i = first + 3; i < first + 768; i++) {
			if (palettes[i] != palettes[first + (i - first) % 3])
				return true;
		}
	}
	return false;
}

} // End of anonymous namespace

Common::Error ZUBEngine::startUp() {
	initGraphics(screenWidth(), screenHeight());
	// The archives and the main font are needed by every screen.
	struct Required {
		const char *name;
		DBDArchive *archive;
	};
	const Required archives[] = {
		{ "PICTURES.DBD", &pictures }, { "ANIMS.DBD", &animations }, { "SITES.DBD", &sites }, { "BALLOONS.DBD", &balloons },
	};
	for (const Required &r : archives) {
		if (!r.archive->loadFile(r.name))
			return dataFileError(r.name, !Common::File::exists(Common::Path(r.name)));
	}
	if (!mainFont.loadFile("MAIN.FNT"))
		return dataFileError("MAIN.FNT", !Common::File::exists(Common::Path("MAIN.FNT")));
	// Without its own font a Mac edition writes with the main one.
	if (isMacintosh() && Common::File::exists(Common::Path("MAC.FNT")) && !macFont.loadFile("MAC.FNT"))
		return dataFileError("MAC.FNT", false);
	// Every screen sets a site palette: without them the whole game is drawn in black.
	Common::File pal;
	if (!pal.open(Common::Path("PALETTES.PAL")))
		return dataFileError("PALETTES.PAL", !Common::File::exists(Common::Path("PALETTES.PAL")));
	// Whole palettes of 768 bytes, at most 256 of them.
	if (pal.size() <= 0 || pal.size() > 768 * 256 || pal.size() % 768 != 0)
		return dataFileError("PALETTES.PAL", false);
	sitePalettes.resize((uint)pal.size());
	if (pal.read(sitePalettes.data(), sitePalettes.size()) != sitePalettes.size() || !anyPaletteShowsAPicture(sitePalettes)) {
		sitePalettes.clear();
		return dataFileError("PALETTES.PAL", false);
	}
	// The case in play: the case selection is not part of this engine yet, so the game folder's
	// case file stands for the mystery the player chose.
	if (Common::File::exists(Common::Path("CASE.DAT")) && !mystery.loadFile("CASE.DAT"))
		return dataFileError("CASE.DAT", false);
	restoredContentLoaded = ConfMan.getBool("restored_content") && Common::File::exists(Common::Path("SCRAPBK_EXTRA.ANI"));
	if (playerName.empty())
		playerName = "Player";
	// What the player solved before is kept in the profile under the player's name.
	const int slot = findProfileSlot(playerName);
	if (slot >= 0)
		loadProfile(slot);
	// A profile that does not read is left as it is, and the player learns which file it is.
	const Common::StringArray damaged = damagedProfileFiles();
	if (!damaged.empty()) {
		Common::String files;
		for (const Common::String &name : damaged)
			files += (files.empty() ? "" : ", ") + name;
		warning("ZUB: damaged player profiles not read: %s", files.c_str());
		showMessage(Common::String::format("A damaged player profile was not read: %s. The cases solved in it are not "
		                                   "counted, and the file is left as it is.",
		                                   files.c_str()));
	}
	if (!sitePalettes.empty())
		setSitePalette(0);
	g_system->showMouse(true);
	setInteractiveMouseCursor(false);
	return Common::kNoError;
}

void ZUBEngine::runScreens() {
	while (nextScreen != kScreenNone && !shouldQuit())
		runOneScreen();
}

void ZUBEngine::runOneScreen() {
	const int16 id = nextScreen;
	runScreen(id);
	if (id == kScreenAccuse) {
		if (isTulmere())
			stopMusic();
		if (!mystery.isLoaded())
			nextScreen = kScreenAction;
		else if (nextScreen == kScreenAccuse)
			nextScreen = kScreenSite;
	}
	previousScreen = (uint16)id;
}

void ZUBEngine::runScreen(int16 id) {
	switch (id) {
	case kScreenSite:
		siteScreen();
		break;
	case kScreenAccuse:
		doAccuse();
		break;
	case kScreenAction:
		actionScreen();
		break;
	default:
		warning("ZUB: screen %d is not part of this engine", id);
		nextScreen = kScreenNone;
		break;
	}
}

void ZUBEngine::siteScreen() {
	Graphics::ManagedSurface s((int16)screenWidth(), (int16)screenHeight());
	s.clear(0);
	if (!sitePalettes.empty())
		setSitePalette(0);
	if (const Picture *site = sites.entry(0))
		s.blitFrom(site->surface, Common::Point(0, 0));
	const MacColourMap map = getMacSpritePaletteMap();
	const ZUBFont &font = isMacintosh() && macFont.isLoaded() ? macFont : mainFont;
	s.fillRect(Common::Rect(0, (int16)(screenHeight() - scaleY(24)), (int16)screenWidth(), (int16)screenHeight()), map.black);
	font.drawWordWrapped(s, scaleX(8), screenHeight() - scaleY(20), screenWidth() - scaleX(16),
	                     mystery.isLoaded() ? "Click to solve the case." : "No case is open.", map.white);
	copyToScreen(s);
	if (waitForInput(kNoTimeLimit) == kWaitQuit)
		return;
	nextScreen = mystery.isLoaded() ? (int16)kScreenAccuse : (int16)kScreenAction;
}

void ZUBEngine::actionScreen() {
	if (!sitePalettes.empty())
		setSitePalette(0);
	const MacColourMap map = getMacSpritePaletteMap();
	Graphics::ManagedSurface s((int16)screenWidth(), (int16)screenHeight());
	s.clear(map.black);
	uint solved = 0;
	for (byte p : progress)
		solved += p ? 1 : 0;
	const ZUBFont &font = isMacintosh() && macFont.isLoaded() ? macFont : mainFont;
	font.drawWordWrapped(s, scaleX(16), scaleY(80), screenWidth() - scaleX(32),
	                     Common::String::format("%s has solved %u %s.", playerName.c_str(), solved,
	                                            solved == 1 ? "case" : "cases"),
	                     map.white);
	copyToScreen(s);
	waitForInput(kNoTimeLimit);
	nextScreen = kScreenNone;
}

// --- Waits, screen and sound services ---

void ZUBEngine::idle(uint32 ms) {
	g_system->updateScreen();
	g_system->delayMillis(ms);
}

WaitResult ZUBEngine::waitForInput(uint32 ms) {
	setInteractiveMouseCursor(false);
	const uint32 start = gameMillis();
	for (;;) {
		Common::Event e;
		while (_eventMan->pollEvent(e)) {
			switch (e.type) {
			case Common::EVENT_QUIT:
			case Common::EVENT_RETURN_TO_LAUNCHER:
				return kWaitQuit;
			case Common::EVENT_LBUTTONDOWN:
				return kWaitClick;
			case Common::EVENT_KEYDOWN:
				// A key held from the screen before: its repeats are no press.
				if (e.kbdRepeat)
					break;
				if (e.kbd.keycode == Common::KEYCODE_RETURN || e.kbd.keycode == Common::KEYCODE_KP_ENTER ||
				    e.kbd.keycode == Common::KEYCODE_SPACE || e.kbd.keycode == Common::KEYCODE_ESCAPE)
					return kWaitKey;
				break;
			default:
				break;
			}
		}
		if (shouldQuit())
			return kWaitQuit;
		if (ms != kNoTimeLimit && gameMillis() - start >= ms)
			return kWaitTimeout;
		idle();
	}
}

void ZUBEngine::setInteractiveMouseCursor(bool on) {
	_interactiveCursor = on;
	byte pixels[64];
	makeCursor(on, pixels);
	g_system->setMouseCursor(pixels, 8, 8, 0, 0, 255);
}

bool ZUBEngine::setSitePalette(uint n) {
	if ((uint64)(n + 1) * 768 > sitePalettes.size()) {
		Common::fileWarning("PALETTES.PAL", "palette %u is not among its %u", n, sitePalettes.size() / 768);
		return false;
	}
	g_system->getPaletteManager()->setPalette(&sitePalettes[n * 768], 0, 256);
	return true;
}

void ZUBEngine::showStillPicture(uint picture, uint palette, uint32 ms, bool thunder, bool keepPalette) {
	Picture p;
	if (!pictures.getPicture(picture, p)) {
		Common::fileWarning("PICTURES.DBD", "picture %u is not among its %u", picture, pictures.size());
		return;
	}
	if ((uint64)(palette + 1) * 768 > sitePalettes.size()) {
		Common::fileWarning("PALETTES.PAL", "palette %u is not among its %u", palette, sitePalettes.size() / 768);
		return;
	}
	(void)thunder; // the thunder sound belongs to the sound effects, which this engine does not play
	Graphics::ManagedSurface s((int16)screenWidth(), (int16)screenHeight());
	s.clear(0);
	s.blitFrom(p.surface, Common::Point(0, 0));
	const byte *target = &sitePalettes[palette * 768];
	byte now[768];
	memset(now, 0, sizeof(now));
	g_system->getPaletteManager()->setPalette(now, 0, 256);
	copyToScreen(s);
	for (int step = 1; step <= 16 && !shouldQuit(); step++) {
		for (int i = 0; i < 768; i++)
			now[i] = (byte)(target[i] * step / 16);
		g_system->getPaletteManager()->setPalette(now, 0, 256);
		idle();
	}
	waitForInput(ms);
	if (audio)
		audio->stopVoice();
	if (!keepPalette)
		fadeCurrentPaletteToBlack(8);
}

bool ZUBEngine::playAnm(const Common::String &path, uint frameMs, bool waitAtEnd, bool fadeIn, bool escapeSkips,
                        bool lastFrameOnSkip) {
	(void)frameMs;
	(void)waitAtEnd;
	(void)fadeIn;
	(void)escapeSkips;
	(void)lastFrameOnSkip;
	if (!Common::File::exists(Common::Path(path))) {
		warning("playAnm: %s missing", path.c_str());
		return false;
	}
	// The animation is there; the engine has no ANM player yet, so the screen goes on without it.
	debugC(1, kDebugScreens, "playAnm: %s cannot be played: this engine has no ANM player", path.c_str());
	return false;
}

void ZUBEngine::stopMusic() {
	if (music)
		music->stop();
}

void ZUBEngine::stopSpool() {
	if (audio)
		audio->stopSpool();
}

void ZUBEngine::interruptAudio(bool withMusic) {
	if (audio) {
		audio->stopVoice();
		audio->stopSpool();
	}
	if (withMusic)
		stopMusic();
}

void ZUBEngine::waitForMusicDone(uint32 ms) {
	const uint32 start = gameMillis();
	bool done = false;
	while (!done && music && music->isPlaying() && gameMillis() - start < ms) {
		Common::Event e;
		while (_eventMan->pollEvent(e)) {
			if ((e.type == Common::EVENT_KEYDOWN && !e.kbdRepeat) || e.type == Common::EVENT_LBUTTONDOWN ||
			    e.type == Common::EVENT_QUIT || e.type == Common::EVENT_RETURN_TO_LAUNCHER)
				done = true;
		}
		if (shouldQuit())
			done = true;
		if (!done)
			idle();
	}
	stopMusic();
}

void ZUBEngine::grabScreen(Graphics::ManagedSurface &surface) const {
	surface.create((int16)screenWidth(), (int16)screenHeight());
	surface.clear(0);
	Graphics::Surface *screen = g_system->lockScreen();
	if (screen) {
		const int w = MIN<int>(screen->w, surface.w), h = MIN<int>(screen->h, surface.h);
		for (int y = 0; y < h; y++)
			memcpy(surface.getBasePtr(0, y), screen->getBasePtr(0, y), w);
		g_system->unlockScreen();
	}
}

void ZUBEngine::openMainMenu() {
	openMainMenuDialog();
}

void ZUBEngine::showMessage(const Common::String &text) {
	GUI::MessageDialog dialog{Common::U32String(text)};
	runDialog(dialog);
}

// --- Profiles ---

Common::Array<ProfilePickerEntry> ZUBEngine::listProfiles() const {
	Common::Array<ProfilePickerEntry> rows;
	Common::SaveFileManager *saves = g_system->getSavefileManager();
	for (int slot = 1; slot <= kMaxProfileSlot; slot++) {
		Profile p;
		if (readProfileFile(*saves, getSaveStateName(slot), p)) {
			ProfilePickerEntry row;
			row.description = p.name;
			row.slot = slot;
			rows.push_back(row);
		}
	}
	return rows;
}

Common::StringArray ZUBEngine::damagedProfileFiles() const {
	Common::StringArray names;
	Common::SaveFileManager *saves = g_system->getSavefileManager();
	for (int slot = 1; slot <= kMaxProfileSlot; slot++) {
		const Common::String name = getSaveStateName(slot);
		if (!saves->exists(name))
			continue;
		Profile p;
		if (!readProfileFile(*saves, name, p))
			names.push_back(name);
	}
	return names;
}

int ZUBEngine::findProfileSlot(const Common::String &name) const {
	// The first: the one start-up reads is the one a solve writes.
	for (const ProfilePickerEntry &row : listProfiles()) {
		if (row.description == name)
			return row.slot;
	}
	return -1;
}

bool ZUBEngine::loadProfile(int slot) {
	Profile p;
	if (!readProfileFile(*g_system->getSavefileManager(), getSaveStateName(slot), p))
		return false;
	playerName = p.name;
	memcpy(progress, p.progress, sizeof(progress));
	chainStage = p.chainStage;
	return true;
}

Common::Error ZUBEngine::saveProfile(const Common::String &name) {
	if (name.size() > kMaxProfileName)
		return Common::Error(Common::kWritingFailed, "the player's name is too long");
	byte head[6] = { 'Z', 'U', 'B', 'P', 1, (byte)name.size() };
	byte stage[2];
	WRITE_LE_UINT16(stage, chainStage);
	Common::MemoryWriteStreamDynamic bytes(DisposeAfterUse::YES);
	bytes.write(head, sizeof(head));
	bytes.write(name.c_str(), name.size());
	bytes.write(progress, kMysteryCount);
	bytes.write(stage, 2);
	Common::SaveFileManager *saves = g_system->getSavefileManager();
	auto write = [&](const Common::String &file, const Common::String &told) {
		Common::ScopedPtr<Common::OutSaveFile> out(saves->openForSaving(file, false));
		if (!out)
			return Common::Error(Common::kCreatingFileFailed, told);
		out->write(bytes.getData(), bytes.size());
		out->finalize();
		return out->err() ? Common::Error(Common::kWritingFailed, told) : Common::Error(Common::kNoError);
	};
	const int slot = findProfileSlot(name);
	if (slot >= 0)
		return write(getSaveStateName(slot), getSaveStateName(slot));
	// In a save folder that cannot be read every name would seem to hold something: the first
	// slot is tried there, and its write says why it fails.
	saves->clearError();
	saves->listSavefiles(getSaveStateName(1));
	const bool folderRead = saves->getError().getCode() == Common::kNoError;
	saves->clearError();
	// A new player's profile is written beside the slots, then given the first free one, which it
	// takes only while nothing is there: another run of the game may make a profile at the same
	// moment. A folder or a link under a slot's name is passed over and left alone.
	const Common::String temp = temporarySaveName(getSaveStateName(1));
	const Common::Error written = write(temp, getSaveStateName(1));
	if (written.getCode() != Common::kNoError) {
		saves->removeSavefile(temp);
		saves->clearError();
		return written;
	}
	for (int s = 1; s <= kMaxProfileSlot; s++) {
		const Common::String file = getSaveStateName(s);
		if (folderRead && !saves->holdsNothing(file))
			continue;
		saves->clearError();
		if (saves->renameSavefileAsNew(temp, file))
			return Common::kNoError;
		if (!folderRead || !saves->exists(file)) {
			const Common::Error why = saves->getError();
			saves->removeSavefile(temp);
			saves->clearError();
			return Common::Error(Common::kWritingFailed, why.getExtra().empty() ? file : why.getExtra());
		}
	}
	saves->removeSavefile(temp);
	saves->clearError();
	return Common::Error(Common::kWritingFailed, "every profile slot is taken");
}

void ZUBEngine::advanceChainStageAfterSolve(uint number) {
	// The case chain's tiers are kept by the case selection; here every solve moves it on.
	// The profile keeps the stage in 16 bits: a stage read at its largest stays there.
	(void)number;
	if (chainStage < 0xFFFF)
		chainStage++;
}

} // End of namespace Zub
