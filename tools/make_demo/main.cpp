// tavrino-make-demo DEMO GAMEDIR EVENTS [CONFIG]
// Writes the demo game DEMO into GAMEDIR (created when missing, must be empty) and the event
// script that plays it into the file EVENTS; CONFIG, when given, becomes a configuration file
// (tavrino --config) with the settings the demo is played with.
// tavrino-make-demo --list
// Prints the demo games, one a line: each engine's demo, or each of its forms.

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "common/array.h"
#include "common/str.h"
#include "demo_writer.h"

namespace {

// The demos of the engines built in, in order.
Common::Array<const DemoWriter *> allDemos() {
	const DemoWriter *const engines[] = {
#if TAVRINO_DEMO_QUORVAINE
		kQuorvaineDemos,
#endif
#if TAVRINO_DEMO_TOVAN
		kTovanDemos,
#endif
#if TAVRINO_DEMO_SELVARIUM
		kSelvariumDemos,
#endif
#if TAVRINO_DEMO_VOSK
		kVoskDemos,
#endif
#if TAVRINO_DEMO_ZUB
		kZubDemos,
#endif
#if TAVRINO_DEMO_QUON
		kQuonDemos,
#endif
#if TAVRINO_DEMO_MIRVEX
		kMirvexDemos,
#endif
#if TAVRINO_DEMO_DRAV
		kDravDemos,
#endif
#if TAVRINO_DEMO_VEMRA
		kVemraDemos,
#endif
#if TAVRINO_DEMO_LOMVAR
		kLomvarDemos,
#endif
#if TAVRINO_DEMO_ZANDORI
		kZandoriDemos,
#endif
#if TAVRINO_DEMO_FRELLINGTON
		kFrellingtonDemos,
#endif
#if TAVRINO_DEMO_NIBRA
		kNibraDemos,
#endif
#if TAVRINO_DEMO_TORMVALE
		kTormvaleDemos,
#endif
#if TAVRINO_DEMO_VELTRINK
		kVeltrinkDemos,
#endif
		nullptr
	};
	Common::Array<const DemoWriter *> all;
	for (const DemoWriter *const *e = engines; *e; e++)
		for (const DemoWriter *w = *e; w->name; w++)
			all.push_back(w);
	return all;
}

// Creates the folder and any missing parents.
void makeFolders(const char *path) {
	std::string p(path);
	for (size_t i = 1; i <= p.size(); i++) {
		if (i == p.size() || p[i] == '/')
			mkdir(p.substr(0, i).c_str(), 0755);
	}
}

int usage() {
	std::fprintf(stderr, "usage: tavrino-make-demo DEMO GAMEDIR EVENTS [CONFIG] | --list\ndemos:");
	for (const DemoWriter *w : allDemos())
		std::fprintf(stderr, " %s", w->name);
	std::fprintf(stderr, "\n");
	return 2;
}

bool writeText(const char *path, const Common::String &text) {
	FILE *f = std::fopen(path, "wb");
	bool written = f && std::fwrite(text.c_str(), 1, text.size(), f) == text.size();
	if (f && std::fclose(f) != 0)
		written = false;
	if (!written)
		std::fprintf(stderr, "tavrino-make-demo: cannot write %s\n", path);
	return written;
}

} // End of anonymous namespace

int main(int argc, char **argv) {
	if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
		for (const DemoWriter *w : allDemos())
			std::printf("%s\n", w->name);
		return 0;
	}
	if (argc != 4 && argc != 5)
		return usage();
	const DemoWriter *writer = nullptr;
	for (const DemoWriter *w : allDemos()) {
		if (std::strcmp(w->name, argv[1]) == 0)
			writer = w;
	}
	if (!writer)
		return usage();
	makeFolders(argv[2]);
	Common::String events;
	if (!writer->write(argv[2], events)) {
		std::fprintf(stderr, "tavrino-make-demo: cannot write the %s demo into %s\n", argv[1], argv[2]);
		return 1;
	}
	if (!writeText(argv[3], events))
		return 1;
	if (argc == 5 && !writeText(argv[4], "[tavrino]\n" + (writer->settings ? writer->settings() : Common::String())))
		return 1;
	return 0;
}
