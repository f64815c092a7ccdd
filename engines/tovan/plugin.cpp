// The module's exports: the four engine entry points and the detection object.
#include "tovan/detection.h"
#include "tovan/metaengine.h"

REGISTER_PLUGIN_DYNAMIC(tovan, PLUGIN_TYPE_ENGINE, Tovan::TovanMetaEngine);
REGISTER_DETECTION_DYNAMIC(TOVAN, Tovan::TovanMetaEngineDetection);
