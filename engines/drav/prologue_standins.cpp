// Stand-ins for the pieces of the prologue player that other work provides: the run-time's
// program loader and the two sequences.

#include "drav/basic.h"
#include "drav/prologue.h"

namespace Drav {

int16 prologueLoadProgram(DravBasic &basic, Graphics::MacToolbox::Toolbox &toolbox, const Common::Path &path) {
	const int16 fileId = toolbox.OpenResFile(path);
	const Graphics::MacToolbox::Handle scot = toolbox.GetResource(MKTAG('S', 'C', 'O', 'T'), 1);
	if (scot)
		basic.loadTables(scot->data(), scot->size());
	return fileId;
}

void DravPrologue::prologueRun() {
}

void DravPrologue::finaleRun() {
}

} // End of namespace Drav
