#ifndef TESTING_MESA_LEAKS_H
#define TESTING_MESA_LEAKS_H

// Mesa keeps allocations of its own for the life of the process: a test program that makes
// OpenGL contexts includes this once, so LeakSanitizer does not report them. Where a library
// unloads the driver (SDL does when it shuts down), keepOpenGLDriversLoaded, called while a
// context exists, keeps the driver's libraries in memory so its leaks keep their module names.

#include <dlfcn.h>
#include <link.h>
#include <stdio.h>
#include <string.h>

extern "C" const char *__lsan_default_suppressions() {
	return "leak:libEGL\nleak:libGLX\nleak:libgallium\nleak:libLLVM\nleak:swrast_dri\nleak:libglapi\nleak:libEGL_mesa\n"
	       "leak:libdrm\nleak:libxcb\nleak:libgbm\nleak:libwayland\nleak:libsensors\nleak:libelf\nleak:libpciaccess\n";
}

namespace Testing {

inline void keepOpenGLDriversLoaded() {
	dl_iterate_phdr(
		[](struct dl_phdr_info *info, size_t, void *) {
			const char *name = info->dlpi_name;
			static const char *const kParts[] = { "libEGL", "libGLX", "libGL.", "libgallium", "libLLVM", "_dri.so",
			                                      "libglapi", "libdrm", "libxcb", "libgbm", "libwayland" };
			for (const char *part : kParts)
				if (name && strstr(name, part))
					dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
			return 0;
		},
		nullptr);
}

// For a test whose library opens and closes OpenGL before a context can be kept (SDL's window
// made anew for another kind of screen): loads Mesa's libraries and its software driver first,
// never to be unloaded, so the allocations they keep are named and suppressed.
inline void holdOpenGLDrivers() {
	static const char *const kLibraries[] = { "libGL.so.1", "libEGL.so.1", "libEGL_mesa.so.0" };
	for (const char *name : kLibraries)
		dlopen(name, RTLD_NOW | RTLD_NODELETE);
	// The software driver lies in the dri folder beside the libraries.
	void *gl = dlopen("libGL.so.1", RTLD_NOW | RTLD_NOLOAD);
	struct link_map *map = nullptr;
	if (gl && !dlinfo(gl, RTLD_DI_LINKMAP, &map) && map && map->l_name) {
		char path[4096];
		const char *slash = strrchr(map->l_name, '/');
		const int folder = slash ? (int)(slash - map->l_name) : 0;
		snprintf(path, sizeof(path), "%.*s/dri/swrast_dri.so", folder, map->l_name);
		dlopen(path, RTLD_NOW | RTLD_NODELETE);
	}
}

} // End of namespace Testing

#endif
