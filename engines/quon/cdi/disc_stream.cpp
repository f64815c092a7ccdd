// The disc stream layer: real-time files played into the game's buffers. Record maps cut each
// record into buffer-fulls by run-length size lists; the stream player's signals come back as
// buffer, record, trigger, seek and abort callbacks, all inside the heartbeat.

#include <stdarg.h>

#include "common/endian.h"
#include "common/textconsole.h"

#include "quon/cdi/compositor.h"
#include "quon/cdi/devices.h"
#include "quon/quon.h"

namespace Quon {

namespace {

// The head of a record map: counts at 6, 8, 10, the label table at 12, the lists at 16, 20, 24.
const uint32 kMapHeadSize = 28;
const uint32 kLabelSize = 12;
// Of a record's entry the code reads two sector numbers: the one of its map at 4 and the one for a
// preload at 8.
const uint32 kRecordEntrySize = 20;
// Label entry fields.
const uint32 kLabelChannel = 5;
// One byte holds the channel number in its low five bits and flags above them: 0xC3 is channel 3
// with both the MPEG and the loudspeaker bit.
const byte kLabelChannelBits = 0x1F;
const byte kLabelMpeg = 0x40;
const byte kLabelLoudspeaker = 0x80;

// These tables are indexed by kind from 0: video, audio, data. A decoder's kind counts from 1, so
// it must be lowered by one before it is used here.
const uint32 kUnits[3] = { CdiStreamPlayer::kVideoBytes, CdiStreamPlayer::kAudioBytes, CdiStreamPlayer::kDataBytes };
const uint32 kKindReasons[3] = { QuonEngine::kDsReasonVideo, QuonEngine::kDsReasonAudio, QuonEngine::kDsReasonData };
const char *const kHandlerNames[3] = { "dsVideoSignalHandler", "dsAudioSignalHandler", "dsDataSignalHandler" };
const char *const kKindNames[3] = { "video", "audio", "data" };
const uint16 kAborted = CdiStreamPlayer::kErrAborted;

// The first record number of an open file's data record.
uint16 firstRecord(const DsFile *file) {
	// Without a usable data record the answer is 0, and the record number of a label is then taken
	// as the index itself. A null file is allowed, which dsFindLabel relies on.
	if (!file || !file->dataRecord || file->dataRecordSize < 6)
		return 0;
	return READ_BE_UINT16(file->dataRecord + 4);
}

} // End of anonymous namespace

// dsInit registers this with a small index, which bufferFull uses as the place in _dsChannels and
// not as the channel number on the disc.
void dsVideoSignalHandlerCb(int32 channel) {
	if (g_engine)
		g_engine->dsVideoSignalHandler(channel);
}

void dsAudioSignalHandlerCb(int32 channel) {
	if (g_engine)
		g_engine->dsAudioSignalHandler(channel);
}

void dsDataSignalHandlerCb(int32 channel) {
	if (g_engine)
		g_engine->dsDataSignalHandler(channel);
}

void dsPcbSignalHandlerCb(int32 code) {
	if (g_engine)
		g_engine->dsPcbSignalHandler(code);
}

void dsSeekSignalHandlerCb(int32 code) {
	if (g_engine)
		g_engine->dsSeekSignalHandler(code);
}

void dsReadDataSignalHandlerCb(int32 code) {
	if (g_engine)
		g_engine->dsReadDataSignalHandler(code);
}

void dsDefaultDiscErrorCb() {
	if (g_engine)
		g_engine->dsDefaultDiscError();
}

// The reason is merged into the fixed upper bits 0xFB010000 before the game sees it. A callback
// that is not set is skipped, so callers need no test of their own.
void QuonEngine::dsCallback(uint32 reason, DsBufferDone callback, DsBuffer *buffer) {
	if (callback)
		callback(reason | 0xFB010000, buffer);
}

void QuonEngine::dsCallback(uint32 reason, DsCallback callback, uint32 status) {
	if (callback)
		callback(reason | 0xFB010000, status);
}

void QuonEngine::dsCallback(uint32 reason, DsSeekCallback callback, DsStatBlock *block) {
	if (callback)
		callback(reason | 0xFB010000, block);
}

namespace {

// Whether a failed call failed only because a play was aborted.
bool tolerated(const CdiCompositor &compositor) {
	// This looks at the errno alone, so the callers first test that the call returned -1.
	return compositor.getErrno() == kCdiErrNothingToAbort;
}

// Entry 0 leads to 1, 1 to 2 and 2 back to 0. dsPlay needs this at its start because dsFmvPlay may
// have shortened the rings to two.
void linkRings(DsChannel *channels) {
	for (int c = 0; c < QuonEngine::kDsChannels; c++) {
		for (int kind = 0; kind < 3; kind++) {
			for (int k = 0; k < 3; k++)
				channels[c].pcls[kind][k].next = &channels[c].pcls[kind][(k + 1) % 3];
		}
	}
}

// How many sectors a list entry takes of a buffer; an entry that takes none is left without one.
void sizeEntry(QuonEngine &engine, DsPcl *entry, const DsBuffer *buffer, uint32 unit, DsDecoder *decoder, bool ownSizes) {
	uint32 sectors;
	// With own sizes the buffer decides: one that holds three and a half units takes three
	// sectors. Otherwise the next item of the size list is used up, so the calls must come in the
	// order in which the buffers are filled.
	if (ownSizes && buffer->size != 0)
		sectors = buffer->size / unit;
	else
		sectors = (uint32)MAX<int32>(0, engine.dsDecodeSize(decoder));
	// The stream writes sectors x unit bytes into the buffer: a size list asking for more than
	// the buffer holds (a buffer of size 0 too) gives it none.
	if (sectors == 0 || (uint64)sectors * unit > buffer->room)
		entry->buffer = nullptr;
	// The count is stored even for an entry left without a buffer. dsPlay therefore looks at the
	// buffer, not at the count, when it fills the list tables.
	entry->sectors = sectors;
}

} // End of anonymous namespace

void QuonEngine::dsDiscError(const Common::String &fileName) {
	// The name is stored first so that the callback can find out which file failed.
	_dsErrorFile = fileName;
	if (_dsDiscErrorCb)
		_dsDiscErrorCb();
}

void QuonEngine::discReadWarning(const char *format, ...) const {
	// A quit breaks off a read that is still waiting, which says nothing about the disc, so no
	// warning is printed then.
	if (shouldQuit())
		return;
	va_list va;
	va_start(va, format);
	const Common::String message = Common::String::vformat(format, va);
	va_end(va);
	warning("%s", message.c_str());
}

int32 QuonEngine::dsPreinit() {
	_dsPal = _palMode;
	// Codes that dsFmvIntercept finds to be neither video nor audio events go here until
	// dsPostterm clears it.
	_dsSignalForwarder = dispatchSignalCb;
	return 0;
}

int32 QuonEngine::dsPostinit() {
	return 0;
}

void QuonEngine::dsPreterm() {
}

void QuonEngine::dsPostterm() {
	_dsSignalForwarder = nullptr;
}

// Each step stores what it got, and a failure leaves the loops and runs dsTerm, which frees just
// the codes that are not 0. A code of 0 therefore stands for "none" throughout.
int32 QuonEngine::dsInit(int32 videoCount, int32 audioCount, int32 dataCount) {
	_dsPcb.videoList = _dsVideoTable;
	_dsPcb.audioList = _dsAudioTable;
	_dsPcb.dataList = _dsDataTable;
	_dsInitialized = 1;
	_dsDiscErrorCb = dsDefaultDiscErrorCb;
	dsPreinit();

	const int32 counts[3] = { videoCount, audioCount, dataCount };
	const SignalHandler handlers[3] = { dsVideoSignalHandlerCb, dsAudioSignalHandlerCb, dsDataSignalHandlerCb };
	int32 *codes[3] = { _dsVideoCodes, _dsAudioCodes, _dsDataCodes };
	bool failed = false;
	for (int kind = 0; kind < 3 && !failed; kind++) {
		// Three codes a kind are the limit. A play that needs more of them than were asked for
		// here is refused by dsPlay.
		if (counts[kind] < 0 || counts[kind] > 3) {
			failed = true;
			break;
		}
		for (int32 k = 0; k < counts[kind] && !failed; k++) {
			codes[kind][k] = dsAllocSignal(handlers[kind], k);
			failed = codes[kind][k] == 0;
		}
	}
	const SignalHandler own[3] = { dsPcbSignalHandlerCb, dsSeekSignalHandlerCb, dsReadDataSignalHandlerCb };
	int32 *ownCodes[3] = { &_dsPcbCode, &_dsSeekCode, &_dsReadCode };
	for (int i = 0; i < 3 && !failed; i++) {
		*ownCodes[i] = dsAllocSignal(own[i], 0);
		failed = *ownCodes[i] == 0;
	}
	if (!failed) {
		// bufferFull ignores a channel that does not carry this tag.
		for (int c = 0; c < kDsChannels; c++)
			_dsChannels[c].tag = kTagChannel;
		linkRings(_dsChannels);
		failed = dsFmvInit() == -1;
	}
	if (failed) {
		dsTerm();
		return -1;
	}
	// The block starts out as ended, since nothing is playing yet.
	_dsPcb.status = DsPcb::kStatusEnded;
	dsPostinit();
	return 0;
}

// This must also work after an init that failed partway, so it frees only codes that are set and
// zeroes them, which keeps a second call from freeing them twice.
int32 QuonEngine::dsTerm() {
	dsPreterm();
	dsFmvTerm();
	int32 *codes[3] = { _dsVideoCodes, _dsAudioCodes, _dsDataCodes };
	for (int kind = 0; kind < 3; kind++) {
		for (int k = 0; k < 4; k++) {
			if (codes[kind][k] != 0)
				dsFreeSignal(codes[kind][k]);
			codes[kind][k] = 0;
		}
	}
	int32 *ownCodes[3] = { &_dsPcbCode, &_dsSeekCode, &_dsReadCode };
	for (int32 *code : ownCodes) {
		if (*code != 0)
			dsFreeSignal(*code);
		*code = 0;
	}
	_dsRecordCb = nullptr;
	_dsTriggerCb = nullptr;
	_dsAbortCb = nullptr;
	_dsErrorCb = nullptr;
	_dsSeekCb = nullptr;
	_dsPlayFlags = 0;
	dsPostterm();
	_dsInitialized = 0;
	return 0;
}

// The data record goes into the caller's memory and the file keeps the pointer, so that memory
// must outlive the use of the file. Nothing here copies or frees it.
int32 QuonEngine::dsOpen(DsFile *file, const Common::String &name, int32 ignored, byte *dataRecord, uint32 sectors) {
	(void)ignored;
	int32 path = osOpen(name, 1);
	if (path == -1) {
		dsDiscError(name);
		if (!tolerated(*_cdiCompositor))
			return -1;
	}
	if (dsReadDataRecord(path, 0, dataRecord, sectors) == -1) {
		// The path is closed again when the data record cannot be read, as the caller gets no path
		// back to close.
		if (path != -1)
			osClose(path);
		return -1;
	}
	// No record map is loaded yet, so dsFindLabel fails for this file until dsReadRtrMap has
	// stored one.
	for (int i = 0; i < kDsRecordMaps; i++) {
		file->maps[i] = nullptr;
		file->mapSizes[i] = 0;
	}
	file->tag = kTagFile;
	file->path = (int16)path;
	file->dataRecord = dataRecord;
	// The number of bytes really read becomes the bound for later accesses. It must be taken now,
	// because _dsReadPcl is shared and the next read clears it.
	file->dataRecordSize = _dsReadPcl.stored;
	return path;
}

// A blocking read made from the stream player: a play of one record with a single data entry on
// channel 0, whose signal ends the wait below. The list entry and control block are shared
// members, so one such read can run at a time.
int32 QuonEngine::dsReadDataRecord(int32 path, uint32 sector, byte *buffer, uint32 sectors) {
	_dsReadPcl = DsPcl();
	_dsReadPcl.buffer = buffer;
	_dsReadPcl.sectors = sectors;
	for (DsPcl *&entry : _dsReadTable)
		entry = nullptr;
	_dsReadTable[0] = &_dsReadPcl;
	// 0 stands for "still reading", so it has to be reset before the play starts, or the loop
	// would return the result of the read before.
	_dsReadStatus = 0;
	_dsReadPcb = DsPcb();
	_dsReadPcb.signal = (uint16)_dsReadCode;
	_dsReadPcb.records = 1;
	_dsReadPcb.channels = 1;
	_dsReadPcb.dataList = _dsReadTable;

	osLseek(path, (int32)(sector * CdiStreamPlayer::kSeekUnit), 0);
	if (_cdiStreamPlayer->ssPlay(path, &_dsReadPcb) == -1) {
		dsDiscError(_cdiStreamPlayer->fileName(path));
		if (!tolerated(*_cdiCompositor))
			return -1;
	}
	for (;;) {
		if (_dsReadStatus != 0) {
			if (_dsReadStatus < 0) {
				dsDiscError(_cdiStreamPlayer->fileName(path));
				return -1;
			}
			return 0;
		}
		// The signal that ends the wait is delivered from in here. Without this call _dsReadStatus
		// would stay 0 and the loop would never end.
		pumpSignals();
		if (shouldQuit()) {
			// The caller's buffer is given up: no later heartbeat may write into it.
			_cdiStreamPlayer->ssAbort(path);
			_dsReadTable[0] = nullptr;
			return -1;
		}
	}
}

void QuonEngine::dsReadDataSignalHandler(int32 code) {
	(void)code;
	// Read as signed, a status with its top bit set becomes negative, which the wait loop takes as
	// a failure: 0x8000 turns into -32768. Another value that is not 0 means success.
	_dsReadStatus = (int16)_dsReadPcb.status;
}

int32 QuonEngine::dsReadRtrMap(DsFile *file, int32 record, byte *buffer, uint32 sectors, bool preload) {
	int16 index = (int16)(record & 0xFFFF);
	if (index < 0 || index >= kDsRecordMaps) {
		warning("QuonEngine::dsReadRtrMap(): The record index %d is out of range", index);
		return -1;
	}
	const byte *record0 = file->dataRecord;
	// The table's offset stands at 12. With a table at 64, record 2 starts at 64 + 2 * 20 = 104
	// and needs 124 bytes. The sum is 64 bits wide so that a large offset cannot wrap. For a
	// record shorter than 16 bytes the all-ones value wraps to 19 in the check below, which is
	// still past its end.
	uint64 at = file->dataRecordSize >= 16 ? (uint64)READ_BE_UINT32(record0 + 12) + kRecordEntrySize * (uint32)index : ~0ull;
	if (at + kRecordEntrySize > file->dataRecordSize) {
		Common::fileWarning(_cdiStreamPlayer->fileName(file->path),
		                    "QuonEngine::dsReadRtrMap(): The record %d is not in the record table", index);
		return -1;
	}
	uint32 sector = READ_BE_UINT32(record0 + at + (preload ? 8 : 4));
	if (dsReadDataRecord(file->path, sector, buffer, sectors) == -1)
		return -1;
	// The map is entered only after a complete read. The file borrows the caller's buffer, which
	// must stay valid until dsDumpRtrMap drops it or another map replaces it.
	file->maps[index] = buffer;
	file->mapSizes[index] = _dsReadPcl.stored;
	return 0;
}

int32 QuonEngine::dsLoadRtrMap(DsFile *file, int32 record, byte *buffer, uint32 sectors) {
	return dsReadRtrMap(file, record, buffer, sectors, false) == -1 ? -1 : 0;
}

int32 QuonEngine::dsPreloadRtrMap(DsFile *file, int32 record, byte *buffer, uint32 sectors) {
	return dsReadRtrMap(file, record, buffer, sectors, true) == -1 ? -1 : 0;
}

int32 QuonEngine::dsDumpRtrMap(DsFile *file, int32 record) {
	int16 index = (int16)(record & 0xFFFF);
	if (index >= 0 && index < kDsRecordMaps && file->maps[index]) {
		// The start of the map is wiped in the caller's buffer, provided it holds at least four
		// bytes. The memory itself is not freed, as it belongs to the caller.
		if (file->mapSizes[index] >= 4)
			WRITE_BE_UINT32(file->maps[index], 0);
		file->maps[index] = nullptr;
		file->mapSizes[index] = 0;
	} else {
		warning("QuonEngine::dsDumpRtrMap(): The record %d is not loaded", index);
	}
	return 0;
}

// The high half of a label is the record number, the low half its entry in that record's label
// table. With first record 5, label 0x00070003 means map 2, entry 3. The pointer returned leads
// into the map's buffer and is good only as long as that buffer is.
const byte *QuonEngine::dsFindLabel(DsFile *file, uint32 label) {
	// A record number below the first one comes out negative as a signed 16-bit value and is
	// rejected.
	int16 index = (int16)(uint16)((label >> 16) - firstRecord(file));
	if (!file || index < 0 || index >= kDsRecordMaps || !file->maps[index]) {
		Common::fileWarning(file ? _cdiStreamPlayer->fileName(file->path) : Common::String(),
		                    "QuonEngine::dsFindLabel(): The record %d of the label 0x%08X is not loaded", index, label);
		return nullptr;
	}
	const byte *map = file->maps[index];
	const uint32 size = file->mapSizes[index];
	int64 at = -1;
	if (size >= kMapHeadSize)
		at = (int64)READ_BE_UINT32(map + 12) + (int64)kLabelSize * (int16)(label & 0xFFFF);
	if (at < 0 || at + kLabelSize > size) {
		Common::fileWarning(_cdiStreamPlayer->fileName(file->path),
		                    "QuonEngine::dsFindLabel(): The label 0x%08X lies outside of its record map", label);
		return nullptr;
	}
	return map + at;
}

// The map and entry must come from dsFindLabel, which has checked that the map's head and the
// entry are complete. The decoder's path must be set before this call, since the warnings in
// dsDecodeNext use it.
int32 QuonEngine::dsDecodeInit(const byte *map, uint32 mapSize, const byte *entry, DsDecoder *decoder, int32 kind) {
	decoder->tag = kTagDecoder;
	decoder->kind = (byte)kind;
	decoder->mpeg = (entry[kLabelChannel] & kLabelMpeg) ? 1 : 0;
	decoder->end = map + mapSize;
	decoder->runLeft = 0;
	decoder->listLeft = 0;
	// With the cursor at the end and no items left the decoder yields 0, which is how it stays for
	// a kind out of range.
	decoder->cursor = decoder->end;
	// An MPEG label holds stream numbers and control bytes where others hold skip counts, so these
	// fields must not be decoded as such.
	if (decoder->mpeg || kind < 1 || kind > 3)
		return 0;
	// Kinds 1, 2 and 3 find their item count at 6, 8 and 10 and their list offset at 16, 20 and
	// 24. The skip count stands in the label entry at 6, 8 and 10.
	decoder->listLeft = (int16)READ_BE_UINT16(map + 4 + 2 * kind);
	uint32 list = READ_BE_UINT32(map + 12 + 4 * kind);
	// A list offset past the map is replaced by the end of the map, where dsDecodeNext stops
	// before it reads a byte.
	dsDecodeNext(list < mapSize ? map + list : decoder->end, (int16)READ_BE_UINT16(entry + 4 + 2 * kind), decoder);
	return 0;
}

// Moves to the item a label starts at. For the list 02 05 06 07 FE 04 with six items and a skip of
// 4, the first run takes 3, the second is entered with 1 left to skip, and two repeats of 04
// remain.
int32 QuonEngine::dsDecodeNext(const byte *list, int16 skip, DsDecoder *decoder) {
	// A skip of -1 means that the label has nothing of this kind, so the list is empty and no
	// warning is given.
	if (skip == -1) {
		decoder->listLeft = 0;
		return 0;
	}
	// Any other count past 32767 skips more than a list can hold.
	if (skip < 0) {
		Common::fileWarning(_cdiStreamPlayer->fileName(decoder->path),
		                    "QuonEngine::dsDecodeNext(): The label skips more items than the list holds");
		decoder->listLeft = 0;
		return 0;
	}
	const byte *header = list;
	int16 run = 0;
	for (;;) {
		if (decoder->listLeft <= 0 && skip > 0) {
			Common::fileWarning(_cdiStreamPlayer->fileName(decoder->path),
			                    "QuonEngine::dsDecodeNext(): The label skips more items than the list holds");
			decoder->listLeft = 0;
			return 0;
		}
		if (header >= decoder->end) {
			decoder->listLeft = 0;
			return 0;
		}
		int8 h = (int8)*header;
		decoder->literal = h >= 0 ? 1 : 0;
		// A header from 0 up announces h + 1 separate values, so 02 means three. A negative one
		// announces 1 - h repeats of the single value after it, so FE, which is -2, means three as
		// well.
		run = h >= 0 ? (int16)(h + 1) : (int16)(1 - h);
		decoder->cursor = header + 1;
		if (skip < run)
			break;
		decoder->listLeft -= run;
		skip -= run;
		// The next header lies behind the values of a literal run, or behind the one stored value
		// of a repeat.
		header = decoder->cursor + (decoder->literal ? run : 1);
	}
	decoder->listLeft -= skip;
	decoder->runLeft = (int16)(run - skip);
	// In a repeated run the cursor stays on its value, since each remaining item reads the same
	// byte.
	if (decoder->literal)
		decoder->cursor += skip;
	return 0;
}

int32 QuonEngine::dsDecodeSize(DsDecoder *decoder) {
	// An MPEG channel has no size list, so each of its buffers takes one sector.
	if (decoder->mpeg)
		return 1;
	if (decoder->listLeft <= 0)
		return 0;
	if (decoder->runLeft <= 0) {
		// The next header follows the repeated value, or the last literal.
		const byte *header = decoder->literal ? decoder->cursor : decoder->cursor + 1;
		// A list cut short by the end of its map counts as finished, so this call and the
		// following ones give 0.
		if (header >= decoder->end) {
			decoder->listLeft = 0;
			return 0;
		}
		int8 h = (int8)*header;
		decoder->literal = h >= 0 ? 1 : 0;
		decoder->runLeft = h >= 0 ? (int16)(h + 1) : (int16)(1 - h);
		decoder->cursor = header + 1;
	}
	if (decoder->cursor >= decoder->end) {
		decoder->listLeft = 0;
		return 0;
	}
	// Both counters go down together. listLeft ends the list even if the last run would hold more
	// items.
	decoder->runLeft--;
	decoder->listLeft--;
	// A literal moves the cursor on, a repeat leaves it, which is why the header position above
	// depends on the kind of run.
	return decoder->literal ? *decoder->cursor++ : *decoder->cursor;
}

int32 QuonEngine::dsNextBufferSize(DsDecoder *decoder) {
	if (decoder->kind < 1 || decoder->kind > 3)
		return -1;
	return dsDecodeSize(decoder) * (int32)kUnits[decoder->kind - 1];
}

int32 QuonEngine::dsBufferSize(DsFile *file, uint32 label, int32 kind, int32 n, DsDecoder *decoderOut) {
	const byte *entry = dsFindLabel(file, label);
	if (!entry)
		return -1;
	uint16 index = (uint16)((label >> 16) - firstRecord(file));
	if (index >= kDsRecordMaps) {
		warning("QuonEngine::dsBufferSize(): The record index %u is out of range", index);
		return -1;
	}
	// The sizes are counted on a decoder of its own, so asking for them does not disturb a channel
	// that is playing.
	DsDecoder decoder;
	decoder.path = file->path;
	dsDecodeInit(file->maps[index], file->mapSizes[index], entry, &decoder, kind);
	int32 size = 0;
	// n counts from 0, so n = 2 decodes three items and returns the third. The decoder handed out
	// stands behind that item, ready for the next one.
	for (int32 i = 0; i <= n; i++)
		size = dsNextBufferSize(&decoder);
	if (decoderOut)
		*decoderOut = decoder;
	return size;
}

int32 QuonEngine::dsSetupChannel(DsFile *file, uint32 label, DsChannel *channel) {
	const byte *entry = dsFindLabel(file, label);
	if (!entry)
		return -1;
	uint16 index = (uint16)((label >> 16) - firstRecord(file));
	if (index >= kDsRecordMaps) {
		warning("QuonEngine::dsSetupChannel(): The record index %u is out of range", index);
		return -1;
	}
	channel->number = entry[kLabelChannel] & kLabelChannelBits;
	// The label stays a pointer into the record map. dsPlay and dsFmvPlay read it later, so the
	// map must stay loaded until then.
	channel->label = entry;
	for (int kind = 1; kind <= 3; kind++) {
		// The path goes in first because decoding the label may already print a warning with the
		// file's name.
		channel->decoders[kind - 1].path = file->path;
		dsDecodeInit(file->maps[index], file->mapSizes[index], entry, &channel->decoders[kind - 1], kind);
	}
	return 0;
}

int32 QuonEngine::dsSeek(DsFile *file, int32 count, const uint32 *labels) {
	if (count >= 5) {
		warning("QuonEngine::dsSeek(): %d labels are more than the channels available", count);
		return -1;
	}
	_dsPcb.signal = (uint16)_dsPcbCode;
	_dsPcb.status = 0;
	_dsPcb.channels = 0;
	_dsPcb.audioChannels = 0;
	uint32 start = 0;
	for (int32 i = 0; i < count; i++) {
		const byte *entry = dsFindLabel(file, labels[i]);
		if (!entry)
			return -1;
		// The channels are interleaved on the disc, so the play has to start at the lowest sector
		// among its labels. With labels at 900 and 640 it starts at 640.
		uint32 sector = READ_BE_UINT32(entry);
		if (start == 0 || sector < start)
			start = sector;
		byte number = entry[kLabelChannel] & kLabelChannelBits;
		// The masks go by the number on the disc: channels 1 and 3 give 0x0A.
		_dsPcb.channels |= 1u << number;
		if (entry[kLabelChannel] & kLabelLoudspeaker)
			_dsPcb.audioChannels |= (uint16)(1u << number);
		// The channel slot follows the order of the labels, not the disc number. dsPlay pairs slot
		// i with buffer set i, so both arrays must be in the same order.
		if (dsSetupChannel(file, labels[i], &_dsChannels[i]) == -1)
			return -1;
	}
	if (_dsPlayFlags & kDsChannelZero)
		_dsPcb.channels |= 1;
	int32 result;
	const int32 offset = (int32)(start * CdiStreamPlayer::kSeekUnit);
	// With a seek callback set, the seek reports back through dsSeekSignalHandler. Without one a
	// plain position change is enough.
	if (!_dsSeekCb) {
		result = osLseek(file->path, offset, 0);
	} else {
		_dsSeekStatus.status = 0;
		_dsSeekStatus.signal = (uint16)_dsSeekCode;
		result = _cdiStreamPlayer->ssSeek(file->path, offset, &_dsSeekStatus);
	}
	if (result == -1 && !tolerated(*_cdiCompositor))
		return -1;
	// dsPlay and dsAbort refuse to work until a seek has got this far.
	_dsCurrentFile = file;
	_dsChannelCount = count;
	return 0;
}

// Expects the channels, masks and position that dsSeek left. It loads up to three buffers of each
// chain into the list entries, enters them in the tables by channel number, and then starts the
// MPEG devices and the disc.
int32 QuonEngine::dsPlay(DsBufferSet **sets, int32 records) {
	linkRings(_dsChannels);
	_dsPcb.records = records;
	// Both counts start equal. dsPcbSignalHandler recognizes a finished record by their
	// difference.
	_dsRecordsLeft = records;
	DsPcl **tables[3] = { _dsVideoTable, _dsAudioTable, _dsDataTable };
	const int tableSizes[3] = { 32, 16, 32 };
	for (int kind = 0; kind < 3; kind++) {
		for (int i = 0; i < tableSizes[kind]; i++)
			tables[kind][i] = nullptr;
	}
	_dsMpegChannel = -1;
	// No channel keeps the buffers of an earlier play in progress.
	for (DsChannel &channel : _dsChannels) {
		for (int kind = 0; kind < 3; kind++) {
			channel.current[kind] = nullptr;
			channel.buffer[kind] = nullptr;
			channel.nextBuffer[kind] = nullptr;
		}
	}
	if (!_dsCurrentFile) {
		_cdiCompositor->setErrno(kCdiErrBadPath);
		return -1;
	}

	const int32 *codes[3] = { _dsVideoCodes, _dsAudioCodes, _dsDataCodes };
	int given[3] = { 0, 0, 0 };
	const bool ownSizes = (_dsPlayFlags & kDsBufferSizes) != 0;
	for (int32 c = 0; c < _dsChannelCount; c++) {
		DsChannel &channel = _dsChannels[c];
		DsBufferSet *set = sets ? sets[c] : nullptr;
		for (int kind = 0; kind < 3; kind++) {
			for (DsPcl &entry : channel.pcls[kind]) {
				entry.signal = 0;
				entry.flags = 0;
				entry.stored = 0;
				entry.buffer = nullptr;
				entry.spare2 = 0;
			}
		}
		if (channel.label && (channel.label[kLabelChannel] & kLabelMpeg)) {
			// Only one MPEG channel is possible, and both devices must have been opened by
			// dsFmvInit.
			if (_dsMpegVideoPath < 0 || _dsMpegAudioPath < 0 || _dsMpegChannel != -1)
				return -1;
			_dsMpegChannel = c;
		}
		for (int kind = 0; kind < 3; kind++) {
			DsBuffer *first = set ? set->chains[kind] : nullptr;
			if (!first)
				continue;
			channel.buffer[kind] = first;
			channel.current[kind] = &channel.pcls[kind][0];
			DsPcl *entry = channel.current[kind];
			DsBuffer *buffer = first;
			for (int j = 0; j < 3 && buffer; j++) {
				// The tag is set by dsBufferInit, so a buffer that did not go through it stops the
				// play here.
				if (buffer->tag != kTagBuffer)
					return -1;
				// Entries of the MPEG channel keep signal 0, since that channel reports through
				// dsFmvIntercept.
				if (c != _dsMpegChannel) {
					entry->signal = (uint16)codes[kind][given[kind]];
					if (entry->signal == 0)
						return -1;
				}
				entry->buffer = buffer->data;
				sizeEntry(*this, entry, buffer, kUnits[kind], &channel.decoders[kind], ownSizes);
				// Audio read into buffers sized by the game goes to the game alone, so the channel
				// is taken off the loudspeaker mask that dsSeek built.
				if (kind == 1 && ownSizes)
					_dsPcb.audioChannels &= (uint16)~(1u << channel.number);
				entry = entry->next;
				buffer = buffer->next;
			}
			// This is the fourth buffer, the first one to be loaded when an entry comes free. In a
			// ring of A, B and C it is A again, and for a chain of three or fewer it is null.
			channel.nextBuffer[kind] = buffer;
			given[kind]++;
			// Channel numbers go up to 31, but the audio table has 16 entries.
			if (channel.number >= tableSizes[kind]) {
				warning("QuonEngine::dsPlay(): The channel number %d has no audio list entry", channel.number);
				continue;
			}
			// The player finds a list by disc channel number. A channel whose first buffer was
			// refused by sizeEntry gets no list.
			tables[kind][channel.number] = channel.current[kind]->buffer ? channel.current[kind] : nullptr;
		}
	}
	_dsPcb.status = 0;
	_dsPcb.signal = (uint16)_dsPcbCode;
	// The devices are started before the disc, so that they are ready when the first MPEG sector
	// arrives.
	if (_dsMpegChannel != -1 && dsFmvPlay() == -1) {
		dsDiscError(_cdiStreamPlayer->fileName(_dsCurrentFile->path));
		if (!tolerated(*_cdiCompositor))
			return -1;
	}
	if (_cdiStreamPlayer->ssPlay(_dsCurrentFile->path, &_dsPcb) == -1) {
		dsDiscError(_cdiStreamPlayer->fileName(_dsCurrentFile->path));
		if (!tolerated(*_cdiCompositor))
			return -1;
	}
	_dsPlaying = 1;
	return 0;
}

int32 QuonEngine::dsAbort() {
	if (!_dsCurrentFile) {
		_cdiCompositor->setErrno(kCdiErrBadPath);
		return -1;
	}
	if (_cdiStreamPlayer->ssAbort(_dsCurrentFile->path) == -1 && !tolerated(*_cdiCompositor))
		return -1;
	return 0;
}

int32 QuonEngine::dsClose(DsFile *file) {
	if (osClose(file->path) == -1 && !tolerated(*_cdiCompositor))
		return -1;
	file->tag = 0;
	return 0;
}

int32 QuonEngine::dsAudioDisable(uint32 label) {
	const byte *entry = dsFindLabel(_dsCurrentFile, label);
	if (!entry)
		return -1;
	// dsSeek rebuilds this mask, so the call has to come after the seek and before the play it is
	// meant for.
	_dsPcb.audioChannels &= (uint16)~(1u << (entry[kLabelChannel] & kLabelChannelBits));
	return 0;
}

// The memory stays the caller's and is not cleared. Passing an earlier buffer as next closes a
// ring that plays on without running out.
void QuonEngine::dsBufferInit(DsBuffer *buffer, DsBuffer *next, byte *memory, uint32 size, DsBufferDone callback,
                              uint32 value) {
	buffer->tag = kTagBuffer;
	buffer->next = next;
	buffer->data = memory;
	buffer->size = size;
	buffer->room = size;
	buffer->done = callback;
	buffer->user = value;
	buffer->status = 0;
	buffer->coding = 0;
}

void QuonEngine::dsBufferSetInit(DsBufferSet *set, DsBuffer *video, DsBuffer *audio, DsBuffer *data) {
	set->tag = kTagBufferSet;
	// The order of the chains is the kind order that dsPlay and bufferFull index by: video, audio,
	// data.
	set->chains[0] = video;
	set->chains[1] = audio;
	set->chains[2] = data;
}

namespace {

// A full buffer of a kind on channel k: handed to the game, its list entry reloaded with the
// buffer three places on.
void bufferFull(QuonEngine &engine, int kind, int32 k) {
	if (k < 0 || k >= QuonEngine::kDsChannels) {
		warning("QuonEngine::%s(): The channel index %d is out of range", kHandlerNames[kind], k);
		return;
	}
	DsChannel &channel = engine._dsChannels[k];
	if (channel.tag != kTagChannel)
		return;
	DsPcl *entry = channel.current[kind];
	DsBuffer *buffer = channel.buffer[kind];
	if (!entry || !buffer) {
		warning("QuonEngine::%s(): The channel %d has no %s buffer in progress", kHandlerNames[kind], k, kKindNames[kind]);
		return;
	}
	// The result has to be copied before the entry is cleared for its next buffer, or the game
	// would see the empty fields.
	buffer->status = entry->flags;
	buffer->coding = entry->coding;
	DsBuffer *next = channel.nextBuffer[kind];
	// With a chain of A, B, C and D, the entry of A takes D once A is full. When B is full nothing
	// is left, so its entry loses its buffer.
	if (next) {
		entry->flags = 0;
		entry->stored = 0;
		entry->buffer = next->data;
		sizeEntry(engine, entry, next, kUnits[kind], &channel.decoders[kind], (engine._dsPlayFlags & QuonEngine::kDsBufferSizes) != 0);
		channel.nextBuffer[kind] = next->next;
	} else {
		entry->buffer = nullptr;
	}
	// The entry has been reloaded by now, so the list can go on while the game works. The buffer's
	// next pointer is read after the callback, so a change the callback makes to it counts.
	QuonEngine::dsCallback(kKindReasons[kind], buffer->done, buffer);
	channel.current[kind] = entry->next;
	channel.buffer[kind] = buffer->next;
}

} // End of anonymous namespace

void QuonEngine::dsVideoSignalHandler(int32 channel) {
	bufferFull(*this, 0, channel);
}

void QuonEngine::dsAudioSignalHandler(int32 channel) {
	bufferFull(*this, 1, channel);
}

void QuonEngine::dsDataSignalHandler(int32 channel) {
	bufferFull(*this, 2, channel);
}

void QuonEngine::dsPcbSignalHandler(int32 code) {
	(void)code;
	// The missing bits are worked out in a copy, so the block itself keeps the status the player
	// gave it.
	uint16 s = _dsPcb.status;
	// The player lowers the count in the block when a record is done. With 3 left here and 2 there
	// a record has ended, and the decrement below makes them equal again.
	if (!(s & 0x01) && _dsRecordsLeft != _dsPcb.records)
		s |= 0x01;
	// After an abort the block's signal field holds the error code in place of the signal number.
	if (!(s & DsPcb::kStatusFailed) && _dsPcb.signal == kAborted)
		s |= DsPcb::kStatusFailed;
	if ((s & DsPcb::kStatusEnded) && !(s & DsPcb::kStatusFailed) && _dsPcb.records != 0) {
		// The file ended before its records did.
		_dsPcb.signal = kAborted;
		s |= DsPcb::kStatusFailed;
	}
	// A signal with none of the known causes is taken as a trigger.
	if (!(s & (DsPcb::kStatusFailed | DsPcb::kStatusEnded | 0x80 | 0x10 | 0x01)))
		s |= 0x10;
	if (s & 0x10)
		dsCallback(kDsReasonTrigger, _dsTriggerCb, s);
	if (s & 0x01) {
		_dsRecordsLeft--;
		// With kDsLastRecordOnly set, a play of three records gives one callback, after the third,
		// while without it there are three.
		if (_dsRecordsLeft == 0 || !(_dsPlayFlags & kDsLastRecordOnly))
			dsCallback(kDsReasonRecord, _dsRecordCb, s);
		if (_dsRecordsLeft == 0)
			_dsPlaying = 0;
	}
	if (s & DsPcb::kStatusFailed) {
		// An abort and a disc error share one reason code but have separate callbacks. Only the
		// error also reports the file.
		if (_dsPcb.signal == kAborted) {
			dsCallback(kDsReasonAbort, _dsAbortCb, s);
		} else {
			dsDiscError(_dsCurrentFile ? _cdiStreamPlayer->fileName(_dsCurrentFile->path) : Common::String());
			dsCallback(kDsReasonAbort, _dsErrorCb, s);
		}
		_dsPlaying = 0;
	}
	// An abort or an error stops the video at once; at the end of the data it runs out first.
	if (!_dsPlaying && _dsMpegActive) {
		if (s & DsPcb::kStatusFailed)
			dsFmvAbort();
		else
			dsFmvPlayEnded();
	}
}

void QuonEngine::dsSeekSignalHandler(int32 code) {
	(void)code;
	dsCallback(kDsReasonSeek, _dsSeekCb, &_dsSeekStatus);
}

} // End of namespace Quon
