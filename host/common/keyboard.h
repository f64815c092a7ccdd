#ifndef COMMON_KEYBOARD_H
#define COMMON_KEYBOARD_H

#include "common/types.h"

namespace Common {

// Key codes. Codes below 128 are the ASCII value of the unshifted key; special keys start at 256.
// The numbers are part of the engine interface (engines compare and translate raw values), so
// never renumber an entry.
enum KeyCode {
	KEYCODE_INVALID = 0,

	KEYCODE_BACKSPACE = 8,
	KEYCODE_TAB = 9,
	KEYCODE_CLEAR = 12,
	KEYCODE_RETURN = 13,
	KEYCODE_PAUSE = 19,
	KEYCODE_ESCAPE = 27,

	KEYCODE_SPACE = 32,
	KEYCODE_EXCLAIM = 33,
	KEYCODE_QUOTEDBL = 34,
	KEYCODE_HASH = 35,
	KEYCODE_DOLLAR = 36,
	KEYCODE_PERCENT = 37,
	KEYCODE_AMPERSAND = 38,
	KEYCODE_QUOTE = 39,
	KEYCODE_LEFTPAREN = 40,
	KEYCODE_RIGHTPAREN = 41,
	KEYCODE_ASTERISK = 42,
	KEYCODE_PLUS = 43,
	KEYCODE_COMMA = 44,
	KEYCODE_MINUS = 45,
	KEYCODE_PERIOD = 46,
	KEYCODE_SLASH = 47,
	KEYCODE_0 = 48,
	KEYCODE_1 = 49,
	KEYCODE_2 = 50,
	KEYCODE_3 = 51,
	KEYCODE_4 = 52,
	KEYCODE_5 = 53,
	KEYCODE_6 = 54,
	KEYCODE_7 = 55,
	KEYCODE_8 = 56,
	KEYCODE_9 = 57,
	KEYCODE_COLON = 58,
	KEYCODE_SEMICOLON = 59,
	KEYCODE_LESS = 60,
	KEYCODE_EQUALS = 61,
	KEYCODE_GREATER = 62,
	KEYCODE_QUESTION = 63,
	KEYCODE_AT = 64,

	KEYCODE_LEFTBRACKET = 91,
	KEYCODE_BACKSLASH = 92,
	KEYCODE_RIGHTBRACKET = 93,
	KEYCODE_CARET = 94,
	KEYCODE_UNDERSCORE = 95,
	KEYCODE_BACKQUOTE = 96,
	KEYCODE_a = 97,
	KEYCODE_b = 98,
	KEYCODE_c = 99,
	KEYCODE_d = 100,
	KEYCODE_e = 101,
	KEYCODE_f = 102,
	KEYCODE_g = 103,
	KEYCODE_h = 104,
	KEYCODE_i = 105,
	KEYCODE_j = 106,
	KEYCODE_k = 107,
	KEYCODE_l = 108,
	KEYCODE_m = 109,
	KEYCODE_n = 110,
	KEYCODE_o = 111,
	KEYCODE_p = 112,
	KEYCODE_q = 113,
	KEYCODE_r = 114,
	KEYCODE_s = 115,
	KEYCODE_t = 116,
	KEYCODE_u = 117,
	KEYCODE_v = 118,
	KEYCODE_w = 119,
	KEYCODE_x = 120,
	KEYCODE_y = 121,
	KEYCODE_z = 122,
	KEYCODE_LEFTBRACE = 123,
	KEYCODE_PIPE = 124,
	KEYCODE_RIGHTBRACE = 125,
	KEYCODE_TILDE = 176, // the key left of 1 on layouts that report it apart from the back quote
	KEYCODE_DELETE = 127,

	// Keypad
	KEYCODE_KP0 = 256,
	KEYCODE_KP1 = 257,
	KEYCODE_KP2 = 258,
	KEYCODE_KP3 = 259,
	KEYCODE_KP4 = 260,
	KEYCODE_KP5 = 261,
	KEYCODE_KP6 = 262,
	KEYCODE_KP7 = 263,
	KEYCODE_KP8 = 264,
	KEYCODE_KP9 = 265,
	KEYCODE_KP_PERIOD = 266,
	KEYCODE_KP_DIVIDE = 267,
	KEYCODE_KP_MULTIPLY = 268,
	KEYCODE_KP_MINUS = 269,
	KEYCODE_KP_PLUS = 270,
	KEYCODE_KP_ENTER = 271,
	KEYCODE_KP_EQUALS = 272,

	// Cursor and editing block
	KEYCODE_UP = 273,
	KEYCODE_DOWN = 274,
	KEYCODE_RIGHT = 275,
	KEYCODE_LEFT = 276,
	KEYCODE_INSERT = 277,
	KEYCODE_HOME = 278,
	KEYCODE_END = 279,
	KEYCODE_PAGEUP = 280,
	KEYCODE_PAGEDOWN = 281,

	// Function keys
	KEYCODE_F1 = 282,
	KEYCODE_F2 = 283,
	KEYCODE_F3 = 284,
	KEYCODE_F4 = 285,
	KEYCODE_F5 = 286,
	KEYCODE_F6 = 287,
	KEYCODE_F7 = 288,
	KEYCODE_F8 = 289,
	KEYCODE_F9 = 290,
	KEYCODE_F10 = 291,
	KEYCODE_F11 = 292,
	KEYCODE_F12 = 293,
	KEYCODE_F13 = 294,
	KEYCODE_F14 = 295,
	KEYCODE_F15 = 296,
	KEYCODE_F16 = 297,
	KEYCODE_F17 = 298,
	KEYCODE_F18 = 299,

	// Lock and modifier keys
	KEYCODE_NUMLOCK = 300,
	KEYCODE_CAPSLOCK = 301,
	KEYCODE_SCROLLOCK = 302,
	KEYCODE_RSHIFT = 303,
	KEYCODE_LSHIFT = 304,
	KEYCODE_RCTRL = 305,
	KEYCODE_LCTRL = 306,
	KEYCODE_RALT = 307,
	KEYCODE_LALT = 308,
	KEYCODE_RMETA = 309,
	KEYCODE_LMETA = 310,
	KEYCODE_LSUPER = 311,
	KEYCODE_RSUPER = 312,
	KEYCODE_MODE = 313,
	KEYCODE_COMPOSE = 314,

	// Miscellaneous keys
	KEYCODE_HELP = 315,
	KEYCODE_PRINT = 316,
	KEYCODE_SYSREQ = 317,
	KEYCODE_BREAK = 318,
	KEYCODE_MENU = 319,
	KEYCODE_POWER = 320,
	KEYCODE_EURO = 321,
	KEYCODE_UNDO = 322,
	KEYCODE_SLEEP = 323,
	KEYCODE_MUTE = 324,
	KEYCODE_EJECT = 325,
	KEYCODE_VOLUMEUP = 326,
	KEYCODE_VOLUMEDOWN = 327,
	KEYCODE_LEFTSOFT = 328,
	KEYCODE_RIGHTSOFT = 329,
	KEYCODE_CALL = 330,
	KEYCODE_HANGUP = 331,
	KEYCODE_CAMERA = 332,
	KEYCODE_WWW = 333,
	KEYCODE_MAIL = 334,
	KEYCODE_CALCULATOR = 335,
	KEYCODE_CUT = 336,
	KEYCODE_COPY = 337,
	KEYCODE_PASTE = 338,
	KEYCODE_SELECT = 339,
	KEYCODE_CANCEL = 340,

	// Browser keys
	KEYCODE_AC_SEARCH = 341,
	KEYCODE_AC_HOME = 342,
	KEYCODE_AC_BACK = 343,
	KEYCODE_AC_FORWARD = 344,
	KEYCODE_AC_STOP = 345,
	KEYCODE_AC_REFRESH = 346,
	KEYCODE_AC_BOOKMARKS = 347,

	// Media keys
	KEYCODE_AUDIONEXT = 348,
	KEYCODE_AUDIOPREV = 349,
	KEYCODE_AUDIOSTOP = 350,
	KEYCODE_AUDIOPLAY = 351,
	KEYCODE_AUDIOPAUSE = 352,
	KEYCODE_AUDIOPLAYPAUSE = 353,
	KEYCODE_AUDIOMUTE = 354,
	KEYCODE_AUDIOREWIND = 355,
	KEYCODE_AUDIOFASTFORWARD = 356,

	KEYCODE_LAST
};

// Character values of keys that type no character. The host gives F1..F15 the values 315..329
// (F1 = 315, F5 = 319) so that an engine can compare a key's character value with them.
enum {
	ASCII_BACKSPACE = 8,
	ASCII_TAB = 9,
	ASCII_RETURN = 13,
	ASCII_ESCAPE = 27,
	ASCII_SPACE = 32,

	ASCII_F1 = 315,
	ASCII_F2 = 316,
	ASCII_F3 = 317,
	ASCII_F4 = 318,
	ASCII_F5 = 319,
	ASCII_F6 = 320,
	ASCII_F7 = 321,
	ASCII_F8 = 322,
	ASCII_F9 = 323,
	ASCII_F10 = 324,
	ASCII_F11 = 325,
	ASCII_F12 = 326,
	ASCII_F13 = 327,
	ASCII_F14 = 328,
	ASCII_F15 = 329
};

// Modifier flags of a key state.
enum {
	KBD_CTRL = 1 << 0,
	KBD_ALT = 1 << 1,
	KBD_SHIFT = 1 << 2,
	KBD_META = 1 << 3,
	KBD_NUM = 1 << 4,
	KBD_CAPS = 1 << 5,
	KBD_SCRL = 1 << 6,
	// The held modifiers, as opposed to the lock states.
	KBD_NON_STICKY = KBD_CTRL | KBD_ALT | KBD_SHIFT | KBD_META,
	KBD_STICKY = KBD_NUM | KBD_CAPS | KBD_SCRL
};

// The character value the host gives a key pressed without modifiers: the code itself below 256,
// ASCII_F1.. for F1..F15, 0 for every other special key.
uint16 defaultAsciiForKeyCode(KeyCode kc);

// One key press: which key, which character it typed (a shifted letter carries the shifted
// character) and which modifiers were held.
struct KeyState {
	KeyCode keycode;
	uint16 ascii;
	uint8 flags;

	// A key state built from a key code alone carries defaultAsciiForKeyCode(kc) and no flags.
	KeyState() : keycode(KEYCODE_INVALID), ascii(0), flags(0) {}
	KeyState(KeyCode kc) : keycode(kc), ascii(defaultAsciiForKeyCode(kc)), flags(0) {}
	KeyState(KeyCode kc, uint16 asc, uint8 f = 0) : keycode(kc), ascii(asc), flags(f) {}

	void reset() { keycode = KEYCODE_INVALID; ascii = 0; flags = 0; }

	// True when every flag in f is set.
	bool hasFlags(uint8 f) const { return (flags & f) == f; }

	// Same key and same held modifiers; the lock states and the character are ignored.
	bool operator==(const KeyState &x) const {
		return keycode == x.keycode && (flags & KBD_NON_STICKY) == (x.flags & KBD_NON_STICKY);
	}
	bool operator!=(const KeyState &x) const { return !(*this == x); }
};

inline uint16 defaultAsciiForKeyCode(KeyCode kc) {
	if (kc >= 0 && kc < 256)
		return (uint16)kc;
	if (kc >= KEYCODE_F1 && kc <= KEYCODE_F15)
		return (uint16)(ASCII_F1 + (kc - KEYCODE_F1));
	return 0;
}

} // End of namespace Common

#endif
