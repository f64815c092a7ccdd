// The toy keyboard: every input source (host keys through the keyboard map KEYBOARD.DAT, the
// key-mapper actions, the on-screen keyboard) merged into one 24-bit contact word per frame
// and published with its edge events in the scene's key bits, and the PC keyboard's typed keys
// through a small key queue. Also the key-bit array itself.

#include "common/events.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/timer.h"

#include "nibra/nibra.h"

namespace Nibra {

namespace {

// One bit for each of the 24 contacts, 0 to 23; the scan masks its result with this before handing
// it on.
const uint32 kContactMask = 0xFFFFFF;
// Bits 2, 5, 8, 11, 14 and 17, the contacts of the six colour keys.
const uint32 kColourKeys = 0x24924;
const uint32 kPowerBit = 1u << 7;
const uint32 kRollBit = 1u << 1;
const uint32 kHandsetBit = 1u << 13;
const uint16 kNoKey = 0xFFFF;

// Each round clears the lowest set bit, so the loop runs once per set bit: 0x2080 takes two
// rounds.
uint countBits(uint32 v) {
	uint n = 0;
	for (; v; v &= v - 1)
		n++;
	return n;
}

} // End of anonymous namespace

// The data is a text ended by a zero byte, then pairs of virtual key and contact. The bytes 'A',
// 0, 65, 5 give map[65] = 5. Keys without a pair stay 0xFF, and a key named twice keeps its last
// contact. The result is true only if at least one pair was read and nothing was damaged; a text
// with no pairs after it gives false without being called damaged.
bool parseKeyboardMap(const byte *data, uint32 size, byte map[256], bool *damaged) {
	memset(map, 0xFF, 256);
	if (damaged)
		*damaged = false;
	uint32 pos = 0;
	while (pos < size && data[pos] != 0)
		pos++;
	if (pos >= size) {
		if (damaged)
			*damaged = true;
		return false;
	}
	pos++;
	bool any = false;
	while (pos < size) {
		// A half pair or a contact past 23 voids the whole map, so the pairs already stored are
		// wiped as well and the caller cannot use part of it.
		if (pos + 1 >= size || data[pos + 1] > 23) {
			memset(map, 0xFF, 256);
			if (damaged)
				*damaged = true;
			return false;
		}
		map[data[pos]] = data[pos + 1];
		any = true;
		pos += 2;
	}
	return any;
}

// --- Key queue ---

bool NibraEngine::inputQueuePushWord(uint16 word) {
	// One slot always stays free: if the tail were let on to the head, a full ring would look just
	// like an empty one.
	const uint16 next = (_inputQueueTail + 1) % kInputQueueSlots;
	// A full ring keeps what it holds: the new word is dropped.
	if (next == _inputQueueHead)
		return false;
	_inputQueue[_inputQueueTail] = word;
	_inputQueueTail = next;
	return true;
}

// A special key takes two words, a zero and its scan code. Room for both is checked first, because
// a zero left without its code would make the reader take the next, unrelated word as the scan
// code.
void NibraEngine::inputQueuePushKey(uint16 scanCode) {
	const uint16 used = (_inputQueueTail + kInputQueueSlots - _inputQueueHead) % kInputQueueSlots;
	if (used + 2 > kInputQueueSlots - 1)
		return;
	inputQueuePushWord(0);
	inputQueuePushWord(scanCode);
}

void NibraEngine::inputQueuePushChar(uint16 code) {
	inputQueuePushWord(code);
}

uint16 NibraEngine::inputQueueDequeue() {
	if (!inputQueueHasItems())
		return kNoKey;
	const uint16 w = _inputQueue[_inputQueueHead];
	_inputQueueHead = (_inputQueueHead + 1) % kInputQueueSlots;
	return w;
}

// Undoes the pairing of inputQueuePushKey: a zero word means that the next word is a scan code,
// which is returned with 256 added. Up is queued as 0, 72 and read as 328; a plain character comes
// back as it is.
uint16 NibraEngine::lptReadKeyOrNext() {
	const uint16 w = inputQueueDequeue();
	if (w != 0)
		return w;
	return inputQueueDequeue() + 256;
}

// Gathers the given key and everything still queued into one set of flags, so several keys typed
// since the last call all count. Passing kNoKey starts with the queue; if that is empty too, the
// flags are zero. The codes above 255 are the cursor keys: 331 left, 333 right, 328 up and 336
// down.
void NibraEngine::lptKeyToFlags(uint16 key) {
	uint32 flags = 0;
	do {
		if (key == kNoKey)
			key = lptReadKeyOrNext();
		switch (key) {
		case 331: flags |= 1; break;
		case 333: flags |= 2; break;
		case 328: flags |= 4; break;
		case 336: flags |= 8; break;
		case 13: flags |= 16; break;
		case 27:
			// Here Escape raises no flag; it leaves a request which the next scan takes up by
			// dropping the power latch.
			if (_engineVersion == 3 && (_inputDevice == 2 || _inputDevice == 4) && !_powerState)
				_powerClearRequest = true;
			else
				flags |= 32;
			break;
		default:
			break;
		}
		key = kNoKey;
	} while (inputQueueHasItems());
	// All eight bits, 56 to 63, are overwritten, so a flag lasts only until the next call.
	keyBitCopyRange(56, 8, flags);
}

// --- Host keys, key-mapper actions and the on-screen keyboard ---

uint16 NibraEngine::hostKeyboardVirtualKey(int keycode) {
	// Lower-case letters become their upper-case codes, 97 to 65 for instance, as the map is
	// indexed by virtual key.
	if (keycode >= 97 && keycode <= 122)
		return (uint16)(keycode - 32);
	// These keycodes lie above 255 and would be turned away below, so they are translated by hand.
	switch (keycode) {
	case Common::KEYCODE_KP_ENTER: return 13;
	case Common::KEYCODE_UP: return 38;
	case Common::KEYCODE_DOWN: return 40;
	case Common::KEYCODE_RIGHT: return 39;
	case Common::KEYCODE_LEFT: return 37;
	default: break;
	}
	return keycode >= 0 && keycode < 256 ? (uint16)keycode : kNoKey;
}

// A release is only noted and the down bit stays until the scan has read both; a key pressed and
// let go between two scans is therefore still seen once. A new press takes back a pending release.
void NibraEngine::hostKeyboardSetKeyState(uint16 vk, bool pressed) {
	if (!_hostKeyMapLoaded || vk > 255 || _hostKeyMap[vk] > 23)
		return;
	const uint32 m = 1u << _hostKeyMap[vk];
	if (pressed) {
		_hostDown |= m;
		_hostReleased &= ~m;
	} else {
		_hostReleased |= m;
	}
}

void NibraEngine::setKeyboardContact(uint16 contact, bool pressed, bool fromKeymap) {
	if (contact > 23)
		return;
	uint32 &down = fromKeymap ? _keymapDown : _screenDown;
	uint32 &released = fromKeymap ? _keymapReleased : _screenReleased;
	const uint32 m = 1u << contact;
	// Contacts 7 and 13, power and handset, are switches on the key mapper: each press flips the
	// bit and the release is ignored.
	if (fromKeymap && (contact == 7 || contact == 13)) {
		if (pressed)
			down ^= m;
		return;
	}
	if (pressed) {
		down |= m;
		released &= ~m;
	} else {
		released |= m;
	}
}

// The down and held masks replace the old ones, but releases are added up, so that one reported
// before the scan runs is not lost to a later call.
void NibraEngine::setToyKeyboardState(uint32 down, uint32 released, uint32 held) {
	_screenDown = down & kContactMask;
	_screenReleased |= released & kContactMask;
	_screenHeld = held & kContactMask;
}

void NibraEngine::hostKeyboardResetMap() {
	memset(_hostKeyMap, 0xFF, sizeof(_hostKeyMap));
	_hostKeyMapLoaded = false;
	_hostDown = 0;
	_hostReleased = 0;
}

// False means that no host key reaches a contact. The old map and the pending host keys are
// dropped before the file is looked for, so a failed load does not leave an earlier map in use.
bool NibraEngine::hostKeyboardLoadDatMap() {
	if (_engineVersion == 3 && _inputDevice == 1)
		return true;
	hostKeyboardResetMap();
	Common::ScopedPtr<Common::SeekableReadStream> f(pathFOpen(Common::Path("KEYBOARD.DAT"), false));
	if (!f)
		f.reset(pathFOpen(Common::Path("KEYBOARD.DAT"), true));
	if (!f)
		return false;
	const Common::String name = f->getStreamName().empty() ? Common::String("KEYBOARD.DAT") : f->getStreamName();
	const int64 size = f->size();
	// A keyboard map is a few hundred bytes; anything beyond 64 KiB is not one.
	if (size <= 0 || size > 65536) {
		Common::fileWarning(name, "a keyboard map of %lld bytes is not one; the host keys reach no contact", (long long)size);
		return false;
	}
	Common::Array<byte> data((uint32)size);
	if (f->read(data.data(), (uint32)size) != (uint32)size) {
		Common::fileWarning(name, "the keyboard map cannot be read; the host keys reach no contact");
		return false;
	}
	bool damaged = false;
	_hostKeyMapLoaded = parseKeyboardMap(data.data(), data.size(), _hostKeyMap, &damaged);
	if (damaged)
		Common::fileWarning(name, "the keyboard map is damaged (its text has no end, a pair is cut or names a contact past 23); the host keys reach no contact");
	return _hostKeyMapLoaded;
}

// --- Scan and dispatch ---

void NibraEngine::lptKeyboardInit() {
	_inputDeviceAtInit = _inputDevice;
}

void NibraEngine::lptKeyboardShutdown() {
	hostKeyboardResetMap();
	_keymapDown = _keymapReleased = 0;
	_screenDown = _screenReleased = _screenHeld = 0;
}

void NibraEngine::lptKeyboardScanAndProcess() {
	if (_keyboardActive)
		lptKeyboardDispatchEvents(lptKeyboardScan());
}

// Returns 1 for the on-screen side, 2 for the host side and 0 while undecided. One new press is
// not enough: a side wins at its second scan with a new contact, and the on-screen side is asked
// first. The counts and the last masks are kept between scans.
uint16 NibraEngine::inputDetectDevice(uint32 toy, uint32 host) {
	// The roll, power and handset contacts do not count for the toy side; the host side leaves out
	// only roll and handset, as its power contact is judged separately below.
	uint32 t = toy & 0xFFDF7D;
	uint32 h = host & 0xFFDFFD;
	// More than six contacts at once are not taken as presses: the previous mask stands in, so
	// nothing appears new.
	if (countBits(t) > 6)
		t = _detectToyMask;
	if (countBits(h) > 6)
		h = _detectHostMask;
	const uint32 newToy = t & ~_detectToyMask;
	uint32 newHost = h & ~_detectHostMask;
	_detectToyMask = t;
	_detectHostMask = h;
	// Power on the host alone, before any other host press has been counted, decides for the host
	// at once.
	if (_hostPressEvents == 0 && (newHost & kPowerBit) && !(toy & kPowerBit))
		return 2;
	newHost &= ~kPowerBit;
	if (newToy)
		_toyPressEvents++;
	if (newHost)
		_hostPressEvents++;
	if (_toyPressEvents > 1)
		return 1;
	if (_hostPressEvents > 1)
		return 2;
	return 0;
}

// Merges the sources into one contact word according to the input device, then uses up the
// releases. It changes state, so it must run once per frame: a second call would miss short
// presses and advance the roll burst.
uint32 NibraEngine::lptKeyboardScan() {
	const bool v3 = _engineVersion == 3;
	if (v3 && _inputDevice == 2) {
		_hostDown |= _keymapDown;
		_hostReleased |= _keymapReleased;
		// Only the two switch contacts, 7 and 13, survive the move to the host masks, since their
		// state lives in this mask until the next press flips it.
		_keymapDown &= 0x2080;
		_keymapReleased = 0;
	}
	if (v3) {
		if (_powerClearRequest) {
			_powerClearRequest = false;
			_powerLatch = false;
			_hostDown &= ~kPowerBit;
			_hostReleased &= ~kPowerBit;
		} else if ((_inputDevice == 2 && _powerState) || (_hostDown & kPowerBit)) {
			// Once latched, power stays on after the key is let go, until a clear request arrives.
			_powerLatch = true;
			_hostDown |= kPowerBit;
		}

		const uint32 now = midiTimeCounter();
		if ((_hostDown & kRollBit) && !_rollReleased && (_hostReleased & kRollBit) && now - _rollReleaseTime <= 99)
			_rollBurst = 6;
		if (_hostDown & kRollBit)
			_rollReleased = false;
		if (_hostReleased & kRollBit) {
			_rollReleased = true;
			_rollReleaseTime = now;
		}
		// The roll contact is taken out of the host masks and put back only by the burst below.
		_hostDown &= ~kRollBit;
		_hostReleased &= ~kRollBit;
		// A burst of 6 counts down one per scan and sets the contact on odd counts: 5 on, 4 off, 3
		// on, 2 off, 1 on, 0 off, which makes three separate presses.
		if (_rollBurst) {
			_rollBurstActive = true;
			_rollBurst--;
			if (_rollBurst & 1) {
				_hostDown |= kRollBit;
				_hostReleased |= kRollBit;
			}
		} else {
			_rollBurstActive = false;
		}
	}

	uint32 host = (_hostDown | _hostReleased) & kContactMask;
	if (_powerLatch)
		host |= kPowerBit;
	const uint32 toy = (_screenDown | _screenHeld | _screenReleased) & kContactMask;
	if (!(v3 && _inputDevice == 1))
		host |= _keymapDown | _keymapReleased;
	if (v3 && _inputDevice == 0)
		_inputDevice = inputDetectDevice(toy, host);

	uint32 result;
	if (!v3) {
		result = toy | host;
	} else if (_inputDevice == 1) {
		result = toy;
	} else if (_inputDevice == 2) {
		result = host | (_powerState ? kPowerBit : 0);
	} else if (_inputDevice == 3 || _inputDevice == 4) {
		// These devices leave the host keys out; device 4 also keeps the handset contact on and
		// takes power from the latch.
		result = (_screenDown | _screenHeld | _screenReleased | _keymapDown | _keymapReleased) & kContactMask;
		if (_inputDevice == 4) {
			result |= kHandsetBit;
			if (_powerLatch)
				result |= kPowerBit;
		}
	} else {
		// During a burst the on-screen roll contact is masked out, as holding it would fill the
		// gaps between the pulses.
		result = (_rollBurstActive ? toy & ~kRollBit : toy) | host;
	}
	result &= kContactMask;
	if (v3)
		_powerState = (result & kPowerBit) != 0;

	// This must follow the merge: released contacts have now been reported once and can be
	// dropped. _screenHeld is left alone, as setToyKeyboardState replaces it.
	_hostDown &= ~_hostReleased;
	_keymapDown &= ~_keymapReleased;
	_screenDown &= ~_screenReleased;
	_hostReleased = _keymapReleased = _screenReleased = 0;
	return result;
}

// Contact k goes to key bit 8 + k while down and to 32 + k in the one frame in which it goes down.
// Key bits 6 and 7 tell of a new press of anything but the handset and of a colour key; 65, 67 and
// 68 tell of a handset change, a power release and a handset release.
void NibraEngine::lptKeyboardDispatchEvents(uint32 c) {
	const uint32 p = _previousContacts;
	const uint32 n = c & ~p & kContactMask;
	keyBitCopyRange(8, 24, c);
	keyBitCopyRange(32, 24, n);
	keyBitPut(6, (n & ~kHandsetBit) != 0);
	keyBitPut(65, ((c ^ p) & kHandsetBit) != 0);
	keyBitPut(68, (p & kHandsetBit) && !(c & kHandsetBit));
	// Key bit 21 is the handset, 8 + 13, so this has to come after the copy to bit 8.
	keyBitPut(69, !keyBitTest(21));
	keyBitPut(67, (p & kPowerBit) && !(c & kPowerBit));
	keyBitPut(7, (n & kColourKeys) != 0);
	_previousContacts = c;
}

// --- Key bits ---

bool NibraEngine::keyBitAllocate(uint16 count) {
	// Leaves room for bit number count itself: a count of 70 gives 71 / 8 + 1 = 9 bytes, bits 0 to
	// 71. All bits start clear.
	const uint16 bytes = (uint16)((uint16)(count + 1) / 8 + 1);
	_keyBits.assign(bytes, 0);
	return true;
}

void NibraEngine::keyBitFree() {
	_keyBits.clear();
}

// A bit beyond the array reads as false, and keyBitSet and keyBitClear ignore it, so callers need
// no range check.
bool NibraEngine::keyBitTest(uint16 bit) const {
	const uint32 i = bit / 8;
	return i < _keyBits.size() && (_keyBits[i] & (1 << (bit % 8)));
}

void NibraEngine::keyBitSet(uint16 bit) {
	const uint32 i = bit / 8;
	if (i < _keyBits.size())
		_keyBits[i] |= 1 << (bit % 8);
}

void NibraEngine::keyBitClear(uint16 bit) {
	const uint32 i = bit / 8;
	if (i < _keyBits.size())
		_keyBits[i] &= ~(1 << (bit % 8));
}

void NibraEngine::keyBitPut(uint16 bit, bool on) {
	if (on)
		keyBitSet(bit);
	else
		keyBitClear(bit);
}

// Works in whole bytes, the low byte of the value first: first 32 and count 24 fill bytes 4 to 6.
// Both numbers should be multiples of 8, since remainders are cut off. If the range does not fit
// the array, nothing is written.
void NibraEngine::keyBitCopyRange(uint16 first, uint16 count, uint32 value) {
	const uint32 bytes = count / 8;
	const uint32 start = first / 8;
	if (_keyBits.empty() || bytes > 4 || start + bytes > _keyBits.size())
		return;
	for (uint32 i = 0; i < bytes; i++)
		_keyBits[start + i] = (byte)(value >> (8 * i));
}

// --- Host events ---

bool NibraEngine::processEvents() {
	return takeEvents(true);
}

bool NibraEngine::processEventsAgain() {
	return takeEvents(false);
}

uint32 NibraEngine::waitStepMillis() const {
	// A quit asked for is answered within the next millisecond, as ever.
	if (!_eventMan || shouldQuit())
		return 1;
	const uint32 events = _eventMan->quietMillis();
	if (events == 0)
		return 1;
	Common::TimerManager *timers = g_system->getTimerManager();
	const uint32 quiet = timers ? MIN(events, timers->quietMillis()) : 0;
	// A longer stretch is passed over in more than one wait.
	return 1 + MIN<uint32>(quiet, 1000);
}

// Empties the event queue; true means that the game should quit, false that no event is left. With
// askFirst false, the quit question is first put after an event has been taken.
bool NibraEngine::takeEvents(bool askFirst) {
	Common::Event event;
	// Only an event taken in asks the game to quit: once none is left, the answer stands.
	for (bool ask = askFirst;; ask = true) {
		if (ask && shouldQuit())
			return true;
		if (!_eventMan || !_eventMan->pollEvent(event))
			return false;
		switch (event.type) {
		case Common::EVENT_KEYDOWN:
			if (event.kbdRepeat)
				break;
			// A key press feeds both paths: the contact through the map, and the key queue through
			// the switch below.
			hostKeyboardSetKeyState(hostKeyboardVirtualKey(event.kbd.keycode), true);
			switch (event.kbd.keycode) {
			case Common::KEYCODE_UP: inputQueuePushKey(72); break;
			case Common::KEYCODE_DOWN: inputQueuePushKey(80); break;
			case Common::KEYCODE_LEFT: inputQueuePushKey(75); break;
			case Common::KEYCODE_RIGHT: inputQueuePushKey(77); break;
			default:
				// The queue holds the keyboard's words, a character in the low byte: a character
				// past 255 (text typed on a keyboard of another script) is none, and its
				// number would read as a word of the queue, 'ň' (328) as the Up key.
				if (event.kbd.ascii && event.kbd.ascii <= 0xFF)
					inputQueuePushChar(event.kbd.ascii);
				break;
			}
			break;
		case Common::EVENT_MOUSEMOVE:
			if (_engineVersion == 3) {
				// Scales from screen pixels to a 320 by 200 picture: x = 500 on a screen 640 wide
				// becomes 250.
				_mouseX = (int16)CLIP<int>(event.mouse.x * 320 / _screenWidth, 0, 319);
				_mouseY = (int16)CLIP<int>(event.mouse.y * 200 / _screenHeight, 0, 199);
			}
			break;
		case Common::EVENT_LBUTTONDOWN:
			if (_engineVersion == 3) {
				_leftButtonDown = true;
				_leftButtonReleased = false;
			}
			break;
		case Common::EVENT_LBUTTONUP:
			if (_engineVersion == 3)
				_leftButtonReleased = true;
			break;
		case Common::EVENT_RBUTTONDOWN:
			if (_engineVersion == 3) {
				_rightButtonDown = true;
				_rightButtonReleased = false;
			}
			break;
		case Common::EVENT_RBUTTONUP:
			if (_engineVersion == 3)
				_rightButtonReleased = true;
			break;
		case Common::EVENT_KEYUP:
			hostKeyboardSetKeyState(hostKeyboardVirtualKey(event.kbd.keycode), false);
			break;
		case Common::EVENT_CUSTOM_ENGINE_ACTION_START:
		case Common::EVENT_CUSTOM_ENGINE_ACTION_END:
			// Action numbers run from 1 to 24, one above the contact number, as initKeymaps
			// assigns them.
			if (event.customType >= 1 && event.customType <= 24)
				setKeyboardContact((uint16)(event.customType - 1), event.type == Common::EVENT_CUSTOM_ENGINE_ACTION_START,
				                   true);
			break;
		default:
			break;
		}
	}
}

} // End of namespace Nibra
