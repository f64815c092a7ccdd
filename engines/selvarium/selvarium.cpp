#include "selvarium/selvarium.h"

#include <math.h>
#include <stdlib.h>

#include "backends/graphics-init.h"
#include "common/archive.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/file.h"
#include "common/ini-file.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/advancedDetector.h"
#include "graphics/font.h"
#include "graphics/fonts/ttf.h"
#include "graphics/screen.h"
#include "gui/dialogs.h"
#include "image/gif.h"
#include "image/pcx.h"
#include "image/tga.h"
#include "video/video_decoder.h"
#include "selvarium/arn.h"
#include "selvarium/console.h"
#include "selvarium/pak.h"
#include "selvarium/savegame.h"
#include "selvarium/wise.h"

namespace Selvarium {

SelvariumEngine *g_engine = nullptr;

namespace {

// Longest frame step: a slow frame never advances the game by more than 1/15 second.
const float kMaxFrameStep = 0.06666667f;

// Level folders and display names of game tessany.
const SelvariumEngine::Level kTessanyLevels[] = {
	{ "01VR_PHARE", "Le Phare" },
	{ "02VR_ILE", "L'Ile" },
	{ "03VR_FALAISE", "La Falaise" },
	{ "04VR_GROTTE", "La Grotte" },
	{ "05VR_CITADELLE", "La Citadelle" },
	{ "06VR_TEMPLE", "Le Temple" }
};

// Name of the first extra variable that game morvath1 declares after each script load.
const char *const kMorvathReloadVariable = "morvath1";

bool endsWithIgnoreCase(const Common::String &s, const char *suffix) {
	uint n = strlen(suffix);
	return s.size() >= n && Common::String(s.c_str() + s.size() - n).equalsIgnoreCase(suffix);
}

bool startsWithIgnoreCase(const Common::String &s, const Common::String &prefix) {
	return s.size() >= prefix.size() && Common::String(s.c_str(), prefix.size()).equalsIgnoreCase(prefix);
}

} // End of anonymous namespace

SelvariumEngine::SelvariumEngine(OSystem *syst, const ADGameDescription *gameDesc)
	: Engine(syst), _frameLimiter(syst, 60, true), _gameDescription(gameDesc), _rnd("Selvarium"),
	  _rgb565(2, 5, 6, 5, 0, 11, 5, 0, 0), _mouseActive(true), _warpIdx(-1), _lastVRWarpIdx(-1), _nextWarp(-1),
	  _prevWarp(-1), _hoverTest(-1), _hoverLeaveTest(-1), _walletSlot(-1), _scheduledTest(-1), _fov((float)M_PI / 2),
	  _angleX(0.0f), _angleY(-(float)M_PI / 2), _showRegions(false), _nextLevel(0), _restarted(false), _loaded(false) {
	g_engine = this;
	_pressWarp[0] = _pressWarp[1] = kNoPress;
	if (gameIdMatches("tessany"))
		_thumbnail.create(kTessanyThumbnailWidth, kTessanyThumbnailHeight, _rgb565);
	else
		_thumbnail.create(kThumbnailWidth, kThumbnailHeight, _rgb565);

	Common::String path = ConfMan.get("path");
	if (!path.empty())
		SearchMan.addDirectory(path, Common::Path(path), 0, 4, false);

	fillLevels();

	Common::ScopedPtr<Common::File> installer(new Common::File());
	if (installer->open(Common::Path("install.exe"))) {
		Common::Archive *archive = createWISEArchive(installer.release());
		if (archive)
			SearchMan.add("install.exe", archive, 0, true);
		else
			debug("found install.exe, but it's not WISE archive");
	}
}

SelvariumEngine::~SelvariumEngine() {
	// Pictures read after the engine is gone (by a tool, or the next engine) must not ask it.
	if (g_engine == this)
		g_engine = nullptr;
	if (g_system)
		g_system->lockMouse(false);
	// The screen goes before the rest of the engine, as it always has.
	_screen.reset();
}

int32 SelvariumEngine::version() const {
	return (_gameDescription && (_gameDescription->flags & GF_DIALECT2)) ? 2 : 1;
}

bool SelvariumEngine::gameIdMatches(const char *gameId) const {
	return _gameDescription && _gameDescription->gameId && strcmp(_gameDescription->gameId, gameId) == 0;
}

uint32 SelvariumEngine::getFeatures() const {
	return _gameDescription ? _gameDescription->flags : 0;
}

bool SelvariumEngine::hasFeature(EngineFeature f) const {
	return (int)f >= 0 && (int)f <= 3;
}

bool SelvariumEngine::canLoadGameStateCurrently(Common::U32String *msg) {
	if (_commandLoops == 0)
		return true;
	if (msg)
		*msg = Common::U32String("The game cannot load while it waits, fades, turns the view or plays a movie.");
	return false;
}

bool SelvariumEngine::canSaveGameStateCurrently(Common::U32String *msg) {
	if (msg)
		*msg = Common::U32String("This game saves from its own save screen.");
	return false;
}

void SelvariumEngine::pauseEngineIntern(bool pause) {
	debug("pauseEngineIntern %d", pause);
	Engine::pauseEngineIntern(pause);
	if (_movie)
		_movie->pauseVideo(pause);
	g_system->lockMouse(pause ? false : _vr.isVR());
}

Common::Error SelvariumEngine::startUp() {
	// Dialect 1 needs exactly 16-bit RGB 5-6-5; dialect 2 takes the host's preferred
	// true-colour format (the first format it lists).
	if (version() == 1) {
		initGraphics(640, 480, &_rgb565);
	} else {
		Common::List<Graphics::PixelFormat> formats = g_system->getSupportedFormats();
		Graphics::PixelFormat preferred = formats.empty() ? _rgb565 : formats.front();
		initGraphics(640, 480, &preferred);
	}
	_pixelFormat = g_system->getScreenFormat();
	if (_pixelFormat.isCLUT8())
		return Common::Error((Common::ErrorCode)3);

	// The player's volumes and mute hold from the start, not only once the options are changed.
	syncSoundSettings();
	_arn.reset(ARN::create());
	setCursorDefault(0, Common::String("Cursor1.pcx"));
	setCursorDefault(1, Common::String("Cursor2.pcx"));

	_screen.reset(new ViewScreen(g_system->getWidth(), g_system->getHeight(), _pixelFormat));
	_screenCenter = Common::Point(_screen->w / 2, _screen->h / 2);
	setDebugger(new Console());

	_variables.loadVariableTxt();
	loadTextTable();

	if (gameIdMatches("tessany"))
		setNextScript("intro.lst");
	else if (gameIdMatches("virrowen"))
		setNextScript("first.lst");
	else if (version() == 2)
		setNextLevel();
	else
		setNextScript("script.lst");

	// A save named at start that does not load is told, and the game begins as without it.
	loadGameStateAtStart();
	return Common::kNoError;
}

Common::Error SelvariumEngine::run() {
	Common::Error err = startUp();
	if (err.getCode() != Common::kNoError)
		return err;

	uint lastFrameMs = 0;
	Common::EventManager *events = g_system->getEventManager();
	while (!shouldQuit()) {
		Common::Event event;
		while (events && events->pollEvent(event))
			handleEvent(event);

		float dt = MIN((float)lastFrameMs / 1000.0f, kMaxFrameStep);
		tick(dt);
		drawAudioSubtitles();

		lastFrameMs = presentFrame();
	}
	return Common::kNoError;
}

void SelvariumEngine::handleEvent(const Common::Event &event) {
	switch (event.type) {
	case Common::EVENT_KEYDOWN:
		if (event.kbd.keycode == Common::KEYCODE_h)
			_showRegions = !_showRegions;
		if (_prevWarp == -1) {
			int slot = lockKeySlot((int)event.kbd.keycode);
			if (slot >= 0) {
				debug("matched code %d", (int)event.kbd.keycode);
				if (!_lockKeys[slot].empty())
					goToWarp(_lockKeys[slot], true);
			}
		}
		break;
	case Common::EVENT_MOUSEMOVE:
		if (_mouseActive) {
			_mousePos = event.mouse;
			_mouseRel += event.relMouse;
		}
		break;
	case Common::EVENT_LBUTTONDOWN:
	case Common::EVENT_RBUTTONDOWN:
		_pressWarp[event.type == Common::EVENT_LBUTTONDOWN ? 0 : 1] = _warpIdx;
		break;
	case Common::EVENT_LBUTTONUP:
		if (releaseIsAClick(0) && _mouseActive)
			handleClick(event.mouse);
		break;
	case Common::EVENT_RBUTTONUP:
		if (releaseIsAClick(1) && _mouseActive) {
			if (version() == 1 && _prevWarp != -1) {
				returnToWarp();
			} else {
				debug("right click");
				if (!_lockKeys[12].empty())
					goToWarp(_lockKeys[12], true);
			}
		}
		break;
	default:
		processGenericEvents(event);
		break;
	}
}

uint SelvariumEngine::presentFrame() {
	_frameLimiter.delayBeforeSwap();
	if (_screen)
		_screen->update();
	const uint sinceLast = _frameLimiter.startFrame();
	// The time the engine stood paused since the last frame (the host's menu left open) is no
	// time of the game's: a fade, a cross fade, a turn of the view or the timer takes up where it
	// was, as it does after a frame of its own time.
	const uint32 pausedSoFar = g_system->getMillis() - getUnpausedMillis();
	const uint32 pausedSinceLast = pausedSoFar - _pausedAtLastFrame;
	_pausedAtLastFrame = pausedSoFar;
	return sinceLast > pausedSinceLast ? sinceLast - pausedSinceLast : 0;
}

bool SelvariumEngine::releaseIsAClick(int button) {
	// A release with no press seen (the game begun with the button down) clicks as it always did.
	const int32 pressedIn = _pressWarp[button];
	_pressWarp[button] = kNoPress;
	return pressedIn == kNoPress || pressedIn == _warpIdx;
}

void SelvariumEngine::processGenericEvents(const Common::Event &event) {
	if (event.type == Common::EVENT_LBUTTONDOWN || event.type == Common::EVENT_RBUTTONDOWN) {
		_pressWarp[event.type == Common::EVENT_LBUTTONDOWN ? 0 : 1] = kPressTakenByAWait;
		return;
	}
	if (event.type == Common::EVENT_FOCUS_GAINED) {
		_mouseActive = true;
		_mouseRel = Common::Point(0, 0);
	} else if (event.type == Common::EVENT_FOCUS_LOST) {
		_mouseActive = false;
	}
}

bool SelvariumEngine::pollSkipEvents() {
	bool skip = false;
	Common::EventManager *events = g_system ? g_system->getEventManager() : nullptr;
	Common::Event event;
	while (events && events->pollEvent(event)) {
		if (event.type == Common::EVENT_KEYDOWN) {
			if (event.kbd.keycode == Common::KEYCODE_SPACE)
				skip = true;
			continue;
		}
		processGenericEvents(event);
	}
	return skip;
}

void SelvariumEngine::handleClick(const Common::Point &clickPos) {
	PointF pos = currentVRPos();
	if (_vr.isVR())
		debug("click ax: %g, ay: %g", pos.x, pos.y);
	else
		debug("click %d,%d", _mousePos.x, _mousePos.y);
	if (_warpIdx < 0 || !_warp)
		return;

	uint32 n = hotSpotScanCount();
	for (uint32 i = 0; i < n; i++) {
		const Region *region = getRegion((int32)i);
		if (!region)
			continue;
		Script::TestPtr first = _warp->getTest((int)i);
		if (first && first->hoverKind != 0)
			continue;
		bool hit = _vr.isVR() ? region->contains3D(pos) : region->contains2D(clickPos.x, clickPos.y);
		if (!hit)
			continue;
		debug("click region %u", i);
		Script::TestPtr test = _warp->getLastTest((int)i);
		if (test) {
			ExecutionContext ctx;
			test->scope.exec(ctx);
		} else {
			warning("invalid test id %u", i);
		}
		return;
	}
}

const Common::Array<SelvariumEngine::WarpCursorState> *SelvariumEngine::warpCursorStates() const {
	if (_warpIdx < 0 || (uint32)_warpIdx >= _cursorStates.size())
		return nullptr;
	return &_cursorStates[_warpIdx];
}

uint32 SelvariumEngine::hotSpotScanCount() const {
	uint32 regions = _regions ? _regions->size() : 0;
	const Common::Array<WarpCursorState> *states = warpCursorStates();
	uint32 states_ = states ? states->size() : 0;
	return MAX(regions, states_);
}

void SelvariumEngine::saveVariables() {
	debug("SaveVariable() - saving variable state");
	_variables.save();
}

void SelvariumEngine::loadVariables() {
	debug("LoadVariable() - loading variable state");
	_variables.load();
}

// --- Files ---

Common::String SelvariumEngine::removeDrive(const Common::String &name) {
	if (name.size() > 1 && name[1] == ':')
		return Common::String(name.c_str() + 2);
	return name;
}

namespace {

// The packed file that stands for a file: its name with ".pak" for its ending; none without one.
Common::Path packedName(const Common::Path &path) {
	const Common::String text = path.toString('/');
	const int dot = text.findLastOf('.');
	if (dot < 0)
		return Common::Path();
	return Common::Path(Common::String(text.c_str(), (uint32)dot) + ".pak");
}

} // End of anonymous namespace

Common::SeekableReadStream *SelvariumEngine::open(const Common::String &name, Common::String *memberName, bool *damaged) {
	debug("open %s", name.c_str());
	bool found = false;
	if (!damaged)
		damaged = &found;
	*damaged = false;
	char sep = name.contains('/') ? '/' : '\\';
	Common::Path path(name, sep);
	// A name found before is opened where it was found, as long as it is still there: the
	// places before it in the search are not looked for on disk again.
	const Common::String key = _scriptDir.toString('/') + '|' + name;
	Common::HashMap<Common::String, Common::Path>::const_iterator known = _foundAt.find(key);
	if (known != _foundAt.end()) {
		Common::SeekableReadStream *s = tryOpen(known->second, memberName, damaged);
		if (s || *damaged)
			return s;
	}
	Common::Array<Common::Path> places;
	if (!_scriptDir.empty())
		places.push_back(_scriptDir.join(path).normalize());
	if (!name.contains('/') && !name.contains('\\')) {
		places.push_back(Common::Path(Common::String::format("cd1/Install/%s", name.c_str())));
		places.push_back(Common::Path(Common::String::format("Install/%s", name.c_str())));
	}
	places.push_back(path);
	// The places before the first that the listing of the files has (as it is or packed) are
	// passed over, as they are for a name found before. A name in none of them, or gone from
	// where it was listed, is looked for in every place in turn, so that a file added since the
	// listing is found.
	uint listed = 0;
	while (listed < places.size() && !hasListedFile(places[listed]) && !hasListedFile(packedName(places[listed])))
		listed++;
	if (listed > 0 && listed < places.size()) {
		Common::SeekableReadStream *s = tryOpen(places[listed], memberName, damaged);
		if (s)
			_foundAt[key] = places[listed];
		if (s || *damaged)
			return s;
	}
	for (uint i = 0; i < places.size(); i++) {
		if (i == listed && listed > 0)
			continue;
		Common::SeekableReadStream *s = tryOpen(places[i], memberName, damaged);
		if (s)
			_foundAt[key] = places[i];
		if (s || *damaged)
			return s;
	}
	return nullptr;
}

bool SelvariumEngine::hasListedFile(const Common::Path &path) {
	if (!_filesListed) {
		_filesListed = true;
		Common::ArchiveMemberList members;
		SearchMan.listMembers(members);
		for (const Common::ArchiveMemberPtr &member : members)
			if (member && !member->isDirectory())
				_listedFiles[member->getPathInArchive().normalize().toString('/').asLowercase()] = true;
	}
	return !path.empty() && _listedFiles.contains(path.normalize().toString('/').asLowercase());
}

Common::SeekableReadStream *SelvariumEngine::tryOpen(const Common::Path &path, Common::String *memberName, bool *damaged) {
	Common::ScopedPtr<Common::File> file(new Common::File());
	Common::String text = path.toString('/');
	Common::String pak;
	if (file->open(path)) {
		debug("opened %s", text.c_str());
		if (!endsWithIgnoreCase(text, ".pak"))
			return file.release();
	} else {
		const Common::Path packed = packedName(path);
		if (packed.empty())
			return nullptr;
		pak = packed.toString('/');
		if (!file->open(packed))
			return nullptr;
		debug("opened %s", pak.c_str());
	}
	// A packed file that is damaged was warned of, naming it: the game goes on as without it,
	// and the caller learns that it was there.
	Common::SeekableReadStream *unpacked = unpack(*file, memberName);
	if (!unpacked && damaged)
		*damaged = true;
	return unpacked;
}

// --- Fonts and text table ---

// A font is read when it is first asked for: a game that shows little text reads few of them.
Graphics::Font *SelvariumEngine::font(int sizeIndex, bool bold) const {
	if (sizeIndex < 0 || sizeIndex >= 6)
		return nullptr;
	Common::ScopedPtr<Graphics::Font> &slot = bold ? _boldFonts[sizeIndex] : _fonts[sizeIndex];
	bool &tried = _fontTried[bold ? 1 : 0][sizeIndex];
	if (tried)
		return slot.get();
	tried = true;
	int lang = _gameDescription ? (int)_gameDescription->language : 0;
	const char *regular = "NotoSans-Regular.ttf", *boldName = "NotoSans-Bold.ttf";
	if (lang == Common::JA_JPN) {
		regular = boldName = "NotoSansJP-Regular.otf";
	} else if (lang == Common::ZH_TWN) {
		regular = "NotoSansTC-Regular.otf";
		boldName = "NotoSansTC-Bold.otf";
	}
	static const int kSizes[6] = { 8, 10, 12, 14, 16, 18 };
	const int size = kSizes[sizeIndex];
	slot.reset(Graphics::loadTTFFontFromArchive(bold ? boldName : regular, size, Graphics::kTTFSizeModeCharacter, 0,
	                                            Graphics::kTTFRenderModeLight));
	if (lang == Common::JA_JPN && !slot)
		slot.reset(Graphics::loadTTFFontFromArchive("VL-Gothic-Regular.ttf", size, 1, 0, Graphics::kTTFRenderModeLight));
	return slot.get();
}


void SelvariumEngine::loadTextTable() {
	Common::ScopedPtr<Common::SeekableReadStream> stream(open("textes.txt"));
	if (!stream)
		return;
	Common::CodePage page = Common::kWindows1252;
	int lang = _gameDescription ? (int)_gameDescription->language : 0;
	if (lang == Common::JA_JPN)
		page = Common::kWindows932;
	else if (lang == Common::RU_RUS)
		page = Common::kWindows1251;
	else if (lang == Common::ZH_TWN)
		page = Common::kWindows950;
	while (!stream->eos() && !stream->err()) {
		Common::String line = stream->readLine();
		if (line.empty() || line[0] != '*') {
			if (stream->eos())
				break;
			continue;
		}
		const char *p = line.c_str() + 1;
		while (*p == ' ' || *p == '\t')
			p++;
		int32 id = parseInt(Common::String(p));
		if (*p == '-' || *p == '+')
			p++;
		while (*p >= '0' && *p <= '9')
			p++;
		while (*p == ' ' || *p == '\t')
			p++;
		_texts[id] = Common::U32String(Common::String(p), page);
	}
	debug("loaded %u textes", (uint)_texts.size());
}

// --- Levels ---

void SelvariumEngine::fillLevels() {
	_levels.clear();
	if (gameIdMatches("tessany")) {
		for (uint i = 0; i < ARRAYSIZE(kTessanyLevels); i++)
			_levels.push_back(kTessanyLevels[i]);
	} else if (gameIdMatches("quellmarsh")) {
		for (int i = 1; i <= 5; i++) {
			Level level;
			level.script = Common::String::format("level%d", i);
			level.name = Common::String::format("Level %d", i);
			_levels.push_back(level);
		}
	} else if (gameIdMatches("kandrelmoor")) {
		readLevelIni();
	}
}

void SelvariumEngine::readLevelIni() {
	bool demo = (getFeatures() & ADGF_DEMO) != 0;
	const char *fileName = demo ? "demo.wbm" : "kandrels.wbm";
	Common::ScopedPtr<Common::SeekableReadStream> stream(open(fileName));
	Common::INIFile ini;
	if (!stream || !ini.loadFromStream(*stream))
		error("can't open %s", fileName);
	Common::String value;
	if (!ini.getKey("LEVELS", "GAME", value))
		error("%s: can't find levels number", fileName);
	int count = parseInt(value);
	// Without a level the game has nothing to show.
	if (count <= 0)
		error("%s: it lists %d levels", fileName, count);
	for (int i = 0; i < count; i++) {
		Common::String section = Common::String::format("LEVEL_%d", i);
		Common::String media, path, name;
		if (!ini.getKey("MEDIA", section, media))
			error("%s: no media in level section %s", fileName, section.c_str());
		if (!ini.getKey("PATH", section, path))
			error("%s: no path in level section %s", fileName, section.c_str());
		if (!ini.getKey("NAME", section, name))
			error("%s: no name in level section %s", fileName, section.c_str());
		Level level;
		level.script = (media == "HD" && !demo) ? "install\\" + path : path;
		level.name = name;
		debug("adding level %s %s", level.script.c_str(), level.name.c_str());
		_levels.push_back(level);
	}
}

void SelvariumEngine::setNextScript(const Common::String &name) {
	debug("setNextScript %s", name.c_str());
	_currentScript = name;
	Common::String s = removeDrive(name);
	if (!s.contains('\\')) {
		_nextScript = s;
		return;
	}
	Common::Path path(s, '\\');
	// The folder relative to the game folder: a leading separator (left by a drive) and the
	// trailing one are dropped.
	_scriptDir = Common::Path::joinComponents(path.getParent().splitComponents());
	debug("changed script directory to %s", _scriptDir.toString('/').c_str());
	_nextScript = path.baseName();
}

Common::String SelvariumEngine::nextScriptFile() const {
	return _scriptDir.join(Common::Path(_nextScript, '/')).normalize().toString('/').asLowercase();
}

void SelvariumEngine::loadNextScript() {
	debug("loading script from %s", _nextScript.c_str());
	Common::String name = _nextScript;
	_runningScriptFile = nextScriptFile();
	_nextScript.clear();
	bool damaged = false;
	Common::ScopedPtr<Common::SeekableReadStream> stream(open(name, nullptr, &damaged));
	if (!stream)
		error(damaged ? "the script file %s is damaged" : "can't open script file %s", name.c_str());
	installScript(Script::load(*stream, version(), name));
}

void SelvariumEngine::tellStateFailure(const Common::String &logLine, const Common::Error &result) {
	warning("%s", logLine.c_str());
	GUIErrorMessage(result.getTranslatedDesc());
}

void SelvariumEngine::installScript(Script *script) {
	_script.reset(script);

	const Common::Array<Script::VariableDeclaration> &vars = _script->getVars();
	for (uint i = 0; i < vars.size(); i++) {
		declareVariable(vars[i].name);
		if (version() == 2)
			setVariable(vars[i].name, vars[i].value);
	}
	if (gameIdMatches("morvath1")) {
		declareVariable(kMorvathReloadVariable);
		declareVariable("reloaddone");
	}

	_cursorStates.clear();
	for (uint w = 0; w < _script->numWarps(); w++) {
		Script::ConstWarpPtr warp = _script->getWarp((int)w);
		Common::Array<WarpCursorState> states;
		states.resize(warp ? warp->tests.size() : 0);
		_cursorStates.push_back(states);
	}
	// The warp shown and the indices remembered for going back, or for a save to come back to,
	// belong to the script that was replaced: the new script's first warp is entered even when
	// it has the name of the place shown, and a save made before it counts no tests of the old.
	// A test scheduled for the next frame is one of the replaced script's warps: run in the new
	// one it would be the test of that number there.
	_warp.reset();
	_scheduledTest = -1;
	_prevWarp = -1;
	_warpHistory.clear();
	_lastVRWarpIdx = -1;
	_warpRoundTold = false;
	// A button pressed in the old script's places is released in none of the new one's.
	for (int32 &pressedIn : _pressWarp) {
		if (pressedIn != kNoPress)
			pressedIn = kPressTakenByAWait;
	}

	_warpIdx = 0;
	resetState();
}

bool SelvariumEngine::setNextLevel() {
	if ((uint32)_nextLevel >= _levels.size())
		return false;
	const Level &level = _levels[_nextLevel];
	_nextLevel++;
	debug("next level is %s", level.script.c_str());
	setNextScript(getLevelScript(level));
	_loaded = _nextLevel != 1;
	return true;
}

void SelvariumEngine::goToLevel(const Common::String &name) {
	debug("goto level %s", name.c_str());
	_nextLevel = 0;
	for (uint i = 0; i < _levels.size(); i++) {
		_nextLevel++;
		if (_levels[i].name.equalsIgnoreCase(name)) {
			debug("found level %s: %s", name.c_str(), _levels[i].script.c_str());
			setNextScript(getLevelScript(_levels[i]));
			return;
		}
	}
	error("%s: level %s not found", scriptFileName().c_str(), name.c_str());
}

Common::String SelvariumEngine::getLevelScript(const Level &level) const {
	const char *f = gameIdMatches("tessany") ? "tessany" : "script";
	Common::String path = Common::String::format("%s\\%s.lst", level.script.c_str(), f);
	if (!gameIdMatches("kandrelmoor"))
		return path;
	if (SearchMan.hasFile(Common::Path(path, '\\')))
		return path;
	static const struct {
		const char *name;
		const char *script;
	} kFallbacks[] = {
		{ "Menu", "script.lst5" },
		{ "Level_One", "script.lst4" },
		{ "Level_Two", "script.lst2" },
		{ "cd_1", "script.lst" },
		{ "cd_2", "script.lst1" },
		{ "Credits", "script.lst3" }
	};
	for (uint i = 0; i < ARRAYSIZE(kFallbacks); i++)
		if (level.name.equalsIgnoreCase(kFallbacks[i].name))
			return kFallbacks[i].script;
	return path;
}

int SelvariumEngine::levelIndexOf(const Common::String &scriptName) const {
	for (uint i = 0; i < _levels.size(); i++)
		if (startsWithIgnoreCase(scriptName, _levels[i].script))
			return (int)i;
	return -1;
}

Common::String SelvariumEngine::getLevelLabel(const Common::String &scriptName) const {
	int i = levelIndexOf(scriptName);
	return i < 0 ? Common::String("Tessany") : _levels[i].name;
}

int SelvariumEngine::currentLevel() const {
	int i = levelIndexOf(_currentScript);
	if (i < 0)
		error("%s: the script is not one of the game's levels", scriptFileName().c_str());
	return i + 1;
}

bool SelvariumEngine::goToWarp(const Common::String &name, bool rememberCurrent) {
	debug("gotowarp %s, save prev: %d", name.c_str(), rememberCurrent);
	if (_warp && _warp->vrFile == name) {
		debug("already at this location, skipping");
		return false;
	}
	if (!_script) {
		warning("gotowarp %s: no script loaded", name.c_str());
		return false;
	}
	Common::String lookup = name;
	if (gameIdMatches("zelbrin") && name == "N3M09L03W515E1.vr")
		lookup = "N3M09L03W51E1.vr";
	int32 idx = _script->getWarp(lookup);
	if (idx < 0) {
		warning("gotowarp: no warp %s", name.c_str());
		return false;
	}
	_nextWarp = idx;
	_hoverTest = _hoverLeaveTest = _walletSlot = -1;
	if (rememberCurrent) {
		if (version() == 1) {
			_prevWarp = _warpIdx;
			saveThumbnail();
		} else if (_warpIdx >= 0) {
			_warpHistory.push_back(_warpIdx);
			if (_vr.isVR())
				saveThumbnail();
			while (_warpHistory.size() > kMaxWarpHistory)
				_warpHistory.pop_front();
		}
	}
	return true;
}

void SelvariumEngine::returnToWarp() {
	if (version() == 2) {
		if (_warpHistory.empty()) {
			warning("return: empty history stack");
			return;
		}
		_nextWarp = _warpHistory.back();
		_warpHistory.pop_back();
		return;
	}
	if (_prevWarp < 0) {
		warning("return: no previous warp");
		_nextWarp = -1;
		return;
	}
	debug("returning to previous warp: %d", _prevWarp);
	_nextWarp = _prevWarp;
	_prevWarp = -1;
}

void SelvariumEngine::end() {
	debug("end");
	stopAllSounds();
	if (_nextScript.empty() && _nextWarp < 0) {
		if (!setNextLevel()) {
			debug("quit game");
			quitGame();
		}
	}
}

void SelvariumEngine::restart() {
	debug("restart");
	// The game begun again counts its play time from 0, as its saves show.
	setTotalPlayTime(0);
	resetState();
	_restarted = true;
	_nextLevel = 0;
	setNextLevel();
	_prevWarp = -1;
	_loaded = false;
}

void SelvariumEngine::resetState() {
	_imageOverlay.reset();
	_angleX.resetRange();
	_angleX.set(0.0f);
	_angleY.resetRange();
	_angleY.set(-(float)M_PI / 2);
	resetLensflare();
	stopLight();
	stopCible();
	_cibleWindows.clear();
	// The image overlay belongs to its own part; it has nothing to reset yet.
}

void SelvariumEngine::setAngle(float a, float b) {
	_angleX.set(b);
	_angleY.set((float)M_PI / 2 - a);
}

// --- Frame step ---

void SelvariumEngine::tick(float dt) {
	tickTimer(dt);

	if (_vr.isVR() && (_mouseRel.x != 0 || _mouseRel.y != 0)) {
		Common::Point d = _mouseRel;
		_mouseRel = Common::Point(0, 0);
		_mousePos = _screenCenter;
		_angleX.add((float)d.x * 0.2f * dt);
		_angleY.add((float)d.y * 0.2f * dt);
	} else {
		_mouseRel = Common::Point(0, 0);
	}

	updateSounds(dt);

	if (!_nextScript.empty()) {
		loadNextScript();
		Script::ConstWarpPtr first = _script->getInitScript();
		if (first)
			goToWarp(first->vrFile, false);
		else
			warning("script %s has no warps", _currentScript.c_str());
	}

	// A warp's default test may ask for another warp, entered in this frame too. Warps whose
	// tests send the game on to one another would never end the frame: past a bound the warp
	// asked for waits for the next one, so the game still hears its events and quit.
	for (int entered = 0; _nextWarp >= 0; entered++) {
		if (entered == kMaxWarpEntriesPerFrame) {
			if (!_warpRoundTold)
				Common::fileWarning(scriptFileName(), "its warps entered one another %d times in one frame",
				                    (int)kMaxWarpEntriesPerFrame);
			_warpRoundTold = true;
			break;
		}
		enterPendingWarp();
	}

	if (_scheduledTest >= 0) {
		int32 n = _scheduledTest;
		_scheduledTest = -1;
		executeTest(n);
	}

	if (_nextWarp < 0 && _nextScript.empty())
		renderVR(dt);

	hoverAndCursor();
}

void SelvariumEngine::enterPendingWarp() {
	_text = TextState();
	_archiveImages.clear();
	_archiveTexts.clear();
	_hoverTest = _hoverLeaveTest = -1;
	Script::ConstWarpPtr warp = _script ? _script->getWarp((int)_nextWarp) : Script::ConstWarpPtr();
	if (!warp) {
		// An index left from another script: refused.
		warning("warp %d does not exist", _nextWarp);
		_nextWarp = -1;
		return;
	}
	_warpIdx = _nextWarp;
	_warp = warp;
	debug("warp %d -> %s %s", _warpIdx, _warp->vrFile.c_str(), _warp->regionFile.c_str());
	_nextWarp = -1;
	_randomSounds.clear();
	if ((uint32)_warpIdx < _cursorStates.size())
		for (uint i = 0; i < _cursorStates[_warpIdx].size(); i++)
			_cursorStates[_warpIdx][i].hidden = false;

	Common::String member = _warp->vrFile;
	bool damaged = false;
	Common::ScopedPtr<Common::SeekableReadStream> stream(open(_warp->vrFile, &member, &damaged));
	if (stream && (member.empty() || endsWithIgnoreCase(member, ".vr"))) {
		loadWarpPicture(*stream, member);
		if (_vr.isVR()) {
			_mousePos = _screenCenter;
			_mouseRel = Common::Point(0, 0);
		}
		if (g_system)
			g_system->lockMouse(_vr.isVR());
		if (version() == 2 && _vr.isVR())
			_lastVRWarpIdx = _warpIdx;
	} else {
		debug("can't find vr file %s", _warp->vrFile.c_str());
		// The last picture stays, or the screen stays black at the first warp: the player is
		// told which file it lacks (a damaged packed file was told of when it was opened).
		if (!damaged)
			Common::fileWarning(_warp->vrFile, stream ? "it holds no panorama; the picture shown stays"
			                                          : "the panorama is missing; the picture shown stays");
	}

	Common::ScopedPtr<Common::SeekableReadStream> regionStream;
	damaged = false;
	if (!_warp->regionFile.empty())
		regionStream.reset(open(_warp->regionFile, nullptr, &damaged));
	if (regionStream) {
		_regions.reset(new RegionSet(*regionStream, _vr.isVR(), version()));
	} else {
		debug("no region %s", _warp->regionFile.c_str());
		// The last warp's regions stay: its clicks would go to this warp's tests of those numbers.
		if (!_warp->regionFile.empty() && !damaged)
			Common::fileWarning(_warp->regionFile, "the region file is missing; the regions of the last place stay");
	}

	debug("execute warp script %s", _warp->vrFile.c_str());
	// Keep the warp alive while its default test runs: the test may load another script.
	Script::ConstWarpPtr running = _warp;
	Script::TestPtr def = running->getDefaultTest();
	if (def) {
		ExecutionContext ctx;
		def->scope.exec(ctx);
	} else {
		warning("no default script!");
	}
	_restarted = false;
}

void SelvariumEngine::loadWarpPicture(Common::SeekableReadStream &stream, const Common::String &member) {
	// Pictures are large (a cube of 256x6144): only the last few are kept.
	const uint kKept = 6;
	const Common::String key = Common::String::format("%s|%s|%s|%d", _scriptDir.toString('/').c_str(), _warp->vrFile.c_str(),
	                                                  member.c_str(), (int)stream.size());
	endPictureLoan();
	// Pixels that no kept picture has (the shown one was changed) are decoded into again.
	Common::ScopedPtr<Graphics::ManagedSurface> spare;
	if (_vr.hasSurface() && _vr.surface->rawSurface().getPixels())
		spare = std::move(_vr.surface);
	for (uint i = 0; i < _loadedPictures.size(); i++) {
		if (_loadedPictures[i].key != key)
			continue;
		LoadedPicture found = _loadedPictures.remove_at(i);
		lendPicture(found);
		_loadedPictures.push_back(std::move(found));
		return;
	}
	LoadedPicture kept;
	kept.key = key;
	// Decoded when first shown: a warp whose script goes straight on to another leaves it coded.
	// On a screen of other pixels it is decoded in 16 bits and converted into them.
	if (_pixelFormat != _rgb565 && _pixelFormat.bytesPerPixel > 1)
		kept.vr = VR::loadDeferredFrom565(_pixelFormat, stream, _warp->vrFile);
	else
		kept.vr = VR::loadDeferred(_rgb565, stream, _warp->vrFile);
	if (_loadedPictures.size() >= kKept) {
		LoadedPicture dropped = _loadedPictures.remove_at(0);
		if (dropped.vr.hasSurface() && dropped.vr.surface->rawSurface().getPixels())
			spare = std::move(dropped.vr.surface);
	}
	kept.vr.offerPixels(spare);
	lendPicture(kept);
	_loadedPictures.push_back(std::move(kept));
}

void SelvariumEngine::lendPicture(LoadedPicture &entry) {
	entry.regionPhase = entry.vr.regionPhase;
	entry.wavePhase = entry.vr.wavePhase;
	_vr = std::move(entry.vr);
	entry.lent = true;
}

void SelvariumEngine::endPictureLoan() {
	for (uint i = 0; i < _loadedPictures.size(); i++) {
		LoadedPicture &entry = _loadedPictures[i];
		if (!entry.lent)
			continue;
		entry.lent = false;
		if (!entry.undo && !_vr.asLoaded()) {
			_loadedPictures.remove_at(i);
			return;
		}
		entry.vr = std::move(_vr);
		if (entry.undo) {
			entry.vr.restore(*entry.undo);
			entry.undo.reset();
		}
		entry.vr.regionPhase = entry.regionPhase;
		entry.vr.wavePhase = entry.wavePhase;
		return;
	}
}

void SelvariumEngine::ownShownRows(int32 from, int32 to, bool animations) {
	for (uint i = 0; i < _loadedPictures.size(); i++) {
		LoadedPicture &entry = _loadedPictures[i];
		if (!entry.lent)
			continue;
		if (!entry.undo) {
			if (!_vr.asLoaded()) {
				entry.lent = false;
				_loadedPictures.remove_at(i);
				return;
			}
			entry.undo.reset(new VR::PictureUndo(_vr.startUndo()));
		}
		if (animations)
			_vr.keepAnimatedRows(*entry.undo);
		_vr.keepRows(*entry.undo, from, to);
		return;
	}
}

void SelvariumEngine::executeTest(int32 n, ExecutionContext *caller) {
	debug("execute test %d", n);
	Script::ConstWarpPtr warp = _warp;
	Script::TestPtr test = warp ? warp->getTest(n) : Script::TestPtr();
	if (!test) {
		warning("invalid test id %d", n);
		return;
	}
	if (!caller) {
		ExecutionContext ctx;
		test->scope.exec(ctx);
		return;
	}
	if (caller->depth >= kMaxGosubDepth) {
		warning("call %d: tests nested deeper than %d, test stopped", n, (int)kMaxGosubDepth);
		caller->running = false;
		caller->aborted = true;
		return;
	}
	ExecutionContext ctx = caller->nested();
	test->scope.exec(ctx);
	if (ctx.aborted) {
		caller->running = false;
		caller->aborted = true;
	}
}

void SelvariumEngine::scheduleTest(int32 n) {
	debug("schedule test %d for execution", n);
	_scheduledTest = n;
}

const Region *SelvariumEngine::getRegion(int32 i) const {
	if (!_regions || i < 0 || (uint32)i >= _regions->size())
		return nullptr;
	return &_regions->getRegion((uint)i);
}

PointF SelvariumEngine::currentVRPos() const {
	return RectF::transform(_angleX.angle(), _angleY.angle(), _fov);
}

void SelvariumEngine::hoverAndCursor() {
	const CachedCursor *cursor = nullptr;
	bool overHotspot = false;
	int32 wallet = -1, hover = -1, leave = -1;
	bool isPortef = _warp && _warp->vrFile.equalsIgnoreCase("portef.vr");
	const Common::Array<WarpCursorState> *states = warpCursorStates();
	uint32 n = hotSpotScanCount();
	PointF viewPos = currentVRPos();
	for (uint32 i = 0; i < n; i++) {
		const Region *region = getRegion((int32)i);
		if (!region)
			continue;
		bool inside = _vr.isVR() ? region->contains3D(viewPos) : region->contains2D(_mousePos.x, _mousePos.y);
		if (!inside)
			continue;
		bool inRange = states && i < states->size();
		overHotspot = !inRange || !(*states)[i].hidden;
		if (gameIdMatches("ostrevik") && isPortef && i <= 11)
			wallet = (int32)i;
		Script::TestPtr test = _warp ? _warp->getTest((int)i) : Script::TestPtr();
		if (test) {
			if (test->hoverKind == 1 && hover == -1)
				hover = (int32)i;
			else if (test->hoverKind == 2 && leave == -1)
				leave = (int32)i;
		}
		if (!cursor && inRange)
			cursor = loadCursor((*states)[i].cursor, -1, -1);
	}

	if (_hoverLeaveTest != leave) {
		int32 old = _hoverLeaveTest;
		_hoverLeaveTest = leave;
		if (old >= 0) {
			debug("executing hover leave test %d", old);
			executeTest(old);
		}
	}
	if (_hoverTest != hover) {
		_hoverTest = hover;
		if (hover >= 0) {
			debug("executing hover test %d", hover);
			executeTest(hover);
		}
	}
	if (_walletSlot != wallet) {
		// The wallet screen's texts are drawn by the archive-text part of the engine.
		_walletSlot = wallet;
	}

	if (!cursor)
		cursor = loadCursor(_defaultCursors[overHotspot ? 1 : 0], -1, -1);
	_lastCursorName.clear();
	if (cursor) {
		for (CursorCache::const_iterator it = _cursorCache.begin(); it != _cursorCache.end(); ++it)
			if (&it->second == cursor)
				_lastCursorName = it->first;
		drawCursor(*cursor);
	}
}

void SelvariumEngine::drawCursor(const CachedCursor &cursor) {
	if (!_screen || !cursor.surface)
		return;
	const Graphics::ManagedSurface &pic = *cursor.surface;
	int x0 = _mousePos.x - cursor.hotspot.x, y0 = _mousePos.y - cursor.hotspot.y;
	bool keyed = pic.hasTransparentColor();
	uint32 key = pic.getTransparentColor();
	const Graphics::PixelFormat &sf = pic.format, &df = _screen->format;
	// Written straight into the screen, reported as one area.
	Common::Rect area((int16)x0, (int16)y0, (int16)(x0 + pic.w), (int16)(y0 + pic.h));
	area.clip(_screen->getBounds());
	if (area.isEmpty())
		return;
	const int dbpp = df.bytesPerPixel;
	if (keyed && sf == df && df.aBits() == 0) {
		// The screen's own format without alpha: the cursor's pixel values go over unchanged.
		for (int dy = area.top; dy < area.bottom; dy++) {
			const byte *src = (const byte *)pic.getBasePtr(area.left - x0, dy - y0);
			byte *dst = (byte *)_screen->getBasePtr(area.left, dy);
			for (int dx = area.left; dx < area.right; dx++, src += dbpp, dst += dbpp) {
				const uint32 c = Graphics::readPixelValue(src, dbpp);
				if (c != key)
					Graphics::writePixelValue(dst, dbpp, c);
			}
		}
		_screen->addDirtyRect(area);
		return;
	}
	// Other formats: a pixel of the transparent colour is left out, every other one is drawn in
	// the screen's format; without a transparent colour, a pixel of alpha 0 is left out, one
	// of alpha 255 drawn, and the others mixed with the screen's pixel.
	const uint32 pw = (uint32)MAX<int>(pic.w, 0), ph = (uint32)MAX<int>(pic.h, 0);
	if (cursor.ready.size() != pw * ph) {
		cursor.ready.resize(pw * ph);
		for (uint32 y = 0; y < ph; y++)
			for (uint32 x = 0; x < pw; x++) {
				CachedCursor::ReadyPixel &p = cursor.ready[y * pw + x];
				const uint32 c = pic.getPixel((int)x, (int)y);
				if (keyed) {
					sf.colorToRGB(c, p.r, p.g, p.b);
					p.a = c == key ? 0 : 255;
				} else {
					sf.colorToARGB(c, p.a, p.r, p.g, p.b);
				}
				p.colour = df.RGBToColor(p.r, p.g, p.b);
			}
	}
	for (int dy = area.top; dy < area.bottom; dy++) {
		const CachedCursor::ReadyPixel *src = &cursor.ready[(uint32)(dy - y0) * pw + (uint32)(area.left - x0)];
		byte *dst = (byte *)_screen->getBasePtr(area.left, dy);
		for (int dx = area.left; dx < area.right; dx++, src++, dst += dbpp) {
			const uint8 a = src->a;
			if (a == 0)
				continue;
			if (a == 255) {
				Graphics::writePixelValue(dst, dbpp, src->colour);
				continue;
			}
			uint8 br, bg, bb;
			df.colorToRGB(Graphics::readPixelValue(dst, dbpp), br, bg, bb);
			const uint8 r = (uint8)((src->r * a + br * (255 - a)) / 255);
			const uint8 g = (uint8)((src->g * a + bg * (255 - a)) / 255);
			const uint8 b = (uint8)((src->b * a + bb * (255 - a)) / 255);
			Graphics::writePixelValue(dst, dbpp, df.RGBToColor(r, g, b));
		}
	}
	_screen->addDirtyRect(area);
}

void SelvariumEngine::setCursorDefault(int32 index, const Common::String &name) {
	debug("setCursorDefault %d: %s", index, name.c_str());
	if (index == 0 || index == 1)
		_defaultCursors[index] = name;
	else
		warning("only 2 default cursors supported, got %d", index);
}

void SelvariumEngine::setCursorDefault(int32 index, int32 slot) {
	if (slot < 0 || slot >= 16) {
		warning("cursor slot %d out of range", slot);
		return;
	}
	setCursorDefault(index, _preloadedCursors[slot].name);
}

void SelvariumEngine::setCursor(const Common::String &cursorName, const Common::String &warpName, int32 index) {
	debug("setCursor %s %s:%d", cursorName.c_str(), warpName.c_str(), index);
	int w = _script ? _script->getWarp(warpName) : -1;
	if (w < 0 || (uint32)w >= _cursorStates.size()) {
		debug("no warp %s", warpName.c_str());
		return;
	}
	if (index < 0 || (uint32)index >= _cursorStates[w].size()) {
		debug("index %d is out of range", index);
		return;
	}
	_cursorStates[w][index].cursor = cursorName;
}

void SelvariumEngine::hideCursor(const Common::String &warpName, int32 index) {
	debug("hide cursor %s:%d", warpName.c_str(), index);
	int w = _script ? _script->getWarp(warpName) : -1;
	if (w < 0 || (uint32)w >= _cursorStates.size()) {
		debug("no warp %s", warpName.c_str());
		return;
	}
	if (index < 0 || (uint32)index >= _cursorStates[w].size()) {
		debug("index %d is out of range", index);
		return;
	}
	_cursorStates[w][index].hidden = true;
}

const SelvariumEngine::CachedCursor *SelvariumEngine::loadCursor(const Common::String &name, int32 hotX, int32 hotY) {
	if (name.empty())
		return nullptr;
	CursorCache::const_iterator it = _cursorCache.find(name);
	if (it != _cursorCache.end())
		return &it->second;
	if (_failedCursors.contains(name))
		return nullptr;
	Graphics::ManagedSurface *pic = loadSurface(name);
	if (!pic) {
		warning("can't load cursor from %s", name.c_str());
		_failedCursors[name] = true;
		return nullptr;
	}
	CachedCursor entry;
	entry.surface.reset(pic);
	if (hotX < 0 || hotY < 0)
		entry.hotspot = Common::Point(pic->w / 2, pic->h / 2);
	else
		entry.hotspot = Common::Point((int16)hotX, (int16)hotY);
	_cursorCache[name] = entry;
	return &_cursorCache.find(name)->second;
}

const SelvariumEngine::CachedCursor *SelvariumEngine::loadCursor(int32 slot, const Common::String &name, int32 hotX, int32 hotY) {
	debug("load cursor %d %s %d %d", slot, name.c_str(), hotX, hotY);
	if (slot < 0 || slot >= 16) {
		warning("cursor slot %d out of range", slot);
		return nullptr;
	}
	_preloadedCursors[slot].name = name;
	// Asked for by the script: loaded again, also when it failed before.
	_cursorCache.erase(name);
	_failedCursors.erase(name);
	return loadCursor(name, hotX, hotY);
}

Graphics::ManagedSurface *SelvariumEngine::loadSurface(const Common::String &name) {
	Common::String member = name;
	bool damaged = false;
	Common::ScopedPtr<Common::SeekableReadStream> stream(open(name, &member, &damaged));
	if (!stream) {
		if (!damaged)
			warning("can't find image %s", name.c_str());
		return nullptr;
	}
	Common::ScopedPtr<Image::ImageDecoder> decoder;
	if (endsWithIgnoreCase(member, ".pcx"))
		decoder.reset(new Image::PCXDecoder());
	else if (endsWithIgnoreCase(member, ".gif"))
		decoder.reset(new Image::GIFDecoder());
	else if (endsWithIgnoreCase(member, ".cur") || endsWithIgnoreCase(member, ".spr") || endsWithIgnoreCase(member, ".tga"))
		decoder.reset(new Image::TGADecoder());
	else {
		warning("can't find decoder for %s", name.c_str());
		return nullptr;
	}
	if (!decoder->loadStream(*stream) || !decoder->getSurface()) {
		warning("decoding %s failed", name.c_str());
		return nullptr;
	}
	Graphics::ManagedSurface *surf = new Graphics::ManagedSurface();
	surf->copyFrom(*decoder->getSurface());
	_pixelWork += (uint64)surf->w * surf->h;
	const byte *palette = decoder->getPalette();
	if (palette)
		surf->setPalette(palette, 0, decoder->getPaletteColorCount());
	Graphics::PixelFormat target = _pixelFormat.bytesPerPixel > 1 ? _pixelFormat : _rgb565;
	const Graphics::PixelFormat &own = surf->format;
	bool hasAlpha = own.aLoss < 8 && !own.isCLUT8();
	if (!hasAlpha) {
		surf->convertToInPlace(target, palette);
		surf->setTransparentColor(target.RGBToColor(0, 0, 0));
	} else if ((8 - target.aLoss) >= (8 - own.aLoss)) {
		surf->convertToInPlace(target, palette);
	}
	return surf;
}

// --- Rendering ---

void SelvariumEngine::renderVR(float dt) {
	if (!_screen)
		return;
	_vr.render(*_screen, _angleX.angle(), _angleY.angle(), _fov, dt, _showRegions ? _regions.get() : nullptr);
	renderLightEffect();
	renderLensflare();
	renderSprites();
	paintText(_text);
	renderArchiveImages();
	renderArchiveTexts();
	renderImageOverlay();
	renderTimer();
}

void SelvariumEngine::interpolateAngle(float targetA, float targetB, float speed, float targetZoom) {
	debug("interpolateAngle %g,%g, speed: %g, zoom: %g", targetA, targetB, speed, targetZoom);
	const float pi = (float)M_PI;
	// The vertical script value of the current view. setAngle stores pi/2 - a wrapped once
	// into [-pi, -0.0001), an interval pi - 0.0001 wide, so a = pi/2 - stored - that width;
	// setAngle(a0, b0) then leaves the view where it is (a view at the horizon gives 0).
	float a0 = pi / 2 - _angleY.angle() - (pi - 0.0001f);
	float b0 = _angleX.angle();
	float z0 = _fov;
	float da = targetA - a0, db = targetB - b0;
	if (da < -pi)
		da += 2 * pi;
	else if (da > pi)
		da -= 2 * pi;
	if (db < -pi)
		db += 2 * pi;
	else if (db > pi)
		db -= 2 * pi;
	float dz = targetZoom - z0;
	debug("dx: %g, dy: %g, dz: %g", da, db, dz);

	// The speed's sign does not turn the progress back, and a turn of no speed, which would
	// never end, is skipped as by the Space key.
	speed = fabsf(speed);
	bool skip = !(speed > 0.0f);
	if (skip)
		Common::fileWarning(scriptFileName(), "a turn of the view at speed 0 would never end; the view is set at once");
	float p = 0.0f;
	uint ms = 0;
	const CommandLoop loop(*this);
	while (!shouldQuit() && !skip && p < 65.536f) {
		float s = p / 65.536f;
		setAngle(s * s * da + a0, s * s * db + b0);
		if (targetZoom > 0)
			setZoom(s * dz + z0);
		renderVR((float)ms / 1000.0f);
		skip = pollSkipEvents();
		ms = presentFrame();
		p += (float)ms / 1000.0f * speed;
	}
	setAngle(targetA, targetB);
	if (targetZoom > 0)
		setZoom(targetZoom);
}

// --- Stand-ins for parts of the engine that are not built yet ---

} // End of namespace Selvarium
