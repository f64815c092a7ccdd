// The module's exports: the four engine entry points and the detection object.
#include "metaengine.h"

REGISTER_PLUGIN_DYNAMIC(testrect, PLUGIN_TYPE_ENGINE, TestRect::TestRectMetaEngine);
REGISTER_DETECTION_DYNAMIC(TESTRECT, TestRect::TestRectMetaEngineDetection);
