// The module's exports: the four engine entry points and the detection object.
#include "nibra/detection.h"
#include "nibra/metaengine.h"

REGISTER_PLUGIN_DYNAMIC(nibra, PLUGIN_TYPE_ENGINE, Nibra::NibraMetaEngine);
REGISTER_DETECTION_DYNAMIC(NIBRA, Nibra::NibraMetaEngineDetection);
