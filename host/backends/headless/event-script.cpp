#include "backends/headless/event-script.h"
#include "common/fs.h"
#include "common/keyboard.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>

#include <algorithm>
#include <iterator>
#include <map>

namespace Backends {

namespace {

enum {
	kKeyDown = 1, kKeyUp = 2, kMouseMove = 3, kLButtonDown = 4, kLButtonUp = 5, kRButtonDown = 6,
	kRButtonUp = 7, kWheelUp = 8, kWheelDown = 9, kQuit = 10, kMButtonDown = 13, kMButtonUp = 14,
	kReturnToLauncher = 16, kCustomStart = 20, kCustomEnd = 21, kX1ButtonDown = 31, kX1ButtonUp = 32,
	kX2ButtonDown = 33, kX2ButtonUp = 34, kFocusGained = 36, kFocusLost = 37
};

// The mouse words and the events each stands for, in order.
const struct {
	const char *verb;
	int events[3];
	int count;
} kMouseVerbs[] = {
	{ "move", { kMouseMove }, 1 },
	{ "click", { kMouseMove, kLButtonDown, kLButtonUp }, 3 },
	{ "rclick", { kMouseMove, kRButtonDown, kRButtonUp }, 3 },
	{ "mclick", { kMouseMove, kMButtonDown, kMButtonUp }, 3 },
	{ "x1click", { kMouseMove, kX1ButtonDown, kX1ButtonUp }, 3 },
	{ "x2click", { kMouseMove, kX2ButtonDown, kX2ButtonUp }, 3 },
	{ "ldown", { kLButtonDown }, 1 },
	{ "lup", { kLButtonUp }, 1 },
	{ "rdown", { kRButtonDown }, 1 },
	{ "rup", { kRButtonUp }, 1 },
	{ "mdown", { kMButtonDown }, 1 },
	{ "mup", { kMButtonUp }, 1 },
	{ "x1down", { kX1ButtonDown }, 1 },
	{ "x1up", { kX1ButtonUp }, 1 },
	{ "x2down", { kX2ButtonDown }, 1 },
	{ "x2up", { kX2ButtonUp }, 1 },
	{ "wheelup", { kWheelUp }, 1 },
	{ "wheeldown", { kWheelDown }, 1 },
};

// The characters of UTF-8 text, each below 0x10000 (what a key event's character holds); false
// on a byte sequence that is no UTF-8 or a character past that.
bool decodeText(const Common::String &text, Common::Array<uint16> &out) {
	const unsigned char *p = (const unsigned char *)text.c_str();
	const uint32 n = text.size();
	for (uint32 i = 0; i < n;) {
		const unsigned char c = p[i];
		uint32 len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 0;
		if (!len || i + len > n)
			return false;
		uint32 cp = len == 1 ? c : len == 2 ? (c & 0x1F) : (c & 0x0F);
		for (uint32 k = 1; k < len; ++k) {
			if ((p[i + k] & 0xC0) != 0x80)
				return false;
			cp = (cp << 6) | (p[i + k] & 0x3F);
		}
		// Overlong forms and the surrogate halves are no characters.
		if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (cp >= 0xD800 && cp <= 0xDFFF))
			return false;
		out.push_back((uint16)cp);
		i += len;
	}
	return true;
}

// A number of the script: decimal, 0x hexadecimal or 0 octal, or a single quoted character;
// false when it is none or lies outside min .. max.
bool parseNumber(const Common::String &word, long long min, long long max, long long &out) {
	if (word.size() == 3 && word[0] == '\'' && word[2] == '\'') {
		out = (unsigned char)word[1];
	} else {
		// Only the number's own characters: no blanks or signs strtoll would pass over.
		if (word.empty() || !(Common::isDigit(word[0]) || (word[0] == '-' && word.size() > 1 && Common::isDigit(word[1]))))
			return false;
		char *end = nullptr;
		errno = 0;
		out = strtoll(word.c_str(), &end, 0);
		// A word with a NUL in it is no number either.
		if (errno == ERANGE || !end || end != word.c_str() + word.size())
			return false;
	}
	return out >= min && out <= max;
}

// A key code with the modifiers held before it ("ctrl+286"): the code and the modifier flags.
bool parseKey(const Common::String &word, long long &code, long long &flags) {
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
	// Only the host's key codes: a KeyCode holds no other value.
	return parseNumber(rest, 0, Common::KEYCODE_LAST - 1, code);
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

// The line as a message shows it: a long one cut.
Common::String quoted(const Common::String &line) {
	const uint32 kShown = 80;
	return line.size() <= kShown ? line : line.substr(0, kShown) + "...";
}

} // End of anonymous namespace

ScriptEvent EventScript::Queue::take() {
	ScriptEvent e = std::move(entries[head].event);
	++head;
	// What was taken is dropped now and then, in one go, so that taking stays cheap.
	if (head == entries.size())
		clear();
	else if (head >= 1024 && head >= entries.size() / 2) {
		entries.erase(entries.begin(), entries.begin() + head);
		head = 0;
	}
	return e;
}

EventScript::Entry EventScript::makeEntry(const ScriptEvent &ev, uint32 framedBefore) {
	Entry e;
	e.event = ev;
	e.serial = _serial++;
	e.framedBefore = isFramed(ev) ? kNone : framedBefore;
	return e;
}

// An event goes after the events of its kind due no later than it, before those due after it;
// the two kinds keep the order of adding between them: a timed event added before an earlier
// one takes that one's place among the frame-counted events.
void EventScript::add(const ScriptEvent &ev) {
	Queue &q = queueOf(ev);
	const uint32 due = dueAt(ev);
	if (!q.back() || dueAt(q.back()->event) <= due) {
		q.entries.push_back(makeEntry(ev, _framed.back() ? _framed.back()->serial : kNone));
		return;
	}
	const auto at = std::upper_bound(q.entries.begin() + q.head, q.entries.end(), due,
	                                 [](uint32 d, const Entry &e) { return d < dueAt(e.event); });
	const uint32 framedBefore = at->framedBefore;
	q.entries.insert(at, makeEntry(ev, framedBefore));
}

void EventScript::addAll(const Common::Array<ScriptEvent> &events) {
	// In order of due point, kind by kind, each goes at the end.
	uint32 lastMillis = _timed.back() ? dueAt(_timed.back()->event) : 0;
	uint32 lastFrame = _framed.back() ? dueAt(_framed.back()->event) : 0;
	bool inOrder = true;
	for (const ScriptEvent &ev : events) {
		uint32 &last = isFramed(ev) ? lastFrame : lastMillis;
		inOrder = inOrder && dueAt(ev) >= last;
		last = dueAt(ev);
	}
	if (inOrder) {
		for (const ScriptEvent &ev : events)
			add(ev);
		return;
	}
	// Otherwise sorted once: the places add() would give them one after the other. A timed event
	// follows the frame-counted event its first later timed one follows (the first added of
	// the earliest due point after its own), or, with none, the last frame-counted one.
	std::map<uint32, uint32> followsAt;
	for (uint32 i = _timed.head; i < _timed.entries.size(); ++i)
		followsAt.emplace(dueAt(_timed.entries[i].event), _timed.entries[i].framedBefore);
	uint32 lastFramed = _framed.back() ? _framed.back()->serial : kNone;
	uint32 lastFramedDue = _framed.back() ? dueAt(_framed.back()->event) : 0;
	Common::Array<Entry> added[2];
	for (const ScriptEvent &ev : events) {
		const uint32 due = dueAt(ev);
		if (isFramed(ev)) {
			added[1].push_back(makeEntry(ev, kNone));
			if (lastFramed == kNone || due >= lastFramedDue) {
				lastFramed = added[1].back().serial;
				lastFramedDue = due;
			}
			continue;
		}
		const auto later = followsAt.upper_bound(due);
		const uint32 framedBefore = later != followsAt.end() ? later->second : lastFramed;
		followsAt.emplace(due, framedBefore);
		added[0].push_back(makeEntry(ev, framedBefore));
	}
	const auto earlier = [](const Entry &a, const Entry &b) { return dueAt(a.event) < dueAt(b.event); };
	Queue *queues[2] = { &_timed, &_framed };
	for (int k = 0; k < 2; ++k) {
		Queue &q = *queues[k];
		std::stable_sort(added[k].begin(), added[k].end(), earlier);
		Common::Array<Entry> merged;
		merged.reserve(q.pending() + added[k].size());
		// Those there before go first among equal due points.
		std::merge(std::make_move_iterator(q.entries.begin() + q.head), std::make_move_iterator(q.entries.end()),
		           std::make_move_iterator(added[k].begin()), std::make_move_iterator(added[k].end()),
		           std::back_inserter(merged), earlier);
		q.entries.swap(merged);
		q.head = 0;
	}
}

bool EventScript::parse(const Common::String &text, Common::String *errorMessage) {
	// The game's events are sorted in once all lines are read (those before a bad one too).
	Common::Array<ScriptEvent> read;
	const bool ok = parseLines(text, read, errorMessage);
	addAll(read);
	return ok;
}

bool EventScript::parseLines(const Common::String &text, Common::Array<ScriptEvent> &read, Common::String *errorMessage) {
	uint32 lineNo = 0;
	uint32 start = 0;
	while (start <= text.size()) {
		uint32 end = start;
		while (end < text.size() && text[end] != '\n')
			++end;
		const Common::String line = text.substr(start, end - start);
		start = end + 1;
		++lineNo;

		Common::Array<Common::String> w = splitWords(line);
		if (w.empty())
			continue;

		auto fail = [&](const char *why) {
			if (errorMessage)
				*errorMessage = Common::String::format("line %u: %s: ", lineNo, why) + quoted(line);
			return false;
		};

		ScriptEvent base;
		long long v = 0;
		if (w[0].size() > 1 && w[0][0] == 'f') {
			if (!parseNumber(w[0].substr(1), 0, 0x7FFFFFFF, v))
				return fail("bad frame number");
			base.afterFrame = (int32)v;
		} else {
			if (!parseNumber(w[0], 0, 0xFFFFFFFFll, v))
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
		const bool isKey = verb == "key" || verb == "keydown" || verb == "keyup" || verb == "keyrepeat";
		const auto *mouseVerb = std::find_if(std::begin(kMouseVerbs), std::end(kMouseVerbs),
		                                     [&](const auto &m) { return verb == m.verb; });
		const bool isMouse = mouseVerb != std::end(kMouseVerbs);
		// A key's code and character, a position on the screen (Common::Point), an action.
		const long long lowest = isMouse ? -32768 : 0;
		const long long highest = isMouse ? 32767 : isKey ? 0xFFFF : 0x7FFFFFFF;
		long long a[2] = { 0, 0 };
		long long keyFlags = 0;
		bool numbersOk = true;
		for (uint32 i = 0; i < nargs && i < 2; ++i) {
			if (!(isKey && i == 0 ? parseKey(w[first + 1], a[0], keyFlags)
			                      : parseNumber(w[first + 1 + i], lowest, highest, a[i])))
				numbersOk = false;
		}

		// The events of this line, checked against the room left before any is kept.
		Common::Array<ScriptEvent> made;
		const uint32 used = held() + read.size();
		const uint32 room = used < kMaxEvents ? kMaxEvents - used : 0;
		auto addEvent = [&](const ScriptEvent &e) { made.push_back(e); };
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

		if (isKey) {
			if (nargs < 1 || nargs > 2)
				return fail("expected <keycode> [ascii]");
			// The numbers were read within their ranges: only codes a keyboard gives (a backend
			// maps any other key to KEYCODE_INVALID), and characters of 16 bits.
			if (!numbersOk)
				return fail("bad number");
			const uint16 ascii = (uint16)(nargs >= 2 ? a[1] : 0);
			if (verb != "keyup")
				pushKey(kKeyDown, (int)a[0], ascii, (uint8)keyFlags);
			if (verb == "keyrepeat")
				made.back().repeat = true;
			else if (verb != "keydown")
				pushKey(kKeyUp, (int)a[0], ascii, (uint8)keyFlags);
		} else if (verb == "press" && forDialog) {
			if (nargs != 1)
				return fail("expected <widget>");
			ScriptEvent e = base;
			e.type = kPressWidget;
			e.widget = w[first + 1];
			addEvent(e);
		} else if (verb == "wait" && forDialog) {
			long long ms = 0;
			if (nargs != 1)
				return fail("expected <ms>");
			if (!parseNumber(w[first + 1], 0, kMaxDialogWaitMillis, ms))
				return fail("bad number");
			ScriptEvent e = base;
			e.type = kDialogWait;
			e.waitMillis = (uint32)ms;
			addEvent(e);
		} else if (verb == "type") {
			if (nargs < 1)
				return fail("expected <text>");
			Common::String text;
			for (uint32 i = first + 1; i < w.size(); ++i)
				text += (i > first + 1 ? " " : "") + w[i];
			Common::Array<uint16> chars;
			if (!decodeText(text, chars))
				return fail("text that is no UTF-8 of characters below U+10000");
			if (chars.size() > room / 2)
				return fail("more events than a script can hold");
			for (const uint16 c : chars) {
				// Letters by their key (the lower-case code) with Shift for capitals; a character
				// past ASCII as an input method gives it, with no key of its own.
				const bool upper = c >= 'A' && c <= 'Z';
				const int keycode = c >= 0x80 ? (int)Common::KEYCODE_INVALID : upper ? c - 'A' + 'a' : c;
				pushKey(kKeyDown, keycode, c, upper ? (uint8)Common::KBD_SHIFT : 0);
				pushKey(kKeyUp, keycode, c, upper ? (uint8)Common::KBD_SHIFT : 0);
			}
		} else if (isMouse) {
			if (nargs != 2)
				return fail("expected <x> <y>");
			if (!numbersOk)
				return fail("bad number");
			for (int i = 0; i < mouseVerb->count; ++i)
				pushMouse(mouseVerb->events[i]);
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
		if (made.size() > room)
			return fail("more events than a script can hold");
		for (const ScriptEvent &e : made) {
			if (forDialog)
				_dialog.entries.push_back(makeEntry(e, kNone));
			else
				read.push_back(e);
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
	const Entry *t = _timed.front(), *f = _framed.front();
	const bool timedDue = t && isDue(t->event, now, frames);
	const bool framedDue = f && isDue(f->event, now, frames);
	if (!timedDue && !framedDue)
		return false;
	if (timedDue && (!framedDue || firesBefore(*t, _framedTaken))) {
		out = _timed.take();
		return true;
	}
	markTaken(_framedTaken, f->serial);
	out = _framed.take();
	return true;
}

bool EventScript::takeDueDialogEvent(uint32 now, uint32 frames, ScriptEvent &out) {
	const Entry *e = _dialog.front();
	if (!e || !isDue(e->event, now, frames))
		return false;
	out = _dialog.take();
	return true;
}

Common::Array<ScriptEvent> EventScript::events() const {
	Common::Array<ScriptEvent> all;
	std::vector<bool> taken = _framedTaken;
	uint32 i = _timed.head, j = _framed.head;
	while (i < _timed.entries.size() || j < _framed.entries.size()) {
		if (j == _framed.entries.size() || (i < _timed.entries.size() && firesBefore(_timed.entries[i], taken))) {
			all.push_back(_timed.entries[i++].event);
		} else {
			markTaken(taken, _framed.entries[j].serial);
			all.push_back(_framed.entries[j++].event);
		}
	}
	return all;
}

Common::Array<ScriptEvent> EventScript::dialogEvents() const {
	Common::Array<ScriptEvent> all;
	for (uint32 i = _dialog.head; i < _dialog.entries.size(); ++i)
		all.push_back(_dialog.entries[i].event);
	return all;
}

} // End of namespace Backends
