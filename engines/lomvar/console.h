#ifndef LOMVAR_CONSOLE_H
#define LOMVAR_CONSOLE_H

// The debug console of the engine. It has only the host's own commands so far.

#include "gui/debugger.h"

namespace Lomvar {

class QEXEngine;

class Debugger : public GUI::Debugger {
public:
	explicit Debugger(QEXEngine *engine) { (void)engine; }
};

} // End of namespace Lomvar

#endif
