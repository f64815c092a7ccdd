/*
 * Maps four typed commands to calls on g_engine. A handler that returns true, as after a usage
 * line, keeps the console open; false closes it, so the running game can take up the new warp,
 * script or level.
 */
#include "selvarium/console.h"

#include "selvarium/selvarium.h"

namespace Selvarium {

Console::Console() {
	registerCmd("warp", WRAP_METHOD(Console, cmdWarp));
	registerCmd("script", WRAP_METHOD(Console, cmdScript));
	registerCmd("stop_all_sounds", WRAP_METHOD(Console, cmdStopAllSounds));
	registerCmd("next_level", WRAP_METHOD(Console, cmdNextLevel));
}

Console::~Console() {
}

bool Console::cmdWarp(int argc, const char **argv) {
	if (argc < 2) {
		debugPrintf("warp <location.vr>\n");
		return true;
	}
	g_engine->goToWarp(argv[1], false);
	return false;
}

bool Console::cmdScript(int argc, const char **argv) {
	if (argc < 2) {
		debugPrintf("script <script.lst>\n");
		return true;
	}
	g_engine->setNextScript(argv[1]);
	return false;
}

bool Console::cmdStopAllSounds(int argc, const char **argv) {
	(void)argc;
	(void)argv;
	g_engine->stopAllSounds();
	return false;
}

bool Console::cmdNextLevel(int argc, const char **argv) {
	(void)argc;
	(void)argv;
	// Sounds are stopped only when setNextLevel reports success; otherwise they play on.
	if (g_engine->setNextLevel())
		g_engine->stopAllSounds();
	return false;
}

} // End of namespace Selvarium
