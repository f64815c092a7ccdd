// The disc animation player: full-screen run-length animations streamed from a real-time file.
// Each picture buffer-full is shown on plane A straight from the buffer it was read into,
// palettes arrive on the data channel, and held pictures go to plane B at given picture
// numbers. At the end the last pictures are copied into the view ports' displayed pages.

#include "common/endian.h"
#include "common/textconsole.h"

#include "quon/cdi/compositor.h"
#include "quon/cdi/devices.h"
#include "quon/quon.h"
#include "quon/xplib/xplib.h"

namespace Quon {

namespace {

// Display instruction words written into row 0 of a plane's shown LCT.
const uint32 kStartAddress = 0x40000000;
const uint32 kCodingClutDyuv = 0xC0041513; // plane A colour lookup, plane B DYUV
const uint32 kCodingClutClut = 0xC0041313;
const uint32 kRunLengthFile = 0x78000002;
const uint32 kBitmapFile = 0x10000000;
const int32 kStartColumn = 0;
const int32 kCodingColumn = 1;
const int32 kFileTypeColumn = 3;

// The palette buffer: 128 triplets, and from 1024 the 130 instructions the player makes.
const uint32 kPaletteWords = 130;
// The triplets take 384 bytes, so instructions built from byte 1024 on do not overwrite their own
// source. A palette buffer needs at least 1024 + 4 * 130 = 1544 bytes.
const uint32 kPaletteInstructions = 1024;
const int32 kSecondPaletteInstruction = 150;
const uint32 kBankSelect = 0xC3000000;

// Picture and view-port fields.
const int kPicWidth = 10;
const int kPicHeight = 12;
const int kPicPixels = 18;
const int kVpCurrentPage = 8;
const int kVpDisplayedPage = 10;
const int kVpPage = 32;
const int kVpPages = 40;
const uint16 kVpFlipped = 0x0001;

const uint32 kUnit = CdiStreamPlayer::kVideoBytes;

// Follows the page number stored at field to the picture it selects: number 2 reads the reference
// at offset 40 + 4 * 2 = 48. A missing view port or a number above 2 gives null, which callers
// must expect.
byte *pagePicture(QuonEngine &e, byte *viewPort, int field) {
	if (!viewPort)
		return nullptr;
	const uint16 page = READ_BE_UINT16(viewPort + field);
	return page < 3 ? e.getResolvedPtr(viewPort, kVpPages + 4 * page) : nullptr;
}

void setViewPortFlipped(byte *viewPort, bool on) {
	if (!viewPort)
		return;
	const uint16 flags = READ_BE_UINT16(viewPort);
	WRITE_BE_UINT16(viewPort, on ? (flags | kVpFlipped) : (flags & ~kVpFlipped));
}

bool pressed(const ControllerRecord &r) {
	return ((r.button1 | r.button2) & 1) != 0;
}

} // End of anonymous namespace

// The stream's callbacks are plain functions without an instance, so they reach the player through
// g_engine and do nothing when no engine exists.
void rlNextCb(uint32 reason, DsBuffer *buffer) {
	if (g_engine)
		g_engine->rlNext(reason, buffer);
}

void demoRlNextCb(uint32 reason, DsBuffer *buffer) {
	if (g_engine)
		g_engine->demoRlNext(reason, buffer);
}

void clutNextCb(uint32 reason, DsBuffer *buffer) {
	if (g_engine)
		g_engine->clutNext(reason, buffer);
}

void rlDoneCb(uint32 reason, uint32 value) {
	if (g_engine)
		g_engine->rlDone(reason, value);
}

namespace {

// The few display writes of the player.
struct RlaScreen {
	QuonEngine &e;

	void write(int plane, int32 column, uint32 instruction) {
		e._cdiCompositor->dcWrli(e._videoPath, e._shownLct[plane], 0, column, instruction);
	}
	// Shows the pixels at memory on a plane (its start address into row 0).
	void show(int plane, const byte *memory) {
		// A null pointer still writes the start instruction, with address 0.
		write(plane, kStartColumn, kStartAddress | (memory ? e._cdiCompositor->busAddress(memory) : 0));
	}
	void showBuffer(int plane, const DsBuffer *buffer) { show(plane, buffer ? buffer->data : nullptr); }
	// Shows a page picture as a bitmap.
	void showBitmap(int plane, byte *picture) {
		show(plane, picture ? e.getResolvedPtr(picture, kPicPixels) : nullptr);
		write(plane, kFileTypeColumn, kBitmapFile);
	}
	// Writes a received palette into plane A's field program and the colour table.
	void apply(const DsBuffer *palette, int32 instruction) { e.loadPaletteInstructions(palette->data, instruction); }
};

} // End of anonymous namespace

// Lays out the play's memory and links its buffers, but starts nothing; doRla does that. Area A
// holds, in order, the data record, the record maps, the palettes and the foreground ring. Area B
// holds held pictures, or the second palette in mode 3. Outside mode 3 both picture arrays need
// one entry per stream. Returns 0, or -1 on failure.
int32 QuonEngine::initRla(const Common::String &name, uint16 first, int32 label, int16 streams,
                          const uint32 *pictureLabels, const uint16 *pictureNumbers, int16 mode) {
	_rlaMode = mode;
	_rlaHeldInUse = streams != 0 ? 1 : 0;
	if (streams != 0) {
		_rlaHeldCount = 0;
		_rlaNextHeld = 0;
	}
	if (mode < 0 || mode > 4) {
		warning("QuonEngine::initRla(): The mode %d is not valid", mode);
		return -1;
	}
	if (streams < 0 || streams > 4) {
		warning("QuonEngine::initRla(): The number of streams %d is out of range", streams);
		return -1;
	}

	// Scratch memory: the current pages of the group's first two view ports.
	byte *areas[2] = { nullptr, nullptr };
	uint32 sizes[2] = { 0, 0 };
	for (int i = 0; i < 2; i++) {
		byte *viewPort = viewPortAt(i);
		byte *page = viewPort ? getResolvedPtr(viewPort, kVpPage) : nullptr;
		areas[i] = page ? getResolvedPtr(page, kPicPixels) : nullptr;
		if (!areas[i]) {
			displayFault(viewPort, page, "QuonEngine::initRla(): The view port %d has no page to work in", i);
			return -1;
		}
		sizes[i] = heldPixelBytes(page, areas[i]);
	}
	byte *areaA = areas[0], *areaB = areas[1];
	uint32 sizeA = sizes[0], sizeB = sizes[1];
	// Moves the start of the free part of area A forward. The clamp keeps sizeA from wrapping
	// below zero when a size read from the disc exceeds what is left.
	auto takeA = [&](uint32 n) {
		n = MIN(n, sizeA);
		areaA += n;
		sizeA -= n;
	};

	if (dsOpen(&_rlaFile, name, first, areaA, sizeA / 2048) == -1) {
		discReadWarning("QuonEngine::initRla(): Cannot open the disc file");
		return -1;
	}
	const byte *record = _rlaFile.dataRecord;
	takeA(_rlaFile.dataRecordSize >= 8 ? READ_BE_UINT16(record + 6) : 0);
	// The map size of a record, from the record table.
	auto mapSize = [&](uint32 index) -> uint32 {
		if (_rlaFile.dataRecordSize < 16)
			return 0;
		// Table entries are 20 bytes and the size sits 12 bytes into one: with the table at 100,
		// entry 2 is read at 100 + 40 + 12 = 152. The sum is 64-bit so that a huge table offset
		// cannot wrap past the bounds test, and an entry outside the record counts as 0.
		const uint64 at = (uint64)READ_BE_UINT32(record + 12) + 20ull * index + 12;
		return at + 2 <= _rlaFile.dataRecordSize ? READ_BE_UINT16(record + at) : 0;
	};
	// From here on the file is open, so an error exit must go through this to free the pictures
	// allocated so far and close the file.
	auto failed = [&]() {
		releaseRlaMemory(false);
		dsClose(&_rlaFile);
		return -1;
	};

	// A label loads its one map, whose table index is the label's low 16 bits. Label 0 loads the
	// maps of the whole record in turn, packed one behind the other in area A.
	if (label != 0) {
		if (dsLoadRtrMap(&_rlaFile, label, areaA, sizeA / 2048) == -1) {
			discReadWarning("QuonEngine::initRla(): Cannot load the record map 0x%X", (uint32)label);
			return failed();
		}
		takeA(mapSize((uint32)label & 0xFFFF));
	} else {
		const uint16 count = _rlaFile.dataRecordSize >= 12 ? READ_BE_UINT16(record + 10) : 0;
		for (int i = 0; i < count; i++) {
			if (dsLoadRtrMap(&_rlaFile, ((int32)first << 16) + i, areaA, sizeA / 2048) == -1) {
				discReadWarning("QuonEngine::initRla(): Cannot load the record map %d", i);
				return failed();
			}
			takeA(mapSize(i));
		}
	}

	// Palettes: the first of a stream lands in the buffer of value 1, every later one in that
	// of value 0 (in the demo they alternate between the planes).
	if (sizeA < 2 * kRlaPaletteSize || (mode == 3 && sizeB < kRlaPaletteSize)) {
		Common::fileWarning(name, "QuonEngine::initRla(): Not enough memory for the palettes");
		return failed();
	}
	// In mode 3 the two buffers point at each other, so palettes alternate. Otherwise the second
	// buffer names itself as its successor: palettes 1, 2 and 3 land in buffers 0, 1 and 1. The
	// last argument is the value clutNext uses to choose the plane.
	if (mode == 3) {
		dsBufferInit(&_rlaPalettes[0], &_rlaPalettes[1], areaA, kRlaPaletteSize, clutNextCb, 0);
		dsBufferInit(&_rlaPalettes[1], &_rlaPalettes[0], areaB, kRlaPaletteSize, clutNextCb, 1);
	} else {
		dsBufferInit(&_rlaPalettes[0], &_rlaPalettes[1], areaA, kRlaPaletteSize, clutNextCb, 1);
		dsBufferInit(&_rlaPalettes[1], &_rlaPalettes[1], areaA + kRlaPaletteSize, kRlaPaletteSize, clutNextCb, 0);
		takeA(2 * kRlaPaletteSize);
	}

	if (mode == 3) {
		const char *const names[2] = { "first", "second" };
		for (int i = 0; i < 2; i++) {
			// The pointer goes straight into the member, so that failed() also frees the first
			// picture when the second allocation fails.
			_rlaDemoMemory[i] = _xp->tryAllocMem(kRlaDemoPictureSize);
			if (!_rlaDemoMemory[i]) {
				warning("QuonEngine::initRla(): Not enough memory for the %s demo picture", names[i]);
				return failed();
			}
			_cdiCompositor->registerBuffer(_rlaDemoMemory[i], kRlaDemoPictureSize);
		}
		dsBufferInit(&_rlaPictures[0], &_rlaPictures[1], _rlaDemoMemory[0], kRlaDemoPictureSize, demoRlNextCb, 0);
		dsBufferInit(&_rlaPictures[1], &_rlaPictures[0], _rlaDemoMemory[1], kRlaDemoPictureSize, demoRlNextCb, 1);
	} else {
		for (int s = 1; s <= streams; s++) {
			const int32 size = dsBufferSize(&_rlaFile, pictureLabels[s - 1], 1, 0, nullptr);
			if (size == -1) {
				Common::fileWarning(name, "QuonEngine::initRla(): Cannot read the size of the picture %d", s);
				return failed();
			}
			byte *memory;
			// This held picture gets a block of its own instead of a part of the view port's page.
			// In mode 1 it stays on screen after the play, and termRla leaves the block allocated
			// for that.
			if ((s == 1 && mode == 1) || (s == 2 && mode == 4)) {
				memory = _xp->tryAllocMem((uint32)size);
				if (!memory) {
					Common::fileWarning(name, "QuonEngine::initRla(): Not enough memory for the held picture");
					return failed();
				}
				_rlaHeldMemory = memory;
				_cdiCompositor->registerBuffer(memory, (uint32)size);
			} else {
				// The size is rounded up to whole units for the test: a picture of kUnit + 1 bytes
				// needs two free units. Passing it implies sizeB >= size, so the subtraction below
				// cannot wrap.
				if (sizeB / kUnit < ((uint32)size + kUnit - 1) / kUnit) {
					Common::fileWarning(name, "QuonEngine::initRla(): Not enough memory for the background");
					return failed();
				}
				memory = areaB;
				areaB += size;
				sizeB -= (uint32)size;
			}
			// Held pictures form a chain read once, and the last one leads into the foreground
			// ring. The nonzero picture number is also what tells rlNext that a buffer is held.
			dsBufferInit(&_rlaPictures[s - 1], &_rlaPictures[s], memory, (uint32)size, rlNextCb, pictureNumbers[s - 1]);
		}
		// The foreground: a ring of three buffers sharing the rest of area A.
		const uint32 unit = (sizeA / (3 * kUnit)) * kUnit;
		if (unit == 0)
			Common::fileWarning(name, "QuonEngine::initRla(): Not enough memory for the foreground");
		// The three buffers are equal and a whole number of units long: 10 free units give 3 units
		// for each and leave one over. With two streams they are entries 2, 3 and 4, followed by
		// 3, 4 and 2.
		for (int k = 0; k < 3; k++) {
			DsBuffer *next = &_rlaPictures[streams + (k + 1) % 3];
			dsBufferInit(&_rlaPictures[streams + k], next, areaA + k * unit, unit, rlNextCb, 0);
		}
	}

	dsBufferSetInit(&_rlaBufferSet, &_rlaPictures[0], nullptr, &_rlaPalettes[0]);
	// A finished record, an abort and an error share one handler, so whichever way the stream
	// ends, the wait in doRla ends too.
	_dsRecordCb = rlDoneCb;
	_dsAbortCb = rlDoneCb;
	_dsErrorCb = rlDoneCb;
	_dsPlayFlags |= kDsChannelZero;
	return 0;
}

// Plays the prepared stream from startLabel, waits for its end and then fixes the last pictures in
// the view ports' pages. It needs a successful initRla first; without an open file it returns 1 at
// once. The result is 1 when a press or a stop request cut the play short.
int16 QuonEngine::doRla(uint32 startLabel, ControllerRecord *record) {
	if (_rlaFile.tag != kTagFile) {
		_rlaInterrupted = 1;
		return 1;
	}
	byte *viewPorts[2] = { viewPortAt(0), viewPortAt(1) };
	for (byte *vp : viewPorts)
		setViewPortFlipped(vp, false);
	_streamStopRequest = 0;
	_rlaHeldShown = 0;
	_rlaFirstShown = 0;
	_rlaInterrupted = 0;
	_rlaFirstPalette = nullptr;
	_rlaSecondPalette = nullptr;
	// The end of the play draws from these slots: 0 is the latest foreground picture, 1 to 3 the
	// held ones in order of arrival. Clearing them keeps buffers of an earlier play from being
	// drawn.
	for (DsBuffer *&p : _rlaReceived)
		p = nullptr;
	_rlaDemoCount = 0;
	memset(_rlaFinalHeader, 0, sizeof(_rlaFinalHeader));
	memset(_rlaSecondHeader, 0, sizeof(_rlaSecondHeader));

	if (dsSeek(&_rlaFile, 1, &startLabel) == -1) {
		warning("QuonEngine::doRla(): Cannot seek to the start label");
		dsClose(&_rlaFile);
		return _rlaInterrupted;
	}
	DsBufferSet *sets[1] = { &_rlaBufferSet };
	if (dsPlay(sets, 1) == -1) {
		warning("QuonEngine::doRla(): Cannot play the disc stream");
		dsClose(&_rlaFile);
		return _rlaInterrupted;
	}

	// The count doubles as the running flag. rlDone makes it negative, which ends the loop below
	// and makes the picture callbacks ignore further buffers.
	_rlaPictureCount = 0;
	do {
		const ControllerRecord *buttons = record;
		if (!buttons) {
			readController(8, &_rlaController);
			buttons = &_rlaController;
		}
		if (pressed(*buttons) && !_rlaInterrupted) {
			// A press is ignored until there is something to leave on screen. Modes 1 to 3 need a
			// first picture. Mode 4 needs three held ones, because an interrupted mode 4 ends on
			// slot 3. Mode 0 can be stopped at once.
			const bool beforeFirst = (_rlaMode >= 1 && _rlaMode <= 3) && !_rlaFirstShown;
			const bool heldMissing = _rlaMode == 4 && _rlaHeldCount <= 2;
			if (!beforeFirst && !heldMissing) {
				// The abort does not leave the loop, which runs on until rlDone reports the end.
				// The interrupted flag keeps a button held down from aborting again.
				dsAbort();
				_rlaInterrupted = 1;
			}
		}
		if (_streamStopRequest) {
			_streamStopRequest = 0;
			dsAbort();
			_rlaInterrupted = 1;
		}
		pumpSignals();
	} while (_rlaPictureCount >= 0 && !shouldQuit());

	// The pages the planes now show become the view ports' current ones.
	auto leavePages = [&]() {
		for (byte *vp : viewPorts) {
			setViewPortFlipped(vp, true);
			if (vp) {
				// The page number is big-endian, but the reference is copied as it stands: page 1
				// copies offset 44 to offset 32. A number above 2 clears the reference.
				const uint16 current = READ_BE_UINT16(vp + kVpCurrentPage);
				WRITE_UINT32(vp + kVpPage, current < 3 ? READ_UINT32(vp + kVpPages + 4 * current) : 0);
			}
		}
	};
	// A quit gives the play up where it is: the pictures it did not bring are no fault of the
	// file, and nothing is drawn from them.
	if (shouldQuit()) {
		leavePages();
		return _rlaInterrupted;
	}

	RlaScreen screen{ *this };
	byte *pageA = pagePicture(*this, viewPorts[0], kVpDisplayedPage);
	byte *pageB = pagePicture(*this, viewPorts[1], kVpDisplayedPage);
	// A final-picture header over a received picture's memory.
	auto header = [this](byte *h, const DsBuffer *picture) {
		// The header borrows the received pixels and does not own them, so it must be drawn before
		// termRla frees or reuses that memory. Without a picture its pixel reference is null.
		memset(h, 0, 24);
		setPictureWord(h, 0, 0x0104);
		h[2] = 255;
		h[3] = 255;
		h[4] = 0;
		h[5] = 8;
		setPictureWord(h, kPicWidth, kCdiScreenWidth);
		setPictureWord(h, kPicHeight, kCdiScreenHeight);
		setResolvedPtr(h, kPicPixels, picture ? picture->data : nullptr);
	};

	// Plane A keeps the last picture in the displayed page.
	if (_rlaFirstShown) {
		const DsBuffer *final;
		// Mode 2 ends on the third held picture, or on the second when interrupted. Mode 4 ends on
		// the third held picture when interrupted. Otherwise the latest foreground picture stays.
		if (_rlaMode == 2)
			final = _rlaInterrupted ? _rlaReceived[2] : _rlaReceived[3];
		else if (_rlaMode == 4 && _rlaInterrupted)
			final = _rlaReceived[3];
		else {
			final = _rlaReceived[0];
			if (!final)
				warning("QuonEngine::doRla(): The final picture was not received");
		}
		header(_rlaFinalHeader, final);
		// An interrupted mode 1 leaves plane A's page blank, since plane B takes over with the
		// held picture. Mode 3 draws nothing yet: its source depends on which plane was used last,
		// which is settled further down.
		if (_rlaMode == 1 && _rlaInterrupted)
			fillPic(pageA, 0);
		else if (_rlaMode != 3)
			drawPic(_rlaFinalHeader, pageA, 0, 0);
		if (_rlaMode != 3)
			screen.showBitmap(0, pageA);
	}

	// Plane B.
	if (_rlaMode == 1) {
		if (_rlaHeldInUse) {
			screen.write(0, kCodingColumn, kCodingClutDyuv);
			if (!_rlaReceived[1])
				warning("QuonEngine::doRla(): The held picture was not received");
			// The held picture is shown from its own buffer and not copied into a page, so that
			// buffer must outlive the play. The weights 0 and 63 hide plane A and show plane B in
			// full.
			screen.showBuffer(1, _rlaReceived[1]);
			setICF(0, 63);
		}
	} else if (_rlaMode == 2 || (_rlaHeldInUse && _rlaHeldShown)) {
		if (_rlaMode == 2) {
			// No held picture was shown during the play, so the plane setup and the second palette
			// it would have needed are made up for here.
			if (_rlaNextHeld == 0) {
				screen.write(0, kCodingColumn, kCodingClutClut);
				screen.write(1, kFileTypeColumn, kRunLengthFile);
				if (_rlaSecondPalette)
					screen.apply(_rlaSecondPalette, kSecondPaletteInstruction);
				else
					warning("QuonEngine::doRla(): The second palette was not received");
			}
			if (!_rlaReceived[2])
				warning("QuonEngine::doRla(): The second held picture was not received");
			header(_rlaSecondHeader, _rlaReceived[2]);
			drawPic(_rlaSecondHeader, pageB, 0, 0);
			screen.showBitmap(1, pageB);
			setPlaneTransparency(0, 1, 1);
			setICF(63, 63);
		} else if (_rlaMode == 3 || _rlaMode == 0) {
			// The count of held pictures shown so far is also the slot of the last one, because
			// slot 0 is the foreground: after two, slot 2 is taken. In mode 3 demoRlNext sets it
			// to 1. Mode 3 only prepares the header here and draws below.
			const DsBuffer *held = _rlaNextHeld <= 3 ? _rlaReceived[_rlaNextHeld] : nullptr;
			if (!held)
				warning("QuonEngine::doRla(): The picture %u was not received", _rlaNextHeld);
			header(_rlaSecondHeader, held);
			if (_rlaMode == 0) {
				drawPic(_rlaSecondHeader, pageB, 0, 0);
				screen.showBitmap(1, pageB);
			}
		}
	}
	if (_rlaMode == 3) {
		// The value is 1 after a picture on plane A and 0 after one on plane B. In the first case
		// plane A's picture is copied into both pages and no colours need to move.
		if (_rlaLastDemoPlane == 1) {
			drawPic(_rlaFinalHeader, pageB, 0, 0);
			drawPic(pageB, pageA, 0, 0);
		} else {
			// Plane B's colours move down to plane A's half with the last picture.
			setPackedColor(0, 0x00FF00);
			// Colour 0 was set just above, so the copy starts at 1: colour 129 becomes colour 1,
			// and 255 becomes 127.
			for (uint16 i = 1; i < 128; i++)
				setPackedColor(i, getPackedColor(128 + i));
			changeColorsImm();
			if (getResolvedPtr(_rlaSecondHeader, kPicPixels))
				drawPic(_rlaSecondHeader, pageA, 0, 0);
			else
				warning("QuonEngine::doRla(): The second demo picture was not received");
			setICF(63, 0);
		}
		screen.showBitmap(0, pageA);
		screen.showBitmap(1, pageB);
	}
	leavePages();
	return _rlaInterrupted;
}

void QuonEngine::showViewPortPages() {
	RlaScreen screen{ *this };
	screen.write(0, kCodingColumn, kCodingClutClut);
	for (int plane = 0; plane < 2; plane++)
		screen.showBitmap(plane, pagePicture(*this, viewPortAt(plane), kVpDisplayedPage));
}

// Runs once for a filled picture buffer. A held picture is only stored; a foreground picture goes
// on screen, is counted, and brings up the next held picture when its number has come.
void QuonEngine::rlNext(uint32 reason, DsBuffer *buffer) {
	(void)reason;
	if (_rlaPictureCount < 0)
		return;
	RlaScreen screen{ *this };
	if (buffer->user != 0) {
		if (_rlaHeldCount > 2)
			warning("QuonEngine::rlNext(): Too many held pictures");
		else
			_rlaReceived[1 + _rlaHeldCount++] = buffer;
		return;
	}

	if (!_rlaFirstShown)
		screen.write(0, kFileTypeColumn, kRunLengthFile);
	// A palette waits here until the picture after it arrives, so that colours and pixels change
	// together. Clearing the pointer keeps it from being loaded again with the next picture.
	if (_rlaFirstPalette) {
		screen.apply(_rlaFirstPalette, kColorTableInstruction);
		_rlaFirstPalette = nullptr;
	}
	_rlaReceived[0] = buffer;
	screen.showBuffer(0, buffer);
	if (_rlaMode == 2) {
		setICF(63, 63);
		setPlaneTransparency(0, 1, 1);
	}
	_rlaFirstShown = 1;
	_rlaPictureCount++;

	// Held pictures come up strictly in order, at most one per foreground picture. The count has
	// already been raised, so the first foreground picture is number 1. The match is exact: a held
	// picture numbered 5 must have arrived before the fifth foreground picture does.
	if (_rlaNextHeld > 2)
		return;
	DsBuffer *held = _rlaReceived[1 + _rlaNextHeld];
	if (!held || (int32)held->user != _rlaPictureCount)
		return;
	if (_rlaNextHeld == 0) {
		if (_rlaMode == 1) {
			// Plane A gets full weight and plane B none, and a frame passes, before plane B is
			// switched over, so that the change itself stays unseen.
			setICF(63, 0);
			waitFrame(1);
			setPlaneTransparency(1, 1, 1);
			screen.write(0, kCodingColumn, kCodingClutDyuv);
			screen.showBuffer(1, held);
			// The held picture fades in over the animation; a press stops the play.
			bool stopped = false;
			// The two weights always add up to 63, going from 63 and 0 to 0 and 63 in 64 frames.
			// After a press the mix stays where it was and doRla sets the final weights.
			for (int16 i = 0; i < 64 && !stopped; i++) {
				setICF(63 - i, i);
				waitFrame(1);
				readController(8, &_rlaController);
				if (pressed(_rlaController)) {
					dsAbort();
					_rlaInterrupted = 1;
					stopped = true;
				}
			}
			if (!stopped)
				setICF(0, 63);
		} else {
			screen.write(1, kFileTypeColumn, kRunLengthFile);
		}
		_rlaHeldShown = 1;
	} else if (_rlaNextHeld == 1 && _rlaMode == 4) {
		screen.write(0, kCodingColumn, kCodingClutDyuv);
		screen.write(1, kFileTypeColumn, kBitmapFile);
	} else {
		// Reached for the second held picture outside mode 4 and for the third one. A waiting
		// second palette is loaded before the picture is shown, and then dropped.
		if (_rlaSecondPalette) {
			if (_rlaMode == 2 && _rlaNextHeld == 0) {
				screen.write(0, kCodingColumn, kCodingClutClut);
				screen.write(1, kFileTypeColumn, kRunLengthFile);
			}
			screen.apply(_rlaSecondPalette, kSecondPaletteInstruction);
		}
		_rlaSecondPalette = nullptr;
	}
	screen.showBuffer(1, held);
	_rlaNextHeld++;
}

// The demo's picture handler: two buffers take turns, value 0 for plane A and value 1 for plane B,
// and the new picture is faded in over the other plane before the handler returns.
void QuonEngine::demoRlNext(uint32 reason, DsBuffer *buffer) {
	(void)reason;
	if (_rlaPictureCount < 0)
		return;
	_rlaDemoCount++;
	_rlaPictureCount++;
	RlaScreen screen{ *this };
	const bool planeB = buffer->user != 0;
	_rlaLastDemoPlane = planeB ? 0 : 1;
	stopCycle();
	if (planeB) {
		// The first picture belongs to plane A and the second to plane B, so the second is the
		// time to switch plane B to run-length, once per play.
		if (_rlaDemoCount == 2)
			screen.write(1, kFileTypeColumn, kRunLengthFile);
		_rlaNextHeld = 1;
		_rlaReceived[1] = buffer;
		screen.showBuffer(1, buffer);
		if (_rlaSecondPalette)
			screen.apply(_rlaSecondPalette, kSecondPaletteInstruction);
		else
			warning("QuonEngine::demoRlNext(): The second palette was not received");
	} else {
		if (_rlaDemoCount == 1) {
			setPlaneTransparency(1, 1, 1);
			setICF(0, 63);
			screen.write(0, kFileTypeColumn, kRunLengthFile);
		}
		_rlaReceived[0] = buffer;
		screen.showBuffer(0, buffer);
		if (_rlaFirstPalette)
			screen.apply(_rlaFirstPalette, kColorTableInstruction);
		else
			warning("QuonEngine::demoRlNext(): The first palette was not received");
	}
	// The new picture's plane fades in over 11 fields; presses count after the last.
	bool press = false;
	// The steps 0, 6, ... 60 end at weights 60 and 3. Without a press the full 63 and 0 are set
	// afterwards; with one, the stream is aborted and the weights stay.
	for (int16 off = 0; off <= 60; off += 6) {
		if (planeB)
			setICF(63 - off, off);
		else
			setICF(off, 63 - off);
		waitFrame(1);
		readController(8, &_rlaController);
		press = press || pressed(_rlaController);
	}
	if (press) {
		dsAbort();
		_rlaInterrupted = 1;
	} else if (planeB) {
		setICF(0, 63);
	} else {
		setICF(63, 0);
	}
	if (planeB) {
		// Demo plays may start with no held streams, but doRla prepares plane B's picture only
		// when both flags are set.
		_rlaHeldInUse = 1;
		_rlaHeldShown = 1;
	} else {
		_rlaFirstShown = 1;
	}
}

// Chooses the half of the colour table for a new palette and builds its instructions, but loads
// nothing; the picture handlers do that. In mode 2 with held pictures the first palette (value 1)
// goes to banks 2 and 3, later ones (value 0) to banks 0 and 1. Mode 1 uses the lower half
// throughout.
void QuonEngine::clutNext(uint32 reason, DsBuffer *buffer) {
	(void)reason;
	const bool valued = buffer->user != 0;
	const bool second = (_rlaMode == 3 && valued) || (_rlaMode != 1 && _rlaMode != 3 && valued && _rlaHeldInUse);
	const uint32 firstBank = second ? 2 : 0;
	if (second)
		_rlaSecondPalette = buffer;
	else
		_rlaFirstPalette = buffer;
	makePaletteInstructions(buffer->data, firstBank);
}

// Colour 0 is forced to pure green before the conversion, whatever the disc supplied. For
// firstBank 2, triplet 70 is read at byte 210 and becomes entry 6 of bank 3: the word 0x86
// followed by red, green and blue, stored as word 72, at byte 1024 + 288 = 1312.
void QuonEngine::makePaletteInstructions(byte *p, uint32 firstBank) {
	p[0] = 0;
	p[1] = 255;
	p[2] = 0;
	byte *out = p + kPaletteInstructions;
	for (uint32 bank = firstBank; bank < firstBank + 2; bank++) {
		WRITE_BE_UINT32(out, kBankSelect | (bank & 3));
		out += 4;
		for (uint32 j = 0; j < 64; j++, out += 4) {
			const byte *rgb = p + 3 * ((bank - firstBank) * 64 + j);
			WRITE_BE_UINT32(out, 0x80000000 | (j << 24) | ((uint32)rgb[0] << 16) | ((uint32)rgb[1] << 8) | rgb[2]);
		}
	}
}

// The palette must have been through makePaletteInstructions first. The words go to the display as
// they are and, in host order, into _colorTable, so that later colour changes start from what is
// shown. The copy stops at the table's end; instruction must not lie below kColorTableInstruction.
void QuonEngine::loadPaletteInstructions(const byte *palette, int32 instruction) {
	const byte *words = palette + kPaletteInstructions;
	_cdiCompositor->dcWrfct(_videoPath, _fctA, instruction, kPaletteWords, words);
	const int32 first = instruction - kColorTableInstruction;
	for (uint32 i = 0; i < kPaletteWords && first + (int32)i < kColorTableWords; i++)
		_colorTable[first + i] = READ_BE_UINT32(words + 4 * i);
	_colorChanged = 1;
}

void QuonEngine::rlDone(uint32 reason, uint32 value) {
	(void)reason;
	(void)value;
	_rlaPictureCount = -1;
}

// Buffers are unregistered before they are freed. The pointers are cleared afterwards, so a second
// call, such as termRla after a failed initRla, finds nothing left to free.
void QuonEngine::releaseRlaMemory(bool keepHeld) {
	byte **owned[3] = { &_rlaHeldMemory, &_rlaDemoMemory[0], &_rlaDemoMemory[1] };
	for (int i = keepHeld ? 1 : 0; i < 3; i++) {
		if (*owned[i]) {
			_cdiCompositor->unregisterBuffer(*owned[i]);
			_xp->freeMem(*owned[i]);
			*owned[i] = nullptr;
		}
	}
}

int32 QuonEngine::termRla() {
	// In mode 1 the held picture stays on plane B; the game frees it at its end.
	releaseRlaMemory(_rlaMode == 1);
	// Takes back the callbacks and the play flag that initRla installed, so that a later stream
	// does not report its end to this player.
	_dsRecordCb = nullptr;
	_dsAbortCb = nullptr;
	_dsErrorCb = nullptr;
	_dsPlayFlags &= ~(uint32)kDsChannelZero;
	return dsClose(&_rlaFile);
}

} // End of namespace Quon
