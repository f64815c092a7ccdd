#include "engines/plugin.h"

#include "common/str-array.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <cerrno>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <new>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

DEFINE_SINGLETON(PluginManager)

namespace {

typedef int32 (*IntFunc)();
typedef PluginObject *(*ObjectFunc)();
typedef MetaEngineDetection *(*DetectionFunc)();

void setMsg(Common::String *errorMsg, const Common::String &msg) {
	if (errorMsg)
		*errorMsg = msg;
}

// "dir/testrect.so" -> "testrect"
Common::String moduleName(const Common::String &path) {
	uint32 slash = path.findLastOf('/');
	Common::String base = slash == Common::String::npos ? path : path.substr(slash + 1);
	uint32 dot = base.find('.');
	return dot == Common::String::npos ? base : base.substr(0, dot);
}

// Why a module of this machine's kind is not whole, or empty when it is (or is of another kind,
// which the loader refuses itself). The loader maps a module's segments as their headers give
// them: a segment past the end of a cut file faults when it is touched, inside the loader.
Common::String cutModuleProblem(const Common::String &path) {
	FILE *f = fopen(path.c_str(), "rb");
	if (!f)
		return Common::String();
	struct stat st;
	ElfW(Ehdr) header;
	Common::String problem;
	const uint16 one = 1;
	const byte nativeData = *(const byte *)&one == 1 ? ELFDATA2LSB : ELFDATA2MSB;
	if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && fread(&header, sizeof(header), 1, f) == 1 &&
	    !memcmp(header.e_ident, ELFMAG, SELFMAG) && header.e_ident[EI_CLASS] == (sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32) &&
	    header.e_ident[EI_DATA] == nativeData && header.e_phentsize == sizeof(ElfW(Phdr))) {
		const uint64 size = (uint64)st.st_size;
		uint64 needed = (uint64)header.e_phoff + (uint64)header.e_phnum * sizeof(ElfW(Phdr));
		bool read = needed <= size && fseek(f, (long)header.e_phoff, SEEK_SET) == 0;
		for (uint i = 0; read && i < header.e_phnum; i++) {
			ElfW(Phdr) segment;
			read = fread(&segment, sizeof(segment), 1, f) == 1;
			if (read && segment.p_type == PT_LOAD)
				needed = MAX<uint64>(needed, (uint64)segment.p_offset + (uint64)segment.p_filesz);
		}
		if (needed > size)
			problem = Common::String::format("the file is cut short (%llu bytes, its headers need %llu)",
			                                 (unsigned long long)size, (unsigned long long)needed);
	}
	fclose(f);
	return problem;
}

// Why the loader cannot open a module without ending the program, or empty when it can (or
// refuses it with a reason of its own, which the caller gets from its own attempt). A damaged
// module can fault or stop the loader in its relocations or its constructors: the module is
// opened first in a child process, whose end tells.
Common::String loaderProblem(const Common::String &path) {
	enum { kOpened = 0, kRefused = 3 };
	fflush(nullptr);
	const pid_t child = fork();
	if (child < 0)
		return Common::String(); // no way to tell: opened as it is
	if (child == 0) {
		// The child's own reports would repeat what the parent tells.
		const int quiet = open("/dev/null", O_WRONLY);
		if (quiet >= 0) {
			dup2(quiet, 1);
			dup2(quiet, 2);
		}
		_exit(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) ? kOpened : kRefused);
	}
	int status = 0;
	while (waitpid(child, &status, 0) < 0) {
		if (errno != EINTR)
			return Common::String();
	}
	if (WIFEXITED(status) && (WEXITSTATUS(status) == kOpened || WEXITSTATUS(status) == kRefused))
		return Common::String();
	if (WIFSIGNALED(status))
		return Common::String::format("the file is damaged (the loader faulted on it, signal %d)", WTERMSIG(status));
	return "the file is damaged (the loader stopped on it)";
}

} // End of anonymous namespace

Plugin::~Plugin() {
	// The module's objects go before the module's code is unloaded.
	_metaEngine.reset();
	_detection.reset();
	if (_handle)
		dlclose(_handle);
}

Plugin *Plugin::load(const Common::String &path, Common::String *errorMsg) {
	// Only a file is opened: the loader, like any reader, waits for ever on a named pipe with no
	// writer, and a folder or a device is no module.
	struct stat st;
	const bool found = stat(path.c_str(), &st) == 0;
	if (!found || !S_ISREG(st.st_mode)) {
		setMsg(errorMsg, "cannot load plug-in " + path + (found ? ": it is not a file" : ": it cannot be found"));
		return nullptr;
	}
	Common::String problem = cutModuleProblem(path);
	if (problem.empty())
		problem = loaderProblem(path);
	if (!problem.empty()) {
		setMsg(errorMsg, "cannot load plug-in " + path + ": " + problem);
		return nullptr;
	}
	void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (!handle) {
		const char *why = dlerror();
		setMsg(errorMsg, Common::String::format("cannot load plug-in %s: %s", path.c_str(), why ? why : "unknown reason"));
		return nullptr;
	}
	IntFunc getVersion = (IntFunc)dlsym(handle, "PLUGIN_getVersion");
	IntFunc getType = (IntFunc)dlsym(handle, "PLUGIN_getType");
	IntFunc getTypeVersion = (IntFunc)dlsym(handle, "PLUGIN_getTypeVersion");
	ObjectFunc getObject = (ObjectFunc)dlsym(handle, "PLUGIN_getObject");
	if (!getVersion || !getType || !getTypeVersion || !getObject)
		problem = "it lacks the plug-in entry points";
	else if (getVersion() != PLUGIN_VERSION)
		problem = Common::String::format("plug-in version %d, expected %d", getVersion(), PLUGIN_VERSION);
	else if (getType() != PLUGIN_TYPE_ENGINE)
		problem = Common::String::format("plug-in type %d, expected %d (engine)", getType(), PLUGIN_TYPE_ENGINE);
	else if (getTypeVersion() != PLUGIN_TYPE_ENGINE_VERSION)
		problem = Common::String::format("engine plug-in version %d, expected %d", getTypeVersion(), PLUGIN_TYPE_ENGINE_VERSION);
	if (!problem.empty()) {
		setMsg(errorMsg, "cannot use plug-in " + path + ": " + problem);
		dlclose(handle);
		return nullptr;
	}
	PluginObject *object = getObject();
	if (!object) {
		setMsg(errorMsg, "cannot use plug-in " + path + ": it made no meta engine");
		dlclose(handle);
		return nullptr;
	}

	Common::ScopedPtr<Plugin> plugin(new Plugin());
	plugin->_handle = handle;
	plugin->_path = path;
	plugin->_metaEngine.reset(static_cast<MetaEngine *>(object));
	const char *engineId = plugin->_metaEngine->getName();
	if (!engineId || !*engineId) {
		setMsg(errorMsg, "cannot use plug-in " + path + ": its meta engine names no engine");
		return nullptr;
	}
	plugin->_name = engineId;

	// The detection object is exported under the engine's id; a module renamed on the disk keeps
	// it. A module built under another name than its engine's exports it under that name.
	Common::StringArray names;
	names.push_back(plugin->_name);
	names.push_back(moduleName(path));
	for (Common::String &upper : names) {
		upper.toUppercase();
		DetectionFunc getDetection = (DetectionFunc)dlsym(handle, ("g_" + upper + "_DETECTION_getObject").c_str());
		const int32 *detectionType = (const int32 *)dlsym(handle, ("g_" + upper + "_DETECTION_type").c_str());
		if (getDetection && (!detectionType || *detectionType == PLUGIN_TYPE_ENGINE_DETECTION)) {
			plugin->_detection.reset(getDetection());
			break;
		}
	}
	return plugin.release();
}

Plugin *Plugin::fromObjects(MetaEngine *metaEngine, MetaEngineDetection *detection) {
	Plugin *plugin = new Plugin();
	plugin->_metaEngine.reset(metaEngine);
	plugin->_detection.reset(detection);
	plugin->_name = metaEngine ? metaEngine->getName() : (detection ? detection->getName() : "");
	return plugin;
}

const char *Plugin::getName() const {
	return _name.c_str();
}

PluginManager::~PluginManager() {
	unloadAllPlugins();
}

int PluginManager::loadPluginsFromFolder(const Common::String &folder) {
	DIR *dir = opendir(folder.c_str());
	if (!dir && errno == ENOMEM)
		throw std::bad_alloc();
	if (!dir) {
		_errors.push_back("cannot open plug-in folder " + folder);
		return 0;
	}
	Common::StringArray names;
	while (struct dirent *e = readdir(dir)) {
		Common::String name(e->d_name);
		if (name.hasSuffix(".so"))
			names.push_back(name);
	}
	closedir(dir);
	std::sort(names.begin(), names.end());
	int loaded = 0;
	for (const Common::String &name : names) {
		Common::String msg;
		if (loadPlugin(folder + "/" + name, &msg))
			loaded++;
		else
			_errors.push_back(msg);
	}
	return loaded;
}

bool PluginManager::loadPlugin(const Common::String &path, Common::String *errorMsg) {
	Common::ScopedPtr<Plugin> p(Plugin::load(path, errorMsg));
	if (!p)
		return false;
	if (const Plugin *first = findPlugin(p->getName())) {
		setMsg(errorMsg, Common::String::format("plug-in %s: engine %s is already loaded from %s", path.c_str(), p->getName(),
		                                        first->getPath().empty() ? "the program" : first->getPath().c_str()));
		return false;
	}
	addPlugin(p.release());
	return true;
}

void PluginManager::addPlugin(Plugin *plugin) {
	if (!plugin)
		return;
	_owned.push_back(Common::ScopedPtr<Plugin>(plugin));
	_plugins.push_back(plugin);
}

void PluginManager::unloadAllPlugins() {
	_plugins.clear();
	_owned.clear();  // first to last
	_errors.clear();
}

Plugin *PluginManager::findPlugin(const Common::String &engineId) const {
	for (Plugin *p : _plugins)
		if (engineId.equalsIgnoreCase(p->getName()))
			return p;
	return nullptr;
}

Common::String PluginManager::defaultPluginFolder() {
	char buf[4096];
	ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
	if (n <= 0)
		return "plugins";
	buf[n] = 0;
	Common::String exe(buf);
	uint32 slash = exe.findLastOf('/');
	return (slash == Common::String::npos ? Common::String(".") : exe.substr(0, slash)) + "/../plugins";
}
