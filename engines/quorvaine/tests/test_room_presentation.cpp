// Room presentation: the display palette, the debug overlays, inspect text boxes, the lighting
// commands and the modal text loop, headless on the fake clock.

#include <gtest/gtest.h>

#include "common/events.h"
#include "common/system.h"
#include "graphics/fontman.h"
#include "graphics/screen.h"
#include "testing/testing.h"

#include "fixtures/room_harness.h"
#include "fixtures/game_builder.h"
#include "fixtures/room_actor_writer.h"
#include "quorvaine/flow.h"
#include "quorvaine/graphics/art.h"
#include "quorvaine/media/media_manager.h"
#include "quorvaine/quorvaine.h"
#include "quorvaine/room/entity_manager.h"
#include "quorvaine/room/presentation.h"
#include "quorvaine/script/script.h"
#include "quorvaine/room/scene_state.h"

using namespace Quorvaine;
using namespace QuorvaineFixtures;

namespace {

const char *const kPalettePath = "1:/GRAPHIC/PAL/ROOM.PAL";

// The palette file's colours: entry i is (i, i / 2, 63 - i % 64) in 6-bit components.
Bytes roomPaletteFile() {
	Bytes pal(768);
	for (uint i = 0; i < 256; i++) {
		pal[i * 3] = (byte)(i % 64);
		pal[i * 3 + 1] = (byte)(i / 8);
		pal[i * 3 + 2] = (byte)(63 - i % 64);
	}
	return pal;
}

GameBuilder presentationGame() {
	GameBuilder game = roomActorGame(Common::Array<int>(), Common::Array<Common::String>());
	ArchiveMember pal;
	pal.name = kPalettePath + 3;
	pal.data = roomPaletteFile();
	game.addArchiveMember(1, '1', pal);
	return game;
}

Common::Array<byte> screenPalette(const Graphics::Screen &screen) {
	Common::Array<byte> p(768);
	screen.getPalette(p.data(), 0, 256);
	return p;
}

Common::Array<byte> displayPalette(QuorvaineEngine &engine, const byte *room, float brightness) {
	Common::Array<byte> p(768);
	buildQuorvaineDisplayPalette(room, brightness * engine.getGammaBrightnessScale(), p.data());
	return p;
}

byte pixel(const Graphics::Screen &screen, int x, int y) {
	return *(const byte *)screen.getBasePtr(x, y);
}

void fillGreyRamp(SceneState &state) {
	for (uint i = 0; i < 768; i++)
		state.palette[i] = (byte)((i / 3) % 64);
}

// The host of the running lighting test, for its frame count.
Testing::TestHost *g_lightingHost = nullptr;

void lightingSession(QuorvaineEngine &engine, void *refCon) {
	*(bool *)refCon = true;
	Graphics::Screen *screen = engine.getScreen();
	ASSERT_TRUE(screen && engine.getMedia());
	const Bytes file = roomPaletteFile();

	const struct {
		const char *name;
		Common::Array<StartupLightingCommand> commands;
		const char *palettePath;
		float brightnessAfter;
		bool paletteFromFile;
		bool screenBlack;
	} cases[] = {
		{ "DIM", { kStartupLightingDim }, kPalettePath, 0.6f, false, false },
		{ "DIM twice stays at 0.6", { kStartupLightingDim, kStartupLightingDim }, kPalettePath, 0.6f, false, false },
		{ "NORMAL after DIM restores the file", { kStartupLightingDim, kStartupLightingNormal }, kPalettePath, 1.0f, true,
		  false },
		{ "NORMAL with a missing file keeps the palette", { kStartupLightingDim, kStartupLightingNormal },
		  "1:/GRAPHIC/PAL/NONE.PAL", 1.0f, false, false },
		{ "NONE blacks the screen only", { kStartupLightingDim, kStartupLightingNone }, kPalettePath, 0.6f, false, true },
		{ "unknown commands do nothing", { (StartupLightingCommand)0, (StartupLightingCommand)7 }, kPalettePath, 0.8f,
		  false, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		SceneState state;
		fillGreyRamp(state);
		state.brightness = 0.8f;
		state.setup.palettePath = c.palettePath;
		byte before[768];
		memcpy(before, state.palette, 768);
		RoomPresentation presentation(engine, state, engine.getArt(), nullptr, false);
		screen->fillRect(screen->getBounds(), 5);
		const uint32 framesBefore = g_lightingHost->frameCount();
		for (StartupLightingCommand command : c.commands)
			EXPECT_EQ(presentation.applyLightingCommand(command).getCode(), Common::kNoError);
		EXPECT_FLOAT_EQ(state.brightness, c.brightnessAfter);
		EXPECT_EQ(memcmp(state.palette, c.paletteFromFile ? file.data() : before, 768), 0);
		if (c.screenBlack) {
			EXPECT_EQ(screenPalette(*screen), Common::Array<byte>(768, 0));
			EXPECT_EQ(pixel(*screen, 320, 240), 0);
			// The next room frame draws with the unchanged room palette and brightness.
			RoomPresentation::drawRoomScene(engine, *screen, state, state.brightness);
			EXPECT_EQ(screenPalette(*screen), displayPalette(engine, state.palette, 0.6f));
		} else if (c.brightnessAfter != 0.8f) {
			EXPECT_EQ(screenPalette(*screen), displayPalette(engine, state.palette, c.brightnessAfter));
			EXPECT_GT(g_lightingHost->frameCount(), framesBefore); // the screen was updated
		} else {
			EXPECT_EQ(pixel(*screen, 320, 240), 5);
			EXPECT_EQ(g_lightingHost->frameCount(), framesBefore);
		}
	}

	// FADE_IN queues a room fade for after the next movie.
	SceneState state;
	RoomPresentation presentation(engine, state, engine.getArt(), nullptr, false);
	MediaManager &media = *engine.getMedia();
	media.resetMoviePaletteState();
	media.clearRoomPaletteFade();
	EXPECT_EQ(presentation.applyLightingCommand(kStartupLightingFadeIn).getCode(), Common::kNoError);
	EXPECT_FALSE(media.isRoomPaletteFadePending());
	media.finishMoviePlayback();
	EXPECT_TRUE(media.isRoomPaletteFadePending());
	// DIM drops a pending fade.
	EXPECT_EQ(presentation.applyLightingCommand(kStartupLightingDim).getCode(), Common::kNoError);
	EXPECT_FALSE(media.isRoomPaletteFadePending());
}

TEST(RoomPresentation, LightingCommands) {
	Testing::TestHost host;
	g_lightingHost = &host;
	bool ran = false;
	EXPECT_TRUE(runInRoomEngine(host, presentationGame(), lightingSession, &ran));
	g_lightingHost = nullptr;
	EXPECT_TRUE(ran);
}

TEST(RoomPresentation, NearestPaletteIndex) {
	byte palette[768] = {};
	const byte entries[][4] = { { 1, 255, 255, 255 }, { 2, 250, 0, 0 }, { 3, 255, 0, 0 }, { 4, 0, 64, 250 }, { 5, 0, 64, 250 } };
	for (const auto &e : entries)
		memcpy(&palette[e[0] * 3], &e[1], 3);
	const struct {
		byte r, g, b;
		byte expected;
	} cases[] = {
		{ 0, 0, 0, 0 },         // black is entry 0 and every unset entry: the lowest wins
		{ 255, 255, 255, 1 },
		{ 255, 0, 0, 3 },       // exact beats near
		{ 252, 0, 0, 2 },       // 2 away from entry 2, 3 from entry 3
		{ 0, 64, 255, 4 },      // a tie between 4 and 5 goes to the lower index
	};
	for (const auto &c : cases)
		EXPECT_EQ(RoomPresentation::nearestPaletteIndex(palette, c.r, c.g, c.b), c.expected)
		    << (int)c.r << "," << (int)c.g << "," << (int)c.b;
	EXPECT_EQ(RoomPresentation::nearestPaletteIndex(nullptr, 255, 255, 255), 0);
}

// The box of a label: where the box colour covers the screen.
Common::Rect findBox(const Graphics::Screen &screen, byte colour) {
	Common::Rect box;
	bool found = false;
	for (int y = 0; y < screen.h; y++)
		for (int x = 0; x < screen.w; x++)
			if (pixel(screen, x, y) == colour) {
				const Common::Rect p(x, y, x + 1, y + 1);
				if (!found)
					box = p;
				else
					box.extend(p);
				found = true;
			}
	return box;
}

void overlaySession(QuorvaineEngine &engine, void *refCon) {
	*(bool *)refCon = true;
	Graphics::Screen *screen = engine.getScreen();
	const Graphics::Font *font = FontMan.getFontByUsage(2);
	ASSERT_TRUE(screen && font);
	const Common::String text = "LABEL";
	const int w = font->getStringWidth(text) + 6, h = font->getFontHeight() + 4;

	// Labels near an edge move so that their box stays on screen.
	const struct {
		int x, y;
		int left, top;
	} labels[] = {
		{ 4, 4, 4, 4 }, { 638, 100, 640 - w, 100 }, { 100, 479, 100, 480 - h }, { -30, -8, 0, 0 }, { 900, 900, 640 - w, 480 - h },
	};
	for (const auto &l : labels) {
		SCOPED_TRACE(testing::Message() << l.x << "," << l.y);
		screen->fillRect(screen->getBounds(), 0);
		RoomPresentation::drawLabelBox(*screen, *font, text, l.x, l.y, 9, 200);
		EXPECT_EQ(findBox(*screen, 200), Common::Rect(l.left, l.top, l.left + w, l.top + h));
		EXPECT_EQ(pixel(*screen, l.left, l.top), 200);
	}
	screen->fillRect(screen->getBounds(), 0);
	RoomPresentation::drawLabelBox(*screen, *font, Common::String(), 10, 10, 9, 200);
	EXPECT_TRUE(findBox(*screen, 200).isEmpty());

	// The overlays of the room drawing, by checksum of pixels and palette: the room overlay
	// puts the room name in a white box at (4, 4); the pathfinding overlay draws nothing in a
	// room without a movement band; the timer overlay needs an enabled timer.
	SceneState state;
	fillGreyRamp(state);
	state.setup.roomName = "hall";
	state.setup.walkBandTopY = state.setup.walkBandBottomY = -1; // no movement band
	RoomPresentation::drawRoomScene(engine, *screen, state, 1.0f);
	const uint32 plain = screenChecksum(*screen);
	EXPECT_EQ(screenPalette(*screen), displayPalette(engine, state.palette, 1.0f));

	engine.togglePathfindingDebugEnabled();
	RoomPresentation::drawRoomScene(engine, *screen, state, 1.0f);
	EXPECT_EQ(screenChecksum(*screen), plain);
	// With a band its outline runs from row 100 to row 200, both included, in blue.
	state.setup.walkBandTopY = 100;
	state.setup.walkBandBottomY = 200;
	RoomPresentation::drawRoomScene(engine, *screen, state, 1.0f);
	{
		byte pal[768];
		screen->getPalette(pal, 0, 256);
		const byte blue = RoomPresentation::nearestPaletteIndex(pal, 0, 64, 255);
		EXPECT_EQ(findBox(*screen, blue), Common::Rect(0, 100, 640, 201));
		EXPECT_NE(pixel(*screen, 320, 150), blue);
	}
	state.setup.walkBandTopY = state.setup.walkBandBottomY = -1;
	engine.togglePathfindingDebugEnabled();

	engine.toggleTimerDebugEnabled();
	RoomPresentation::drawRoomScene(engine, *screen, state, 1.0f);
	EXPECT_EQ(screenChecksum(*screen), plain);
	engine.toggleTimerDebugEnabled();

	engine.toggleRoomDebugEnabled();
	RoomPresentation::drawRoomScene(engine, *screen, state, 1.0f);
	const uint32 withRoom = screenChecksum(*screen);
	byte palette[768];
	screen->getPalette(palette, 0, 256);
	const byte white = RoomPresentation::nearestPaletteIndex(palette, 255, 255, 255);
	const int nameWidth = font->getStringWidth("HALL") + 6; // the name in upper case
	EXPECT_EQ(findBox(*screen, white), Common::Rect(4, 4, 4 + nameWidth, 4 + font->getFontHeight() + 4));
	engine.toggleRoomDebugEnabled();
	EXPECT_NE(withRoom, plain);

	// A darker brightness changes only the palette.
	RoomPresentation::drawRoomScene(engine, *screen, state, 0.5f);
	EXPECT_NE(screenChecksum(*screen), plain);
	EXPECT_EQ(screenPalette(*screen), displayPalette(engine, state.palette, 0.5f));

	// The backdrop is the room drawn at the scene brightness.
	state.brightness = 0.5f;
	RoomPresentation presentation(engine, state, engine.getArt(), font, false);
	IndexedBitmap backdrop;
	screen->fillRect(screen->getBounds(), 77);
	ASSERT_TRUE(presentation.captureDialogueBackdrop(backdrop));
	EXPECT_EQ(backdrop.width, 640u);
	EXPECT_EQ(backdrop.height, 480u);
	EXPECT_EQ(memcmp(backdrop.pixels.data(), screen->getBasePtr(0, 0), 640), 0);
	EXPECT_NE(backdrop.pixels[0], 77);
}

TEST(RoomPresentation, OverlaysAndBackdrop) {
	Testing::TestHost host;
	bool ran = false;
	EXPECT_TRUE(runInRoomEngine(host, presentationGame(), overlaySession, &ran));
	EXPECT_TRUE(ran);
}

void inspectSession(QuorvaineEngine &engine, void *refCon) {
	*(bool *)refCon = true;
	Graphics::Screen *screen = engine.getScreen();
	const Graphics::Font *font = FontMan.getFontByUsage(2);
	const Art *art = engine.getArt();
	ASSERT_TRUE(screen && font && art);
	const struct {
		const char *box;
		int index; // -1: no box
	} boxes[] = {
		{ "BOX1", 0 }, { "box2", 1 }, { "Box3", 2 }, { "BOX4", 3 }, { "BOX5", -1 }, { "", -1 },
	};
	for (const auto &b : boxes) {
		SCOPED_TRACE(b.box);
		ResolvedText text;
		text.textbox = b.box;
		text.displayText = "A";
		const IndexedBitmap *bitmap = RoomPresentation::resolveInspectTextboxBitmap(*art, text);
		EXPECT_EQ(bitmap, b.index < 0 ? nullptr : art->getTextboxBitmap(b.index));
		screen->fillRect(screen->getBounds(), 0);
		RoomPresentation::drawRoomInspectText(*screen, *art, *font, text, false);
		if (b.index < 0) {
			EXPECT_TRUE(findBox(*screen, 0) == Common::Rect(0, 0, 640, 480)) << "something was drawn";
		} else {
			ASSERT_TRUE(bitmap && bitmap->isValid());
			EXPECT_EQ(pixel(*screen, 177, 85), bitmap->pixels[0]);
			EXPECT_EQ(pixel(*screen, 176, 85), 0);
			EXPECT_EQ(pixel(*screen, 177, 84), 0);
		}
	}
}

TEST(RoomPresentation, InspectTextBoxes) {
	Testing::TestHost host;
	bool ran = false;
	EXPECT_TRUE(runInRoomEngine(host, presentationGame(), inspectSession, &ran));
	EXPECT_TRUE(ran);
}

// The modal text: which pending events dismiss it and how many frames it shows.
struct ModalProbe {
	Testing::TestHost *host;
	bool ran = false;
};

Common::Event event(Common::EventType type) {
	Common::Event e;
	e.type = type;
	e.mouse = Common::Point(300, 200);
	if (type == Common::EVENT_KEYDOWN || type == Common::EVENT_KEYUP)
		e.kbd = Common::KeyState(Common::KEYCODE_SPACE);
	return e;
}

void modalSession(QuorvaineEngine &engine, void *refCon) {
	ModalProbe &probe = *(ModalProbe *)refCon;
	probe.ran = true;
	const Graphics::Font *font = FontMan.getFontByUsage(2);
	ASSERT_TRUE(engine.getScreen() && font && engine.getArt() && engine.getFlow());
	using Common::EventType;
	const struct {
		const char *name;
		const char *box;
		Common::Array<EventType> pending;
		int keyAfterFrames; // a key press this many frames after the start, 0: none
		int minFrames, maxFrames;
	} cases[] = {
		{ "release, press, release", "BOX1", { Common::EVENT_LBUTTONUP, Common::EVENT_LBUTTONDOWN, Common::EVENT_LBUTTONUP },
		  0, 0, 0 },
		{ "a right-button release then a key press", "BOX1",
		  { Common::EVENT_RBUTTONUP, Common::EVENT_KEYDOWN }, 0, 0, 0 },
		{ "a held button's press is ignored until released", "BOX1",
		  { Common::EVENT_LBUTTONDOWN, Common::EVENT_KEYDOWN }, 6, 6, 8 },
		{ "arms itself on the second frame", "BOX1", {}, 4, 4, 6 },
		{ "quit ends it", "BOX1", { Common::EVENT_QUIT }, 0, 0, 0 },
		{ "an unknown box returns at once", "BOXX", { Common::EVENT_LBUTTONDOWN }, 0, 0, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Common::EventManager *events = g_system->getEventManager();
		Common::Event drain;
		while (events->pollEvent(drain)) {
		}
		for (EventType t : c.pending)
			events->pushEvent(event(t));
		const uint32 start = probe.host->frameCount();
		if (c.keyAfterFrames)
			probe.host->keyAfterFrame(start + c.keyAfterFrames, Common::KEYCODE_SPACE);
		SceneState state;
		fillGreyRamp(state);
		RoomPresentation presentation(engine, state, engine.getArt(), font, false);
		ResolvedText text;
		text.textbox = c.box;
		text.displayText = "Hello";
		EXPECT_EQ(presentation.runModalShowText(text, *engine.getFlow()).getCode(), Common::kNoError);
		const int frames = (int)(probe.host->frameCount() - start);
		EXPECT_GE(frames, c.minFrames);
		EXPECT_LE(frames, c.maxFrames);
		while (events->pollEvent(drain)) {
		}
	}
	// Without art or a font the text returns at once.
	SceneState state;
	RoomPresentation bare(engine, state, nullptr, nullptr, false);
	ResolvedText text;
	text.textbox = "BOX1";
	const uint32 start = probe.host->frameCount();
	EXPECT_EQ(bare.runModalShowText(text, *engine.getFlow()).getCode(), Common::kNoError);
	EXPECT_EQ(probe.host->frameCount(), start);
}

TEST(RoomPresentation, ModalShowText) {
	Testing::TestHost host;
	ModalProbe probe;
	probe.host = &host;
	EXPECT_TRUE(runInRoomEngine(host, presentationGame(), modalSession, &probe));
	EXPECT_TRUE(probe.ran);
}

} // End of anonymous namespace

namespace {

// The fade-in of a freshly drawn room: one shown frame per palette step, each under the
// display palette of its scale, paced on the game clock.
struct FadeProbe {
	Testing::TestHost *host;
	bool ran = false;
};

void fadeSession(QuorvaineEngine &engine, void *refCon) {
	FadeProbe &probe = *(FadeProbe *)refCon;
	probe.ran = true;
	Graphics::Screen *screen = engine.getScreen();
	ASSERT_TRUE(screen);
	SceneState state;
	fillGreyRamp(state);
	const struct {
		float target;
		Common::Array<float> steps; // the scale of each shown frame
	} cases[] = {
		{ 1.0f, { 0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, (float)0.9999999999999999, 1.0f } },
		// Six summed steps (0.6000000000000001) are still below the single-precision 0.6: one
		// step there, then the final set.
		{ 0.6f, { 0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.6f } },
		{ 0.0f, { 0.0f } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.target);
		const uint32 first = probe.host->frameCount();
		const uint32 startMillis = probe.host->millis();
		RoomPresentation::fadeInRoomScene(&engine, *screen, state.palette, c.target);
		ASSERT_EQ(probe.host->frameCount() - first, c.steps.size());
		for (uint i = 0; i < c.steps.size(); i++) {
			const Common::Array<byte> expected = displayPalette(engine, state.palette, c.steps[i]);
			EXPECT_EQ(probe.host->frame(first + 1 + i).palette, expected) << "step " << i;
		}
		// Every step but the last waits for the game clock to move on by 4 ticks (40 ms).
		EXPECT_GE(probe.host->millis() - startMillis, (c.steps.size() - 1) * 40);
	}
	// A missing palette does nothing.
	const uint32 before = probe.host->frameCount();
	RoomPresentation::fadeInRoomScene(&engine, *screen, nullptr, 1.0f);
	EXPECT_EQ(probe.host->frameCount(), before);
}

TEST(RoomPresentation, RoomFadeInSteps) {
	Testing::TestHost host;
	FadeProbe probe;
	probe.host = &host;
	EXPECT_TRUE(runInRoomEngine(host, presentationGame(), fadeSession, &probe));
	EXPECT_TRUE(probe.ran);
}

} // End of anonymous namespace

namespace {

// The white ink of the timer overlay: its block is centred vertically (or starts at row 0
// when taller than the screen) and its lines start one eighth of the width from the left.
void timerSession(QuorvaineEngine &engine, void *refCon) {
	*(bool *)refCon = true;
	Graphics::Screen *screen = engine.getScreen();
	const Graphics::Font *font = FontMan.getFontByUsage(2);
	EntityManager *entities = engine.getRuntimeEntities();
	Script *script = engine.getScript();
	ASSERT_TRUE(screen && font && entities && script);
	SceneState state;
	fillGreyRamp(state);
	state.setup.walkBandTopY = state.setup.walkBandBottomY = -1;
	const int boxHeight = font->getFontHeight() + 4;
	const int tallCount = 480 / boxHeight + 2;
	const int counts[] = { 1, 3, tallCount };
	engine.toggleTimerDebugEnabled();
	for (int n : counts) {
		SCOPED_TRACE(n);
		entities->clearSceneEntities(false);
		script->timers.clear();
		for (int i = 0; i < n; i++) {
			TimerRecord t;
			t.name = Common::String::format("T%d", i);
			t.action = i == 0 ? "" : "RING";
			script->timers.push_back(t);
			entities->spawnSceneTimerEntity(t.name, 200, 150, true, false, false);
		}
		// A disabled timer adds no line.
		TimerRecord off;
		off.name = "OFF";
		script->timers.push_back(off);
		entities->spawnSceneTimerEntity(off.name, 200, 150, false, false, false);
		RoomPresentation::drawRoomScene(engine, *screen, state, 1.0f);
		byte palette[768];
		screen->getPalette(palette, 0, 256);
		const Common::Rect ink = findBox(*screen, RoomPresentation::nearestPaletteIndex(palette, 255, 255, 255));
		const int block = n * boxHeight + n - 1;
		const int top = block > 480 ? 0 : (480 - block) / 2;
		EXPECT_GE(ink.top, top + 2);
		EXPECT_LT(ink.top, top + boxHeight);
		EXPECT_LE(ink.bottom, MIN(480, top + block));
		EXPECT_GE(ink.left, 640 / 8 + 3);
		EXPECT_LT(ink.left, 640 / 8 + 3 + font->getStringWidth("T"));
	}
	engine.toggleTimerDebugEnabled();
	entities->clearSceneEntities(false);
}

TEST(RoomPresentation, TimerOverlayPlacement) {
	Testing::TestHost host;
	bool ran = false;
	EXPECT_TRUE(runInRoomEngine(host, presentationGame(), timerSession, &ran));
	EXPECT_TRUE(ran);
}

} // End of anonymous namespace
