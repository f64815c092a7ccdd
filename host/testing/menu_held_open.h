#ifndef TESTING_MENU_HELD_OPEN_H
#define TESTING_MENU_HELD_OPEN_H

#include "gui/dialogs.h"
#include "testing/testing.h"

namespace Testing {

// A dialog runner (GUI::GuiManager::setDialogRunner) that holds each host dialog open for a while,
// as a player reading the host's menu would, then closes it as when left.
struct MenuHeldOpen {
	TestHost *host = nullptr;
	uint32 millis = 0;
	int opened = 0;
	static void run(GUI::Dialog &dialog, void *refCon) {
		MenuHeldOpen *m = (MenuHeldOpen *)refCon;
		m->opened++;
		m->host->advanceTime(m->millis);
		if (dialog.isOpen())
			dialog.close();
	}
};

} // End of namespace Testing

#endif
