// The module's exports: the four engine entry points and the detection object.
#include "frellington/detection.h"
#include "frellington/metaengine.h"

REGISTER_PLUGIN_DYNAMIC(frellington, PLUGIN_TYPE_ENGINE, Frellington::FrellingtonMetaEngine);
REGISTER_DETECTION_DYNAMIC(FRELLINGTON, Frellington::FrellingtonMetaEngineDetection);
