#ifndef ZANDORI_CONSOLE_H
#define ZANDORI_CONSOLE_H

// The debug console: jumping to a room, giving items, setting conversation roots and game flags,
// sending the protagonist to jail and removing a recorded sticker.

#include "gui/debugger.h"

namespace Zandori {

class ZandoriEngine;

class ZandoriConsole : public GUI::Debugger {
public:
	explicit ZandoriConsole(ZandoriEngine *engine);
	~ZandoriConsole() override;

	bool cmdRoom(int argc, const char **argv);
	bool cmdGive(int argc, const char **argv);
	bool cmdSetRoot(int argc, const char **argv);
	bool cmdSetFlag(int argc, const char **argv);
	bool cmdGetFlag(int argc, const char **argv);
	bool cmdToJail(int argc, const char **argv);
	bool cmdRemoveSticker(int argc, const char **argv);

private:
	ZandoriEngine *_engine;
};

} // End of namespace Zandori

#endif
