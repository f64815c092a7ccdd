// A module that claims a plug-in version the host does not speak; the loader must refuse it.
#include "engines/metaengine.h"

extern "C" {
TAVRINO_EXPORT int32 PLUGIN_getVersion() { return PLUGIN_VERSION + 1; }
TAVRINO_EXPORT int32 PLUGIN_getType() { return PLUGIN_TYPE_ENGINE; }
TAVRINO_EXPORT int32 PLUGIN_getTypeVersion() { return PLUGIN_TYPE_ENGINE_VERSION; }
TAVRINO_EXPORT PluginObject *PLUGIN_getObject() { return nullptr; }
}
