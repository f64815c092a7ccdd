#ifndef ENGINES_METAENGINE_H
#define ENGINES_METAENGINE_H

#include "common/array.h"
#include "common/debug-channels.h"
#include "common/error.h"
#include "common/gui-options.h"
#include "common/savefile.h"
#include "common/str.h"
#include "engines/game.h"
#include "engines/savestate.h"

#include <functional>

class Engine;
class OSystem;
struct ADGameDescription;
namespace Common {
class Keymap;
class Action;
typedef Array<Keymap *> KeymapArray;
}
namespace Graphics { struct Surface; }
namespace GUI {
class GuiObject;
class OptionsContainerWidget;
}
struct ExtendedSavegameHeader;

// Kinds of loadable modules. An engine plug-in module reports PLUGIN_TYPE_ENGINE; an engine's
// separate detection object reports PLUGIN_TYPE_ENGINE_DETECTION.
enum PluginType {
	PLUGIN_TYPE_ENGINE_DETECTION = 0,
	PLUGIN_TYPE_ENGINE = 1,
	PLUGIN_TYPE_MAX
};

// The versions a module must report: PLUGIN_getVersion, and PLUGIN_getTypeVersion per type.
enum {
	PLUGIN_VERSION = 1,
	PLUGIN_TYPE_ENGINE_DETECTION_VERSION = 1,
	PLUGIN_TYPE_ENGINE_VERSION = 2
};

// Base of every object a module hands to the host. The host owns it and deletes it.
class PluginObject {
public:
	virtual ~PluginObject() {}
	// The engine id ("testrect").
	virtual const char *getName() const = 0;
};

// One engine-specific option shown in the game's options. When the option's flag appears in the
// game's GUI options, the host offers a check box bound to configOption in the game's domain.
struct ExtraGuiOption {
	const char *label;
	const char *tooltip;
	const char *configOption;
	bool defaultState;
	byte groupId;        // 0: no group
	byte groupLeaderId;  // 0: not a group leader
};

typedef Common::Array<ExtraGuiOption> ExtraGuiOptions;

// A row of an engine's extra-option table: the GUI option flag (two bytes 0xDF 0x8n), then the
// option: label, tooltip, configuration key, default, group, group leader. Written flat:
//   { GAMEOPTION_ORIGINAL_MENUS, { "Use original menus", "tooltip", "original_menus", false, 0, 0 } }
// The table ends with AD_EXTRA_GUI_OPTIONS_TERMINATOR (an all-zero row).
struct ADExtraGuiOptionsMap {
	const char *guioFlag;
	ExtraGuiOption option;
};

#define AD_EXTRA_GUI_OPTIONS_TERMINATOR { nullptr, { nullptr, nullptr, nullptr, false, 0, 0 } }


// Collects the options of a table whose flags occur in guiOptions (all rows when guiOptions is
// null). A null table gives an empty list.
ExtraGuiOptions getExtraGuiOptions(const ADExtraGuiOptionsMap *table, const char *guiOptions);

// Meta-engine features (MetaEngine::hasFeature). The numbers are fixed.
enum MetaEngineFeature {
	kSupportsListSaves = 0,
	kSupportsLoadingDuringStartup = 1,
	kSupportsDeleteSave = 2,
	kSavesSupportMetaInfo = 3,
	kSavesSupportThumbnail = 4,
	kSavesSupportCreationDate = 5,
	kSavesSupportPlayTime = 6,
	kSimpleSavesNames = 7,
	kSavesUseExtendedFormat = 8
};

// The detection side of an engine: names and the game list. An engine whose module exports a
// detection object of its own (g_<NAME>_DETECTION_getObject) hands one of these to the host.
class MetaEngineDetection : public PluginObject {
public:
	// Virtual slots, in the host's fixed order.
	~MetaEngineDetection() override {}
	const char *getName() const override = 0;
	// The display title of the engine.
	virtual const char *getEngineName() const = 0;
	virtual const char *getOriginalCopyright() const = 0;
	// The engine's debug channels, ended by DEBUG_CHANNEL_END; null for none.
	virtual const Common::DebugChannelDef *getDebugChannels() const { return nullptr; }
	virtual PlainGameList getSupportedGames() const = 0;
	// The game of that id (a null row when unknown).
	virtual PlainGameDescriptor findGame(const char *gameId) const = 0;
	// Detects the games in a folder (a host path).
	virtual DetectedGames detectGames(const Common::String &folder) const = 0;
};

// The engine side: makes engine objects and answers the host's questions about saves, options
// and key maps.
class MetaEngine : public PluginObject {
public:
	// Virtual slots, in the host's fixed order.
	~MetaEngine() override {}
	const char *getName() const override = 0;
	// Base: getName().
	virtual const char *getEngineName() const;
	// Base: "".
	virtual const char *getOriginalCopyright() const;
	// Base: null (no channels).
	virtual const Common::DebugChannelDef *getDebugChannels() const;
	// Base: every save file "<target>.###" the save-file manager lists, sorted by slot, each
	// described by its container header, which is read from the start of the file; a file
	// whose header does not read is listed as "<file> cannot be read". Only the file a slot
	// loads counts for it (the one getSavegameFile names, not another spelling of it). Slots
	// above getMaximumSaveSlot() are listed too (an engine may keep extra slots there;
	// loadGameState loads them the same way).
	virtual SaveStateList listSaves(const char *target) const;
	// The thumbnail a save of the running game takes, when the engine keeps one of its own (the
	// game's picture taken before a menu of the game's own covered the screen): fills thumb and
	// returns true. Base: false, and the save takes the presented screen.
	virtual bool getSavegameThumbnail(Graphics::Surface &thumb);
	// Base: 0. The running engine's Engine::getAutosaveSlot asks this unless it overrides it.
	virtual int getAutosaveSlot() const;
	// Base: 99.
	virtual int getMaximumSaveSlot() const;
	// Base: removes getSavegameFile(slot, target); returns whether it was removed.
	virtual bool removeSaveState(const char *target, int slot) const;
	// Base: "<target>.%03d"; the target defaults to the active configuration domain.
	virtual Common::String getSavegameFile(int saveGameIdx, const char *target = nullptr) const;
	// Base: reads the container header of the slot's file: slot, description, date, time, play
	// time, thumbnail; a default descriptor (slot -1) when the file is missing or not readable.
	virtual SaveStateDescriptor querySaveMetaInfos(const char *target, int slot) const;
	// Base: no key maps. The host takes over the maps and their actions.
	virtual Common::KeymapArray initKeymaps(const char *target) const;
	// Base: nothing.
	virtual void registerDefaultSettings(const Common::String &target) const;
	// Base: null (no options widget). A returned widget belongs to the host.
	virtual GUI::OptionsContainerWidget *buildEngineOptionsWidget(GUI::GuiObject *boss, const Common::String &name,
	                                                              const Common::String &target) const;
	// Base: false for every feature.
	virtual bool hasFeature(MetaEngineFeature f) const;
	// Base: null (no extra options).
	virtual const ADExtraGuiOptionsMap *getAdvancedExtraGuiOptions() const;
	// Makes the engine for a detected game; stores it in *engine and returns 0, or returns an
	// error (2: unsupported game) and makes nothing.
	virtual Common::Error createInstance(OSystem *syst, Engine **engine, const ADGameDescription *desc) const = 0;

	// "<target>.###": the pattern of the target's save files.
	Common::String getSavegameFilePattern(const char *target = nullptr) const;

	// The saves among the files the save-file manager lists for pattern, sorted by slot. A name
	// counts for the slot slotOf gives it (below 0: none) only when it is the very name fileOf
	// gives that slot, the file the slot loads (the pattern ignores the letters' case). describe
	// fills the line of the slot from the file and returns false when its header does not read;
	// the line then reads "<file> cannot be read", so that the slot does not look free, and is
	// marked unreadable.
	SaveStateList listSaveFiles(const Common::String &pattern, const std::function<int(const Common::String &)> &slotOf,
	                            const std::function<Common::String(int)> &fileOf,
	                            const std::function<bool(const Common::String &, SaveStateDescriptor &)> &describe) const;

	// Appends the host's save header at the end of a file whose start the engine wrote itself;
	// readSavegameHeader finds it again (at the start of a host container or at the end).
	static void appendExtendedSave(Common::OutSaveFile *file, uint32 playTime, const Common::String &desc, bool isAutosave);
	// Reads the host's save header of an open save file. With skipThumbnail false the header's
	// thumbnail is decoded into header->thumbnail (the caller frees and deletes it).
	static bool readSavegameHeader(Common::InSaveFile *in, ExtendedSavegameHeader *header, bool skipThumbnail = true);

	// True when the configuration key "show_hotspots" is set for the target.
	static bool hotspotsEnabled(const Common::String &target);
};

// Host helpers shared by the advanced meta engines.
class AdvancedMetaEngineBase : public MetaEngine {
public:
	// The features the host's save container provides: listing (0), deleting (2), meta
	// information (3), thumbnails (4), creation date (5), play time (6) and the extended
	// format (8). Loading at start-up (1) and simple names (7) depend on the engine: false.
	bool checkExtendedSaves(MetaEngineFeature f) const;
};

// Exports the four entry points of an engine plug-in module:
//   REGISTER_PLUGIN_DYNAMIC(testrect, PLUGIN_TYPE_ENGINE, TestRectMetaEngine);
// PLUGIN_getObject allocates the meta engine; the host owns it from then on.
#define REGISTER_PLUGIN_DYNAMIC(ID, TYPE, PLUGINCLASS) \
	extern "C" { \
	TAVRINO_EXPORT int32 PLUGIN_getVersion() { return PLUGIN_VERSION; } \
	TAVRINO_EXPORT int32 PLUGIN_getType() { return TYPE; } \
	TAVRINO_EXPORT int32 PLUGIN_getTypeVersion() { return TYPE##_VERSION; } \
	TAVRINO_EXPORT PluginObject *PLUGIN_getObject() { return new PLUGINCLASS(); } \
	} \
	static_assert(true, #ID)

// Exports an engine's separate detection object: g_<NAME>_DETECTION_getObject and the integer
// g_<NAME>_DETECTION_type (0). NAME is the engine id in capitals:
//   REGISTER_DETECTION_DYNAMIC(TESTRECT, TestRectMetaEngineDetection);
#define REGISTER_DETECTION_DYNAMIC(NAME, DETECTIONCLASS) \
	extern "C" { \
	TAVRINO_EXPORT MetaEngineDetection *g_##NAME##_DETECTION_getObject() { return new DETECTIONCLASS(); } \
	TAVRINO_EXPORT int32 g_##NAME##_DETECTION_type = PLUGIN_TYPE_ENGINE_DETECTION; \
	} \
	static_assert(true, #NAME)

#endif
