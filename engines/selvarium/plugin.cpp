// The module's exports: the four engine entry points and the detection object.
#include "selvarium/detection.h"
#include "selvarium/metaengine.h"

REGISTER_PLUGIN_DYNAMIC(selvarium, PLUGIN_TYPE_ENGINE, Selvarium::SelvariumMetaEngine);
REGISTER_DETECTION_DYNAMIC(SELVARIUM, Selvarium::SelvariumMetaEngineDetection);
