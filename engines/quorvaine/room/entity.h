#ifndef QUORVAINE_ROOM_ENTITY_H
#define QUORVAINE_ROOM_ENTITY_H

#include "common/array.h"
#include "common/ptr.h"
#include "common/rect.h"
#include "common/str.h"
#include "common/types.h"

#include "quorvaine/graphics/bitmap.h"

namespace Graphics {
class Screen;
}

namespace Quorvaine {

class ResourceManager;

// Debug channel masks used by the room runtime.
enum RoomDebugChannel {
	kRoomDebugCombat = 0x2,
	kRoomDebugScene = 0x8,   // scene objects and actors
	kRoomDebugCursor = 0x40,
	kRoomDebugRoom = 0x80,   // rooms, scene run-time and timers
	kRoomDebugActors = 0x100 // player and character animation
};

// Entity classes: the vocabulary of all room code.
enum EntityClass {
	kEntityClassObject = 0,        // bitmap object; also the start class of actors and hotspots
	kEntityClassSceneAnimation = 1, // a non-looping range that ends switches the animation off
	kEntityClassCursor = 2,
	kEntityClassBackdrop = 3,      // hit everywhere while visible
	kEntityClassNpc = 4,
	kEntityClassPlayer = 5,
	kEntityClassMonster = 6,
	kEntityClassInteractiveHotspot = 21, // frameless object that offers an interaction
	kEntityClassPassiveHotspot = 22,     // frameless object without interaction: never hit
	kEntityClassTimer = 23,
	kEntityClassRectangleHit = 24,
	kEntityClassRegion = 25
};

// How the position relates to the bounds.
enum EntityAnchorMode {
	kEntityAnchorTopLeft = 0,
	kEntityAnchorCenter = 1
};

// How points hit the entity.
enum EntityHitTestMode {
	kEntityHitNone = 0,
	kEntityHitRectangle = 1,
	kEntityHitOpaquePixel = 2
};

// One run-time object of a room scene: a sprite drawn from BM or ABM frames, a frameless
// hotspot rectangle, the mouse cursor or an invisible countdown timer (class 23).
//
// An entity shows one frame at a time, steps through a frame range on the game clock, scales
// its current frame lazily for its depth (the working `frames` are resampled from
// `sourceFrames`, and `frameScales` remembers the scale each working frame has), and answers
// point and overlap tests. Colour index 0 is transparent everywhere. A larger z is farther back.
// Coordinates of the draw origin and rectangles are 16-bit (Common::Point / Common::Rect).
// Decoded frames, shared by whoever shows the same picture.
typedef Common::SharedPtr<const Common::Array<AbmFrame>> SharedAbmFrames;

class Entity;

// What a scene's list has been told of its entities since it last looked: their depth changes
// since it last looked at its order (none, all of one entity, or of several), and whether one
// was renamed since it last indexed their names.
struct ListWatch {
	bool changed = false;
	const Entity *only = nullptr;
	bool several = false;
	bool renamed = false;

	void note(const Entity *entity) {
		if (!changed) {
			changed = true;
			only = entity;
		} else if (only != entity) {
			several = true;
		}
	}
	void forget() {
		changed = several = false;
		only = nullptr;
	}
	void noteSeveral() { changed = several = true; }
};

class Entity {
public:
	Entity();
	~Entity();

	// ---- loading and naming ----
	// Replace the frames from a BM picture (one frame, not animated) or an ABM animation; false
	// after a host warning when the resource cannot be read or decoded. Loading leaves the
	// position, anchor, rate, looping flags and sequence alone.
	bool loadBitmapResource(ResourceManager &resources, const Common::String &path);
	bool loadAbmResource(ResourceManager &resources, const Common::String &path);
	// The same with frames decoded before (the resource read once for every entity showing it).
	void setAbmFrames(const SharedAbmFrames &frames, const Common::String &path);
	// The frames of an ABM animation, decoded once; null after a host warning when the resource
	// cannot be read or decoded.
	static SharedAbmFrames decodeAbmResource(ResourceManager &resources, const Common::String &path);
	// The same for a BM picture (its one frame) and the entity's frames set from it.
	static SharedAbmFrames decodeBitmapResource(ResourceManager &resources, const Common::String &path);
	void setBitmapFrames(const SharedAbmFrames &frames, const Common::String &path);
	void setName(const Common::String &name) {
		_name = name;
		if (_listWatch)
			_listWatch->renamed = true;
	}
	const Common::String &getName() const { return _name; }
	const Common::String &getResourcePath() const { return _resourcePath; }

	// ---- placement and geometry ----
	void setPosition(int x, int y, float z);
	int getX() const { return _x; }
	int getY() const { return _y; }
	float getZ() const { return _z; }
	// While listed in a scene, every change of the depth or the name is noted there: the list
	// knows when its draw order may no longer be the order of the depths, and when its index of
	// names is out of date. Null when not listed.
	void setListWatch(ListWatch *watch) { _listWatch = watch; }
	void setAnchorMode(EntityAnchorMode mode);
	EntityAnchorMode getAnchorMode() const { return _anchorMode; }
	void setZExtent(float extent) { _zExtent = extent; }
	float getZExtent() const { return _zExtent; }
	int getScreenBaseX() const { return _screenBaseX; }
	int getScreenBaseY() const { return _screenBaseY; }
	Common::Point getDrawOrigin() const;
	Common::Rect getFrameRect() const;
	Common::Rect getScreenRect() const { return getFrameRect(); }
	int getBoundsWidth() const { return _boundsWidth; }
	int getBoundsHeight() const { return _boundsHeight; }
	// Width, height and offsets of the current working frame; false (outputs untouched) when
	// there is no valid current frame.
	bool getCurrentFrameMetrics(int &width, int &height, int &offsetX, int &offsetY) const;
	// Makes the entity a frameless rectangle of at least 1 x 1 hit by its rectangle.
	void configureHotspotBounds(int width, int height);
	// Negative or NaN scales count as 1.0; 0.0 shrinks every frame that becomes current to 1 x 1.
	void setDepthScale(float scale);
	float getDepthScale() const { return _depthScale; }

	// ---- animation ----
	// Frames per second; 0 steps on every tick. A changed rate makes the next tick step at once.
	void setAnimationRate(int rate);
	int getAnimationRate() const { return _animationRate; }
	uint32 getFrameInterval() const { return _frameInterval; }
	uint32 getNextFrameTick() const { return _nextFrameTick; }
	// Effective only with frames and a current frame.
	void setAnimationEnabled(bool enabled);
	bool isAnimationEnabled() const { return _animationEnabled; }
	// -2 steps forward and -1 backward through the range; other values select a frame clamped
	// to the animation. Unless keepScreenBase, the screen base follows the new frame's bounds.
	void setCurrentFrame(int frame, bool keepScreenBase);
	int getCurrentFrame() const { return _currentFrame; }
	int getFirstFrame() const { return _firstFrame; }
	int getLastFrame() const { return _lastFrame; }
	int getFrameCount() const { return (int)frameCount(); }
	bool hasFrames() const { return frameCount() != 0; }
	// Frame `index` (below getFrameCount()) as it is drawn: scaled for the depth it was last
	// current at, or the decoded frame itself.
	const AbmFrame &getFrame(uint32 index) const { return workingFrame(index); }
	// The decoded frames, shared with every entity made from the same picture.
	const Common::Array<AbmFrame> &getSourceFrames() const;
	// Clamped to the animation, swapped when reversed; first == last disables the animation.
	void setAnimationFrameRange(int first, int last, bool looping);
	// Selects the block of ten frames seq*10 .. seq*10+9 (cut to the animation) and loops it.
	void setAnimationSequence(int sequence);
	int getAnimationSequence() const { return _animationSequence; }
	void setLooping(bool looping) { _looping = looping; }
	bool isLooping() const { return _looping; }
	void setPingPong(bool pingPong) { _pingPong = pingPong; }
	bool isPingPong() const { return _pingPong; }
	void setPlayBackwards(bool backwards) { _playBackwards = backwards; }
	bool isPlayingBackwards() const { return _playBackwards; }
	void advanceAnimationFrame(int step);
	// One clock tick (game-clock units): steps a frame when the animation is due; true when it
	// stepped, also when the frame stayed on the end of a range.
	bool tickVisualState(unsigned long now);
	bool didAnimationAdvanceLastTick() const { return _animationAdvancedLastTick; }
	void updateBoundsFromCurrentFrame();
	void updateScreenBaseFromCurrentFrame();
	void scaleCurrentFrame();

	// ---- class, visibility and tests ----
	void setClassId(int classId) { _classId = classId; }
	int getClassId() const { return _classId; }
	void setVisible(bool visible) { _visible = visible; }
	bool isVisible() const { return _visible; }
	bool isDrawable() const { return _drawable; }
	void setHitTestMode(EntityHitTestMode mode) { _hitTestMode = mode; }
	EntityHitTestMode getHitTestMode() const { return _hitTestMode; }
	// A valid current frame exists (pixels are not looked at).
	bool hasOpaqueFrame() const;
	// Every frame of first..last has a non-zero pixel.
	bool hasOpaqueFramesInRange(int first, int last) const;
	bool isOpaqueAt(const Common::Point &p) const;
	bool hitTest(const Common::Point &p) const;
	// Whether a dragged picture with its top-left at topLeft touches the entity; rectangles
	// that only touch count. Precise tests sample every second picture column.
	bool overlapsBitmap(const IndexedBitmap &bitmap, const Common::Point &topLeft, bool precise) const;
	bool overlapsEntity(const Entity &other) const;
	void draw(Graphics::Screen &screen) const;
	// Pixel count, transparent pixels and the pixels that the host's key-colour blit leaves
	// untouched; false (all 0) without a current frame.
	bool measureCurrentFrameTransparency(unsigned long &pixels, unsigned long &transparent, unsigned long &keyedTransparent) const;

	// ---- countdown timer (class 23 only; other classes ignore the four operations) ----
	// Seconds; the countdown starts from current when it is above 0, else from initial.
	void configureTimerCountdown(int initial, int current, bool enabled, bool looping, bool global);
	void setTimerEnabled(bool enabled);
	// Measures the countdown at `now`; appends the name to `expired` on expiry.
	void tickTimerState(unsigned long now, Common::Array<Common::String> &expired);
	void pauseTimerCountdown(unsigned long now);
	void resumeTimerCountdown(unsigned long now);
	int getTimerInitialValue() const { return _timerInitialValue; }
	int getTimerCurrentValue() const { return _timerCurrentValue; }
	uint32 getTimerStartTick() const { return _timerStartTick; }
	uint32 getTimerDeadlineTick() const { return _timerDeadlineTick; }
	bool isTimerEnabled() const { return _timerEnabled; }
	bool isTimerLooping() const { return _timerLooping; }
	bool isTimerGlobal() const { return _timerGlobal; }
	bool isTimerPaused() const { return _timerPaused; }

	// max(truncate(n * scale), 1): a frame side after depth scaling.
	static uint32 scaleDimension(uint32 n, float scale);

private:
	bool hasValidCurrentFrame() const;
	bool usesRectangleHitTest() const;
	void drawEntityFrame(Graphics::Screen &screen, uint32 index) const;

	Common::String _name;
	Common::String _resourcePath;
	uint32 frameCount() const { return _sourceFrames ? _sourceFrames->size() : 0; }
	const AbmFrame &workingFrame(uint32 index) const {
		return _frameScaled[index] ? _scaledFrames[index] : (*_sourceFrames)[index];
	}
	// New frames, none of them scaled yet.
	void setSourceFrames(const SharedAbmFrames &frames);

	// The decoded frames, never changed once made, so that the entities of one picture share
	// them; an entity keeps its own copy of a frame only once it is drawn at another scale.
	SharedAbmFrames _sourceFrames;
	Common::Array<AbmFrame> _scaledFrames;
	Common::Array<byte> _frameScaled;
	Common::Array<float> _frameScales;
	int32 _classId;
	int32 _x;
	int32 _y;
	float _z;
	ListWatch *_listWatch = nullptr;
	int32 _screenBaseX;
	int32 _screenBaseY;
	int32 _currentFrame;
	int32 _firstFrame;
	int32 _lastFrame;
	int32 _animationRate;
	uint32 _frameInterval;
	uint32 _nextFrameTick;
	int32 _animationSequence;
	bool _looping;
	bool _pingPong;
	bool _playBackwards;
	bool _animationEnabled;
	bool _animationAdvancedLastTick;
	bool _visible;
	bool _drawable;
	int32 _boundsWidth;
	int32 _boundsHeight;
	EntityHitTestMode _hitTestMode;
	EntityAnchorMode _anchorMode;
	float _zExtent;
	float _depthScale;
	int32 _timerInitialValue;
	int32 _timerCurrentValue;
	uint32 _timerStartTick;
	uint32 _timerDeadlineTick;
	uint32 _timerPausedAtTick;
	bool _timerEnabled;
	bool _timerLooping;
	bool _timerGlobal;
	bool _timerPaused;
};

} // End of namespace Quorvaine

#endif
