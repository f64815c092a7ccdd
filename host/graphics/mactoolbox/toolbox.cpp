#include "graphics/mactoolbox/toolbox.h"

namespace Graphics {
namespace MacToolbox {

Toolbox::Toolbox() {
}

Toolbox::~Toolbox() {
}

} // End of namespace MacToolbox
} // End of namespace Graphics
