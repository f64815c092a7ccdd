// The module's exports: the four engine entry points and the detection object.
#include "zandori/detection.h"
#include "zandori/metaengine.h"

REGISTER_PLUGIN_DYNAMIC(zandori, PLUGIN_TYPE_ENGINE, Zandori::ZandoriMetaEngine);
REGISTER_DETECTION_DYNAMIC(ZANDORI, Zandori::ZandoriMetaEngineDetection);
