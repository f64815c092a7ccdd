#ifndef ENGINES_PLUGIN_H
#define ENGINES_PLUGIN_H

#include "common/array.h"
#include "common/ptr.h"
#include "common/singleton.h"
#include "common/str.h"
#include "engines/metaengine.h"

// One loaded engine module: its meta engine and, when the module exports one, its separate
// detection object. Both belong to the plug-in and die with it (before the module is unloaded).
class Plugin {
public:
	~Plugin();

	// Loads a module. On failure returns null and puts a one-line reason into *errorMsg. A module
	// cut short, or one the loader cannot open without faulting or stopping (tried first in a
	// child process), is refused so, and never opened in the program.
	// Checks: PLUGIN_getVersion 1, PLUGIN_getType 1, PLUGIN_getTypeVersion 2, a non-null
	// PLUGIN_getObject result naming its engine. The detection object is looked up as
	// g_<NAME>_DETECTION_getObject with g_<NAME>_DETECTION_type 0, NAME being the engine's id in
	// capitals, else the module's file name without extension in capitals.
	static Plugin *load(const Common::String &path, Common::String *errorMsg = nullptr);

	// Wraps objects that are linked into the program itself (tests, static builds).
	static Plugin *fromObjects(MetaEngine *metaEngine, MetaEngineDetection *detection = nullptr);

	const char *getName() const;
	const Common::String &getPath() const { return _path; }
	MetaEngine *getMetaEngine() const { return _metaEngine.get(); }
	// The detection object, or null when the module has none.
	MetaEngineDetection *getDetection() const { return _detection.get(); }

	// Hands the meta engine to the caller, who then deletes it; the module stays loaded.
	MetaEngine *takeMetaEngine() { return _metaEngine.release(); }

private:
	Plugin() : _handle(nullptr) {}
	void *_handle;
	Common::String _path;
	Common::String _name;
	Common::ScopedPtr<MetaEngine> _metaEngine;
	Common::ScopedPtr<MetaEngineDetection> _detection;
};

typedef Common::Array<Plugin *> PluginList;

// The loaded plug-ins.
class PluginManager : public Common::Singleton<PluginManager> {
public:
	~PluginManager() override;

	// Loads every module (*.so) of a folder, in name order. Modules that fail to load are
	// skipped; their one-line reasons are kept (getLoadErrors). Returns how many were loaded.
	int loadPluginsFromFolder(const Common::String &folder);
	// Loads one module; false (with a one-line message) when it fails.
	bool loadPlugin(const Common::String &path, Common::String *errorMsg = nullptr);
	void addPlugin(Plugin *plugin);
	void unloadAllPlugins();

	const PluginList &getPlugins() const { return _plugins; }
	const Common::StringArray &getLoadErrors() const { return _errors; }
	// The plug-in whose engine id is name (ignoring case), or null.
	Plugin *findPlugin(const Common::String &engineId) const;

	// Where a program finds the plug-ins when it is not told: the folder "plugins" beside the
	// folder the running program lies in (build/<config>/bin/x -> build/<config>/plugins).
	static Common::String defaultPluginFolder();

private:
	Common::Array<Common::ScopedPtr<Plugin> > _owned;
	PluginList _plugins; // the same plug-ins, as handed out by getPlugins()
	Common::StringArray _errors;
	friend class Common::Singleton<PluginManager>;
};

DECLARE_SINGLETON(PluginManager)
#define PluginMan PluginManager::instance()

#endif
