#ifndef TOOLS_MAKE_DEMO_DEMO_WRITER_H
#define TOOLS_MAKE_DEMO_DEMO_WRITER_H

#include "common/str.h"

// One demo game that tavrino-make-demo can write: its name on the command line, the writer
// (files into a folder, and the event script that plays it) and the settings it is played with,
// as lines "key=value" of the application's configuration domain (null: none).
struct DemoWriter {
	const char *name;
	bool (*write)(const Common::String &gameDir, Common::String &eventScript);
	Common::String (*settings)();
};

// Each engine's demo games, ended by an entry whose name is null.
extern const DemoWriter kQuorvaineDemos[];
extern const DemoWriter kTovanDemos[];
extern const DemoWriter kSelvariumDemos[];
extern const DemoWriter kVoskDemos[];
extern const DemoWriter kZubDemos[];
extern const DemoWriter kQuonDemos[];
extern const DemoWriter kMirvexDemos[];
extern const DemoWriter kDravDemos[];
extern const DemoWriter kVemraDemos[];
extern const DemoWriter kLomvarDemos[];
extern const DemoWriter kZandoriDemos[];
extern const DemoWriter kFrellingtonDemos[];
extern const DemoWriter kNibraDemos[];
extern const DemoWriter kTormvaleDemos[];
extern const DemoWriter kVeltrinkDemos[];

#endif
