// The demo's tour after its closing sign: six zooms into districts of the town map that name
// their places, and seven rooms of the game with the interface panel below them, some with a
// short animation or a second room revealed by an effect. No scene tests Escape.

#include "common/str.h"

#include "frellington/frellington.h"
#include "frellington/gxlarchive.h"
#include "frellington/intro.h"
#include "frellington/screen.h"

namespace Frellington {

// When a map scene's sound starts: A before a one-second wait, B after the wait and the end of
// any sound, C after the end of any sound and before the wait.
enum MapSceneSound {
	kMapSoundA,
	kMapSoundB,
	kMapSoundC
};

struct QJIntro_demo1::MapScene {
	// Prefix of the picture names: "mil" gives mil_zm0.pcx to mil_zm11.pcx and mil_tag.pcx, all
	// from the archive "m02".
	const char *area;
	int16 frameWidth, frameHeight;
	int16 tagX, tagY;
	MapSceneSound sound;
	// From 0 to 11; frames before it are loaded but not shown. Starting at 3, as "dt" does, nine
	// frames of 75 ms run for 675 ms, against 900 ms from 0.
	int16 firstFrame;
	int16 zoomX, zoomY;
	struct Place {
		// Null leaves the slot unused. The positions are on the screen, not relative to the zoom.
		const char *name;
		int16 x, y;
	} places[3];
};

// The introMap methods pick their scene by index, so reordering the rows changes which district a
// method shows.
const QJIntro_demo1::MapScene QJIntro_demo1::kMapScenes[6] = {
	{ "mil", 137, 109, 173, 90, kMapSoundA, 0, 173, 13, { { "may_tag.pcx", 193, 40 }, { "hal_tag.pcx", 241, 82 }, { nullptr, 0, 0 } } },
	{ "ash", 171, 109, 247, 38, kMapSoundA, 0, 127, 11, { { "mar_tag.pcx", 147, 27 }, { "r47_tag.pcx", 208, 72 }, { nullptr, 0, 0 } } },
	{ "dt", 137, 110, 125, 137, kMapSoundB, 3, 70, 69,
	  { { "jun_tag.pcx", 78, 87 }, { "cih_tag.pcx", 134, 102 }, { "uno_tag.pcx", 142, 137 } } },
	{ "nq", 137, 109, 84, 49, kMapSoundB, 1, 53, 6, { { "cab_tag.pcx", 61, 18 }, { "ad_tag.pcx", 141, 31 }, { "lio_tag.pcx", 69, 80 } } },
	{ "sea", 137, 109, 218, 142, kMapSoundC, 1, 139, 57, { { "paz_tag.pcx", 151, 101 }, { "pru_tag.pcx", 224, 106 }, { nullptr, 0, 0 } } },
	{ "wq", 137, 109, 56, 87, kMapSoundB, 1, 34, 32, { { "inv_tag.pcx", 49, 52 }, { "don_tag.pcx", 120, 47 }, { "bex_tag.pcx", 73, 86 } } }
};

// Rooms and maps take turns. introPreviewRoom00 has to come first, as it alone in the tour loads a
// palette and starts music, and introPreviewRoom01 last, as it leaves the screen faded out and
// cleared for the closing logo. The class fixes the size at 13: an entry taken out here alone
// would leave a null member pointer for runIntro to call.
const QJIntro_demo1::Step QJIntro_demo1::kTourScenes[13] = {
	&QJIntro_demo1::introPreviewRoom00,       &QJIntro_demo1::introMapMillhaven,
	&QJIntro_demo1::introPreviewRoom08and22,  &QJIntro_demo1::introMapAshgrove,
	&QJIntro_demo1::introPreviewRoom07and15and16, &QJIntro_demo1::introMapDowntown,
	&QJIntro_demo1::introPreviewRoom10,       &QJIntro_demo1::introMapNorthQuarnby,
	&QJIntro_demo1::introPreviewRoom03and23,  &QJIntro_demo1::introMapSouthEastArea,
	&QJIntro_demo1::introPreviewRoom13and18,  &QJIntro_demo1::introMapWestQuarnby,
	&QJIntro_demo1::introPreviewRoom01
};

bool QJIntro_demo1::playMapScene(const MapScene &scene) {
	GxlArchive map("m02");
	// Filled while the previous scene is still on screen, so that the zoom runs without loading
	// between its frames.
	Common::ScopedPtr<QJSurface> frames[12];
	for (int i = 0; i < 12; i++)
		frames[i] = loadPicture(&map, Common::String::format("%s_zm%d.pcx", scene.area, i).c_str(), scene.frameWidth, scene.frameHeight);

	_vm->paletteFadeOut(0, 256, 4);
	_vm->_screen->clear(0);
	_vm->drawImageToScreen(&map, "main_map.pcx", 0, 0);
	_vm->paletteFadeIn(0, 256, 4);
	// Drawn after the fade-in, so the district's tag appears on a map already in view.
	_vm->drawImageToScreen(&map, Common::String::format("%s_tag.pcx", scene.area).c_str(), scene.tagX, scene.tagY);

	switch (scene.sound) {
	case kMapSoundA:
		_vm->playSound("flash-bk.abt", 0);
		_vm->waitSeconds(1);
		break;
	case kMapSoundB:
		_vm->waitSeconds(1);
		waitForSounds(10);
		_vm->playSound("flash-bk.abt", 0);
		break;
	case kMapSoundC:
		waitForSounds(10);
		_vm->playSound("flash-bk.abt", 0);
		_vm->waitSeconds(1);
		break;
	}

	for (int i = scene.firstFrame; i < 12; i++) {
		_vm->_screen->drawSurface(frames[i].get(), scene.zoomX, scene.zoomY);
		_vm->waitMillis(75);
	}
	for (const MapScene::Place &place : scene.places) {
		if (place.name)
			_vm->drawImageToScreen(&map, place.name, place.x, place.y);
	}
	_vm->waitSeconds(4);
	return true;
}

bool QJIntro_demo1::introMapMillhaven() {
	return playMapScene(kMapScenes[0]);
}

bool QJIntro_demo1::introMapAshgrove() {
	return playMapScene(kMapScenes[1]);
}

bool QJIntro_demo1::introMapDowntown() {
	return playMapScene(kMapScenes[2]);
}

bool QJIntro_demo1::introMapNorthQuarnby() {
	return playMapScene(kMapScenes[3]);
}

bool QJIntro_demo1::introMapSouthEastArea() {
	return playMapScene(kMapScenes[4]);
}

bool QJIntro_demo1::introMapWestQuarnby() {
	return playMapScene(kMapScenes[5]);
}

// Loads no palette: the room shows in the one from introPreviewRoom00. Both pictures are drawn
// between the fades, so room and panel come up together.
void QJIntro_demo1::showRoom(GxlArchive *room, GxlArchive *m00) {
	_vm->paletteFadeOut(0, 256, 4);
	_vm->_screen->clear(0);
	_vm->drawImageToScreen(room, "backg.pcx", 0, 0);
	_vm->drawImageToScreen(m00, "ginter.pcx", 0, 151);
	_vm->paletteFadeIn(0, 256, 3);
}

// The rooms revealed are 320 x 150 and start at the top, so rows 0 to 149 change and the panel at
// row 151 stays.
void QJIntro_demo1::spiralReveal(const QJSurface *surface) {
	_vm->drawSpiralEffect(surface, 0, 0, 5, 5);
}

bool QJIntro_demo1::introPreviewRoom00() {
	GxlArchive m00("m00"), r00("r00");
	_vm->paletteFadeOut(0, 256, 64);
	_vm->_screen->clear(0);
	_vm->loadPalette(&r00, "backg.pcx");
	_vm->paletteFadeOut(0, 256, 64);
	// No later tour scene changes the music started here; playClosingLogo stops it.
	_vm->_musicIndex = 0;
	_vm->changeMusic();
	_vm->drawImageToScreen(&r00, "backg.pcx", 0, 0);
	_vm->drawImageToScreen(&m00, "ginter.pcx", 0, 151);
	_vm->paletteFadeIn(0, 256, 3);
	_vm->waitSeconds(3);
	return true;
}

bool QJIntro_demo1::introPreviewRoom08and22() {
	GxlArchive m00("m00"), r08("r08"), r22("r22");
	Common::ScopedPtr<QJSurface> room22 = loadPicture(&r22, "backg.pcx", 320, 150);
	showRoom(&r08, &m00);
	_vm->waitSeconds(3);
	waitForSounds(10);
	// Started before the reveal, so that the sound goes with the spiral; introPreviewRoom03and23
	// has them the other way round.
	_vm->playSound("zeetsa.abt", 0);
	spiralReveal(room22.get());
	_vm->waitSeconds(3);
	return true;
}

bool QJIntro_demo1::introPreviewRoom07and15and16() {
	GxlArchive m00("m00"), r07("r07"), r15("r15"), r16("r16");
	Common::ScopedPtr<QJSurface> second = loadPicture(&r15, "backg.pcx", 320, 150);
	showRoom(&r07, &m00);
	_vm->waitSeconds(3);
	spiralReveal(second.get());
	_vm->waitSeconds(3);
	// The first reveal is over, so the pointer can take the next room; the assignment frees the
	// picture from r15.
	second = loadPicture(&r16, "backg.pcx", 320, 150);
	waitForSounds(10);
	_vm->playSound("zang!.abt", 0);
	_vm->waitSeconds(3);
	spiralReveal(second.get());
	_vm->waitSeconds(3);
	return true;
}

bool QJIntro_demo1::introPreviewRoom10() {
	GxlArchive m00("m00"), r10("r10");
	Common::ScopedPtr<QJSurface> win = loadPicture(&r10, "win.pcx", 141, 92);
	// Five getmon pictures in 0 to 4 and four puttick pictures in 5 to 8 form one run, which the
	// loop below plays in 9 * 75 = 675 ms.
	Common::ScopedPtr<QJSurface> frames[9];
	for (int i = 0; i < 5; i++)
		frames[i] = loadPicture(&r10, Common::String::format("getmon%d.pcx", i).c_str(), 84, 100);
	for (int i = 0; i < 4; i++)
		frames[5 + i] = loadPicture(&r10, Common::String::format("puttick%d.pcx", i).c_str(), 84, 100);

	_vm->paletteFadeOut(0, 256, 4);
	_vm->_screen->clear(0);
	_vm->drawImageToScreen(&r10, "backg.pcx", 0, 0);
	_vm->drawImageToScreen(&m00, "ginter.pcx", 0, 151);
	_vm->drawImageToScreen(&r10, "money.pcx", 136, 100);
	_vm->paletteFadeIn(0, 256, 3);
	waitForSounds(10);
	_vm->playSound("ilovetw.abt", 0);
	_vm->waitSeconds(1);
	for (Common::ScopedPtr<QJSurface> &frame : frames) {
		_vm->_screen->drawSurface(frame.get(), 98, 7);
		_vm->waitMillis(75);
	}
	// Painting the room again removes the last frame and money.pcx before cticket.pcx goes on.
	_vm->drawImageToScreen(&r10, "backg.pcx", 0, 0);
	_vm->drawImageToScreen(&r10, "cticket.pcx", 147, 101);
	for (Common::ScopedPtr<QJSurface> &frame : frames)
		frame.reset();
	_vm->waitSeconds(2);

	// Room and panel give way to ticket.pcx; win.pcx, loaded at the start, goes over it two
	// seconds after the fade-in.
	_vm->paletteFadeOut(0, 256, 64);
	_vm->_screen->clear(0);
	waitForSounds(10);
	_vm->playSound("ex-clsp2.snd", 0);
	_vm->drawImageToScreen(&r10, "ticket.pcx", 0, 13);
	_vm->paletteFadeIn(0, 256, 64);
	_vm->waitSeconds(2);
	_vm->drawRandomEffect(win.get(), 157, 38, 1, 1);
	return true;
}

bool QJIntro_demo1::introPreviewRoom03and23() {
	GxlArchive m00("m00"), r03("r03"), r23("r23");
	Common::ScopedPtr<QJSurface> room23 = loadPicture(&r23, "backg.pcx", 320, 150);
	showRoom(&r03, &m00);
	_vm->waitSeconds(3);
	spiralReveal(room23.get());
	waitForSounds(10);
	_vm->playSound("schwing.abt", 0);
	_vm->waitSeconds(3);
	return true;
}

bool QJIntro_demo1::introPreviewRoom13and18() {
	GxlArchive m00("m00"), r13("r13"), r18("r18");
	// Filled before r13 shows, so that nothing has to load between the fade-in of r18 and its
	// animation.
	Common::ScopedPtr<QJSurface> machine[9];
	for (int i = 0; i < 9; i++)
		machine[i] = loadPicture(&r18, Common::String::format("machine%d.pcx", i).c_str(), 171, 68);
	showRoom(&r13, &m00);
	_vm->waitSeconds(3);
	showRoom(&r18, &m00);
	waitForSounds(10);
	_vm->playSound("cool!.abt", 0);
	// Twelve turns of nine frames at 75 ms take 8.1 s. The frames share one size and place, so
	// each covers the one before and the background needs no redrawing.
	for (int turn = 0; turn < 12; turn++) {
		for (Common::ScopedPtr<QJSurface> &frame : machine) {
			_vm->_screen->drawSurface(frame.get(), 115, 51);
			_vm->waitMillis(75);
		}
	}
	return true;
}

bool QJIntro_demo1::introPreviewRoom01() {
	GxlArchive m00("m00"), r01("r01");
	Common::ScopedPtr<QJSurface> term[10], screen[6];
	for (int i = 0; i < 10; i++)
		term[i] = loadPicture(&r01, Common::String::format("term%d.pcx", i).c_str(), 42, 25);
	for (int i = 0; i < 6; i++)
		screen[i] = loadPicture(&r01, Common::String::format("screen%d.pcx", i).c_str(), 41, 49);
	showRoom(&r01, &m00);
	waitForSounds(10);
	_vm->playSound("hello.abt", 0);
	// Five turns of ten frames take 3750 ms; the six screen pictures then run once in 450 ms, and
	// the last of them stays up for the 3 s wait.
	for (int turn = 0; turn < 5; turn++) {
		for (Common::ScopedPtr<QJSurface> &frame : term) {
			_vm->_screen->drawSurface(frame.get(), 270, 47);
			_vm->waitMillis(75);
		}
	}
	for (Common::ScopedPtr<QJSurface> &frame : screen) {
		_vm->_screen->drawSurface(frame.get(), 118, 53);
		_vm->waitMillis(75);
	}
	for (Common::ScopedPtr<QJSurface> &frame : term)
		frame.reset();
	for (Common::ScopedPtr<QJSurface> &frame : screen)
		frame.reset();
	_vm->waitSeconds(3);
	// No wait follows, so the fade-out can run under the sound; playClosingLogo waits for its end
	// before it stops the music.
	_vm->playSound("goodnite.abt", 0);
	_vm->paletteFadeOut(0, 256, 4);
	_vm->_screen->clear(0);
	return true;
}

} // End of namespace Frellington
