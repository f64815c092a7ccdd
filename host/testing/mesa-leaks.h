#ifndef TESTING_MESA_LEAKS_H
#define TESTING_MESA_LEAKS_H

// Mesa keeps allocations of its own for the life of the process: a test program that makes
// OpenGL contexts includes this once, so LeakSanitizer does not report them. Where a library
// unloads the driver (SDL does when it shuts down), keepOpenGLDriversLoaded, called while a
// context exists, keeps the driver's libraries in memory so its leaks keep their module names.

#include <dlfcn.h>
#include <link.h>
#include <string.h>

extern "C" const char *__lsan_default_suppressions() {
	return "leak:libEGL\nleak:libGLX\nleak:libgallium\nleak:libLLVM\nleak:swrast_dri\nleak:libglapi\nleak:libEGL_mesa\n"
	       "leak:libdrm\n";
}

namespace Testing {

inline void keepOpenGLDriversLoaded() {
	dl_iterate_phdr(
		[](struct dl_phdr_info *info, size_t, void *) {
			const char *name = info->dlpi_name;
			static const char *const kParts[] = { "libEGL", "libGLX", "libGL.", "libgallium", "libLLVM", "_dri.so",
			                                      "libglapi", "libdrm" };
			for (const char *part : kParts)
				if (name && strstr(name, part))
					dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
			return 0;
		},
		nullptr);
}

} // End of namespace Testing

#endif
