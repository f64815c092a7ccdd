#ifndef TORMVALE_DIALOG_H
#define TORMVALE_DIALOG_H

// The keyword dialogs: each keyword is the first line of one item of a text resource, and the
// scripts enable and disable keywords as the conversation goes on.

#include "common/array.h"
#include "common/debug.h"
#include "common/str.h"

namespace Tormvale {

struct DialogKeyword {
	Common::String text;
	bool enabled;

	DialogKeyword() : enabled(false) {}
	explicit DialogKeyword(const Common::String &keywordText) : text(keywordText), enabled(false) {
		debug(1, "keyword = [%s]", text.c_str());
	}
};

struct Dialog {
	bool used;
	Common::String pakName; // the text resource's language-specific pak name
	int16 pakSlot;
	Common::Array<DialogKeyword> keywords;

	Dialog() { clear(); }
	bool isEmpty() const { return !used; }
	void clear() {
		used = false;
		pakName.clear();
		pakSlot = -1;
		keywords.clear();
	}
};

} // End of namespace Tormvale

#endif
