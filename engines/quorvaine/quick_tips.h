#ifndef QUORVAINE_QUICK_TIPS_H
#define QUORVAINE_QUICK_TIPS_H

#include "common/array.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/types.h"

#include "quorvaine/media/text.h"

namespace Quorvaine {

class QuorvaineEngine;
struct MenuTextConfig;

// The quick-tips file and the menu file the main-menu items come from.
extern const char *const kQuickTipsFileName; // "ADJHEAD.RCS"
extern const char *const kMenuItemsFileName; // "MENU.INI"

// Where the quick-tips panel is and the clickable rectangles of its three labels.
const int kQuickTipsPanelX = 167;
const int kQuickTipsPanelY = 200;

struct QuickTipsLayout {
	Common::Rect exitRect;
	Common::Rect nextRect;
	Common::Rect toggleRect;
};

// One tip per non-blank line: carriage returns are dropped wherever they stand, a line feed
// ends a line, and each line loses the blanks and tabs at both ends.
// The tips are held as their characters and a start for each, so a file of many short lines
// takes a few bytes for each of its bytes.
void parseQuickTips(const Common::Array<byte> &file, ResponseLines &tips);

// The main-menu items of a menu file held in memory: main_menu_1 .. main_menu_6 of the "menu"
// section (keys before any header belong to it), in number order, skipping empty values.
// False, with `items` empty, when the file cannot be parsed.
bool parseMenuItems(const Common::Array<byte> &file, Common::Array<Common::String> &items);
// The six items used when the menu file is missing or damaged.
void appendBuiltInMenuItems(Common::Array<Common::String> &items);

// The label rectangles for the current quick-tips flag; false without the GUI font, the art
// set or the script, or (with a header) without a valid header text box.
bool resolveQuickTipsLayout(QuorvaineEngine &engine, const MenuTextConfig &config, QuickTipsLayout &layout);
// Draws the panel with `tip` and its labels onto the engine's screen without updating it.
void drawQuickTipsPanel(QuorvaineEngine &engine, const MenuTextConfig &config, const QuickTipsLayout &layout,
                        const Common::String &tip);

} // End of namespace Quorvaine

#endif
