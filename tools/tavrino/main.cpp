// tavrino: finds the engine plug-ins, detects games and runs one, in a window or headless.
#include "audio/mixer.h"
#include "backends/backends.h"
#include "backends/headless/headless-system.h"
#include "backends/headless/recording.h"
#include "common/archive.h"
#include "common/config-manager.h"
#include "common/debug-channels.h"
#include "common/debug.h"
#include "common/events.h"
#include "common/fnv.h"
#include "common/fs.h"
#include "common/keymapper.h"
#include "common/language.h"
#include "common/platform.h"
#include "common/textconsole.h"
#include "engines/advancedDetector.h"
#include "engines/engine.h"
#include "engines/metaengine.h"
#include "engines/plugin.h"

#include "common/ptr.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <new>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kVersion = "tavrino 0.1";

struct Options {
	bool help = false, version = false, listEngines = false, headless = false, fullscreen = false, printEnd = false;
	Common::String detectDir, gamePath, engine, eventsFile, screenshot, savePath, configFile, pluginDir, debugFlags;
	Common::String contactSheet, wavFile, frameLog;
	Common::String randomSeed, clockStart;
	int frames = -1;
	int stopAt = -1;
	int contactInterval = 2000;
	int saveSlot = -1;
	int debugLevel = -1;
	int game = 0; // which of the games found in --path's folder, from 1; 0: the first
	// Headless stalls (at, length) and the cost of every frame, in milliseconds.
	Common::Array<std::pair<uint32, uint32>> stalls;
	int frameCost = 0;
};

// What the program prints on its standard output; a failed write keeps its reason for the
// message the program ends with.
void printOut(const char *format, ...) GCC_PRINTF(1, 2);
void printOut(const char *format, ...) {
	va_list args;
	va_start(args, format);
	errno = 0;
	if (vprintf(format, args) < 0)
		noteStandardOutputFailure();
	va_end(args);
}

void flushOut() {
	errno = 0;
	if (fflush(stdout) != 0)
		noteStandardOutputFailure();
}

void usage() {
	printOut("Usage: tavrino [options]\n"
	       "  --list-engines        list the engines of the plug-ins found\n"
	       "  --detect DIR          list the games found in DIR, numbered\n"
	       "  --path DIR            detect the game in DIR and run it\n"
	       "  --game N              with --path: run the Nth game --detect lists (default 1)\n"
	       "  --engine NAME         run engine NAME (with --path: only look for its games)\n"
	       "  --headless            run without window and sound card\n"
	       "  --frames N            headless: stop after N frames\n"
	       "  --stop-at MS          headless: stop once the game's clock passes MS milliseconds\n"
	       "  --events FILE         headless: feed the event script FILE\n"
	       "  --screenshot FILE     headless: write the last frame as PNG (after a stop: the\n"
	       "                        frame shown when the run was stopped)\n"
	       "  --contact-sheet FILE  headless: write a PNG of a frame every interval, labelled\n"
	       "  --contact-interval MS headless: the contact sheet's interval (default 2000)\n"
	       "  --wav FILE            headless: write the mixed sound of the run as a WAV file\n"
	       "  --clock-start MS      headless: start the game's clock (getMillis) at MS, 0 to\n"
	       "                        4294967295, to cross its wrap early (--stop-at, the event\n"
	       "                        script and --print-end count from the start)\n"
	       "  --stall AT:MS         headless: at the first frame presented at or after AT\n"
	       "                        milliseconds, the whole program stops for MS as a suspended\n"
	       "                        machine does: the clock leaps, the timers wake once and the\n"
	       "                        sound goes on from there (may be given more than once)\n"
	       "  --frame-cost MS       headless: every frame presented takes MS more of the clock,\n"
	       "                        as on a slow machine (the timers and the sound go on)\n"
	       "  --frame-log FILE      headless: write a line for every frame presented: its\n"
	       "                        number, the clock (from the start) and a checksum of its pixels\n"
	       "  --print-end           headless: print the game's clock and the frames presented\n"
	       "                        when the run ends\n"
	       "  --random-seed N       start the random sources from N (headless runs use a fixed\n"
	       "                        seed by default, windowed ones the clock)\n"
	       "  --save-slot N         load save slot N at start\n"
	       "  --savepath DIR        keep saved games in DIR\n"
	       "  --config FILE         use configuration file FILE\n"
	       "  -d LEVEL              debug level\n"
	       "  --debugflags a,b      enable the engine's debug channels a and b\n"
	       "  --fullscreen          start in full-screen mode\n"
	       "  --plugin-dir DIR      load plug-ins from DIR (default: ../plugins beside the program)\n"
	       "  --help, --version\n");
}

// A random seed as the host's random sources take it, or a clock start: 0 to 4294967295, decimal
// or 0x hexadecimal.
bool isUint32(const Common::String &s) {
	char *end = nullptr;
	return !s.empty() && s[0] != '-' && strtoull(s.c_str(), &end, 0) <= 0xFFFFFFFFull && !*end;
}

bool parseInt(const char *s, int &out) {
	if (!s || !*s)
		return false;
	char *end = nullptr;
	long v = strtol(s, &end, 10);
	if (*end || v < -1000000000L || v > 1000000000L)
		return false;
	out = (int)v;
	return true;
}

// Parses the command line; false with a one-line message in err.
bool parseArgs(int argc, char **argv, Options &o, Common::String &err) {
	for (int i = 1; i < argc; i++) {
		Common::String a(argv[i]);
		const char *next = i + 1 < argc ? argv[i + 1] : nullptr;
		// An empty value names no file, folder or engine: taken, it would leave the option unsaid.
		auto needValue = [&](Common::String &dst) {
			if (!next || !*next) {
				err = "option " + a + " needs a value";
				return false;
			}
			dst = next;
			i++;
			return true;
		};
		auto needInt = [&](int &dst) {
			if (!parseInt(next, dst)) {
				err = "option " + a + " needs a number";
				return false;
			}
			i++;
			return true;
		};
		bool ok = true;
		if (a == "--help" || a == "-h")
			o.help = true;
		else if (a == "--version")
			o.version = true;
		else if (a == "--list-engines")
			o.listEngines = true;
		else if (a == "--headless")
			o.headless = true;
		else if (a == "--fullscreen")
			o.fullscreen = true;
		else if (a == "--print-end")
			o.printEnd = true;
		else if (a == "--detect")
			ok = needValue(o.detectDir);
		else if (a == "--path")
			ok = needValue(o.gamePath);
		else if (a == "--engine")
			ok = needValue(o.engine);
		else if (a == "--events")
			ok = needValue(o.eventsFile);
		else if (a == "--screenshot")
			ok = needValue(o.screenshot);
		else if (a == "--contact-sheet")
			ok = needValue(o.contactSheet);
		else if (a == "--contact-interval")
			ok = needInt(o.contactInterval) &&
			     (o.contactInterval > 0 || (err = "--contact-interval needs a number of milliseconds above 0", false));
		else if (a == "--wav")
			ok = needValue(o.wavFile);
		else if (a == "--frame-log")
			ok = needValue(o.frameLog);
		else if (a == "--savepath")
			ok = needValue(o.savePath);
		else if (a == "--config")
			ok = needValue(o.configFile);
		else if (a == "--plugin-dir")
			ok = needValue(o.pluginDir);
		else if (a == "--debugflags")
			ok = needValue(o.debugFlags);
		else if (a == "--random-seed") {
			ok = needValue(o.randomSeed);
			if (ok && !isUint32(o.randomSeed)) {
				err = "--random-seed needs a number from 0 to 4294967295";
				ok = false;
			}
		} else if (a == "--clock-start") {
			ok = needValue(o.clockStart);
			if (ok && !isUint32(o.clockStart)) {
				err = "--clock-start needs a number of milliseconds from 0 to 4294967295";
				ok = false;
			}
		} else if (a == "--stall") {
			Common::String v;
			ok = needValue(v);
			unsigned long long at = 0, ms = 0;
			char *end = nullptr;
			const char *colon = ok ? strchr(v.c_str(), ':') : nullptr;
			if (ok && colon && colon != v.c_str() && isdigit((unsigned char)colon[1])) {
				at = strtoull(v.c_str(), &end, 10);
				if (end == colon) {
					ms = strtoull(colon + 1, &end, 10);
					if (!*end && at <= 0xFFFFFFFFull && ms <= 0xFFFFFFFFull && isdigit((unsigned char)v[0])) {
						o.stalls.push_back(std::make_pair((uint32)at, (uint32)ms));
						continue;
					}
				}
			}
			if (ok)
				err = "--stall needs AT:MS, two numbers of milliseconds from 0 to 4294967295";
			ok = false;
		} else if (a == "--frame-cost")
			ok = needInt(o.frameCost) &&
			     (o.frameCost >= 0 || (err = "--frame-cost needs a number of milliseconds, 0 or more", false));
		else if (a == "--frames")
			ok = needInt(o.frames) && (o.frames >= 0 || (err = "--frames needs a number of 0 or more", false));
		else if (a == "--stop-at")
			ok = needInt(o.stopAt) && (o.stopAt >= 0 || (err = "--stop-at needs a number of milliseconds, 0 or more", false));
		else if (a == "--save-slot")
			ok = needInt(o.saveSlot) &&
			     (o.saveSlot >= -1 || (err = "--save-slot needs a slot number, 0 or more (-1 for none)", false));
		else if (a == "--game")
			ok = needInt(o.game) && (o.game >= 1 || (err = "--game needs the number --detect gives a game, 1 or more", false));
		else if (a == "-d")
			ok = needInt(o.debugLevel) && (o.debugLevel >= 0 || (err = "-d needs a debug level, 0 or more", false));
		else {
			err = "unknown option " + a + " (see --help)";
			ok = false;
		}
		if (!ok)
			return false;
	}
	return true;
}

bool isFolder(const Common::String &path) {
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Why a path that is no folder is none, for its message.
Common::String notAFolder(const Common::String &path) {
	struct stat st;
	return stat(path.c_str(), &st) == 0 ? "is not a folder" : "does not exist";
}

// The message of the last error() call: error() prints it itself, so the catch around the
// engine's run prints only fatal errors raised some other way.
Common::String g_lastErrorPrinted;

void outputHook(const char *kind, const char *message) {
	if (!strcmp(kind, "error"))
		g_lastErrorPrinted = message;
}

int reportFatal(const Common::FatalError &e) {
	if (g_lastErrorPrinted != e.what())
		fprintf(stderr, "Error: %s\n", e.what());
	return 1;
}

// Memory that ran out ends the run, told; the message is put together without any. The
// exception has left the game's code (a save it broke off has dropped its file), and the
// program ends at once: taking the game and the host down in order needs memory too, and
// what the run would write at its end (the settings among it) is better left as it was.
[[noreturn]] void reportOutOfMemory() {
	// What the run printed before (a frame log, the output) is put out first.
	fflush(nullptr);
	fputs("Error: out of memory\n", stderr);
	fflush(stderr);
	_exit(1);
}

// An exception that nothing catches: one thrown where it cannot be caught (a destructor, a
// thread, a library's constructor while it is loaded). Memory that ran out is told as ever;
// anything else goes to the handler that was there before.
std::terminate_handler g_previousTerminate = nullptr;

[[noreturn]] void onTerminate() {
	if (std::exception_ptr e = std::current_exception()) {
		try {
			std::rethrow_exception(e);
		} catch (const std::bad_alloc &) {
			reportOutOfMemory();
		} catch (...) {
		}
	}
	if (g_previousTerminate)
		g_previousTerminate();
	abort();
}

int fail(const Common::String &msg) {
	fprintf(stderr, "Error: %s\n", msg.c_str());
	return 1;
}

// " (the system's reason)" for an errno value, or nothing for 0.
Common::String systemReason(int why) {
	return why ? Common::String::format(" (%s)", strerror(why)) : Common::String();
}

// The game a run starts: the engine's plug-in and its description.
struct Choice {
	Plugin *plugin = nullptr;
	const ADGameDescription *desc = nullptr;
	Common::String target;
	Common::String gameId;
};

DetectedGames detectAll(const Common::String &folder, const Common::String &onlyEngine) {
	DetectedGames all;
	for (Plugin *p : PluginMan.getPlugins()) {
		if (!onlyEngine.empty() && !onlyEngine.equalsIgnoreCase(p->getName()))
			continue;
		if (!p->getDetection())
			continue;
		DetectedGames found = p->getDetection()->detectGames(folder);
		for (DetectedGame &g : found) {
			g.engineId = p->getName();
			all.push_back(g);
		}
	}
	return all;
}

// The folders inside a folder, sorted, hidden ones left out, at most `most` of them.
Common::StringArray subfolders(const Common::String &folder, uint32 most) {
	Common::StringArray names;
	DIR *dir = opendir(folder.c_str());
	if (!dir)
		return names;
	while (struct dirent *e = readdir(dir)) {
		if (e->d_name[0] != '.')
			names.push_back(e->d_name);
	}
	closedir(dir);
	std::sort(names.begin(), names.end());
	Common::StringArray folders;
	for (const Common::String &name : names) {
		if (folders.size() < most && isFolder(folder + "/" + name))
			folders.push_back(folder + "/" + name);
	}
	return folders;
}

// The message of a detection that found nothing: the folder, and the engine when only its games
// were looked for; then what the player may have meant: the files of a game in an edition its
// engine's table does not know, a game in a folder inside this one, or in a folder this one lies
// in (a game's own data folder given for the game's).
Common::String noGameFound(const Common::String &onlyEngine, const Common::String &folder) {
	Common::String msg = "no " + (onlyEngine.empty() ? Common::String() : onlyEngine + " ") + "game found in " + folder;
	auto joined = [](const Common::StringArray &names) {
		Common::String all;
		for (const Common::String &name : names)
			all += (all.empty() ? "" : ", ") + name;
		return all;
	};
	// The folders detection could not read, each told once whichever engines looked into it.
	Common::StringArray unreadableFolders;
	for (Plugin *p : PluginMan.getPlugins()) {
		const AdvancedMetaEngineDetection *adv = dynamic_cast<const AdvancedMetaEngineDetection *>(p->getDetection());
		if (!adv || (!onlyEngine.empty() && !onlyEngine.equalsIgnoreCase(p->getName())))
			continue;
		Common::StringArray unreadable, folders;
		const Common::StringArray odd = adv->unknownEditionFiles(adv->collectFiles(folder, &folders), &unreadable);
		for (const Common::String &f : folders)
			if (std::find(unreadableFolders.begin(), unreadableFolders.end(), f) == unreadableFolders.end())
				unreadableFolders.push_back(f);
		if (!unreadable.empty())
			msg += Common::String::format("; %s of %s cannot be read", joined(unreadable).c_str(), adv->getEngineName());
		if (odd.empty())
			continue;
		msg += Common::String::format("; %s of %s match%s none of its known editions by size or checksum (an edition it does not know; "
		                              "--engine %s runs it as the first it knows)",
		                              joined(odd).c_str(), adv->getEngineName(), odd.size() == 1 ? "es" : "", p->getName());
	}
	if (!unreadableFolders.empty())
		msg += Common::String::format("; the folder%s %s cannot be read", unreadableFolders.size() == 1 ? "" : "s",
		                              joined(unreadableFolders).c_str());
	const uint32 kMostFolders = 64;
	for (const Common::String &sub : subfolders(folder, kMostFolders)) {
		if (!detectAll(sub, onlyEngine).empty())
			msg += "; a game is found in " + sub + " (give --path " + sub + ")";
	}
	Common::String parent = Common::realNativePath(folder.c_str());
	for (int up = 0; up < 2 && parent.size() > 1; up++) {
		parent = parent.substr(0, MAX<uint32>(parent.findLastOf('/'), 1));
		if (!detectAll(parent, onlyEngine).empty()) {
			msg += "; " + folder + " lies in the folder of a game, " + parent + " (give --path " + parent + ")";
			break;
		}
	}
	return msg;
}

int g_frameLimit = -1;

// What sees each frame of a headless run.
struct FrameWatchers {
	Backends::ContactSheet *sheet = nullptr;
	FILE *log = nullptr;
	bool logFailed = false;
	int logWhy = 0;  // the system's reason of the frame log's first failed write
};

// A checksum of a frame's size and pixels (64-bit FNV-1a over its R, G, B bytes), the same on
// every machine for the same picture.
uint64 frameChecksum(const Backends::RGBFrame &frame) {
	Common::Fnv1a64 h;
	auto add = [&h](uint32 v, int bytes) {
		for (int i = bytes - 1; i >= 0; i--)
			h.addByte((byte)(v >> (8 * i)));
	};
	add((uint32)frame.width, 4);
	add((uint32)frame.height, 4);
	for (int y = 0; y < frame.height; y++)
		for (int x = 0; x < frame.width; x++)
			add(frame.pixel(x, y), 3);
	return h.value;
}

// Each frame: the contact sheet (when one is made) sees it, the frame log (when one is written)
// gets its line, and the run stops at the limit (keeping that frame for the screenshot, whatever
// the game draws while it ends).
void frameHook(Backends::HeadlessSystem &system, void *refCon) {
	FrameWatchers *watchers = static_cast<FrameWatchers *>(refCon);
	if (watchers->sheet)
		watchers->sheet->offer(system.lastFrame(), system.elapsedMillis());
	if (watchers->log && fprintf(watchers->log, "%u %u %016llx\n", system.frameCount(), system.elapsedMillis(),
	                             (unsigned long long)frameChecksum(system.lastFrame())) < 0 &&
	    !watchers->logFailed) {
		watchers->logFailed = true;
		watchers->logWhy = errno;
	}
	if (g_frameLimit >= 0 && system.frameCount() >= (uint32)g_frameLimit) {
		system.stop();
		Engine::quitGame();
	}
}

int runGame(const Options &o, const Choice &c) {
	MetaEngine *meta = c.plugin->getMetaEngine();

	// Configuration first: the back ends read their settings from it. A file that is there but
	// does not read is not run without: the player's settings, and the file, would be lost.
	const Common::String configFile =
	    o.configFile.empty() ? Common::ConfigManager::getDefaultConfigFileName() : o.configFile;
	if (!ConfMan.loadConfigFile(configFile) && ConfMan.configFileUnreadable())
		return fail("the configuration file " + configFile + " cannot be read (it is left as it is)");
	if (!ConfMan.hasGameDomain(c.target))
		ConfMan.addGameDomain(c.target);
	ConfMan.setActiveDomain(c.target);
	ConfMan.set("gameid", c.gameId, c.target);
	ConfMan.set("engineid", meta->getName(), c.target);
	// The edition started: its platform, language and options, which engines read from the domain.
	setDescriptionSettings(c.target, *c.desc);
	// What the command line gives is for this run only: never written back to the file.
	if (!o.gamePath.empty())
		ConfMan.setFromCommandLine("path", o.gamePath, c.target);
	if (o.saveSlot >= 0)
		ConfMan.setFromCommandLine("save_slot", Common::String::format("%d", o.saveSlot), c.target);
	if (!o.savePath.empty())
		ConfMan.setFromCommandLine("savepath", o.savePath, c.target);
	if (o.fullscreen)
		ConfMan.setFromCommandLine("fullscreen", "true", c.target);
	if (!o.randomSeed.empty())
		ConfMan.set("random_seed", o.randomSeed, Common::ConfigManager::kTransientDomain);
	else if (o.headless && !ConfMan.hasKey("random_seed"))
		ConfMan.setInt("random_seed", (int)Backends::HeadlessSystem::kDefaultRandomSeed,
		               Common::ConfigManager::kTransientDomain);
	meta->registerDefaultSettings(c.target);
	// The host's numbers, when the file gives them, must be numbers in their range: read as 0, a
	// word would load slot 0, silence the sound or stop the autosaves without a word said, and a volume past the
	// mixer's full one is worked into the engines' own volume scales, where it overflows. The
	// host writes volumes from 0 to the mixer's full 256, and -1 for no slot, as the command line
	// takes it.
	static const struct {
		const char *key, *what;
		int min, max;
	} kNumbers[] = {
		{ "save_slot", "a save slot number (-1 for none)", -1, INT32_MAX },
		{ "music_volume", "a volume from 0 to 256", 0, Audio::Mixer::kMaxMixerVolume },
		{ "sfx_volume", "a volume from 0 to 256", 0, Audio::Mixer::kMaxMixerVolume },
		{ "speech_volume", "a volume from 0 to 256", 0, Audio::Mixer::kMaxMixerVolume },
		{ "talkspeed", "a speed", INT32_MIN, INT32_MAX },
		// Numbers of the host's engine too: read as 0, a word turns the autosaves or enhancements off.
		{ "autosave_period", "an autosave period (0 for none)", INT32_MIN, INT32_MAX },
		{ "enhancements", "a number of enhancement bits", INT32_MIN, INT32_MAX },
	};
	for (const auto &n : kNumbers) {
		int value = 0;
		if (ConfMan.hasKey(n.key) && (!ConfMan.readInt(n.key, value) || value < n.min || value > n.max))
			return fail("the configuration file " + configFile + ": " + n.key + " \"" + ConfMan.get(n.key) +
			            "\" is not " + n.what);
	}
	if (ConfMan.hasKey("random_seed") && !isUint32(ConfMan.get("random_seed")))
		return fail("the configuration file " + configFile + ": random_seed \"" + ConfMan.get("random_seed") +
		            "\" is not a number from 0 to 4294967295");
	// The folder of extra files is searched only when it is one: the player's path to a file, or to
	// nothing, would be passed over without a word, and the files looked for there told missing.
	if (ConfMan.hasKey("extrapath") && !isFolder(ConfMan.get("extrapath")))
		warning("extrapath %s %s: it is not searched", ConfMan.get("extrapath").c_str(),
		        notAFolder(ConfMan.get("extrapath")).c_str());
	// A saved game asked for at start that the engine does not load at start would be dropped,
	// the player put in a new game without a word: the run is not started.
	const int startSlot = Engine::startSaveSlot();
	if (startSlot >= 0 && !meta->hasFeature(kSupportsLoadingDuringStartup))
		return fail(Common::String::format("save slot %d (", startSlot) +
		            (o.saveSlot >= 0 ? Common::String("--save-slot") : "save_slot in the configuration file " + configFile) +
		            "): " + meta->getName() + " games do not start from a saved game");

	Backends::HeadlessSystem *headless = nullptr;
	Common::ScopedPtr<Backends::ContactSheet> sheet;
	FrameWatchers watchers;
	// The run's sound, written to its file as it is rendered.
	Backends::WavFileWriter wav;
	OSystem *system = nullptr;
	if (o.headless) {
		headless = new Backends::HeadlessSystem(o.savePath);
		system = headless;
	} else {
		system = Backends::createSdlSystem();
		if (!system)
			return fail("cannot open a window (use --headless)");
	}
	Backends::installSystem(system);
	if (o.fullscreen)
		system->setFeatureState(OSystem::kFeatureFullscreenMode, true);

	if (headless) {
		if (!o.eventsFile.empty()) {
			Common::String msg;
			if (!headless->loadEventScript(o.eventsFile, &msg)) {
				Backends::uninstallSystem(true);
				return fail("event script " + o.eventsFile + ": " + msg);
			}
		}
		g_frameLimit = o.frames;
		if (!o.clockStart.empty())
			headless->setClockStart((uint32)strtoull(o.clockStart.c_str(), nullptr, 0));
		if (o.stopAt >= 0)
			headless->setStopMillis((uint32)o.stopAt);
		for (uint i = 0; i < o.stalls.size(); ++i)
			headless->addStall(o.stalls[i].first, o.stalls[i].second);
		headless->setFrameCost((uint32)o.frameCost);
		if (!o.contactSheet.empty())
			sheet.reset(new Backends::ContactSheet((uint32)o.contactInterval));
		watchers.sheet = sheet.get();
		headless->setFrameHook(frameHook, &watchers);
		if (!o.wavFile.empty()) {
			if (!wav.open(o.wavFile, headless->outputRate(), 2)) {
				Backends::uninstallSystem(true);
				return fail("cannot write the sound file " + o.wavFile + systemReason(wav.failure()));
			}
			headless->setSoundCapture(&wav);
		}
		if (!o.frameLog.empty() && !(watchers.log = fopen(o.frameLog.c_str(), "w"))) {
			const int why = errno;
			headless->setSoundCapture(nullptr);
			Backends::uninstallSystem(true);
			return fail("cannot write the frame log " + o.frameLog + systemReason(why));
		}
	}

	if (!o.gamePath.empty())
		SearchMan.setGameFolder(Common::FSNode(Common::Path(o.gamePath)));

	if (o.debugLevel >= 0)
		gDebugLevel = o.debugLevel;
	// The channels come from the meta engine, or from the detection object that has them.
	const Common::DebugChannelDef *channels = meta->getDebugChannels();
	if (!channels && c.plugin->getDetection())
		channels = c.plugin->getDetection()->getDebugChannels();
	DebugMan.addDebugChannels(channels);
	if (!o.debugFlags.empty()) {
		Common::String flags = o.debugFlags + ",";
		Common::String name;
		for (char ch : flags) {
			if (ch != ',') {
				name += ch;
				continue;
			}
			if (!name.empty() && !DebugMan.enableDebugChannel(name))
				warning("unknown debug channel '%s'", name.c_str());
			name.clear();
		}
	}

	Common::Keymapper *keymapper = system->getEventManager() ? system->getEventManager()->getKeymapper() : nullptr;
	// The meta engine hands its key maps out; the key mapper keeps those it is given.
	for (Common::Keymap *k : meta->initKeymaps(c.target.c_str())) {
		Common::ScopedPtr<Common::Keymap> keymap(k);
		if (keymapper)
			keymapper->addGameKeymap(keymap.release());
	}

	Engine::resetQuitState();
	Engine::setLaunchContext(c.target, meta);
	Common::ScopedPtr<Engine> engine;
	int status = 0;
	try {
		Engine *created = nullptr;
		Common::Error err = meta->createInstance(system, &created, c.desc);
		engine.reset(created);
		if (err.getCode() != Common::kNoError || !engine) {
			status = fail("cannot start " + c.target + ": " + err.getDesc());
		} else {
			Common::Error result = engine->run();
			if (result.getCode() != Common::kNoError)
				status = fail(result.getDesc());
		}
	} catch (const Common::FatalError &e) {
		status = reportFatal(e);
	} catch (const std::bad_alloc &) {
		reportOutOfMemory();
	}
	engine.reset(); // before its launch context is cleared
	Engine::setLaunchContext(Common::String(), nullptr);
	if (headless && o.printEnd) {
		printOut("End: %u ms, %u frames\n", headless->elapsedMillis(), headless->frameCount());
		flushOut();
	}

	errno = 0;
	if (headless && !o.screenshot.empty() && !headless->writeScreenshot(o.screenshot) && status == 0)
		status = fail("cannot write the screenshot " + o.screenshot + systemReason(errno));
	errno = 0;
	if (sheet && !sheet->writePNG(o.contactSheet) && status == 0)
		status = fail("cannot write the contact sheet " + o.contactSheet + systemReason(errno));
	if (watchers.log) {
		if (fclose(watchers.log) != 0 && !watchers.logFailed) {
			watchers.logFailed = true;
			watchers.logWhy = errno;
		}
		if (watchers.logFailed && status == 0)
			status = fail("cannot write the frame log " + o.frameLog + systemReason(watchers.logWhy));
	}
	watchers.log = nullptr;
	if (headless)
		headless->setSoundCapture(nullptr);
	if (wav.isOpen() && !wav.close() && status == 0)
		status = fail("cannot write the sound file " + o.wavFile + systemReason(wav.failure()));

	if (keymapper)
		keymapper->cleanupGameKeymaps();
	DebugMan.removeAllDebugChannels();
	SearchMan.clear();
	Backends::uninstallSystem(true);
	return status;
}

int mainBody(int argc, char **argv) {
	Options o;
	Common::String err;
	if (!parseArgs(argc, argv, o, err))
		return fail(err);
	if (o.help) {
		usage();
		return 0;
	}
	if (o.version) {
		printOut("%s\n", kVersion);
		return 0;
	}

	Common::String pluginDir = o.pluginDir.empty() ? PluginManager::defaultPluginFolder() : o.pluginDir;
	if (!isFolder(pluginDir))
		return fail("plug-in folder " + pluginDir + " " + notAFolder(pluginDir));
	// A plug-in that cannot be used is reported, one line each; the others stay usable. Without
	// any usable plug-in there is nothing to do.
	PluginMan.loadPluginsFromFolder(pluginDir);
	for (const Common::String &e : PluginMan.getLoadErrors())
		fprintf(stderr, "Error: %s\n", e.c_str());
	if (PluginMan.getPlugins().empty())
		return PluginMan.getLoadErrors().empty() ? fail("no plug-in found in " + pluginDir) : 1;
	const bool brokenPlugins = !PluginMan.getLoadErrors().empty();

	if (o.listEngines) {
		for (Plugin *p : PluginMan.getPlugins())
			printOut("%-16s %s\n", p->getName(), p->getMetaEngine()->getEngineName());
		return brokenPlugins ? 1 : 0;
	}

	if (!o.detectDir.empty()) {
		if (!isFolder(o.detectDir))
			return fail("folder " + o.detectDir + " " + notAFolder(o.detectDir));
		DetectedGames games = detectAll(o.detectDir, o.engine);
		if (games.empty())
			return fail(noGameFound(o.engine, o.detectDir));
		// Editions of one game may share a title: the platform and language tell them apart.
		for (uint32 i = 0; i < games.size(); i++) {
			const DetectedGame &g = games[i];
			Common::String edition;
			for (const char *part : { Common::getPlatformDescription(g.platform), Common::getLanguageDescription(g.language) })
				if (part)
					edition += Common::String(edition.empty() ? " [" : ", ") + part;
			if (!edition.empty())
				edition += "]";
			printOut("%u %s:%s %s%s\n", i + 1, g.engineId.c_str(), g.gameId.c_str(), g.description.c_str(), edition.c_str());
		}
		return 0;
	}

	Choice c;
	if (!o.engine.empty()) {
		c.plugin = PluginMan.findPlugin(o.engine);
		if (!c.plugin)
			return fail("unknown engine " + o.engine + " (see --list-engines)");
	}
	if (!o.gamePath.empty()) {
		if (!isFolder(o.gamePath))
			return fail("folder " + o.gamePath + " " + notAFolder(o.gamePath));
		DetectedGames games = detectAll(o.gamePath, o.engine);
		if (games.empty() && !c.plugin)
			return fail(noGameFound(o.engine, o.gamePath));
		if (o.game > 0 && (uint32)o.game > games.size())
			return fail(Common::String::format("--game %d: %u games found in ", o.game, games.size()) + o.gamePath +
			            " (see --detect)");
		if (!games.empty()) {
			const DetectedGame &g = games[o.game > 0 ? o.game - 1 : 0];
			c.plugin = PluginMan.findPlugin(g.engineId);
			c.desc = g.desc;
			c.gameId = g.gameId;
		}
	} else if (o.game > 0) {
		return fail("--game needs --path DIR");
	} else if (!c.plugin) {
		usage();
		return fail("nothing to run: give --path DIR or --engine NAME");
	}

	static ADGameDescription bare;
	if (!c.desc) {
		// Without a detected game: the engine's first description, or a bare one.
		MetaEngineDetection *det = c.plugin->getDetection();
		AdvancedMetaEngineDetection *adv = dynamic_cast<AdvancedMetaEngineDetection *>(det);
		if (adv && adv->getDescription(0)) {
			c.desc = adv->getDescription(0);
		} else {
			memset(&bare, 0, sizeof(bare));
			bare.gameId = c.plugin->getName();
			bare.extra = "";
			bare.language = Common::UNK_LANG;
			bare.platform = Common::kPlatformUnknown;
			bare.guiOptions = "";
			c.desc = &bare;
		}
		c.gameId = c.desc->gameId;
	}
	// The configuration domain: the detected game's id, or the engine's id when it was named.
	c.target = o.gamePath.empty() ? Common::String(c.plugin->getName()) : c.gameId;
	return runGame(o, c);
}

// A standard stream the caller closed is held by /dev/null opened for reading: a file the run
// opens never takes its place (the lines printed would go into a save), and what is printed to
// it fails, as to a full disk.
void holdClosedStandardStreams() {
	for (int fd = 0; fd <= 2; fd++) {
		if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
			continue;
		const int held = open("/dev/null", O_RDONLY);
		if (held >= 0 && held != fd) {
			dup2(held, fd);
			close(held);
		}
	}
}

} // End of anonymous namespace

int main(int argc, char **argv) {
	holdClosedStandardStreams();
	int status;
	// A write past the file-size limit (ulimit -f) fails as one to a full disk does, and is told
	// as such, rather than ending the program at once in the middle of a save and leaving its
	// temporary file behind.
	signal(SIGXFSZ, SIG_IGN);
	g_previousTerminate = std::set_terminate(onTerminate);
	Common::setWarningHook(outputHook);
	try {
		status = mainBody(argc, argv);
	} catch (const Common::FatalError &e) {
		status = reportFatal(e);
	} catch (const std::bad_alloc &) {
		reportOutOfMemory();
	}
	PluginMan.unloadAllPlugins();
	// What was printed (the games found, the engines, the end of a run) and could not be written
	// is a failure of the run: a caller reading it would take nothing for the answer.
	flushOut();
	if (ferror(stdout)) {
		const int why = standardOutputFailure();
		fprintf(stderr, "Error: the output could not be written (standard output%s%s)\n", why ? ": " : "", why ? strerror(why) : "");
		status = status ? status : 1;
	}
	return status;
}
