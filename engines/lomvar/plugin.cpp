// The module's exports: the four engine entry points and the detection object.
#include "lomvar/detection.h"
#include "lomvar/metaengine.h"

REGISTER_PLUGIN_DYNAMIC(lomvar, PLUGIN_TYPE_ENGINE, Lomvar::LomvarMetaEngine);
REGISTER_DETECTION_DYNAMIC(LOMVAR, Lomvar::LomvarMetaEngineDetection);
