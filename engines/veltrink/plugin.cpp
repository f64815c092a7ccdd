// The module's exports: the four engine entry points and the detection object.
#include "veltrink/detection.h"
#include "veltrink/metaengine.h"

REGISTER_PLUGIN_DYNAMIC(veltrink, PLUGIN_TYPE_ENGINE, Veltrink::VeltrinkMetaEngine);
REGISTER_DETECTION_DYNAMIC(VELTRINK, Veltrink::VeltrinkMetaEngineDetection);
