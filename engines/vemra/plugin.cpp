// The module's exports: the four engine entry points and the detection object.
#include "vemra/detection.h"
#include "vemra/metaengine.h"

REGISTER_PLUGIN_DYNAMIC(vemra, PLUGIN_TYPE_ENGINE, Vemra::VemraMetaEngine);
REGISTER_DETECTION_DYNAMIC(VEMRA, Vemra::VemraMetaEngineDetection);
