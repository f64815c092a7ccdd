#include "common/host-module.h"
#include "common/debug.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <map>
#include <mutex>
#include <string>

namespace Common {
namespace {

std::mutex g_modulesMutex;

// The folder of the host library itself: the modules are installed beside it.
std::string hostLibraryFolder() {
	Dl_info info;
	if (!dladdr(reinterpret_cast<void *>(&findHostModuleEntry), &info) || !info.dli_fname)
		return std::string();
	std::string path = info.dli_fname;
	std::string::size_type slash = path.rfind('/');
	return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Opens module NAME once; null when it is absent. Called with the lock held.
void *openModule(const char *name) {
	static std::map<std::string, void *> handles;
	auto found = handles.find(name);
	if (found != handles.end())
		return found->second;
	std::string path = hostLibraryFolder() + "libtavrino_" + name + ".so";
	// A library built with OpenMP (the General MIDI synthesizer reads a SoundFont's samples on
	// every core) leaves its worker threads spinning, each on a core, for a while after each
	// piece of work unless told to wait asleep; the policy is read as the library loads. One the
	// user set stays.
	setenv("OMP_WAIT_POLICY", "PASSIVE", 0);
	// The module stays loaded for the life of the process: the objects it makes refer to its code.
	void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (!handle) {
		const char *why = dlerror();
		debug(1, "Host module '%s' is not available: %s", name, why ? why : path.c_str());
	}
	handles[name] = handle;
	return handle;
}

} // End of anonymous namespace

void *findHostModuleEntry(const char *name, const char *entry) {
	std::lock_guard<std::mutex> lock(g_modulesMutex);
	void *handle = openModule(name);
	return handle ? dlsym(handle, entry) : nullptr;
}

bool isHostModuleAvailable(const char *name) {
	std::lock_guard<std::mutex> lock(g_modulesMutex);
	return openModule(name) != nullptr;
}

} // End of namespace Common
