// The CD-i per-type callbacks: each unpacks the current member from the disc read window, then
// brings it into host order, resolves its references and connects pictures, colour cycles,
// sound maps and view ports to the emulated player.

#include <string.h>

#include "common/endian.h"
#include "common/textconsole.h"

#include "quon/cdi/compositor.h"
#include "quon/cdi/devices.h"
#include "quon/quon.h"
#include "quon/xplib/xplib.h"

namespace Quon {

namespace {

// These bits lie in a picture's second byte, the low byte of its big-endian first word, so they
// also fit that word once it is in host order.
const byte kFlagShared = 0x20;
const byte kFlagMirrorX = 0x40;
const byte kFlagMirrorY = 0x80;
const uint16 kFlagKeepOffsets = 0x0004;
const uint32 kSoundMapHeader = 8;
const uint32 kSoundGroup = 128;
const int kCdiCycleSlots = 4;
// The run-length flag of a picture, in the high byte of its first word.
const byte kPictureRunLengthHigh = 0x01;

// For headers still in archive order; pictureWord() and pictureShort() read those already
// converted.
int16 beWord(const byte *p, uint32 offset) {
	return (int16)READ_BE_UINT16(p + offset);
}

// Width x height of a picture header in archive order; negative sizes count as empty.
uint32 pixelCount(const byte *picture) {
	int32 w = beWord(picture, QuonEngine::kPictureWidth), h = beWord(picture, QuonEngine::kPictureHeight);
	return w > 0 && h > 0 ? (uint32)(w * h) : 0;
}

bool fieldInside(const QUONMemberEntry &m, uint32 offset) {
	return m.data && offset + 4 <= m.size;
}

} // End of anonymous namespace

void QuonEngine::initDefault() {
	QUONMemberEntry &m = *_curMember;
	m.data = decompressCDi(nullptr, m.size, m.flags);
}

// The references resolved inside the block are forgotten before its memory goes back. The other
// free callbacks release what hangs on the member first and end here.
void QuonEngine::termDefault() {
	QUONMemberEntry &m = *_curMember;
	if (!m.data)
		return;
	forgetResolvedPtrs(m.data, m.size);
	_xp->freeMem(m.data);
	m.data = nullptr;
}

// The whole member is a table of four-byte references; up to three bytes left over at its end are
// not touched.
void QuonEngine::initPtr() {
	initDefault();
	QUONMemberEntry &m = *_curMember;
	if (!m.data)
		return;
	for (uint32 i = 0; i < m.size / 4; i++)
		resolveIt(m.data + 4 * i);
}

void QuonEngine::initCMap() {
	initDefault();
}

void QuonEngine::initCycl() {
	initDefault();
	swapAndResolvePicDesc();
}

// Loads a picture and settles where its pixels are: behind the header, in memory of its own,
// inside another picture, or in a mirrored copy. The header stays in archive order throughout,
// because initPicCb() converts it afterwards. The block is handed to m.data only where the picture
// is kept; on the other returns m.data is null, which the later swap and the free callbacks
// accept.
void QuonEngine::initPic() {
	QUONMemberEntry &m = *_curMember;
	XpBlock pic(*_xp, m.size);
	unpackWindow(pic.get(), m.size, m.flags);
	byte *p = pic.get();
	if (m.size < kPictureHeaderSize) {
		m.data = pic.release();
		return;
	}
	// A picture whose size holds no pixel, and one whose pixels behind its header are fewer than
	// its size asks for (a bitmap's pixel a byte, a run-length row two bytes at least), is kept
	// with no pixels, as one of its own pixels: it is drawn and shown as nothing.
	const int32 w = beWord(p, QuonEngine::kPictureWidth), h = beWord(p, QuonEngine::kPictureHeight);
	uint32 count = pixelCount(p);
	const uint32 behind = m.size - kPictureHeaderSize;
	const bool runLength = (p[0] & kPictureRunLengthHigh) != 0;
	if (!count) {
		Common::fileWarning(libName(_curLib), "QuonEngine::initPic(): a picture of %d x %d pixels has none", w, h);
	} else if (!(p[1] & kPictureOwnPixels) && (runLength ? (uint64)2 * h > behind : count > behind)) {
		Common::fileWarning(libName(_curLib),
		                    "QuonEngine::initPic(): a picture of %d x %d pixels has %u bytes of pixels behind its header",
		                    w, h, behind);
		count = 0;
	}
	if (!count) {
		// Marked as having its own pixels, or swapSpriteHeader() would point it behind the header;
		// with the null pointer, termPic() finds nothing to free.
		p[1] = (byte)((p[1] | kPictureOwnPixels) & ~(kFlagShared | kFlagMirrorX | kFlagMirrorY));
		setResolvedPtr(p, QuonEngine::kPicturePixels, nullptr);
		m.data = pic.release();
		return;
	}
	// The pointer to pixels behind the header is set later, by swapSpriteHeader().
	if (!(p[1] & kPictureOwnPixels)) {
		m.data = pic.release();
		return;
	}
	byte f = p[1];
	// Pixels the display memory cannot hold are never made room for.
	if (count > CdiCompositor::kLargestBuffer) {
		Common::fileWarning(libName(_curLib),
		                    "QuonEngine::initPic(): a picture of %d x %d pixels is larger than the display memory", w, h);
		m.data = nullptr;
		return;
	}
	// The picture gets a buffer of its own, which is not filled here. At 1 x 300 pixels a bitmap
	// takes 300 bytes, a run-length picture 600.
	if (!(f & kFlagShared)) {
		// Run-length rows take two bytes at least (a picture filled holds a run a row).
		const uint32 room = runLength ? MAX<uint32>(count, 2 * (uint32)h) : count;
		byte *pixels = _xp->allocMem(room);
		// Pixels the display cannot reach (its memory is full) are not kept.
		if (_cdiCompositor && !_cdiCompositor->registerBuffer(pixels, room)) {
			_xp->freeMem(pixels);
			Common::fileWarning(libName(_curLib),
			                    "QuonEngine::initPic(): the display memory has no room for a picture of %u pixels", count);
			m.data = nullptr;
			return;
		}
		setResolvedPtr(p, QuonEngine::kPicturePixels, pixels);
	} else if (!(f & (kFlagMirrorX | kFlagMirrorY))) {
		uint16 id = READ_BE_UINT16(p + QuonEngine::kPicturePixels);
		uint16 offset = READ_BE_UINT16(p + QuonEngine::kPicturePixels + 2);
		byte *source = memberAddr(_curLib, (int16)id);
		byte *sourcePixels = isPicture(source) ? getResolvedPtr(source, QuonEngine::kPicturePixels) : nullptr;
		if (!sourcePixels) {
			Common::fileWarning(libName(_curLib),
			                    "QuonEngine::initPic(): the picture sharing the pixels is not loaded");
			m.data = nullptr;
			return;
		}
		if (!sharedPixelsFit(source, sourcePixels, offset, count)) {
			Common::fileWarning(libName(_curLib),
			                    "QuonEngine::initPic(): the shared pixels lie past those of the picture sharing them");
			m.data = nullptr;
			return;
		}
		setResolvedPtr(p, QuonEngine::kPicturePixels, sourcePixels + offset);
	} else {
		// For a mirrored picture the same four bytes are one combined member address. The source
		// must be loaded already, since its pixels are copied now.
		byte *source = memberAddrOffset(_curLib, READ_BE_UINT32(p + QuonEngine::kPicturePixels));
		if (!isPicture(source)) {
			Common::fileWarning(libName(_curLib),
			                    "QuonEngine::initPic(): the source of the mirrored picture is not loaded");
			m.data = nullptr;
			return;
		}
		setResolvedPtr(p, QuonEngine::kPicturePixels, _xp->allocMem(count));
		// With both mirror bits set, only the horizontal one is carried out.
		if (f & kFlagMirrorX)
			mirrorHorizontal(source, p);
		else
			mirrorVertical(source, p);
		// The copy belongs to this picture, so the flags are cleared and termPic() will free it.
		p[1] &= ~(kFlagShared | kFlagMirrorX | kFlagMirrorY);
	}
	m.data = pic.release();
}

// The source is a loaded picture (host order), the picture still in archive order. A source with
// fewer pixels than the picture gives none, rather than reads behind its own.
const byte *QuonEngine::mirrorSourcePixels(const byte *source, const byte *picture) const {
	const byte *pixels = getResolvedPtr(source, QuonEngine::kPicturePixels);
	int32 sw = pictureShort(source, kPictureWidth), sh = pictureShort(source, kPictureHeight);
	uint32 count = pixelCount(picture);
	// Pixels behind a header are bounded by their member too.
	uint32 inMember = 0;
	if (!pixels || sw <= 0 || sh <= 0 || (uint32)(sw * sh) < count || (inLoadedMember(pixels, inMember) && inMember < count)) {
		Common::fileWarning(libName(_curLib),
		                    "QuonEngine::initPic(): the source of the mirrored picture is smaller than the picture");
		return nullptr;
	}
	return pixels;
}

// Pixels in a member start within it (rows past its end are not drawn); any others are a
// picture's own, which must hold the shared ones whole.
bool QuonEngine::sharedPixelsFit(const byte *source, const byte *sourcePixels, uint32 offset, uint32 count) const {
	uint32 left = 0;
	if (inLoadedMember(sourcePixels, left))
		return offset <= left;
	const int32 sw = pictureShort(source, kPictureWidth), sh = pictureShort(source, kPictureHeight);
	const uint32 held = sw > 0 && sh > 0 ? (uint32)(sw * sh) : 0;
	// The offset is checked first, so the subtraction cannot wrap. Of 5000 pixels held, 1000 fit
	// from offset 4000 but not from 4001.
	return offset <= held && count <= held - offset;
}

// Tests only that a whole header can be read from this address, not what kind of member it is.
bool QuonEngine::isPicture(const byte *member) const {
	return member && loadedBytesFrom(member) >= kPictureHeaderSize;
}

// Mirrors the position as well as the pixels, unless the source has kFlagKeepOffsets. A source at
// x = -10 and 30 wide covers -10 to 19, and its mirror starts at 10 - 30 = -20. The result is
// written big-endian because this header has not been converted yet.
void QuonEngine::mirrorHorizontal(const byte *source, byte *picture) {
	int16 w = beWord(picture, QuonEngine::kPictureWidth), h = beWord(picture, QuonEngine::kPictureHeight);
	if (!(pictureWord(source, 0) & kFlagKeepOffsets))
		WRITE_BE_UINT16(picture + kPictureX, (uint16)(-pictureShort(source, kPictureX) - w));
	const byte *from = mirrorSourcePixels(source, picture);
	byte *to = getResolvedPtr(picture, QuonEngine::kPicturePixels);
	if (!from || !to)
		return;
	// In a row of 4 pixels, 0 goes to 3 and 1 to 2. Both sides step by the picture's width, not
	// the source's.
	for (int32 row = 0; row < h; row++)
		for (int32 j = 0; j < w; j++)
			to[row * w + (w - 1 - j)] = from[row * w + j];
}

// The same as mirrorHorizontal() for y and the height, with whole rows copied in reverse order.
void QuonEngine::mirrorVertical(const byte *source, byte *picture) {
	int16 w = beWord(picture, QuonEngine::kPictureWidth), h = beWord(picture, QuonEngine::kPictureHeight);
	if (!(pictureWord(source, 0) & kFlagKeepOffsets))
		WRITE_BE_UINT16(picture + kPictureY, (uint16)(-pictureShort(source, kPictureY) - h));
	const byte *from = mirrorSourcePixels(source, picture);
	byte *to = getResolvedPtr(picture, QuonEngine::kPicturePixels);
	// A negative width would become a huge size in memcpy().
	if (!from || !to || w <= 0)
		return;
	for (int32 row = 0; row < h; row++)
		memcpy(to + (h - 1 - row) * w, from + row * w, w);
}

// Frees the pixels only when the picture owns them; shared ones and those behind the header are
// not its to free. They go before termDefault(), which frees the header that holds their pointer
// and size.
void QuonEngine::termPic() {
	QUONMemberEntry &m = *_curMember;
	if (m.data && m.size >= kPictureHeaderSize) {
		uint16 flags = pictureWord(m.data, 0);
		if ((flags & kPictureOwnPixels) && !(flags & kFlagShared)) {
			byte *pixels = getResolvedPtr(m.data, QuonEngine::kPicturePixels);
			if (pixels) {
				// The compositor must let go of the buffer before its memory is freed.
				if (_cdiCompositor)
					_cdiCompositor->unregisterBuffer(pixels);
				int32 w = pictureShort(m.data, kPictureWidth), h = pictureShort(m.data, kPictureHeight);
				forgetResolvedPtrs(pixels, w > 0 && h > 0 ? (uint32)(w * h) : 0);
				_xp->freeMem(pixels);
			}
		}
	}
	termDefault();
}

void QuonEngine::stopCycle() {
	_cycleNode.flags |= IntNode::kFlagDisabled;
	_cycleFlags &= ~1;
	_cycleSet = nullptr;
}

// Freeing the set in use stops the cycle first, so that it does not go on with freed data; any
// other set leaves the cycle running.
void QuonEngine::termCycl() {
	if (_curMember->data && _curMember->data == _cycleSet)
		stopCycle();
	termDefault();
}

// Takes a rotation that is about to be freed out of the active set, clearing both its word and its
// reference. All four slots are looked at, since more than one may refer to it.
void QuonEngine::termCyclRot() {
	byte *spec = _curMember->data;
	if (_cycleSet && spec) {
		for (int i = 0; i < kCdiCycleSlots; i++) {
			if (getResolvedPtr(_cycleSet, 8 + 4 * i) == spec) {
				WRITE_UINT16(_cycleSet + 2 * i, 0);
				WRITE_UINT32(_cycleSet + 8 + 4 * i, 0);
			}
		}
	}
	termDefault();
}

void QuonEngine::initSoundMap() {
	initDefault();
	QUONMemberEntry &m = *_curMember;
	if (!m.data) {
		Common::fileWarning(libName(_curLib),
		                    "QuonEngine::initSoundMap(): the member could not be loaded");
		return;
	}
	if (m.size < kSoundMapHeader) {
		Common::fileWarning(libName(_curLib),
		                    "QuonEngine::initSoundMap(): the member is shorter than its header");
		return;
	}
	// Length and group count are worked out from the member's size and stored in host order over
	// what the header held. A member of 2312 bytes has 2304 of sound, which makes 18 groups; a
	// part of a group at the end is not counted.
	uint32 length = m.size - kSoundMapHeader;
	WRITE_UINT32(m.data + 4, length);
	WRITE_UINT16(m.data + 2, (uint16)(length / kSoundGroup));
}

// Resolves the data references and the function references at their fixed offsets, leaving out
// those that a short member does not reach.
void QuonEngine::initViewPort() {
	static const uint32 references[] = { 2, 32, 36, 40, 44, 48, 52, 56, 60, 122 };
	static const uint32 functions[] = { 126, 130, 134, 138 };
	initDefault();
	QUONMemberEntry &m = *_curMember;
	if (!m.data)
		return;
	for (uint32 offset : references) {
		if (fieldInside(m, offset))
			resolveIt(m.data + offset);
	}
	for (uint32 offset : functions) {
		if (fieldInside(m, offset))
			resolveFunction(m.data + offset);
	}
	// The default hook is set only when the fields at 134 and 138 are both zero, so a function the
	// member names is kept. The test on 138 covers 134 too.
	if (fieldInside(m, 138) && READ_UINT32(m.data + 138) == 0 && READ_UINT32(m.data + 134) == 0)
		setViewPortAddHook(m.data, 134, addRectNoSaveBackCb);
}

void QuonEngine::initViewPortList() {
	initDefault();
	QUONMemberEntry &m = *_curMember;
	_viewPortList = m.data;
	if (!m.data)
		return;
	// The count is read big-endian, as the member has not been converted. The loop also stops at
	// the member's end: 20 bytes with a count of 5 have room for 3 entries.
	uint32 count = m.size >= 2 ? READ_BE_UINT16(m.data) : 0;
	for (uint32 i = 0; i < count && fieldInside(m, 8 + 4 * i); i++)
		resolveIt(m.data + 8 + 4 * i);
	_viewPortEntries = m.data + 8;
	if (fieldInside(m, 4))
		resolveIt(m.data + 4);
}

// Does nothing; initViewPort() installs it where a view port names no function of its own.
void QuonEngine::addRectNoSaveBack(byte *viewPort, uint16 value, byte *data) {
	(void)viewPort;
	(void)value;
	(void)data;
}

// The fade and the cycle are disabled and the list pointers cleared before the list is freed, so
// neither can work on it afterwards.
void QuonEngine::termViewPortList() {
	_fadeNode.flags |= IntNode::kFlagDisabled;
	_cycleNode.flags |= IntNode::kFlagDisabled;
	_fadeState = 0;
	_cycleFlags = 0;
	_viewPortList = nullptr;
	_viewPortEntries = nullptr;
	termDefault();
}

void QuonEngine::termVPGroup() {
}

// Fills one set of tables for each of the two kinds of library. Every type gets the default pair
// first and the special types replace theirs after, so the order matters. Starting from empty
// tables makes a second call harmless.
void QuonEngine::initCallbacksCDi() {
	for (int r = 0; r < 2; r++) {
		CdiCallbackTables &t = _cdiTables[r];
		t = CdiCallbackTables();
		int types = r == 0 ? kCdiMainTypes : kCdiSecondTypes;
		for (int i = 0; i < types; i++) {
			t.typeLoad[i] = initDefaultCb;
			t.typeFree[i] = termDefaultCb;
		}
		t.typeLoad[2] = initDefaultWordsCb;
		t.typeLoad[8] = initPicCb;
		t.typeLoad[10] = initCMapCb;
		t.typeLoad[11] = initCyclCb;
		t.typeLoad[12] = initDefaultTwoWordsCb;
		t.typeLoad[14] = initDefaultFourWordsCb;
		t.typeLoad[19] = initSoundMapCb;
		t.typeFree[8] = termPicCb;
		t.typeFree[11] = termCyclCb;
		t.typeFree[12] = termCyclRotCb;
		t.typeFree[19] = termSoundMapCb;

		QUONCallbacks &c = _cdiCallbacks[r];
		c = QUONCallbacks();
		c.typeLoad = t.typeLoad;
		c.typeFree = t.typeFree;
		c.memberLoad = t.memberLoad;
		c.memberFree = t.memberFree;
		c.groupLoad = t.groupLoad;
		c.groupFree = t.groupFree;
		c.typeTableSize = (uint32)types;
		c.memberTableSize = 1;
	}
	// Types that only the main tables treat specially; the same numbers in the second set keep the
	// defaults or have other callbacks.
	CdiCallbackTables &main = _cdiTables[0];
	main.typeLoad[15] = initViewPortCb;
	main.typeLoad[16] = initViewPortListCb;
	main.typeLoad[25] = initDefaultWordsCb;
	main.typeLoad[26] = initDefaultTwoWordsCb;
	main.typeLoad[29] = initDefaultWordsCb;
	main.typeLoad[31] = initDefaultWordsCb;
	main.typeFree[16] = termViewPortListCb;
	main.groupLoad[1] = initVPGroupCb;
	main.groupFree[1] = termVPGroupCb;
	// Two slots, because the view port group is number 1.
	_cdiCallbacks[0].groupSlotCount = 2;
	_cdiCallbacks[0].groupTableSize = 2;

	CdiCallbackTables &second = _cdiTables[1];
	second.typeLoad[4] = initDefaultLongsCb;
	second.typeLoad[6] = initPtrCb;
	_cdiCallbacks[1].groupSlotCount = 1;
	_cdiCallbacks[1].groupTableSize = 1;
}

void initDefaultCb() {
	g_engine->initDefault();
}

// If the load gave no data, the swap that follows returns at once; the other combined callbacks
// rely on this too.
void initDefaultWordsCb() {
	g_engine->initDefault();
	g_engine->swapAllWords();
}

void initDefaultLongsCb() {
	g_engine->initDefault();
	g_engine->swapAllLongs();
}

void initDefaultTwoWordsCb() {
	g_engine->initDefault();
	g_engine->swapFirstTwoWords();
}

void initDefaultFourWordsCb() {
	g_engine->initDefault();
	g_engine->swapFirstFourWords();
}

void initPtrCb() {
	g_engine->initPtr();
}

// The order is fixed: initPic() reads the header big-endian, and swapSpriteHeader() then converts
// it and points it at pixels behind it.
void initPicCb() {
	g_engine->initPic();
	g_engine->swapSpriteHeader();
}

void initCMapCb() {
	g_engine->initCMap();
	g_engine->swapPicHeader();
}

// No swap follows here, as initCycl() has already converted the words and resolved the references.
void initCyclCb() {
	g_engine->initCycl();
}

void initSoundMapCb() {
	g_engine->initSoundMap();
}

void initViewPortCb() {
	g_engine->initViewPort();
}

void initViewPortListCb() {
	g_engine->initViewPortList();
}

void termDefaultCb() {
	g_engine->termDefault();
}

void termPicCb() {
	g_engine->termPic();
}

void termCyclCb() {
	g_engine->termCycl();
}

void termCyclRotCb() {
	g_engine->termCyclRot();
}

void termViewPortListCb() {
	g_engine->termViewPortList();
}

void termSoundMapCb() {
	g_engine->termSoundMap();
}

void initVPGroupCb() {
	g_engine->initVPGroup();
}

void termVPGroupCb() {
	g_engine->termVPGroup();
}

// A free function, so that initViewPort() can store it as a hook in the member's data.
void addRectNoSaveBackCb(byte *viewPort, uint16 value, byte *data) {
	g_engine->addRectNoSaveBack(viewPort, value, data);
}

} // End of namespace Quon
