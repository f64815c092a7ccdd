/*
 * Runs the console screen: one front object owns the palette, animator, transition manager and
 * text renderer that a factory makes, and passes calls on to them. Palette, transitions and
 * animator share one GfxState, whose byte variables carry requests between them, such as a pending
 * data load or screen reset. Graphics scripts reach the parts through a table of opcode handlers.
 * On each frame the palette's queue is worked off, the animator draws into the screen buffer, and
 * the changed rows go to the host. The palette and transitions must exist before the animator, and
 * the animator before the buffer is sized.
 */
#include "veltrink/gfxengine.h"

#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/cursorman.h"

namespace Veltrink {

// ---- the shared state ----

GfxState::GfxState(const VMInfo &vmInfo) : _frameCounter(0), _vmInfo(vmInfo) {
	for (uint8 &v : _vars)
		v = 0;
}

// An index of kVarCount or more ends in error(). setFlag(), clearFlag() and testFlag() have no
// range check of their own and rely on this one.
uint8 GfxState::getVar(uint8 var) const {
	if (var >= kVarCount)
		error("GfxState::getVar(): var < ARRAYSIZE(vars) fails for %d", var);
	return _vars[var];
}

void GfxState::setVar(uint8 var, uint8 value) {
	if (var >= kVarCount)
		error("GfxState::setVar(): var < ARRAYSIZE(vars) fails for %d", var);
	_vars[var] = value;
}

void GfxState::setFlag(uint8 var, uint8 bit) {
	// The mask keeps the bit within this one variable: bit 9 means bit 1 of var, not a bit of the
	// next variable.
	setVar(var, getVar(var) | (1 << (bit & 7)));
}

void GfxState::clearFlag(uint8 var, uint8 bit) {
	setVar(var, getVar(var) & ~(1 << (bit & 7)));
}

bool GfxState::testFlag(uint8 var, uint8 bit) const {
	return (getVar(var) >> (bit & 7)) & 1;
}

// ---- the front ----

namespace {

// Indices into GfxState's variables. Variable 8 is also named in gfx_saveload.cpp, where a load
// sets it to 0, so the two numbers must change together.
enum {
	kVarScreenReset = 0,
	kVarStateBits = 1,
	kVarPaletteEventsSuppressed = 2,
	kVarStartedThisFrame = 3,
	kVarProtection = 4,
	kVarPaletteReload = 5,
	kVarLoading = 8
};

// Pixels of value 255 of a cursor, as runs of columns on a set of rows.
struct CursorRun {
	// Both ends are inclusive: {0, 6, 9, 9} is rows 0 to 6 of column 9, seven pixels.
	uint8 rowFirst, rowLast, colFirst, colLast;
};

// Nothing is clipped, so the runs must fit the cursor's size. In a cursor 19 wide, row 9, column
// 12 is pixel 9 * 19 + 12 = 183.
void paint(ConsoleGraphics::Cursor &c, const CursorRun *runs, int count) {
	for (int i = 0; i < count; i++)
		for (int y = runs[i].rowFirst; y <= runs[i].rowLast; y++)
			for (int x = runs[i].colFirst; x <= runs[i].colLast; x++)
				c.pixels[y * c.width + x] = 255;
}

// The cross-hair: arms of 7 pixels round a transparent gap of 5.
const CursorRun kCrossHair[] = {
	{0, 6, 9, 9}, {12, 18, 9, 9}, {9, 9, 0, 6}, {9, 9, 12, 18},
};

// The light-gun sight: the cross with a centre dot of 5 pixels each way, and a ring.
const CursorRun kSight[] = {
	{0, 6, 13, 13}, {11, 15, 13, 13}, {20, 26, 13, 13},
	{13, 13, 0, 6}, {13, 13, 11, 15}, {13, 13, 20, 26},
	{3, 3, 11, 15}, {23, 23, 11, 15},
	{4, 4, 9, 10}, {4, 4, 16, 17}, {22, 22, 9, 10}, {22, 22, 16, 17},
	{5, 5, 7, 8}, {5, 5, 18, 19}, {21, 21, 7, 8}, {21, 21, 18, 19},
	{6, 6, 6, 6}, {6, 6, 20, 20}, {20, 20, 6, 6}, {20, 20, 20, 20},
	{7, 8, 5, 5}, {7, 8, 21, 21}, {18, 19, 5, 5}, {18, 19, 21, 21},
	{9, 10, 4, 4}, {9, 10, 22, 22}, {16, 17, 4, 4}, {16, 17, 22, 22},
	{11, 12, 3, 3}, {11, 12, 23, 23}, {14, 15, 3, 3}, {14, 15, 23, 23},
};

} // End of anonymous namespace

// The position is the opcode, so the order is part of the script format. Opcodes 3 and 4 share a
// handler, as do 5, 6 and 7. The table's length is the opcode limit for both runScript() and
// holdsScript().
const ConsoleGraphics::ScriptOp ConsoleGraphics::kScriptOps[10] = {
	&ConsoleGraphics::opPaletteEvent,   &ConsoleGraphics::opLoadData,       &ConsoleGraphics::opInitAnimations,
	&ConsoleGraphics::opLinkAnimations, &ConsoleGraphics::opLinkAnimations, &ConsoleGraphics::opVerbAreaType,
	&ConsoleGraphics::opVerbAreaType,   &ConsoleGraphics::opVerbAreaType,   &ConsoleGraphics::opPlaneMode,
	&ConsoleGraphics::opInitDataArg,
};

ConsoleGraphics::ConsoleGraphics(GfxPartFactory &factory, const Graphics::PixelFormat *format, OSystem *system,
                                 Common::Platform platform, const VMInfo &vmInfo, SoundEngine *sound,
                                 bool aspectRatio)
	: _state(vmInfo), _bytesPerPixel(format ? format->bytesPerPixel : 1), _initDataArg(0), _verbAreaType(0),
	  _transitionPostLoadPending(0), _system(system), _cursorMinDefault(171), _cursorMax(255), _cursorMin(0), _cursorType(kCursorNone),
	  _cursorLevel(0), _cursorStep(3) {
	if (!system)
		error("ConsoleGraphics: no system");
	_palette.reset(factory.createPalette(format, system->getPaletteManager(), platform, _state));
	if (!_palette)
		error("ConsoleGraphics: no _palette");
	// No error follows for a null transition manager or text renderer; reset() and the forwarding
	// methods test for them instead.
	_transitions.reset(factory.createTransitionManager(platform, _state));
	_animator.reset(factory.createAnimator(format, platform, _state, _palette.get(), _transitions.get(), sound,
	                                       aspectRatio));
	_text.reset(factory.createTextRenderer(platform, _animator.get()));
	if (!_animator)
		error("ConsoleGraphics: no _animator");
	// The size comes from the animator: without one, realScreenWidth() gives 0 and the buffer
	// would be empty.
	_screen.resize((uint32)realScreenWidth() * realScreenHeight() * _bytesPerPixel, 0);
	// One state byte for each animation slot; the save code copies exactly 64 bytes in and out.
	_animSaveLoadData.resize(64, 0);
	createMouseCursors(platform == Common::kPlatformConsoleCD);
}

ConsoleGraphics::~ConsoleGraphics() {
	// The animator was given raw pointers to the palette and the transition manager, so it goes
	// first, while both still exist.
	_animator.reset();
}

void ConsoleGraphics::createMouseCursors(bool both) {
	struct Shape {
		uint8 size, hot;
		const CursorRun *runs;
		int count;
	};
	const Shape shapes[2] = {
		{19, 9, kCrossHair, ARRAYSIZE(kCrossHair)},
		{27, 13, kSight, ARRAYSIZE(kSight)},
	};
	// The loop index doubles as the cursor type: toggleMouseCursor() looks up _cursors by type, so
	// the order of shapes must match those values.
	for (int i = 0; i < (both ? 2 : 1); i++) {
		Cursor &c = _cursors[i];
		c.width = c.height = shapes[i].size;
		c.hotX = c.hotY = shapes[i].hot;
		// resize() fills only the elements it adds, so the old pixels are dropped first to start
		// from all zeros.
		c.pixels.clear();
		c.pixels.resize(c.width * c.height, 0);
		paint(c, shapes[i].runs, shapes[i].count);
	}
}

// ---- graphics scripts ----

void ConsoleGraphics::runScript(ResourcePointer data, int index) {
	// A script is a run of records: opcode, argument length, arguments. For 09 02 00 01 FF, opcode
	// 9 gets the arguments 00 01, opInitDataArg() keeps the 1, and the script ends at FF.
	ResourcePointer p = data.getDataFromTable(index);
	for (;;) {
		uint8 op = p[0];
		// This comes before the range check, which would refuse 0xFF, and before the length is
		// read, since the end mark has none.
		if (op == 0xFF)
			return;
		uint8 length = p[1];
		ResourcePointer args = p + 2;
		if (op >= ARRAYSIZE(kScriptOps))
			error("%s%s(): Unknown opcode 0x%02x", filePrefix(data).c_str(), "runScript", op);
		const ScriptOp handler = kScriptOps[op];
		(this->*handler)(args, length);
		// The step uses the stated length, not what the handler read, so a handler that ignores
		// some arguments does not throw the walk off.
		p = args + length;
	}
}

// Walks the records as runScript() does, but runs nothing and checks each read against the
// module's size. True means that known opcodes lead to an end mark inside the module; the
// arguments are not examined.
bool ConsoleGraphics::holdsScript(const uint8 *module, uint32 size, int index) const {
	// The table's address is the header's second word; its entries count from the table.
	if (size < 8 || index < 0)
		return false;
	// The word may be an address with the module's load location in it or a plain offset; a value
	// below that location is taken as an offset.
	uint32 table = READ_BE_UINT32(module + 4);
	if (table >= MEM_MODULE_LOCATION)
		table -= MEM_MODULE_LOCATION;
	const uint32 entry = 2 * (uint32)index;
	// Subtracting after the first test avoids a wrap. With size 100 and table 96, index 1 needs 4
	// bytes and fits; index 2 needs 6 and is refused.
	if (table >= size || size - table < entry + 2)
		return false;
	// Entries are signed, so a script may lie before the table. 64 bits keep a negative sum
	// negative for the loop's test.
	int64 at = (int64)table + (int16)READ_BE_UINT16(module + table + entry);
	while (at >= 0 && at < size) {
		const uint8 op = module[at];
		if (op == 0xFF)
			return true;
		// An opcode needs its length byte inside the module too. The end mark does not, so a
		// script may end on the module's last byte.
		if (op >= ARRAYSIZE(kScriptOps) || at + 2 > size)
			return false;
		// Even a length of 0 moves on by 2, so the walk always ends.
		at += 2 + module[at + 1];
	}
	return false;
}

void ConsoleGraphics::opPaletteEvent(const ResourcePointer &data, uint8) {
	_palette->enqueueEvent(data);
}

void ConsoleGraphics::opLoadData(const ResourcePointer &data, uint8) {
	// With this bit cleared, the next restoreDefaults() does its full work again instead of
	// returning early.
	_state.clearFlag(kVarStateBits, 0);
	// Uses the value of the last opInitDataArg(), or 0 if none has run. A script must set it
	// before this opcode, and it stays in force for later loads.
	_animator->initData(data, _initDataArg);
	_state.setVar(kVarLoading, 1);
}

void ConsoleGraphics::opInitAnimations(const ResourcePointer &data, uint8 length) {
	_animator->initAnimations(data, length, true);
}

void ConsoleGraphics::opLinkAnimations(const ResourcePointer &data, uint8 length) {
	_animator->linkAnimations(data, length);
}

// Serves opcodes 5, 6 and 7 alike, since a handler is not told its opcode. Only the second
// argument byte counts.
void ConsoleGraphics::opVerbAreaType(const ResourcePointer &data, uint8) {
	_verbAreaType = data[1];
}

void ConsoleGraphics::opPlaneMode(const ResourcePointer &data, uint8) {
	_animator->setPlaneMode(data.readUINT16());
}

void ConsoleGraphics::opInitDataArg(const ResourcePointer &data, uint8) {
	_initDataArg = data[1];
}

// ---- resets and state ----

void ConsoleGraphics::reset(uint8 mask) {
	// The extended reset goes first. If it has already run restoreDefaults(), the plain one below
	// finds the state bit set and does little more.
	if (mask & kResetExtendedDefaults)
		restoreDefaultsExt();
	if (mask & kResetDefaults)
		restoreDefaults();
	if (mask & kResetPalette)
		_palette->clearEvents();
	if (mask & kResetAnimator2)
		_animator->clearAnimations(0);
	if (mask & kResetAnimator1)
		_animator->clearDrawCommands();
	if ((mask & kResetTransitions) && _transitions)
		_transitions->clear();
}

void ConsoleGraphics::restoreDefaults() {
	// Set ahead of the early return, so busy(1) reports a start even when the defaults are already
	// in place.
	_state.setVar(kVarStartedThisFrame, 1);
	if (_state.testFlag(kVarStateBits, 0))
		return;
	_state.setFlag(kVarStateBits, 0);
	_palette->clearEvents();
	_palette->setDefaults(0);
	_state.setVar(kVarPaletteEventsSuppressed, 1);
}

void ConsoleGraphics::restoreDefaultsExt() {
	// A nonzero protection variable holds off the plain defaults, and its bit 1 also holds off the
	// screen reset: 1 skips only the former, 2 skips both.
	if (_state.getVar(kVarProtection) == 0)
		restoreDefaults();
	_palette->clearEvents();
	if (_state.getVar(kVarPaletteReload)) {
		_palette->setDefaults(1);
		_state.setVar(kVarPaletteReload, 0);
	}
	_animator->clearDrawCommands();
	if (_transitions)
		_transitions->doCommand(0xFC);
	_animator->clearAnimations(1);
	if (!_state.testFlag(kVarProtection, 1))
		_state.setVar(kVarScreenReset, 1);
	// Protection lasts for one call. It is cleared last because the test of bit 1 above still
	// needs it.
	_state.setVar(kVarProtection, 0);
}

bool ConsoleGraphics::busy(int kind) const {
	switch (kind) {
	case 0:
		return _state.getVar(kVarScreenReset) || _state.getVar(kVarLoading);
	case 1:
		return _state.getVar(kVarStartedThisFrame) != 0;
	case 2:
		// Bit 7 of the protection variable is left out: 0x80 alone does not count as busy, 0x81
		// does.
		return (_state.getVar(kVarProtection) & 0x7F) || _state.testFlag(kVarStateBits, 0);
	default:
		return false;
	}
}

// ---- frames ----

void ConsoleGraphics::nextFrame() {
	// Queued palette events are taken before drawing and the palette is updated after it. The rows
	// must be copied before the host's updateScreen() to appear in this frame, and the shared
	// state moves on last.
	_palette->processEventQueue();
	_animator->updateScreen(_screen.data());
	_palette->update();
	updateMouseCursorPalette(false);
	showChangedRows();
	_system->updateScreen();
	_state.nextFrame();
}

// Leaves out the palette, cursor and shared state steps of nextFrame().
int ConsoleGraphics::displayBootLogoFrame(int frame) {
	int next = _animator->drawBootLogoFrame(_screen.data(), frame);
	showChangedRows();
	_system->updateScreen();
	return next;
}

void ConsoleGraphics::showChangedRows() {
	// The host's screen shows what _screen held before the frame: only the rows the animator
	// wrote are handed to it.
	int top, bottom;
	// bottom is exclusive: 10 and 12 mean rows 10 and 11. An empty range copies nothing.
	_animator->changedRows(top, bottom);
	if (top >= bottom)
		return;
	const int pitch = realScreenWidth() * _bytesPerPixel;
	_system->copyRectToScreen(_screen.data() + (size_t)top * pitch, pitch, 0, top, realScreenWidth(), bottom - top);
}

// ---- cursors ----

void ConsoleGraphics::toggleMouseCursor(int type) {
	int8 t = (type == kCursorCrossHair || type == kCursorLightGun) ? (int8)type : (int8)kCursorNone;
	// Asking for the current type again must not restart the pulse.
	if (t == _cursorType)
		return;
	if (t != kCursorNone) {
		const Cursor &c = _cursors[t];
		// The key colour 0 makes transparent whatever paint() left untouched.
		CursorMan.replaceCursor(c.pixels.data(), c.width, c.height, c.hotX, c.hotY, 0, false, nullptr, nullptr,
		                        0x10000, 0x10000);
		if (_cursorType == kCursorNone)
			CursorMan.showMouse(true);
		if (t == kCursorCrossHair) {
			// The pulse runs between 171 and 255 in steps of 3, 28 steps each way.
			_cursorMin = _cursorMinDefault;
			_cursorLevel = _cursorMin;
			_cursorStep = 3;
		} else {
			// The sight stays at full brightness: its pulse stops before the colours are set, so
			// that a cross-hair's step left over does not carry the level past 255.
			_cursorLevel = _cursorMax;
			_cursorStep = 0;
			updateMouseCursorPalette(true);
		}
	} else if (_cursorType == kCursorCrossHair) {
		// The cross-hair fades out: with the lower limit at 0, the pulse falls past 171 until
		// updateMouseCursorPalette() finds level 0 and hides the cursor. A rising pulse first goes
		// up to 255.
		_cursorMin = 0;
	} else {
		// The sight has a step of 0 and could not fade, so it is hidden at once.
		CursorMan.showMouse(false);
	}
	_cursorType = t;
}

void ConsoleGraphics::updateMouseCursorPalette(bool force) {
	if (_cursorStep == 0 && !force)
		return;
	if (_cursorLevel == 0) {
		CursorMan.showMouse(false);
		_cursorStep = 0;
		return;
	}
	// Two colours from index 254: black, then the grey of the current level for 255, the value
	// paint() writes.
	const uint8 colours[6] = {0, 0, 0, _cursorLevel, _cursorLevel, _cursorLevel};
	CursorMan.replaceCursorPalette(colours, 254, 2);
	_cursorLevel = (uint8)(_cursorLevel + _cursorStep);
	// The turn needs an exact hit, so both limits must be whole steps apart: 255 - 171 is 28 * 3
	// and 255 - 0 is 85 * 3. A step that missed them would run on and wrap the byte.
	if (_cursorLevel == _cursorMax || _cursorLevel == _cursorMin)
		_cursorStep = -_cursorStep;
}

// ---- forwarding ----

void ConsoleGraphics::setAnimParameter(uint8 slot, int parameter, long value) {
	_animator->setAnimParameter(slot, parameter, value);
}

long ConsoleGraphics::getAnimParameter(uint8 slot, int parameter) const {
	return _animator->getAnimParameter(slot, parameter);
}

uint8 ConsoleGraphics::getAnimScriptByte(uint8 slot, int offset) const {
	return _animator->getAnimScriptByte(slot, offset);
}

void ConsoleGraphics::animCopySpec(uint8 src, uint8 dst) {
	_animator->animCopySpec(src, dst);
}

void ConsoleGraphics::setAnimGroupParameter(uint8 slot, int parameter, long value) {
	_animator->setAnimGroupParameter(slot, parameter, value);
}

void ConsoleGraphics::addAnimParameterFlags(uint8 slot, int parameter, int mask) {
	setAnimParameter(slot, parameter, getAnimParameter(slot, parameter) | mask);
}

void ConsoleGraphics::clearAnimParameterFlags(uint8 slot, int parameter, int mask) {
	// Clearing mask 0x03 in 0x17 leaves 0x14. The whole parameter is written back even if no bit
	// changes.
	setAnimParameter(slot, parameter, getAnimParameter(slot, parameter) & ~(long)mask);
}

bool ConsoleGraphics::testAnimParameterFlags(uint8 slot, int parameter, int mask) const {
	// One common bit is enough: mask 0x06 matches a value of 0x02.
	return (getAnimParameter(slot, parameter) & mask) != 0;
}

// Joins the same queue that opcode 0 of a graphics script fills.
void ConsoleGraphics::enqueuePaletteEvent(ResourcePointer events) {
	_palette->enqueueEvent(events);
}

void ConsoleGraphics::enqueueDrawCommands(ResourcePointer commands) {
	_animator->enqueueDrawCommands(commands);
}

void ConsoleGraphics::initAnimations(ResourcePointer records, uint16 length, bool flag) {
	_animator->initAnimations(records, length, flag);
}

void ConsoleGraphics::updateAnimations() {
	_animator->updateAnimations();
}

void ConsoleGraphics::setScrollStep(uint8 mode, int16 value) {
	if (!_transitions)
		return;
	// Modes 0 to 3 set direction and speed. Higher ones set a single step with the low two bits as
	// the mode, so 5 becomes 1.
	if (mode <= 3)
		_transitions->scroll_setDirectionAndSpeed(mode, value);
	else
		_transitions->scroll_setSingleStep(mode & 3, value);
}

void ConsoleGraphics::transitionCommand(uint8 command) {
	if (_transitions)
		_transitions->doCommand(command);
}

// Without a transition manager this is false, so nothing waits for a transition that cannot run.
bool ConsoleGraphics::transitionStateBusy() const {
	return _transitions && _transitions->transitionBusy();
}

bool ConsoleGraphics::isVerbsTabActive() const {
	return _transitions && _transitions->verbsTabActive();
}

void ConsoleGraphics::setTextFont(const uint8 *glyphs, uint32 glyphBytes, const uint8 *widths, uint32 widthCount) {
	if (!_text)
		return;
	_text->setFont(glyphs, glyphBytes);
	_text->setCharWidthTable(widths, widthCount);
}

void ConsoleGraphics::printText(const uint8 *text, const char *source) {
	if (_text)
		_text->enqueuePrintJob(text, source);
}

void ConsoleGraphics::setTextPrintDelay(uint16 delay) {
	if (_text)
		_text->setPrintDelay(delay);
}

bool ConsoleGraphics::isTextInQueue() const {
	return _text && _text->needsPrint();
}

void ConsoleGraphics::updateText() {
	if (_text && _text->needsPrint())
		_text->draw();
}

// The animator's text fields are reset even when there is no text renderer.
void ConsoleGraphics::resetTextFields() {
	_animator->resetTextFields();
	if (_text)
		_text->reset();
}

void ConsoleGraphics::clearTextInputLine() {
	_animator->clearTextInputLine();
}

void ConsoleGraphics::updateSaveLoadDialog(SaveInfo &info) {
	_animator->updateSaveLoadDialog(info);
}

uint16 ConsoleGraphics::screenWidth() const {
	return _animator ? _animator->screenWidth() : 0;
}

uint16 ConsoleGraphics::screenHeight() const {
	return _animator ? _animator->screenHeight() : 0;
}

// The real sizes, not screenWidth() and screenHeight(), lay out _screen: the constructor's
// allocation and the pitch in showChangedRows() must both use them.
uint16 ConsoleGraphics::realScreenWidth() const {
	return _animator ? _animator->realScreenWidth() : 0;
}

uint16 ConsoleGraphics::realScreenHeight() const {
	return _animator ? _animator->realScreenHeight() : 0;
}

} // End of namespace Veltrink
