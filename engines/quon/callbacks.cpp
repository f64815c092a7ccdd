/*
 * Brings the current member's fields from big-endian archive order into host order, in place. The
 * methods work on _curMember and leave it alone when it has no data, so they can follow a load
 * that failed. On a little-endian host a second run would swap the fields back, so each conversion
 * must run once a load. The free functions at the end forward to g_engine, which lets callback
 * tables hold them.
 */
#include "common/endian.h"

#include "quon/quon.h"

namespace Quon {

QUONCallback QuonEngine::_defaultTypeLoadCallbacks[kDefaultTableSize];
QUONCallback QuonEngine::_defaultTypeFreeCallbacks[kDefaultTableSize];
QUONCallback QuonEngine::_defaultMemberLoadCallbacks[kDefaultTableSize];
QUONCallback QuonEngine::_defaultMemberFreeCallbacks[kDefaultTableSize];
QUONCallback QuonEngine::_defaultGroupLoadCallbacks[kDefaultTableSize];
QUONCallback QuonEngine::_defaultGroupFreeCallbacks[kDefaultTableSize];

namespace {

// Brings the big-endian 16-bit field at offset into host order, when it lies in the member.
void swapWordAt(QUONMemberEntry &m, uint32 offset) {
	if (offset + 2 <= m.size)
		WRITE_UINT16(m.data + offset, READ_BE_UINT16(m.data + offset));
}

} // End of anonymous namespace

void QuonEngine::swapAllWords() {
	QUONMemberEntry *m = _curMember;
	if (!m || !m->data)
		return;
	// An odd last byte stays as it is: 7 bytes hold 3 words.
	int16 count = (int16)(m->size / 2);
	for (int i = 0; i < count; i++)
		swapWordAt(*m, i * 2);
}

void QuonEngine::swapAllLongs() {
	QUONMemberEntry *m = _curMember;
	if (!m || !m->data)
		return;
	int16 count = (int16)(m->size / 4);
	for (int i = 0; i < count; i++)
		WRITE_UINT32(m->data + i * 4, READ_BE_UINT32(m->data + i * 4));
}

void QuonEngine::swapWords(const uint32 *offsets, int count) {
	QUONMemberEntry *m = _curMember;
	if (!m || !m->data)
		return;
	for (int i = 0; i < count; i++)
		swapWordAt(*m, offsets[i]);
}

void QuonEngine::swapPicHeader() {
	static const uint32 offsets[] = { 2, 4 };
	swapWords(offsets, 2);
}

// Four words at 0 to 6, then four references at 8 to 20. Each field is checked by itself: a member
// of 16 bytes gets its words and the references at 8 and 12.
void QuonEngine::swapAndResolvePicDesc() {
	QUONMemberEntry *m = _curMember;
	if (!m || !m->data)
		return;
	for (uint32 i = 0; i < 4; i++) {
		if (8 + 4 * i + 4 <= m->size)
			resolveIt(m->data + 8 + 4 * i);
		swapWordAt(*m, 2 * i);
	}
}

void QuonEngine::swapFirstWord() {
	static const uint32 offsets[] = { 0 };
	swapWords(offsets, 1);
}

void QuonEngine::swapFirstTwoWords() {
	static const uint32 offsets[] = { 0, 2 };
	swapWords(offsets, 2);
}

void QuonEngine::swapFirstFourWords() {
	static const uint32 offsets[] = { 0, 2, 4, 6 };
	swapWords(offsets, 4);
}

void QuonEngine::swapSpriteHeader() {
	static const uint32 offsets[] = { 0, 6, 8, 10, 12, 22 };
	swapWords(offsets, 6);
	QUONMemberEntry *m = _curMember;
	if (!m || !m->data || m->size < kPictureHeaderSize)
		return;
	// Tested after the swap, since pictureWord() reads host order. A picture without pixels of its
	// own has them right behind its header; for the others the pointer stored while loading must
	// stay.
	if (!(pictureWord(m->data, 0) & kPictureOwnPixels))
		setResolvedPtr(m->data, 18, m->data + kPictureHeaderSize);
}

void QuonEngine::freeSpriteCleanUp() {
}

void noOpCb() {
}

void swapAllWordsCb() {
	g_engine->swapAllWords();
}

void swapAllLongsCb() {
	g_engine->swapAllLongs();
}

void swapPicHeaderCb() {
	g_engine->swapPicHeader();
}

void swapAndResolvePicDescCb() {
	g_engine->swapAndResolvePicDesc();
}

void swapFirstWordCb() {
	g_engine->swapFirstWord();
}

void swapFirstTwoWordsCb() {
	g_engine->swapFirstTwoWords();
}

void swapFirstFourWordsCb() {
	g_engine->swapFirstFourWords();
}

void swapSpriteHeaderCb() {
	g_engine->swapSpriteHeader();
}

void freeSpriteCleanUpCb() {
	g_engine->freeSpriteCleanUp();
}

} // End of namespace Quon
