// The module's exports: the four engine entry points and the detection object.
#include "vosk/detection.h"
#include "vosk/metaengine.h"

REGISTER_PLUGIN_DYNAMIC(vosk, PLUGIN_TYPE_ENGINE, Vosk::VoskMetaEngine);
REGISTER_DETECTION_DYNAMIC(VOSK, Vosk::VoskMetaEngineDetection);
