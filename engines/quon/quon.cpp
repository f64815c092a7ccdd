/*
 * Builds, runs and takes down the engine object that the games derive from. run() reads the
 * options, sets up either the emulated CD-i devices or the PC graphics mode, and then hands
 * control to the game's quonMain() until it returns. A failure noted by failGame() on the way
 * becomes run()'s result. The devices hold plain pointers to one another, so they are made in
 * order of dependence and the destructor releases users before what they use.
 */
#include "quon/quon.h"

#include <string.h>

#include "common/config-manager.h"
#include "common/fs.h"
#include "common/archive.h"
#include "common/list.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "engines/advancedDetector.h"
#include "backends/graphics-init.h"
#include "graphics/cursorman.h"
#include "graphics/pixelformat.h"
#include "gui/dialogs.h"

#include "quon/cdi/devices.h"
#include "quon/detection.h"
#include "quon/xplib/xplib.h"

namespace Quon {

QuonEngine *g_engine = nullptr;

uint32 gameMillis() {
	return g_engine ? g_engine->getUnpausedMillis() : g_system->getMillis();
}

QuonEngine::QuonEngine(OSystem *syst, const ADGameDescription *gameDesc)
	: Engine(syst), _gameDescription(gameDesc), _rnd("Quon"), _extendedViewport(false), _isDemo(false),
	  _isCDi(false), _palMode(false), _curIntState(&_intState), _intList(nullptr), _controllerCount(0),
	  _hostButtons(0), _videoSignal(0), _fieldClockStart(0), _fieldsRun(0), _clockStarted(false), _heartbeatDepth(0), _quietHeartbeat(false),
	  _flipPending(false), _mpegClipsPresent(false), _bufferLib(nullptr), _bufferStart(0xFFFFFFFF),
	  _readCursor(nullptr), _readEnd(nullptr), _readAvail(0), _mainLib(nullptr), _pendingCapacity(1000),
	  _pendingFixups(nullptr), _cachedFile(nullptr), _cachedFilePos(0xFFFFFFFF), _curLib(nullptr), _curGroup(nullptr),
	  _loadDepth(0), _curDirectory(nullptr), _curMember(nullptr), _pendingCount(0),
	  _cycleSet(nullptr), _cycleFlags(0), _viewPortList(nullptr), _viewPortEntries(nullptr), _fadeState(0),
	  _avFile(nullptr), _avRing(nullptr), _avRingSize(0), _avNextBufferSize(kDefaultAVBufferSize), _avSkipLevel(0),
	  _avPalette1(nullptr), _avPalette0(nullptr), _avSavedInactivity(0), _avSavedSaver(0), _avSkipAccount(0), _avX(0),
	  _avY(0), _animSavedInactivity(0), _animBuffer(nullptr), _vramCount(0), _vramUsed(0), _vramBlock(nullptr), _vramCapacity(0), _vramStatus(0) {
	memset(_sectorBuffer, 0, sizeof(_sectorBuffer));
	_displaySpecs[0] = { 0, 384, 240 };
	_displaySpecs[1] = { 1, 320, 200 };
	// Set before XpLib is built, as plain-function callbacks and gameMillis() reach the engine
	// only through this pointer.
	g_engine = this;
	_xp.reset(new XpLib(this));
	_fadeNode.callback = doFadeIntCb;
	_fadeNode.reload = 1;
	// Both interrupt nodes start disabled, so neither callback is due until a fade or a colour
	// cycle enables its node.
	_fadeNode.flags = IntNode::kFlagDisabled;
	_cycleNode.callback = doCycleIntCb;
	_cycleNode.reload = 1;
	_cycleNode.flags = IntNode::kFlagDisabled;
	// Fading and colour cycling change colours only.
	_fadeNode.countsItsWrites = _cycleNode.countsItsWrites = true;
}

// The order matters: players stop first, then the files and libraries go, then the devices, and
// the platform layer last.
QuonEngine::~QuonEngine() {
	termMpeg();
	// An animation the game left playing, and its files.
	cleanUpAV();
	cleanUpAnim();
	while (!_rtfResources.empty())
		closeRTF(_rtfResources.back().get());
	// Libraries the game left open go before the platform layer that holds their files.
	while (!_openLibs.empty()) {
		QUONLib *lib = _openLibs.back().get();
		// The count is forced to 0 so that one close is the last, however many references the game
		// still held. The loop ends because closing takes the library out of _openLibs.
		lib->refCount = 0;
		closeQUONLib(&lib);
	}
	freeResourceIndex();
	freeVRam();
	for (byte *&save : _cursorSave) {
		freePic(save);
		save = nullptr;
	}
	// The stream player was given the compositor and the audio device as plain pointers, so it
	// goes before them.
	_cdiStreamPlayer.reset();
	_cdiAudio.reset();
	_cdiCompositor.reset();
	_cdiPointer.reset();
	_xp.reset();
	// Cleared only while it still names this object, so a newer engine's pointer is kept.
	if (g_engine == this)
		g_engine = nullptr;
}

void QuonEngine::termMpeg() {
	if (!_cdiMpegPlayer)
		return;
	// The stream player lets go of its sink before the player is deleted, or it would be left with
	// a dangling pointer. Calling this without an MPEG player does nothing.
	if (_cdiStreamPlayer)
		_cdiStreamPlayer->setMpegSink(nullptr);
	_cdiMpegPlayer.reset();
}

uint32 QuonEngine::getFeatures() const {
	return _gameDescription->flags;
}

Common::String QuonEngine::getGameId() const {
	return _gameDescription->gameId;
}

bool QuonEngine::hasFeature(EngineFeature f) const {
	return f == kSupportsReturnToLauncher;
}

// The games keep no saved games; the host's menu says so.
bool QuonEngine::canLoadGameStateCurrently(Common::U32String *msg) {
	if (msg)
		*msg = _("This game keeps no saved games");
	return false;
}

bool QuonEngine::canSaveGameStateCurrently(Common::U32String *msg) {
	if (msg)
		*msg = _("This game keeps no saved games");
	return false;
}

// Each message is warned of, but only the first is kept, as later ones often follow from it.
// Nothing is stopped here: the game must still return from quonMain() by itself.
void QuonEngine::failGame(const Common::String &message) {
	warning("%s", message.c_str());
	if (_gameFailure.empty())
		_gameFailure = message;
}

Common::String QuonEngine::libName(const QUONLib *lib) {
	return lib && lib->file ? Common::String(lib->file->getName()) : Common::String("a library that is not open");
}

// Input is released on pausing and on resuming alike, so a key or button let go while the host's
// menu was open does not stay down in the game.
void QuonEngine::pauseEngineIntern(bool pause) {
	Engine::pauseEngineIntern(pause);
	releaseInput();
	if (_cdiMpegPlayer)
		_cdiMpegPlayer->hostPause(pause);
}

Common::Error QuonEngine::run() {
	Common::FSNode gameDir(ConfMan.getPath("path"));
	// Lets files in an assets folder of the game directory be found through the search manager.
	SearchMan.addSubDirectoryMatching(gameDir, "assets", 0, 1, false);

	const Common::String &domain = ConfMan.getActiveDomainName();
	ConfMan.registerDefault("extended_viewport", false);
	// Only a value set for this very game counts; without one the constructor's false stands.
	if (ConfMan.hasKey("extended_viewport", domain))
		_extendedViewport = ConfMan.getBool("extended_viewport", domain);
	ConfMan.registerDefault("tv_standard_pal", false);
	if (ConfMan.hasKey("tv_standard_pal", domain))
		_palMode = ConfMan.getBool("tv_standard_pal", domain);
	// The volumes and the mute the player chose in the host's options hold from the first sound.
	syncSoundSettings();

	_isCDi = _gameDescription->platform == Common::kPlatformCDi;

	if (_isCDi) {
		// The check has shown what is wrong; the game does not start.
		if (!checkCDiFiles())
			return Common::Error(Common::kNoGameDataFoundError, "The CD-i data files are incomplete");
		// The CD-i edition uses the 384 x 240 screen whatever the player's option says.
		_extendedViewport = true;
		Common::List<Graphics::PixelFormat> formats;
		formats.push_back(Graphics::PixelFormat(4, 8, 8, 8, 8, 8, 16, 24, 0));  // BGRA
		formats.push_back(Graphics::PixelFormat(4, 8, 8, 8, 8, 24, 16, 8, 0));  // RGBA
		initGraphics(384, 240, formats);
		Graphics::PixelFormat screen = _system->getScreenFormat();
		// The list above states only what is wanted. The backend may settle on another format, and
		// the compositor is given a screen of four bytes per pixel.
		if (screen.bytesPerPixel != 4) {
			GUIErrorMessage(_("This game needs a 32-bit graphics mode."));
			return Common::Error(Common::kUnsupportedColorMode, "This game needs a 32-bit graphics mode.");
		}
		CursorMan.showMouse(false);
		_cdiCompositor.reset(new CdiCompositor(screen));
		_cdiCompositor->countPlaneWrites();
		_cdiPointer.reset(new CdiPointer());
		_cdiCompositor->setPointer(_cdiPointer.get());
		_cdiAudio.reset(new CdiAudio(_mixer));
		// Comes after the compositor and the audio device, whose addresses it takes.
		_cdiStreamPlayer.reset(new CdiStreamPlayer(_cdiCompositor.get(), _cdiAudio.get(), dispatchSignalCb));
		// checkCDiFiles() has set _mpegClipsPresent by now. Without clips or a decoder there is no
		// MPEG player, so users of _cdiMpegPlayer must allow for null.
		if (_mpegClipsPresent && CdiMpegPlayer::isAvailable()) {
			_cdiMpegPlayer.reset(new CdiMpegPlayer(_cdiCompositor.get(), screen, dsFmvInterceptCb));
			_cdiStreamPlayer->setMpegSink(_cdiMpegPlayer.get());
		}
	} else {
		if (_extendedViewport)
			initGraphics(384, 240);
		else
			initGraphics(320, 200);
	}

	_isDemo = (getFeatures() & kDemoFlag) != 0;

	if (_isCDi) {
		quonMain();
	} else {
		// The game is written against a running platform layer; without one it cannot start.
		if (!_xp->initialize())
			return Common::Error(Common::kUnknownError, "XpLib::initialize() failed");
		quonMain();
		// Reached only after a successful initialize(), and before the failure check below, so a
		// game that failed still shuts the layer down.
		_xp->terminate();
	}
	if (!_gameFailure.empty())
		return Common::Error(Common::kReadingFailed, _gameFailure);
	return Common::kNoError;
}

// Each output byte takes eight pixels, so a row of 16 makes two bytes. If only pixels 0 and 7 of a
// group are set, the byte is 0x80 | 0x01 = 0x81.
void QuonEngine::packCursorPixels(const byte *pixels, byte *packed) {
	for (int i = 0; i < 32; i++) {
		byte bits = 0;
		for (int b = 0; b < 8; b++) {
			if (pixels[i * 8 + b])
				bits |= 0x80 >> b;
		}
		packed[i] = bits;
	}
}

void QuonEngine::setCursorPixels(const byte *pixels) {
	byte packed[32];
	packCursorPixels(pixels, packed);
	_xp->setCursorImage(packed, 7, 7);
}

} // End of namespace Quon
