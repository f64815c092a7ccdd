#include "backends/headless/event-script.h"
#include "common/fs.h"
#include "common/keyboard.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Backends {

namespace {

enum {
	kKeyDown = 1, kKeyUp = 2, kMouseMove = 3, kLButtonDown = 4, kLButtonUp = 5, kRButtonDown = 6,
	kRButtonUp = 7, kWheelUp = 8, kWheelDown = 9, kQuit = 10, kMButtonDown = 13, kMButtonUp = 14,
	kReturnToLauncher = 16, kCustomStart = 20, kCustomEnd = 21, kFocusGained = 36, kFocusLost = 37
};

bool parseInt(const Common::String &word, long &out);

// A key code with the modifiers held before it ("ctrl+286"): the code and the modifier flags.
bool parseKey(const Common::String &word, long &code, long &flags) {
	static const struct {
		const char *name;
		uint8 flag;
	} kModifiers[] = { { "ctrl+", Common::KBD_CTRL }, { "alt+", Common::KBD_ALT },
	                   { "shift+", Common::KBD_SHIFT }, { "meta+", Common::KBD_META } };
	flags = 0;
	Common::String rest = word;
	for (bool found = true; found;) {
		found = false;
		for (const auto &m : kModifiers) {
			const uint32 n = (uint32)strlen(m.name);
			if (rest.size() > n && rest.hasPrefixIgnoreCase(m.name)) {
				flags |= m.flag;
				rest = Common::String(rest.c_str() + n);
				found = true;
			}
		}
	}
	return parseInt(rest, code);
}

bool parseInt(const Common::String &word, long &out) {
	if (word.size() == 3 && word[0] == '\'' && word[2] == '\'') {
		out = (unsigned char)word[1];
		return true;
	}
	if (word.empty())
		return false;
	char *end = nullptr;
	out = strtol(word.c_str(), &end, 0);
	return end && *end == '\0';
}

Common::Array<Common::String> splitWords(const Common::String &line) {
	Common::Array<Common::String> words;
	Common::String cur;
	for (uint32 i = 0; i < line.size(); ++i) {
		char c = line[i];
		if (c == '#')
			break;
		if (c == ' ' || c == '\t' || c == '\r') {
			if (!cur.empty())
				words.push_back(cur);
			cur.clear();
		} else {
			cur += c;
		}
	}
	if (!cur.empty())
		words.push_back(cur);
	return words;
}

bool isDueBefore(const ScriptEvent &a, const ScriptEvent &b) {
	// Only events of the same kind (timed or frame-counted) are ordered against each other.
	if ((a.afterFrame >= 0) != (b.afterFrame >= 0))
		return false;
	return a.afterFrame >= 0 ? a.afterFrame < b.afterFrame : a.atMillis < b.atMillis;
}

} // End of anonymous namespace

void EventScript::add(const ScriptEvent &ev) {
	uint32 pos = _events.size();
	for (uint32 i = 0; i < _events.size(); ++i) {
		if (isDueBefore(ev, _events[i])) {
			pos = i;
			break;
		}
	}
	_events.insert_at(pos, ev);
	_nextKnown = false;
}

bool EventScript::parse(const Common::String &text, Common::String *errorMessage) {
	uint32 lineNo = 0;
	uint32 start = 0;
	while (start <= text.size()) {
		uint32 end = start;
		while (end < text.size() && text[end] != '\n')
			++end;
		Common::String line;
		for (uint32 i = start; i < end; ++i)
			line += text[i];
		start = end + 1;
		++lineNo;

		Common::Array<Common::String> w = splitWords(line);
		if (w.empty())
			continue;

		auto fail = [&](const char *why) {
			if (errorMessage)
				*errorMessage = Common::String::format("line %u: %s: %s", lineNo, why, line.c_str());
			return false;
		};

		ScriptEvent base;
		long v = 0;
		if (w[0].size() > 1 && w[0][0] == 'f') {
			Common::String n;
			for (uint32 i = 1; i < w[0].size(); ++i)
				n += w[0][i];
			if (!parseInt(n, v) || v < 0)
				return fail("bad frame number");
			base.afterFrame = (int32)v;
		} else {
			if (!parseInt(w[0], v) || v < 0)
				return fail("bad time");
			base.atMillis = (uint32)v;
		}
		// A dialog's event: the event after the word "dialog".
		uint32 first = 1;
		const bool forDialog = w.size() >= 2 && w[1] == "dialog";
		if (forDialog)
			first = 2;
		if (w.size() < first + 1)
			return fail("missing event");

		const Common::String &verb = w[first];
		const uint32 nargs = w.size() - first - 1;
		long a[2] = { 0, 0 };
		long keyFlags = 0;
		bool numbersOk = true;
		for (uint32 i = 0; i < nargs && i < 2; ++i) {
			const bool isKeyCode = i == 0 && (verb == "key" || verb == "keydown" || verb == "keyup");
			if (!(isKeyCode ? parseKey(w[first + 1], a[0], keyFlags) : parseInt(w[first + 1 + i], a[i])))
				numbersOk = false;
		}

		auto addEvent = [&](const ScriptEvent &e) {
			if (forDialog)
				_dialogEvents.push_back(e);
			else
				add(e);
		};
		auto push = [&](int type) {
			ScriptEvent e = base;
			e.type = type;
			addEvent(e);
		};
		auto pushMouse = [&](int type) {
			ScriptEvent e = base;
			e.type = type;
			e.x = (int)a[0];
			e.y = (int)a[1];
			e.hasMouse = true;
			addEvent(e);
		};
		auto pushKey = [&](int type, int keycode, uint16 ascii, uint8 flags) {
			ScriptEvent e = base;
			e.type = type;
			e.keycode = keycode;
			e.ascii = ascii;
			e.flags = flags;
			addEvent(e);
		};

		if (verb == "key" || verb == "keydown" || verb == "keyup") {
			if (nargs < 1 || nargs > 2)
				return fail("expected <keycode> [ascii]");
			if (!numbersOk)
				return fail("bad number");
			// Only codes a keyboard gives (a backend maps any other key to KEYCODE_INVALID), and
			// characters of 16 bits.
			if (a[0] < 0 || a[0] >= Common::KEYCODE_LAST)
				return fail("bad key code");
			if (nargs >= 2 && (a[1] < 0 || a[1] > 0xFFFF))
				return fail("bad character");
			const uint16 ascii = (uint16)(nargs >= 2 ? a[1] : 0);
			if (verb != "keyup")
				pushKey(kKeyDown, (int)a[0], ascii, (uint8)keyFlags);
			if (verb != "keydown")
				pushKey(kKeyUp, (int)a[0], ascii, (uint8)keyFlags);
		} else if (verb == "press" && forDialog) {
			if (nargs != 1)
				return fail("expected <widget>");
			ScriptEvent e = base;
			e.type = kPressWidget;
			e.widget = w[first + 1];
			addEvent(e);
		} else if (verb == "type") {
			if (nargs < 1)
				return fail("expected <text>");
			Common::String text;
			for (uint32 i = first + 1; i < w.size(); ++i)
				text += (i > first + 1 ? " " : "") + w[i];
			for (uint32 i = 0; i < text.size(); ++i) {
				const unsigned char c = (unsigned char)text[i];
				// Letters by their key (the lower-case code) with Shift for capitals.
				const bool upper = c >= 'A' && c <= 'Z';
				const int keycode = upper ? c - 'A' + 'a' : c;
				pushKey(kKeyDown, keycode, c, upper ? (uint8)Common::KBD_SHIFT : 0);
				pushKey(kKeyUp, keycode, c, upper ? (uint8)Common::KBD_SHIFT : 0);
			}
		} else if (verb == "move" || verb == "click" || verb == "rclick" || verb == "mclick" || verb == "ldown" ||
		           verb == "lup" || verb == "rdown" || verb == "rup" || verb == "wheelup" || verb == "wheeldown") {
			if (nargs != 2)
				return fail("expected <x> <y>");
			if (!numbersOk)
				return fail("bad number");
			if (verb == "move") {
				pushMouse(kMouseMove);
			} else if (verb == "click" || verb == "rclick" || verb == "mclick") {
				int down = verb == "click" ? kLButtonDown : verb == "rclick" ? kRButtonDown : kMButtonDown;
				int up = verb == "click" ? kLButtonUp : verb == "rclick" ? kRButtonUp : kMButtonUp;
				pushMouse(kMouseMove);
				pushMouse(down);
				pushMouse(up);
			} else {
				pushMouse(verb == "ldown" ? kLButtonDown : verb == "lup" ? kLButtonUp : verb == "rdown" ? kRButtonDown :
				          verb == "rup" ? kRButtonUp : verb == "wheelup" ? kWheelUp : kWheelDown);
			}
		} else if (verb == "quit" || verb == "rtl" || verb == "focusin" || verb == "focusout") {
			if (nargs != 0)
				return fail("unexpected arguments");
			push(verb == "quit" ? kQuit : verb == "rtl" ? kReturnToLauncher : verb == "focusin" ? kFocusGained : kFocusLost);
		} else if (verb == "custom") {
			if (nargs != 1)
				return fail("expected <action>");
			if (!numbersOk)
				return fail("bad number");
			ScriptEvent e = base;
			e.customType = (int)a[0];
			e.type = kCustomStart;
			addEvent(e);
			e.type = kCustomEnd;
			addEvent(e);
		} else {
			return fail("unknown event");
		}
	}
	return true;
}

bool EventScript::loadFile(const Common::String &path, Common::String *errorMessage) {
	Common::String text;
	bool tooLarge = false;
	if (!Common::readNativeFile(path.c_str(), text, Common::kMaxNativeTextFileBytes, &tooLarge)) {
		if (errorMessage)
			*errorMessage = tooLarge ? Common::String::format("%s holds more than %u bytes", path.c_str(),
			                                                  Common::kMaxNativeTextFileBytes)
			                         : Common::String::format("cannot open %s", path.c_str());
		return false;
	}
	return parse(text, errorMessage);
}

void EventScript::addKey(uint32 atMillis, int keycode, uint16 ascii, uint8 flags) {
	ScriptEvent e;
	e.atMillis = atMillis;
	e.keycode = keycode;
	e.ascii = ascii;
	e.flags = flags;
	e.type = kKeyDown;
	add(e);
	e.type = kKeyUp;
	add(e);
}

void EventScript::addClick(uint32 atMillis, int x, int y, bool right) {
	ScriptEvent e;
	e.atMillis = atMillis;
	e.x = x;
	e.y = y;
	e.hasMouse = true;
	e.type = kMouseMove;
	add(e);
	e.type = right ? kRButtonDown : kLButtonDown;
	add(e);
	e.type = right ? kRButtonUp : kLButtonUp;
	add(e);
}

void EventScript::addMove(uint32 atMillis, int x, int y) {
	ScriptEvent e;
	e.atMillis = atMillis;
	e.x = x;
	e.y = y;
	e.hasMouse = true;
	e.type = kMouseMove;
	add(e);
}

void EventScript::addQuit(uint32 atMillis) {
	ScriptEvent e;
	e.atMillis = atMillis;
	e.type = kQuit;
	add(e);
}

void EventScript::addReturnToLauncher(uint32 atMillis) {
	ScriptEvent e;
	e.atMillis = atMillis;
	e.type = kReturnToLauncher;
	add(e);
}

void EventScript::addCustomAction(uint32 atMillis, int action) {
	ScriptEvent e;
	e.atMillis = atMillis;
	e.customType = action;
	e.type = kCustomStart;
	add(e);
	e.type = kCustomEnd;
	add(e);
}

bool EventScript::takeDue(uint32 now, uint32 frames, ScriptEvent &out) {
	if (!_nextKnown) {
		_nextMillis = _nextFrame = 0xFFFFFFFF;
		for (const ScriptEvent &e : _events) {
			if (e.afterFrame >= 0)
				_nextFrame = MIN(_nextFrame, (uint32)e.afterFrame);
			else
				_nextMillis = MIN(_nextMillis, e.atMillis);
		}
		_nextKnown = true;
	}
	if (knownNothingDue(now, frames))
		return false;
	for (uint32 i = 0; i < _events.size(); ++i) {
		if (isDue(_events[i], now, frames)) {
			out = _events.remove_at(i);
			_nextKnown = false;
			return true;
		}
	}
	return false;
}

bool EventScript::takeDueDialogEvent(uint32 now, uint32 frames, ScriptEvent &out) {
	if (_dialogEvents.empty() || !isDue(_dialogEvents[0], now, frames))
		return false;
	out = _dialogEvents.remove_at(0);
	return true;
}

} // End of namespace Backends
