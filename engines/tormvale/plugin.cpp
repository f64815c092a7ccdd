// The module's exports: the four engine entry points and the detection object.
#include "tormvale/detection.h"
#include "tormvale/metaengine.h"

REGISTER_PLUGIN_DYNAMIC(tormvale, PLUGIN_TYPE_ENGINE, Tormvale::TormvaleMetaEngine);
REGISTER_DETECTION_DYNAMIC(TORMVALE, Tormvale::TormvaleMetaEngineDetection);
