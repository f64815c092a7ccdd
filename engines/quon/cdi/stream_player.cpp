// The player's disc drive: real-time files kept as raw 2352-byte sectors, opened as paths and
// played at the disc's speed. Each sector's subheader decides where its user data goes.

#include "common/file.h"
#include "common/path.h"
#include "common/stream.h"
#include "common/system.h"
#include "common/textconsole.h"

#include "quon/cdi/devices.h"
#include "quon/quon.h"

namespace Quon {

namespace {

// Offsets in a raw sector.
const uint32 kModeOffset = 15;
const uint32 kFileOffset = 16;
const uint32 kChannelOffset = 17;
const uint32 kSubModeOffset = 18;
const uint32 kCodingOffset = 19;

// A sector with none of these bits has no user data to pass on; processSector() still heeds its
// end and trigger bits.
const byte kTypeBits = CdiStreamPlayer::kVideo | CdiStreamPlayer::kAudio | CdiStreamPlayer::kData;

// Mode 2 with both subheader copies equal.
bool validSubheader(const byte *sector) {
	if (sector[kModeOffset] != 2)
		return false;
	for (int i = 0; i < 4; i++) {
		if (sector[kFileOffset + i] != sector[kFileOffset + 4 + i])
			return false;
	}
	return true;
}

} // End of anonymous namespace

// A code that finds the list full is dropped. Collecting codes here lets processSector() finish
// with the control blocks before advance() calls the signal handler.
void CdiStreamPlayer::SignalList::add(int32 code) {
	if (count < (int)ARRAYSIZE(codes))
		codes[count++] = code;
}

CdiStreamPlayer::CdiStreamPlayer(CdiCompositor *compositor, CdiAudio *audio, CdiSignalCallback signal)
	: _compositor(compositor), _audio(audio), _signal(signal), _mpegSink(nullptr), _pcb(nullptr), _playing(false),
	  _playFile(0), _currentSector(0), _playStart(0), _clock(0), _sectorsDone(0), _feedPosition(0), _feedEnded(false),
	  _pendingCount(0) {
	for (int i = 0; i < kMaxPending; i++)
		_pending[i] = 0;
}

CdiStreamPlayer::~CdiStreamPlayer() {
}

// Reads just the header and six bytes of user data of the first sector. The size must be a whole
// number of raw sectors. A negative expected skips the comparison with the big-endian number after
// the RTFH tag; bytes 0x01 0x2C there would match 300. On failure fileNumber is left as it was.
bool CdiStreamPlayer::checkRtfFile(Common::SeekableReadStream &file, int32 expected, byte *fileNumber) {
	int64 size = file.size();
	if (size <= 0 || size % kRawSectorSize != 0)
		return false;
	byte sector[kSectorHeaderSize + 6];
	if (!file.seek(0) || file.read(sector, sizeof(sector)) != sizeof(sector))
		return false;
	if (!isSectorSync(sector) || !validSubheader(sector))
		return false;
	const byte *sub = sector + kFileOffset;
	if (sub[0] != 1 || sub[2] != 9)
		return false;
	const byte *user = sector + kSectorHeaderSize;
	if (user[0] != 'R' || user[1] != 'T' || user[2] != 'F' || user[3] != 'H')
		return false;
	if (expected >= 0 && (int32)(((uint32)user[4] << 8) | user[5]) != expected)
		return false;
	if (fileNumber)
		*fileNumber = sub[0];
	return true;
}

// Gives -1 both for a path outside the table and for a slot with no open file, so a result of 0 or
// more can index _files without another check.
int CdiStreamPlayer::findFile(int32 path) const {
	if (path < kFirstPath || path >= kFirstPath + kFiles)
		return -1;
	int slot = path - kFirstPath;
	return _files[slot].file ? slot : -1;
}

// Counted in sectors, not bytes. While a play runs, this is still the last stored position, since
// the play moves _currentSector and stopPlay() writes it back.
int32 CdiStreamPlayer::position(int32 path) const {
	int slot = findFile(path);
	return slot < 0 ? -1 : (int32)_files[slot].position;
}

uint32 CdiStreamPlayer::fileSectors(int32 path) const {
	int slot = findFile(path);
	return slot < 0 ? 0 : _files[slot].sectors;
}

Common::String CdiStreamPlayer::playingName() const {
	const StreamFile &f = _files[_playFile];
	return f.file ? Common::String(f.file->getName()) : Common::String();
}

Common::String CdiStreamPlayer::fileName(int32 path) const {
	int slot = findFile(path);
	return slot < 0 ? Common::String() : Common::String(_files[slot].file->getName());
}

// Takes the lowest free slot, so the number of a closed path is soon used again. The slot is
// filled after the file has passed its check; a failed open leaves the table unchanged and sets
// the error number.
int32 CdiStreamPlayer::openPath(const Common::String &name) {
	int slot = -1;
	for (int i = 0; i < kFiles && slot < 0; i++) {
		if (!_files[i].file)
			slot = i;
	}
	if (slot < 0) {
		warning("CdiStreamPlayer::openPath(): Too many files are open");
		_compositor->setErrno(kCdiErrNoSlot);
		return -1;
	}
	// The scoped pointer deletes the file on the early returns below; release() hands it to the
	// slot once the checks have passed.
	Common::ScopedPtr<Common::File> file(new Common::File());
	if (!file->open(Common::Path(name, '/'))) {
		_compositor->setErrno(kCdiErrNoFile);
		return -1;
	}
	byte number = 0;
	if (!checkRtfFile(*file, -1, &number)) {
		warning("CdiStreamPlayer::openPath(): The file %s is not a raw CD-i stream file", name.c_str());
		_compositor->setErrno(kCdiErrNoFile);
		return -1;
	}
	StreamFile &f = _files[slot];
	f.sectors = (uint32)(file->size() / kRawSectorSize);
	f.position = 0;
	// Kept for play, where sectors with another file number in their subheader are passed over.
	f.number = number;
	f.file.reset(file.release());
	return slot + kFirstPath;
}

int32 CdiStreamPlayer::closePath(int32 path) {
	int slot = findFile(path);
	if (slot < 0) {
		_compositor->setErrno(kCdiErrBadPath);
		return -1;
	}
	// The play must stop before the slot is cleared, as readSector() would otherwise look for its
	// file in an empty slot. The play's control block gets no status and no signal here.
	if (_playing && _playFile == slot)
		stopPlay();
	_files[slot] = StreamFile();
	return 0;
}

// Mode 0, an offset from the start, is the one mode accepted. The offset is rounded down to a
// whole sector, yet returned as given. It is not compared with the file's length, so a position
// past the end shows up when play fails to read there.
int32 CdiStreamPlayer::seekPath(int32 path, int32 offset, int32 mode) {
	int slot = findFile(path);
	if (slot < 0) {
		_compositor->setErrno(kCdiErrBadPath);
		return -1;
	}
	if (mode != 0) {
		_compositor->setErrno(kCdiErrBadArgument);
		return -1;
	}
	_files[slot].position = (uint32)offset / kSeekUnit;
	return offset;
}

// Starts a play and returns at once; advance() moves the sectors later. One play runs at a time.
// The control block is kept by pointer and written to during play, so the caller must keep it
// alive until the play ends.
int32 CdiStreamPlayer::ssPlay(int32 path, DsPcb *pcb) {
	int slot = findFile(path);
	if (slot < 0 || !pcb) {
		_compositor->setErrno(kCdiErrBadPath);
		return -1;
	}
	if (_playing) {
		_compositor->setErrno(kCdiErrPlaying);
		return -1;
	}
	_pcb = pcb;
	_playFile = slot;
	_currentSector = _files[slot].position;
	_playStart = gameMillis();
	_sectorsDone = 0;
	_feedPosition = _currentSector;
	_feedEnded = false;
	_playing = true;
	if (pcb->audioChannels != 0 && _audio)
		_audio->resetDecoder();
	return 0;
}

// The seek is complete on return, but its signal is queued instead of sent, so the handler runs
// from a later advance() and not inside this call.
int32 CdiStreamPlayer::ssSeek(int32 path, int32 offset, DsStatBlock *status) {
	int slot = findFile(path);
	if (slot < 0) {
		_compositor->setErrno(kCdiErrBadPath);
		return -1;
	}
	_files[slot].position = (uint32)offset / kSeekUnit;
	if (status) {
		status->status |= 1;
		if (status->signal != 0)
			queuePending(status->signal);
	}
	return 0;
}

// Aborting an open path that is not playing succeeds and changes nothing.
int32 CdiStreamPlayer::ssAbort(int32 path) {
	int slot = findFile(path);
	if (slot < 0) {
		_compositor->setErrno(kCdiErrBadPath);
		return -1;
	}
	if (_playing && _playFile == slot) {
		// The signal field is about to take the error code, so the caller's signal has to be read
		// first.
		uint16 signal = _pcb->signal;
		_pcb->status |= DsPcb::kStatusFailed | DsPcb::kStatusEnded;
		_pcb->signal = kErrAborted;
		stopPlay();
		if (_audio)
			_audio->stopDisc();
		if (signal != 0)
			queuePending(signal);
	}
	return 0;
}

// Storing the position lets a new ssPlay() on the path go on where this one stopped: after sector
// 150 has been processed, _currentSector is 151 and the next play begins there.
void CdiStreamPlayer::stopPlay() {
	_files[_playFile].position = _currentSector;
	_playing = false;
}

// Ends the play with an error. The caller's signal is collected first, because the same field then
// receives the error code.
void CdiStreamPlayer::failPlay(uint16 error, SignalList &signals) {
	if (_pcb->signal != 0)
		signals.add(_pcb->signal);
	_pcb->status |= DsPcb::kStatusFailed | DsPcb::kStatusEnded;
	_pcb->signal = error;
	stopPlay();
}

void CdiStreamPlayer::queuePending(int32 code) {
	if (_pendingCount >= kMaxPending) {
		warning("CdiStreamPlayer::queuePending(): The signal queue is full");
		return;
	}
	_pending[_pendingCount++] = code;
}

void CdiStreamPlayer::deliverPending() {
	// A handler may queue again while the queue is delivered; it is taken oldest first.
	while (_pendingCount > 0) {
		int32 code = _pending[0];
		for (int i = 1; i < _pendingCount; i++)
			_pending[i - 1] = _pending[i];
		// The entry leaves the queue before the handler runs, so a code queued by the handler goes
		// behind those still waiting.
		_pendingCount--;
		if (_signal)
			_signal(code);
	}
}

// Fails for a closed slot, a sector past the end or a short read. The offset is computed in 64
// bits because 2352 times 2,000,000 sectors already exceeds 32 bits.
bool CdiStreamPlayer::readSector(int file, uint32 sector, byte *buffer) {
	StreamFile &f = _files[file];
	if (!f.file || sector >= f.sectors)
		return false;
	if (!f.file->seek((int64)sector * kRawSectorSize))
		return false;
	return f.file->read(buffer, kRawSectorSize) == kRawSectorSize;
}

void CdiStreamPlayer::advance(uint32 now) {
	// The clock only moves on; the first time it is the host's, however long the machine is up.
	if (!_clockSet || Common::timeAfter(now, _clock))
		_clock = now;
	_clockSet = true;
	deliverPending();
	feedMpegAhead();
	while (_playing) {
		// The signed difference survives a wrap of the millisecond counter. It is negative when a
		// handler has just started a play later than _clock; the clamp then makes no sector due
		// yet.
		int64 elapsed = (int32)(_clock - _playStart);
		if (elapsed < 0)
			elapsed = 0;
		int64 due = elapsed * kSectorsPerSecond / 1000;
		int64 n = due - (int64)_sectorsDone;
		if (n < 1)
			break;
		// After a long stall the excess is written off as done. With a backlog three above the
		// cap, three sectors are added to _sectorsDone while _currentSector stays put, so play
		// runs late but skips no data.
		if (n > kMaxSectorsPerAdvance)
			_sectorsDone += (uint32)(n - kMaxSectorsPerAdvance);
		_sectorsDone++;
		SignalList signals;
		processSector(signals);
		// Handlers run after the sector is fully processed, and the loop then tests _playing and
		// the due count afresh, since a handler may stop the play or start another.
		for (int i = 0; i < signals.count; i++) {
			if (_signal)
				_signal(signals.codes[i]);
		}
	}
}

void CdiStreamPlayer::processSector(SignalList &signals) {
	byte sector[kRawSectorSize];
	const uint32 number = _currentSector;
	if (!readSector(_playFile, number, sector)) {
		Common::fileWarning(playingName(), "CdiStreamPlayer::processSector(): The sector %u cannot be read", number);
		failPlay(kErrReadFailed, signals);
		return;
	}
	// Moved on before the checks, so a sector that is passed over still uses up its turn.
	// transferSector() relies on this and takes _currentSector - 1 as the sector in hand.
	_currentSector++;
	if (!validSubheader(sector)) {
		Common::fileWarning(playingName(), "CdiStreamPlayer::processSector(): The sector %u has an invalid subheader",
		                    number);
		return;
	}
	if (sector[kFileOffset] != _files[_playFile].number)
		return;

	byte channel = sector[kChannelOffset];
	byte subMode = sector[kSubModeOffset];
	const bool eof = (subMode & kEndOfFile) != 0;
	const bool trigger = (subMode & kTrigger) != 0;
	bool eor = (subMode & kEndOfRecord) != 0;
	const bool typed = (subMode & kTypeBits) != 0;
	// The channel is compared with 31 first because a shift by 32 or more is undefined.
	const bool selected = channel <= 31 && (_pcb->channels & (1u << channel)) != 0;
	if (!eof && !trigger && !eor && !typed)
		return;
	// An end of record on an unselected channel does not count and is also kept out of the status.
	// End of file and trigger act on any channel: a trigger on an unselected one sets the status
	// and signals, but moves no data.
	if (eor && !selected) {
		eor = false;
		subMode &= ~kEndOfRecord;
	}
	if (!eof && !trigger && !eor && !selected)
		return;
	// The low byte mirrors the latest submode that got this far; the high byte is kept.
	_pcb->status = (uint16)((_pcb->status & 0xFF00) | subMode);
	if (typed && selected) {
		// False means that failPlay() has already ended the play and collected the signal. Going
		// on would count a record and signal with the error code.
		if (!transferSector(channel, subMode, sector[kCodingOffset], sector + kSectorHeaderSize, signals))
			return;
	}
	bool ends = false;
	if (eor) {
		// With records at 2, the first end of record leaves 1 and play goes on; the second reaches
		// 0 and ends it.
		_pcb->records--;
		ends = _pcb->records == 0;
	}
	if (eof)
		ends = true;
	if (ends) {
		_pcb->status |= DsPcb::kStatusEnded;
		stopPlay();
		if (_mpegSink)
			_mpegSink->endOfSectors();
	}
	if ((eor || trigger || eof || ends) && _pcb->signal != 0)
		signals.add(_pcb->signal);
}

// Video is tested before audio, and what is neither counts as data. The table returned may be
// null, which the caller has to check.
DsPcl **CdiStreamPlayer::channelTable(byte subMode, int *limit, uint32 *length) const {
	if (subMode & kVideo) {
		*limit = 32;
		*length = kVideoBytes;
		return _pcb->videoList;
	}
	if (subMode & kAudio) {
		*limit = 16;
		*length = kAudioBytes;
		return _pcb->audioList;
	}
	*limit = 32;
	*length = kDataBytes;
	return _pcb->dataList;
}

// Returns false just when a full buffer has ended the play. Sectors dropped for want of a list or
// an entry return true, and play goes on.
bool CdiStreamPlayer::transferSector(byte channel, byte subMode, byte coding, const byte *data, SignalList &signals) {
	if (!(subMode & kVideo) && (subMode & kAudio) && channel < 16 && (_pcb->audioChannels & (1u << channel))) {
		if (_audio)
			_audio->playDiscSector(coding, data);
		return true;
	}
	int limit;
	uint32 length;
	DsPcl **table = channelTable(subMode, &limit, &length);
	if (channel >= limit || !table) {
		Common::fileWarning(playingName(), "CdiStreamPlayer::transferSector(): No channel list for channel %d", channel);
		return true;
	}
	DsPcl *entry = table[channel];
	// An entry without room for one sector takes nothing either.
	if (!entry || !entry->buffer || entry->sectors == 0)
		return true;
	if (_mpegSink && _mpegSink->ownsPcl(entry)) {
		// feedMpegAhead() may have passed this sector on already. If sector 50 is in hand and
		// _feedPosition is 60, its data is not sent twice; driveSector() is still called, at the
		// disc's pace.
		const uint32 sector = _currentSector - 1;
		if (_feedPosition <= sector) {
			_mpegSink->playSector(data, length);
			_feedPosition = sector + 1;
		}
		_mpegSink->driveSector();
		return true;
	}
	// Bit 0 marks a full buffer and is not cleared in this class's transfer code. Meeting it, for
	// instance when a ring of entries comes round again, means that the buffer has not been
	// released yet.
	if (entry->flags & 1) {
		warning("CdiStreamPlayer::transferSector(): The buffer of channel %d is full", channel);
		failPlay(kErrBufferFull, signals);
		return false;
	}
	memcpy(entry->buffer + entry->stored, data, length);
	// The buffer may be one a plane shows.
	if (_compositor)
		_compositor->notePlaneWrites();
	entry->stored += length;
	entry->subMode = subMode;
	entry->coding = coding;
	// An entry for three sectors fills with the third. The channel then moves to the next entry;
	// if that is null, later sectors of the channel are dropped without an error.
	if (entry->stored >= length * entry->sectors) {
		entry->flags |= 1;
		table[channel] = entry->next;
		if (entry->signal != 0)
			signals.add(entry->signal);
	}
	return true;
}

// Makes the same routing choices as transferSector() but changes no list, so a sector can be
// judged before its turn. The two must stay in step, or a sector would reach the sink twice or not
// at all. The length may be written even when the result is false.
bool CdiStreamPlayer::mpegSectorSize(const byte *sector, uint32 *length) const {
	if (!_mpegSink || !validSubheader(sector) || sector[kFileOffset] != _files[_playFile].number)
		return false;
	byte channel = sector[kChannelOffset];
	byte subMode = sector[kSubModeOffset];
	if (!(subMode & kTypeBits) || channel > 31 || !(_pcb->channels & (1u << channel)))
		return false;
	DsPcl **table;
	if (subMode & kVideo) {
		table = _pcb->videoList;
		*length = kVideoBytes;
	} else if (subMode & kAudio) {
		if (channel >= 16 || (_pcb->audioChannels & (1u << channel)))
			return false;
		table = _pcb->audioList;
		*length = kAudioBytes;
	} else {
		return false;
	}
	if (!table)
		return false;
	const DsPcl *entry = table[channel];
	return entry && entry->buffer && entry->sectors != 0 && _mpegSink->ownsPcl(entry);
}

// Hands the sink sectors before the disc reaches them, bounded by a distance from the play
// position and by a number of reads per call. It changes neither _currentSector nor the control
// block, so status and signals still follow the disc's pace.
void CdiStreamPlayer::feedMpegAhead() {
	if (!_mpegSink || !_playing || _feedEnded || !_mpegSink->wantsSectors())
		return;
	// Sectors that play has already passed went through transferSector(), so reading ahead starts
	// no earlier than the play position.
	_feedPosition = MAX(_feedPosition, _currentSector);
	const uint32 limit = _currentSector + kMpegAheadSectors;
	byte sector[kRawSectorSize];
	for (uint32 i = 0; i < kMpegAheadPerAdvance && _feedPosition < limit; i++) {
		if (!readSector(_playFile, _feedPosition, sector)) {
			_feedEnded = true;
			return;
		}
		_feedPosition++;
		uint32 length;
		if (mpegSectorSize(sector, &length))
			_mpegSink->playSector(sector + kSectorHeaderSize, length);
		if (sector[kModeOffset] != 2 || sector[kFileOffset] != _files[_playFile].number)
			continue;
		byte subMode = sector[kSubModeOffset];
		byte channel = sector[kChannelOffset];
		bool eof = (subMode & kEndOfFile) != 0;
		bool eor = (subMode & kEndOfRecord) && channel <= 31 && (_pcb->channels & (1u << channel));
		if (eof || eor) {
			_feedEnded = true;
			// The record count has not yet been lowered for this sector, so 1 means the last
			// record. With 2 left, reading ahead stops without telling the sink, and
			// transferSector() supplies the sectors that follow.
			if (eof || _pcb->records <= 1)
				_mpegSink->endOfSectors();
			return;
		}
	}
}

} // End of namespace Quon
