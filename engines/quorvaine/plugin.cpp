// The module's exports: the four engine entry points and the detection object.
#include "quorvaine/detection.h"
#include "quorvaine/metaengine.h"

REGISTER_PLUGIN_DYNAMIC(quorvaine, PLUGIN_TYPE_ENGINE, Quorvaine::QuorvaineMetaEngine);
REGISTER_DETECTION_DYNAMIC(QUORVAINE, Quorvaine::QuorvaineMetaEngineDetection);
