#ifndef VELTRINK_PRESENTATION_H
#define VELTRINK_PRESENTATION_H

// What the game core asks of the presentation (tiles, animation, palette, transitions, text)
// and of the sound driver. The core codes against these two interfaces; a presentation
// provider makes them when the engine starts.

#include "common/platform.h"
#include "common/stream.h"
#include "common/types.h"
#include "graphics/pixelformat.h"

#include "veltrink/resource.h"

class OSystem;

namespace Audio {
class Mixer;
}

namespace Veltrink {

class FIO;
struct SaveInfo;
struct VMInfo;

// Bits of GraphicsEngine::reset.
enum GfxResetPart {
	kResetPalette = 0x01,
	kResetDefaults = 0x02,
	kResetExtendedDefaults = 0x04,
	kResetAnimator1 = 0x08,
	kResetAnimator2 = 0x10,
	kResetTransitions = 0x20
};

// Animation parameters the core relies on.
enum AnimParameter {
	kAnimActive = 0,
	kAnimDrawFlags = 2,
	kAnimX = 3,
	kAnimY = 4,
	kAnimSpeedX = 5,
	kAnimSpeedY = 6,
	kAnimPaletteByte = 7,
	kAnimExtra8 = 8,
	kAnimSpriteMods = 9,
	kAnimGroupMask = 10,
	kAnimAudioStamp = 11,
	kAnimExtra12 = 12,
	kAnimStateBits = 13,
	kAnimFrameDropAllowed = 14,
	kAnimLoopCount = 15,
	kAnimScriptStep = 16,
	kAnimFrameDelay = 17,
	kAnimExtra18 = 18,
	kAnimMoveX = 22,
	kAnimMoveY = 23,
	kAnimComFlags = 24,
	kAnimHold = 25
};

// The animation slots a script or the command queue can name.
const uint8 kAnimSlotCount = 64;

class GraphicsEngine {
public:
	virtual ~GraphicsEngine() {}

	// Parameter 0 to 25 of animation slot 0 to 63.
	virtual void setAnimParameter(uint8 slot, int parameter, long value) = 0;
	virtual long getAnimParameter(uint8 slot, int parameter) const = 0;
	// Byte `offset` of the slot's animation script; 0 when the slot has none.
	virtual uint8 getAnimScriptByte(uint8 slot, int offset) const = 0;
	// The destination slot plays the source slot's animation from now on.
	virtual void animCopySpec(uint8 src, uint8 dst) = 0;
	// Queues the palette events or draw commands the pointer addresses.
	virtual void enqueuePaletteEvent(ResourcePointer events) = 0;
	virtual void enqueueDrawCommands(ResourcePointer commands) = 0;
	// Resets the parts of the presentation named by the GfxResetPart bits.
	virtual void reset(uint8 mask) = 0;
	// The graphics frame counter, raised by every nextFrame.
	virtual uint16 frameCount() const = 0;
	// The 13 byte variables of the graphics state.
	virtual void setVar(uint8 index, uint8 value) = 0;
	virtual uint8 getVar(uint8 index) const = 0;
	// Kind 0: drawing work pending (variable 0 or 8); 1: a transition (variable 3); 2: a reset.
	virtual bool busy(int kind) const = 0;
	virtual void updateAnimations() = 0;
	virtual void updateText() = 0;
	// Renders the frame into the host screen and advances the graphics frame.
	virtual void nextFrame() = 0;
	// Shows boot-logo frame `frame`; returns the next frame's number, -1 after the last.
	virtual int displayBootLogoFrame(int frame) = 0;
	virtual void transitionCommand(uint8 command) = 0;
	// The game screen's and the output picture's size.
	virtual uint16 screenWidth() const = 0;
	virtual uint16 screenHeight() const = 0;
	virtual uint16 realScreenWidth() const = 0;
	virtual uint16 realScreenHeight() const = 0;
	virtual void setTextFont(const uint8 *glyphs, uint32 glyphBytes, const uint8 *widths, uint32 widthCount) = 0;
	// Sets the animation slots up from a list of 12-byte records (length in bytes).
	virtual void initAnimations(ResourcePointer records, uint16 length, bool flag) = 0;
	virtual void setAnimGroupParameter(uint8 slot, int parameter, long value) = 0;
	virtual bool testAnimParameterFlags(uint8 slot, int parameter, int mask) const = 0;
	virtual void clearAnimParameterFlags(uint8 slot, int parameter, int mask) = 0;
	// True while a print job is still being drawn.
	virtual bool isTextInQueue() const = 0;
	// A print job ended by 0xFF; the renderer keeps the pointer until it has drawn it. source, a
	// text that outlives the job, names the file the text came from in the errors it gives.
	virtual void printText(const uint8 *text, const char *source = nullptr) = 0;
	// The delay between two characters of the text being printed.
	virtual void setTextPrintDelay(uint16 delay) = 0;
	// Runs graphics script `index` of the 16-bit offset table at data.
	virtual void runScript(ResourcePointer data, int index) = 0;
	// Whether the module file's bytes hold graphics script `index` in their table, each of its
	// commands one this presentation knows, up to its end.
	virtual bool holdsScript(const uint8 *module, uint32 size, int index) const = 0;
	virtual void resetTextFields() = 0;
	virtual void clearTextInputLine() = 0;
	// The presentation block of a save (flags: SaveFlags). A load takes effect with
	// postLoadProcess, once the scene's graphics script has set the slots up again.
	virtual void saveState(Common::WriteStream *stream, uint16 flags) = 0;
	virtual void loadState(Common::ReadStream *stream, uint16 flags) = 0;
	// Reads the block at the stream's position and tells whether loadState would take it
	// whole; nothing changes.
	virtual bool checkState(Common::ReadStream *stream, uint16 flags) const = 0;
	virtual void postLoadProcess() = 0;
	// 0 the pointer, 1 the light-gun cursor, any other value none.
	virtual void toggleMouseCursor(int type) = 0;
	virtual uint8 getVerbAreaType() const = 0;
	// True while a transition started by transitionCommand still runs.
	virtual bool transitionStateBusy() const = 0;
	// True once the verbs tab is fully shown.
	virtual bool isVerbsTabActive() const = 0;
	// Modes 0 to 3 set a scroller's direction and speed; 4 and 5 one step of scroller mode & 3.
	virtual void setScrollStep(uint8 mode, int16 value) = 0;
	// Writes the four slot lines of the save and load window from the record.
	virtual void updateSaveLoadDialog(SaveInfo &info) = 0;
};

class SoundEngine {
public:
	// The PCM status: the device's state at the last update, the block flag, then the current
	// resource (-1 none) as a signed 16-bit value.
	struct PCMStatus {
		uint8 deviceStatus;
		uint8 blockFlag;
		int16 currentResource;
	};
	// The FM status: last music command, last sound-effect command, device status, block flag,
	// reduced-volume state.
	struct FMStatus {
		uint8 lastMusicCommand;
		uint8 lastSfxCommand;
		uint8 deviceStatus;
		uint8 blockFlag;
		uint8 reducedVolume;
	};

	virtual ~SoundEngine() {}

	// Sets the device up on the mixer; false (after telling the player) when it cannot.
	virtual bool init(Audio::Mixer *mixer) = 0;
	virtual void pcmSendCommand(int command, int argument) = 0;
	virtual void fmSendCommand(int command, int argument, int type) = 0;
	virtual const PCMStatus *pcmGetStatus() const = 0;
	virtual const FMStatus *fmGetStatus() const = 0;
	virtual void pcmInitSound(int sound) = 0;
	virtual void pcmBlock(int flag) = 0;
	virtual void fmBlock(int flag) = 0;
	virtual void reduceVolume2(bool on) = 0;
	virtual void cdaStop() = 0;
	virtual void cdaRestore() = 0;
	// Plays CD track `track` (the data track counts as 1).
	virtual void cdaPlay(int track) = 0;
	virtual bool cdaIsPlaying() const = 0;
	// The play position as a BCD time stamp of minutes, seconds and frames; 0 when none plays.
	virtual uint32 cdaGetTime() const = 0;
	virtual void update() = 0;
	virtual void pause(bool pause) = 0;
	// Host scale 0 to 255.
	virtual void setMusicVolume(int volume) = 0;
	virtual void setSoundEffectVolume(int volume) = 0;
	// The sound block of a save (flags: SaveFlags).
	virtual void saveState(Common::WriteStream *stream, uint16 flags) const = 0;
	virtual void loadState(Common::SeekableReadStream *stream, uint16 flags) = 0;
	// Reads the block at the stream's position and tells whether loadState would take it
	// whole; nothing changes.
	virtual bool checkState(Common::ReadStream *stream, uint16 flags) const = 0;
};

// Makes the presentation and the sound engine for a platform; none when it has no classes.
class PresentationProvider {
public:
	virtual ~PresentationProvider() {}
	virtual SoundEngine *createSoundEngine(FIO *fio, Common::Platform platform, int soundDeviceFlags) = 0;
	// format: none for one byte a pixel.
	virtual GraphicsEngine *createGraphicsEngine(const Graphics::PixelFormat *format, OSystem *system,
	                                             Common::Platform platform, const VMInfo &vmInfo,
	                                             SoundEngine *sound, bool aspectRatio) = 0;
};

} // End of namespace Veltrink

#endif
