// The module's exports: the four engine entry points and the detection object.
#include "drav/detection.h"
#include "drav/metaengine.h"

REGISTER_PLUGIN_DYNAMIC(drav, PLUGIN_TYPE_ENGINE, Drav::DravMetaEngine);
REGISTER_DETECTION_DYNAMIC(DRAV, Drav::DravMetaEngineDetection);
