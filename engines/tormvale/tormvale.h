#ifndef TORMVALE_TORMVALE_H
#define TORMVALE_TORMVALE_H

// The engine object: it owns the whole game (long-lived objects, record tables, shared state).

#include "common/ptr.h"
#include "common/random.h"
#include "common/str.h"
#include "engines/advancedDetector.h"
#include "engines/engine.h"
#include "graphics/surface.h"

#include "tormvale/objectstorage.h"
#include "tormvale/resource_manager.h"

namespace Tormvale {

// The ink and outline colour of one kind of text.
struct FontColorDef {
	byte ink;
	byte outline;
};

class TormvaleEngine : public Engine {
public:
	enum {
		kGlobalScriptVarCount = 250,
		kModuleScriptVarCount = 300,
		kTextDisplayColorCount = 6
	};

	TormvaleEngine(OSystem *system, const ADGameDescription *gameDescription);
	~TormvaleEngine() override;

	Common::Error run() override;
	bool hasFeature(EngineFeature f) const override;
	void syncSoundSettings() override;
	int getAutosaveSlot() const override { return 0; }

	// Start-up up to the main loop, and the shut-down after it: run is the two around mainLoop.
	void startUp();
	void shutDown();

	void makeLanguageString(Common::String &pakName) const;
	// The pak name of a language-specific text: letter 0 the language letter, letter 2 'T'.
	void makeLanguageTextPakName(Common::String &pakName) const;

	// Loads a text resource of the language archive; the pak name is made the language's own
	// text pak name in place.
	int16 loadTextResource(Common::String &pakName, int16 pakSlot);
	// The first line of the first chunk of the global text item key.
	Common::String getGlobalText(const Common::String &key);

	int16 getGlobalScriptVar(int16 number) const;
	void setGlobalScriptVar(int16 number, int16 value);
	int16 getModuleScriptVar(int16 number) const;
	void setModuleScriptVar(int16 number, int16 value);
	void resetGlobalScriptVars();
	void resetModuleScriptVars();
	int16 getSysVar(int16 number) const;

	void setDefaultTextDisplayColors();
	void setTextDisplayColor(int16 textDisplayNumber, int16 outlineColor, int16 inkColor);
	const FontColorDef &getTextDisplayColor(int16 record) const { return _textDisplayColors[record]; }

	void clearScriptPrograms();
	void clearScriptProgram(int16 program);

	// The constant start palette, 256 RGB colours.
	static const byte kStartPalette[768];

	const ADGameDescription *_gameDescription;
	Common::ScopedPtr<Common::RandomSource> _rnd;
	Common::ScopedPtr<TormvaleResourceLoader> _resLoader;
	Common::ScopedPtr<ResourceManager> _res;

	char _languageChar;
	bool _menuActive, _gameStarted, _quitRequested;
	bool _speechMuted, _subtitlesOff;
	bool _digitalMusic;
	int16 _globalTextResource;

	int16 _currModuleNum, _currSceneNum, _newModuleNum, _newSceneNum, _prevModuleNum, _prevSceneNum;
	int16 _cameraX, _cameraY;
	bool _muxPlaying, _inventoryActive;

	ScriptProgram _scriptPrograms[2];
	int16 _globalScriptVars[kGlobalScriptVarCount];
	int16 _moduleScriptVars[kModuleScriptVarCount];

	int16 _dialogSelectedKeyword;
	int16 _queuedZoneActionIndex, _queuedZoneActionType;

	bool _paletteChanged, _scenePaletteSet, _screenPaletteSet;
	byte _screenPalette[768];
	byte _scenePalette[768];

	Graphics::Surface _backupScreenSurface, _savedScreen;
	bool _savedScreenValid, _screenBackedUp;

	ObjectStorage<SceneItem, 10> _sceneItems;
	ObjectStorage<ZoneAction, 70> _zoneActions;
	ObjectStorage<InventoryItem, 50> _inventoryItems;

	FontColorDef _textDisplayColors[kTextDisplayColorCount];
};

} // End of namespace Tormvale

#endif
