// tavrino-make-demo DEMO GAMEDIR EVENTS
// Writes the demo game DEMO (an engine's name, or an engine's name and an edition of its data or
// a second game of it, as "tovan-planar" or "selvarium-dialect2") into GAMEDIR (created when
// missing, must be empty) and the event script that plays it into the file EVENTS.
// tavrino-make-demo --list
// Prints the demo games, one a line.

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "common/str.h"

#if TAVRINO_DEMO_QUORVAINE
bool writeQuorvaineDemo(const Common::String &gameDir, Common::String &eventScript);
#endif
#if TAVRINO_DEMO_TOVAN
bool writeTovanDemo(const Common::String &gameDir, Common::String &eventScript);
bool writeTovanPlanarDiskDemo(const Common::String &gameDir, Common::String &eventScript);
#endif
#if TAVRINO_DEMO_SELVARIUM
bool writeSelvariumDemo(const Common::String &gameDir, Common::String &eventScript);
bool writeSelvariumDialect2Demo(const Common::String &gameDir, Common::String &eventScript);
#endif

namespace {

struct DemoWriter {
	const char *engine;
	bool (*write)(const Common::String &, Common::String &);
};

const DemoWriter kWriters[] = {
#if TAVRINO_DEMO_QUORVAINE
	{ "quorvaine", &writeQuorvaineDemo },
#endif
#if TAVRINO_DEMO_TOVAN
	{ "tovan", &writeTovanDemo },
	{ "tovan-planar", &writeTovanPlanarDiskDemo },
#endif
#if TAVRINO_DEMO_SELVARIUM
	// One game in each script dialect.
	{ "selvarium", &writeSelvariumDemo },
	{ "selvarium-dialect2", &writeSelvariumDialect2Demo },
#endif
	{ nullptr, nullptr }
};

// Creates the folder and any missing parents.
void makeFolders(const char *path) {
	std::string p(path);
	for (size_t i = 1; i <= p.size(); i++) {
		if (i == p.size() || p[i] == '/')
			mkdir(p.substr(0, i).c_str(), 0755);
	}
}

int usage() {
	std::fprintf(stderr, "usage: tavrino-make-demo DEMO GAMEDIR EVENTS | --list\ndemos:");
	for (const DemoWriter &w : kWriters) {
		if (w.engine)
			std::fprintf(stderr, " %s", w.engine);
	}
	std::fprintf(stderr, "\n");
	return 2;
}

} // End of anonymous namespace

int main(int argc, char **argv) {
	if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
		for (const DemoWriter &w : kWriters) {
			if (w.engine)
				std::printf("%s\n", w.engine);
		}
		return 0;
	}
	if (argc != 4)
		return usage();
	const DemoWriter *writer = nullptr;
	for (const DemoWriter &w : kWriters) {
		if (w.engine && std::strcmp(w.engine, argv[1]) == 0)
			writer = &w;
	}
	if (!writer)
		return usage();
	makeFolders(argv[2]);
	Common::String events;
	if (!writer->write(argv[2], events)) {
		std::fprintf(stderr, "tavrino-make-demo: cannot write the %s demo into %s\n", argv[1], argv[2]);
		return 1;
	}
	FILE *f = std::fopen(argv[3], "wb");
	bool written = f && std::fwrite(events.c_str(), 1, events.size(), f) == events.size();
	if (f && std::fclose(f) != 0)
		written = false;
	if (!written) {
		std::fprintf(stderr, "tavrino-make-demo: cannot write %s\n", argv[3]);
		return 1;
	}
	return 0;
}
