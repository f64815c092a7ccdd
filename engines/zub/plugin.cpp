// The module's exports: the four engine entry points and the detection object.
#include "zub/detection.h"
#include "zub/metaengine.h"

REGISTER_PLUGIN_DYNAMIC(zub, PLUGIN_TYPE_ENGINE, Zub::ZubMetaEngine);
REGISTER_DETECTION_DYNAMIC(ZUB, Zub::ZubMetaEngineDetection);
