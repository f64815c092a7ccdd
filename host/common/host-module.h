#ifndef COMMON_HOST_MODULE_H
#define COMMON_HOST_MODULE_H

#include "common/types.h"

// The optional libraries behind some host services (audio codecs, the General MIDI and FM
// synthesisers, speech, outline fonts, the SDL2 window) live in host modules of their own,
// libtavrino_<name>.so beside the host library. A module is opened the first time its service
// is used, so a program that never uses the service never maps the library; when the module or
// its library is missing, the service reports itself unavailable.

// Marks a function a module offers to the host.
#define TAVRINO_MODULE_ENTRY extern "C" TAVRINO_EXPORT

namespace Common {

// The address of ENTRY in module NAME, or null when the module cannot be opened or has no such
// entry. The module is opened once; a failure is reported once and remembered.
void *findHostModuleEntry(const char *name, const char *entry);

template<typename Function>
Function findHostModuleFunction(const char *name, const char *entry) {
	return reinterpret_cast<Function>(findHostModuleEntry(name, entry));
}

// Whether module NAME can be opened.
bool isHostModuleAvailable(const char *name);

} // End of namespace Common

#endif
