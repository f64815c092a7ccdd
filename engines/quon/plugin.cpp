// The module's exports: the four engine entry points and the detection object.
#include "quon/detection.h"
#include "quon/metaengine.h"

REGISTER_PLUGIN_DYNAMIC(quon, PLUGIN_TYPE_ENGINE, Quon::QuonMetaEngine);
REGISTER_DETECTION_DYNAMIC(QUON, Quon::QuonMetaEngineDetection);
