// The module's exports: the four engine entry points and the detection object.
#include "mirvex/detection.h"
#include "mirvex/metaengine.h"

REGISTER_PLUGIN_DYNAMIC(mirvex, PLUGIN_TYPE_ENGINE, Mirvex::MirvexMetaEngine);
REGISTER_DETECTION_DYNAMIC(MIRVEX, Mirvex::MirvexMetaEngineDetection);
