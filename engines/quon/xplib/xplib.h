#ifndef QUON_XPLIB_XPLIB_H
#define QUON_XPLIB_XPLIB_H

// The platform layer the PC edition's game code is written against: drawing, input, time and
// events, sound, and the memory, file and random-number services. One object, owned by the
// engine; no threads, every call runs on the engine's thread.

#include "common/array.h"
#include "common/ptr.h"
#include "common/str.h"
#include "common/types.h"

namespace Common {
class File;
}

namespace Quon {

class QuonEngine;

class XpLib {
public:
	explicit XpLib(QuonEngine *engine);
	~XpLib();
	XpLib(const XpLib &) = delete;
	XpLib &operator=(const XpLib &) = delete;

	// Starts every service; false when already started or when a service failed (then all
	// are stopped again).
	bool initialize();
	void terminate();
	bool isInitialized() const { return _initialized; }

	// --- Memory ---
	// A zero-filled block; stops the program when there is no memory.
	byte *allocMem(uint32 size);
	// A zero-filled block, or null with a warning.
	byte *tryAllocMem(uint32 size);
	// Releases a block of either allocator; null is allowed.
	void freeMem(void *block);

	// --- Files ---
	// Opens a file for reading (mode 1); a missing or unreadable file stops the program. The
	// layer keeps the file object until closeFile.
	Common::File *openFile(const Common::String &path, int16 mode);
	// Closes and deletes a file of openFile; null is allowed.
	void closeFile(Common::File *file);
	// Reads size bytes; size becomes the number read. A short read stops the program.
	bool readFile(Common::File *file, void *buffer, uint32 &size);
	// Moves to position + origin from the start; false when the host refuses.
	bool setFilePos(Common::File *file, int32 position, int32 origin);
	// Stops the colour cycles and the program with the message.
	void fileError(const char *message);

	// --- Random numbers ---
	// 0 to bound - 1 (0 for bound 0).
	int16 getRandom(uint16 bound);
	void randomize();

	// --- Frame ---
	byte *vgaFramebuffer() const { return _vgaFramebuffer; }
	byte *rowDirtyFlags() const { return _rowDirtyFlags; }
	int16 screenWidth() const { return _screenWidth; }
	int16 screenHeight() const { return _screenHeight; }

	// --- Cursor ---
	// The 16 x 16 one-bit pointer image (32 bytes, most significant bit first) and hot spot.
	void setCursorImage(const byte *image, int16 hotX, int16 hotY);
	const byte *cursorImage() const { return _cursorImage; }
	int16 cursorHotX() const { return _cursorHotX; }
	int16 cursorHotY() const { return _cursorHotY; }

private:
	// Start and stop of the single services.
	bool initTimer();
	bool initEvents();
	bool initSound();
	bool initDisplay();
	bool initCursor();
	void shutdownCursor();
	void shutdownDisplay();
	void shutdownSound();
	void shutdownEvents();
	void shutdownTimer();
	void stopAllCycles();

	QuonEngine *_engine;
	bool _initialized;

	byte *_vgaFramebuffer;
	byte *_rowDirtyFlags;
	int16 _screenWidth;
	int16 _screenHeight;

	byte _cursorImage[32];
	int16 _cursorHotX;
	int16 _cursorHotY;

	Common::Array<Common::ScopedPtr<Common::File>> _openFiles;
};

} // End of namespace Quon

#endif
