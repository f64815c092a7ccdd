/*
 * Game files are looked up by path or table index, read whole into owned blocks, and then read
 * through cursors that carry an offset into the block. Loading a file also sets the end time of an
 * imitated CD load, which the caller polls until it has passed. A scene module keeps its file's
 * block, hands out cursors into it that do not own it, and runs a native handler when its file
 * index has one. Cursors therefore must not outlive the module or buffer they came from. A checked
 * access outside the block ends in error(), so callers get no failure value to test.
 */
#include "veltrink/resource.h"

#include "common/clock.h"
#include "common/endian.h"
#include "common/system.h"
#include "common/textconsole.h"

#include "veltrink/memmap.h"
#include "veltrink/veltrink.h"
#include "veltrink/scenes.h"

#include <assert.h>

namespace Veltrink {

const char *const FIO::_resFileList[FIO::_resFileListSize] = {
	// The data modules.
	"DATA_A0.BIN", "DATA_B0.BIN", "DATA_D0.BIN", "DATA_D1.BIN", "DATA_D2.BIN", "DATA_F0.BIN", "DATA_F4.BIN",
	"DATA_G0.BIN", "DATA_H00.BIN", "DATA_H01.BIN", "DATA_H02.BIN", "DATA_H03.BIN", "DATA_H04.BIN", "DATA_H05.BIN",
	"DATA_H06.BIN", "DATA_H07.BIN", "DATA_H08.BIN", "DATA_H09.BIN", "DATA_H11.BIN", "DATA_H12.BIN", "DATA_H13.BIN",
	"DATA_H14.BIN", "DATA_H15.BIN", "DATA_I0.BIN", "DATA_J0.BIN", "DATA_K1.BIN", "DATA_M0.BIN", "DATA_O0.BIN",
	"DATA_P0.BIN", "DATA_Q3.BIN", "DATA_Q5.BIN", "DATA_Q8.BIN", "DATA_S0.BIN", "DATA_S1.BIN", "DATA_S2.BIN",
	"DATA_T0.BIN", "DATA_U0.BIN", "DATA_Y00.BIN", "DATA_Y01.BIN", "DATA_Y03.BIN", "DATA_Y04.BIN", "DATA_Y05.BIN",
	"DATA_Y06.BIN", "DATA_Y07.BIN", "DATA_Y08.BIN", "DATA_Y09.BIN", "DATA_Y10.BIN", "DATA_Y11.BIN", "DATA_Y12.BIN",
	"DATA_Y13.BIN", "DATA_Y14.BIN", "DATA_Y15.BIN", "DATA_Y16.BIN",
	// The sound driver's data.
	"FMWR_1.BIN", "PCMDRMDT.BIN", "PCMLD_01.BIN", "PCMLT_01.BIN",
	// The script files.
	"SP00.BIN", "SP01.BIN", "SP02.BIN", "SP03.BIN", "SP04.BIN", "SP05.BIN", "SP06.BIN", "SP07.BIN", "SP08.BIN",
	"SP09.BIN", "SP10.BIN", "SP11.BIN", "SP12.BIN", "SP13.BIN", "SP14.BIN", "SP15.BIN", "SP16.BIN", "SP17.BIN",
	"SP18.BIN", "SP19.BIN", "SP20.BIN", "SP21.BIN", "SP22.BIN", "SP23.BIN", "SP24.BIN", "SP25.BIN", "SP26.BIN",
	"SP27.BIN", "SP28.BIN", "SP29.BIN", "SP30.BIN", "SP31.BIN", "SP32.BIN", "SP33.BIN", "SP34.BIN", "SP35.BIN",
	"SP36.BIN", "SP37.BIN", "SP38.BIN",
	// The resident program and data block.
	"SUBCODE.BIN"
};

namespace {

const uint32 kSectorSize = 2048;

bool validIndex(int index) {
	return index >= 0 && index < FIO::_resFileListSize;
}

} // End of anonymous namespace

// ---------------------------------------------------------------------------------------------
// FIO

FIO::FIO(VeltrinkEngine *vm) : _vm(vm), _loadingEndTime(0) {
	// The host's search manager is shared, so the last argument keeps this set from deleting it on
	// destruction.
	add("global_search", &SearchMan, 0, false);
}

Common::SeekableReadStream *FIO::readStream(const Common::Path &path) {
	return createReadStreamForMember(path);
}

Common::SeekableReadStream *FIO::readStream(int index) {
	if (!validIndex(index))
		return nullptr;
	return readStream(Common::Path(_resFileList[index], '/'));
}

ByteBuffer FIO::fileData(const Common::Path &path, uint32 *size) {
	Common::ScopedPtr<Common::SeekableReadStream> stream(readStream(path));
	const int64 length = stream ? stream->size() : 0;
	// Set before the stream is tested, so that a missing file reports length 0.
	if (size)
		*size = length > 0 ? (uint32)length : 0;
	if (!stream) {
		Common::fileWarning(path.baseName(), "%s(): Unable to open the file", "fileData");
		return ByteBuffer();
	}
	// The length has already been stored in size by now, so each refusal has to set it back to 0.
	auto refuse = [&](const Common::String &why) {
		Common::fileWarning(path.baseName(), "%s(): %s", "fileData", why.c_str());
		if (size)
			*size = 0;
		return ByteBuffer();
	};
	if (length < 0)
		return refuse("Unable to read the file");
	// Compared in 64 bits, before the length is narrowed, so that a huge file cannot pass as a
	// small one.
	if (length > (int64)kMaxFileSize)
		return refuse(Common::String::format("The file is %lld bytes, more than any of the game's files holds (%u)",
		                                     (long long)length, kMaxFileSize));
	const uint32 len = (uint32)length;
	// An empty file gets a one-byte block and comes back as a non-null buffer with size 0, which
	// tells it apart from a refused file.
	ByteBuffer data(new uint8[len > 0 ? len : 1]);
	// A file that does not deliver the length it reports is not handed on half read.
	if (stream->read(data.get(), len) != len)
		return refuse("Unable to read the file");
	// Part sectors count as whole ones, and each sector costs 13.5 milliseconds. A file of 5000
	// bytes takes 3 sectors, and 3 * 27 / 2 gives 40 milliseconds. A new load replaces the end
	// time of the one before it.
	const uint32 sectors = (len + kSectorSize - 1) / kSectorSize;
	_loadingEndTime = loadClock() + sectors * 27 / 2;
	return data;
}

ByteBuffer FIO::fileData(int index, uint32 *size) {
	if (!validIndex(index))
		return ByteBuffer();
	return fileData(Common::Path(_resFileList[index], '/'), size);
}

// Index 53 asked for as a module gives "File 53 (FMWR_1.BIN) is not a data module"; index 60 gives
// an empty string for a script and a message for a module.
Common::String FIO::notOfKind(int index, bool module) {
	if (module ? isDataModule(index) : isScriptFile(index))
		return Common::String();
	// A number past the table is told by the load that finds no file for it.
	if (!validIndex(index))
		return Common::String();
	return Common::String::format("File %d (%s) is not %s", index, _resFileList[index],
	                              module ? "a data module" : "a script file");
}

// A valid index yields a module even if its file could not be loaded; such a module has size 0,
// and a null result means only a bad index.
SceneModule *FIO::loadModule(int index) {
	if (!validIndex(index))
		return nullptr;
	return new SceneModule(_vm, this, _resFileList[index], index);
}

// The engine's unpaused clock, which stands still while the host's menu or another of its dialogs
// holds the game: a load under way then takes the rest of its time after Resume. The host's clock
// without an engine.
uint32 FIO::loadClock() const {
	return _vm ? _vm->getUnpausedMillis() : g_system->getMillis();
}

bool FIO::loadingCompleted() {
	if (_loadingEndTime == 0)
		return true;
	// Compared as a distance, not as two absolute times: a load ending past the clock's wrap ends.
	if (Common::timeReached(loadClock(), _loadingEndTime)) {
		// Zero stands for no load pending, so later calls return true without looking at the
		// clock.
		_loadingEndTime = 0;
		return true;
	}
	return false;
}

// ---------------------------------------------------------------------------------------------
// ResourcePointer

ResourcePointer::ResourcePointer()
	: _dataStart(nullptr), _dataSize(0), _writeableDataStart(nullptr), _offset(0),
	  _moduleLocation(MEM_MODULE_LOCATION), _fileName(nullptr) {
}

ResourcePointer::ResourcePointer(const uint8 *data, uint32 size, uint32 address, uint32 moduleLocation, const char *fileName)
	: _dataStart(data), _dataSize(size), _writeableDataStart(nullptr), _offset(0), _moduleLocation(moduleLocation),
	  _fileName(fileName) {
	// The start position must lie inside the block. An empty block, or an address just past the
	// end, stops the engine here, although later moves may leave the block freely.
	setAddress(address);
	checkOffset(0, "ResourcePointer");
}

ResourcePointer::ResourcePointer(uint8 *data, uint32 size, uint32 address, uint32 moduleLocation, const char *fileName)
	: _dataStart(data), _dataSize(size), _writeableDataStart(data), _offset(0), _moduleLocation(moduleLocation),
	  _fileName(fileName) {
	setAddress(address);
	checkOffset(0, "ResourcePointer");
}

// The raw pointers are taken before the buffer is moved because _dataStart and _writeableDataStart
// are declared ahead of _ownBuffer in the class, and members are initialised in that order.
// Declaring _ownBuffer first would leave both null.
ResourcePointer::ResourcePointer(ByteBuffer &&data, uint32 size, uint32 address, uint32 moduleLocation, const char *fileName)
	: _dataStart(data.get()), _dataSize(size), _writeableDataStart(data.get()), _offset(0),
	  _moduleLocation(moduleLocation), _ownBuffer(std::move(data)), _fileName(fileName) {
	setAddress(address);
	checkOffset(0, "ResourcePointer");
}

ResourcePointer::ResourcePointer(const ResourcePointer &ptr)
	: _dataStart(ptr._dataStart), _dataSize(ptr._dataSize), _writeableDataStart(ptr._writeableDataStart),
	  _offset(ptr._offset), _moduleLocation(ptr._moduleLocation), _fileName(ptr._fileName) {
	// A copy of an owner would be left pointing at freed memory once the owner goes, so owners can
	// only be moved.
	assert(!ptr._ownBuffer);
}

ResourcePointer &ResourcePointer::operator=(const ResourcePointer &ptr) {
	assert(!ptr._ownBuffer);
	if (this == &ptr)
		return *this;
	// A pointer that owned its block gives it up here.
	_ownBuffer.reset();
	_dataStart = ptr._dataStart;
	_dataSize = ptr._dataSize;
	_writeableDataStart = ptr._writeableDataStart;
	_offset = ptr._offset;
	_moduleLocation = ptr._moduleLocation;
	_fileName = ptr._fileName;
	return *this;
}

// The source loses ownership but keeps its address and offset, so it still points into the block
// and is valid only while the new owner lives.
ResourcePointer::ResourcePointer(ResourcePointer &&ptr)
	: _dataStart(ptr._dataStart), _dataSize(ptr._dataSize), _writeableDataStart(ptr._writeableDataStart),
	  _offset(ptr._offset), _moduleLocation(ptr._moduleLocation), _ownBuffer(std::move(ptr._ownBuffer)),
	  _fileName(ptr._fileName) {
}

ResourcePointer &ResourcePointer::operator=(ResourcePointer &&ptr) {
	if (this == &ptr)
		return *this;
	// This frees the block owned until now, if there was one, so cursors made from it become
	// invalid.
	_ownBuffer = std::move(ptr._ownBuffer);
	_dataStart = ptr._dataStart;
	_dataSize = ptr._dataSize;
	_writeableDataStart = ptr._writeableDataStart;
	_offset = ptr._offset;
	_moduleLocation = ptr._moduleLocation;
	_fileName = ptr._fileName;
	return *this;
}

// With a block located at 0x80000, for example, address 0x80010 and plain offset 0x10 both give
// offset 0x10.
void ResourcePointer::setAddress(uint32 address) {
	_offset = address >= _moduleLocation ? address - _moduleLocation : address;
}

const uint8 *ResourcePointer::operator++() {
	++_offset;
	return _dataStart + _offset;
}

const uint8 *ResourcePointer::operator++(int) {
	const uint8 *old = _dataStart + _offset;
	++_offset;
	return old;
}

// A negative step works through unsigned wrap-around: offset 8 plus -2 gives 6. A step before the
// start gives a huge offset, which the next checked read rejects.
ResourcePointer &ResourcePointer::operator+=(int n) {
	_offset += (uint32)n;
	return *this;
}

// The position must point into this same block, such as one obtained from operator(). Block,
// ownership and location stay as they are.
ResourcePointer &ResourcePointer::operator=(const uint8 *position) {
	_offset = (uint32)(position - _dataStart);
	return *this;
}

Common::String filePrefix(const ResourcePointer &ptr) {
	return ptr.fileName() ? Common::String::format("%s: ", ptr.fileName()) : Common::String();
}

// The distance is that of the last byte wanted. With 10 bytes of data and offset 8, distance 1
// passes (9) and distance 3 fails (11). A negative distance may lead back into the block from past
// its end: offset 10 with -1 reaches byte 9.
void ResourcePointer::checkOffset(int distance, const char *name) const {
	const uint32 sum = _offset + (uint32)distance;
	// A position past the end with a distance that wraps the sum back into the block is out too.
	const bool farPastEnd = distance >= 0 && _offset >= _dataSize;
	if (sum < _dataSize && !farPastEnd)
		return;
	// A step back from the block's start wraps the unsigned offset, and is told so.
	error("%s%s(): Offset %u is out of bounds (data size %u)", filePrefix(*this).c_str(), name,
	      farPastEnd ? _offset : sum, _dataSize);
}

uint8 ResourcePointer::operator[](int distance) const {
	checkOffset(distance, "operator[]");
	return _dataStart[_offset + (uint32)distance];
}

uint16 ResourcePointer::readUINT16() const {
	// Distance 1 is the second byte of the word. The first is covered too, since a distance of
	// zero or more also requires the offset itself to be inside.
	checkOffset(1, "readUINT16");
	return READ_BE_UINT16(_dataStart + _offset);
}

int16 ResourcePointer::readSINT16() const {
	checkOffset(1, "readSINT16");
	return (int16)READ_BE_UINT16(_dataStart + _offset);
}

uint32 ResourcePointer::readUINT32() const {
	checkOffset(3, "readUINT32");
	return READ_BE_UINT32(_dataStart + _offset);
}

int32 ResourcePointer::readSINT32() const {
	checkOffset(3, "readSINT32");
	return (int32)READ_BE_UINT32(_dataStart + _offset);
}

uint16 ResourcePointer::readIncrUINT16() {
	checkOffset(1, "readIncrUINT16");
	const uint16 v = READ_BE_UINT16(_dataStart + _offset);
	// The cursor may now stand exactly at the end of the block, which is an error only if
	// something is read there.
	_offset += 2;
	return v;
}

int16 ResourcePointer::readIncrSINT16() {
	checkOffset(1, "readIncrSINT16");
	const int16 v = (int16)READ_BE_UINT16(_dataStart + _offset);
	_offset += 2;
	return v;
}

uint32 ResourcePointer::readIncrUINT32() {
	checkOffset(3, "readIncrUINT32");
	const uint32 v = READ_BE_UINT32(_dataStart + _offset);
	_offset += 4;
	return v;
}

int32 ResourcePointer::readIncrSINT32() {
	checkOffset(3, "readIncrSINT32");
	const int32 v = (int32)READ_BE_UINT32(_dataStart + _offset);
	_offset += 4;
	return v;
}

void ResourcePointer::writeUINT16(uint16 value) {
	// Writing through a pointer made from const data is a programming error. A write changes the
	// block itself, so other pointers into it see the new value.
	assert(_writeableDataStart);
	checkOffset(1, "writeUINT16");
	WRITE_BE_UINT16(_writeableDataStart + _offset, value);
}

void ResourcePointer::writeUINT32(uint32 value) {
	assert(_writeableDataStart);
	checkOffset(3, "writeUINT32");
	WRITE_BE_UINT32(_writeableDataStart + _offset, value);
}

// The result can be written through if this pointer can, but it does not own the block, even when
// this one does. An address outside the block stops the engine at once.
ResourcePointer ResourcePointer::makePtr(uint32 address) const {
	if (_writeableDataStart)
		return ResourcePointer(_writeableDataStart, _dataSize, address, _moduleLocation, _fileName);
	return ResourcePointer(_dataStart, _dataSize, address, _moduleLocation, _fileName);
}

ResourcePointer ResourcePointer::operator+(int n) const {
	// The location is added so that the sum is read as an absolute address. Unlike +=, the
	// resulting position is checked immediately.
	return makePtr(_offset + _moduleLocation + (uint32)n);
}

ResourcePointer ResourcePointer::getDataFromTable(int k) const {
	// The entry itself lies in the data, or the table is not the data's to read.
	checkOffset(2 * k + 1, "getDataFromTable");
	// For a negative k the first byte can fall before the block while the second is inside: at
	// offset 1 with k = -1, distance -1 reaches byte 0 but distance -2 is out.
	checkOffset(2 * k, "getDataFromTable");
	const int16 entry = (int16)READ_BE_UINT16(_dataStart + _offset + (uint32)(2 * k));
	// The entry is sign-extended before the addition, so tables can point backwards. For a table
	// at offset 0x100, entry 0x0020 leads to 0x120 and entry 0xFFF0 to 0xF0, whatever k is.
	return makePtr(_offset + _moduleLocation + (uint32)(int32)entry);
}

bool ResourcePointer::operator<(const ResourcePointer &ptr) const {
	// Offsets compare meaningfully only within one block, so mixing blocks is asserted against;
	// equality simply gives false there.
	assert(_dataStart == ptr._dataStart && _moduleLocation == ptr._moduleLocation);
	return _offset < ptr._offset;
}

bool ResourcePointer::operator>(const ResourcePointer &ptr) const {
	assert(_dataStart == ptr._dataStart && _moduleLocation == ptr._moduleLocation);
	return _offset > ptr._offset;
}

bool ResourcePointer::operator==(const ResourcePointer &ptr) const {
	return _dataStart == ptr._dataStart && _offset == ptr._offset && _moduleLocation == ptr._moduleLocation;
}

// ---------------------------------------------------------------------------------------------
// SceneModule

// The native scene handlers by file index: the title, the opening sequence's two modules and the
// closing sequence's.
static SceneHandlerCreator *makeSceneHandlerList() {
	// Static storage keeps the returned list valid, and entries not set below stay null, meaning
	// no handler.
	static SceneHandlerCreator list[FIO::_resFileListSize] = {};
	list[FIO::kFileDataD0] = createSceneHandler_D0;
	list[FIO::kFileDataD1] = createSceneHandler_D1;
	list[FIO::kFileDataD2] = createSceneHandler_D2;
	list[FIO::kFileDataY16] = createSceneHandler_Y16;
	return list;
}
const SceneHandlerCreator *const SceneModule::_shList = makeSceneHandlerList();

SceneModule::SceneModule(VeltrinkEngine *vm, FIO *fio, const char *fileName, int fileIndex)
	: _size(0), _vm(vm), _fio(fio), _fileIndex(fileIndex), _fileName(fileName), _resFile(fileName, '/') {
	assert(!_resFile.empty());
	_data = _fio->fileData(_resFile, &_size);
	if (!_data)
		_size = 0;
	// The handler is created last, so the module's data and size are already set when its creator
	// receives this module.
	if (fileIndex >= 0 && fileIndex < FIO::_resFileListSize && _shList[fileIndex])
		_sceneHandler.reset(_shList[fileIndex](_vm, this, _fio));
}

// Members are destroyed in reverse order of declaration, so the scene handler goes before the data
// it may point into.
SceneModule::~SceneModule() {
}

ResourcePointer SceneModule::getPtr(int address) const {
	// The cast picks the read-only constructor; without it the cursor would allow writes into the
	// module.
	return ResourcePointer((const uint8 *)_data.get(), _size, (uint32)address, MEM_MODULE_LOCATION, _fileName);
}

ResourcePointer SceneModule::getGfxData() const {
	// The inner read needs bytes 4 to 7 of the file, so a module that failed to load stops the
	// engine here.
	return getPtr((int)getPtr(4).readUINT32());
}

void SceneModule::run(GameState &state) {
	if (_sceneHandler)
		(*_sceneHandler)(state);
}

} // End of namespace Veltrink
