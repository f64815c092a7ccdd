// The host module "avcodec": it brings in the system's codec libraries, whose functions the host's
// decoders reach through codec-library.cpp.

#include "common/host-module.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/avutil.h>
}

TAVRINO_MODULE_ENTRY unsigned tavrinoCodecLibraryVersion() {
	return avcodec_version() ^ avutil_version();
}
