#include "drav/drav.h"

#include <string.h>

#include "common/game-clock.h"
#include "common/punycode.h"
#include "common/translation.h"
#include "engines/util.h"
#include "graphics/macgui/macwindowmanager.h"
#include "graphics/mactoolbox/toolbox.h"
#include "graphics/pixelformat.h"
#include "gui/saveload.h"

#include "drav/game.h"
#include "drav/metaengine.h"

namespace Drav {

DravEngine *g_engine = nullptr;

DravVersion dravVersionOf(const char *edition) {
	static const struct {
		const char *text;
		DravVersion version;
	} kEditions[] = {
		{ "Demo v1.0", kDravDemo }, { "v1.1", kDravV11 }, { "v2.0", kDravV20 }, { "v2.0.1", kDravV201 }, { "v3.0", kDravV30 }
	};
	if (edition)
		for (const auto &e : kEditions)
			if (!strcmp(edition, e.text))
				return e.version;
	return kDravV20;
}

DravEngine::DravEngine(OSystem *system, const DRAVGameDescription *gameDescription_)
	: Engine(system), gameDescription(gameDescription_), randomSource("Drav"), version(kDravV20) {
	g_engine = this;
	wm.reset(new Graphics::MacWindowManager());
	wm->setScreen(&screen);
}

DravEngine::~DravEngine() {
	screen.free();
	if (g_engine == this)
		g_engine = nullptr;
}

Common::Error DravEngine::run() {
	initGraphics(512, 342);
	screen.create(512, 342, Graphics::PixelFormat::createFormatCLUT8());
	// The screen's pixels are QuickDraw's colour indices: without the table every pixel shows black.
	byte palette[256 * 3];
	Graphics::MacToolbox::standardPalette(palette);
	g_system->getPaletteManager()->setPalette(palette, 0, 256);

	version = dravVersionOf(gameDescription->desc.extra);
	// The slot named at start is one of the game's own files, which the game opens itself (and
	// tells the player when it cannot), not a save of the host's.
	startFile.clear();
	const int slot = startSaveSlot();
	if (slot >= 0)
		startFile = dravSavegameFile(slot, getTarget().c_str());

	DravGame game(version, startFile);
	game.run();
	return Common::kNoError;
}

bool DravEngine::hasFeature(EngineFeature f) const {
	return f == kSupportsReturnToLauncher || f == kSupportsLoadingDuringRuntime || f == kSupportsSavingDuringRuntime;
}

// The host's save container would carry no game state: the game keeps its state in its own game
// files, saved and opened from its File menu. So the host's save and load entries are refused
// rather than reporting a save that keeps nothing.
bool DravEngine::canLoadGameStateCurrently(Common::U32String *msg) {
	if (msg)
		*msg = _("Use the game's File menu to open a game");
	return false;
}

bool DravEngine::canSaveGameStateCurrently(Common::U32String *msg) {
	if (msg)
		*msg = _("Use the game's File menu to save the game");
	return false;
}

Common::Error DravEngine::saveGameStream(Common::WriteStream *stream, bool isAutosave) {
	(void)isAutosave;
	Common::Serializer s(nullptr, stream);
	return syncGame(s);
}

Common::Error DravEngine::loadGameStream(Common::SeekableReadStream *stream) {
	Common::Serializer s(stream, nullptr);
	return syncGame(s);
}

Common::Error DravEngine::syncGame(Common::Serializer &s) {
	uint32 payload = 0;
	s.syncAsUint32LE(payload);
	return Common::kNoError;
}

void waitTicksFrom(Graphics::MacToolbox::Toolbox &toolbox, uint32 start, uint32 ticks) {
	// The tick count is 60 a second.
	Common::GameClock clock(60);
	const uint32 called = toolbox.TickCount();
	const uint32 before = called - start;
	const uint64 from = clock.count(called);
	do
		toolbox.Delay(0);
	while (!toolbox.hostQuitPending() && before < ticks && clock.count(toolbox.TickCount()) - from < ticks - before);
}

Common::String getFileNameFromModal(bool save, const Common::String &text1, const Common::String &text2) {
	(void)text1;
	Common::String target = g_engine->getTarget();
	GUI::SaveLoadChooser chooser(Common::U32String(text2, Common::kUtf8), save ? _("Save") : _("Open"), save);
	int slot = chooser.runModalWithCurrentTarget();
	if (slot == -1)
		return Common::String();
	if (!save)
		return dravSavegameFile(slot, target.c_str());
	// The game that slot holds goes once the new one is written whole.
	// The typed text becomes part of a file name: anything that is not a plain file name
	// (separators, a trailing dot as in "." and "..", characters above ASCII) is encoded.
	const Common::U32String &typed = chooser.getResultString();
	Common::String desc = Common::punycode_encodefilename(typed);
	return Common::String::format("%s-%s.%03d", target.c_str(), desc.c_str(), slot);
}

} // End of namespace Drav
