// A movie chunk stream played on an 8-bit screen: control chunks, keyframes and delta frames
// in the four blit modes, packed payloads, palettes, sounds, MIDI tracks, loops and the end
// marker; a quit from the host ends whatever loops the stream asks for. Frames with no time
// between them pass no time on the test host's clock either, so the quit also comes after a
// number of frames, and the frames are not kept.

#include "fuzz.h"

#include "engines/util.h"
#include "graphics/screen.h"
#include "testing/testing.h"

#include "fixtures/midi_track_writer.h"
#include "fixtures/movie_writer.h"
#include "fixtures/run_file_writer.h"
#include "vemra/vemra.h"

using VemraFixtures::MovieWriter;

namespace {

// The frame at which the player is asked to quit, should the scripted quit not have come.
const uint32 kQuitFrame = 2000;

void quitLate(Backends::HeadlessSystem &system, void *) {
	if (system.frameCount() >= kQuitFrame)
		Engine::quitGame();
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	Common::Array<byte> sixteen;
	for (int i = 1; i <= 16; i++)
		sixteen.push_back((byte)i);
	Common::Array<byte> pal(768, 0);
	pal[60] = 200;
	seeds.add("frames", MovieWriter()
	                        .palette(pal, true)
	                        .section(2, 10)
	                        .origin(1, 1)
	                        .size(6, 2)
	                        .image(1, Common::Array<byte>(), 10)
	                        .midi(0, VemraFixtures::MidiTrackWriter().event(0x90, 60, 100, 5).end().bytes())
	                        .image(0, MovieWriter::record(1, false, 0, 0, 8, 2, VemraFixtures::bytesOf({ 0x01, 0x82, 1, 2, 3, 0xC0, 0xC2, 5 })))
	                        .image(0, MovieWriter::record(2, true, 0, 0, 8, 2, VemraFixtures::bytesOf({ 0x81, 0xC0, 4, 0x02, 1, 0x00 })))
	                        .image(0, MovieWriter::wholeArea(3, true, VemraFixtures::bytesOf({ 0x01, 1, 2, 0x81, 0xC3, 3 })), 0, true)
	                        .image(0, MovieWriter::record(0, true, 2, 1, 4, 4, sixteen))
	                        .sound(Common::Array<byte>(40, 128))
	                        .image(2, Common::Array<byte>())
	                        .end()
	                        .bytes());
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Testing::TestHost host;
	const VemraFixtures::Bytes movie(data, (uint32)size);
	const VemraFixtures::Bytes file = VemraFixtures::RunFileWriter().entry(1, movie).bytes();
	if (!host.writeGameFile("vemra.exe", file.data(), file.size()))
		return;
	host.loadEventScript("2000 quit\n");
	host.system().setFrameHook(&quitLate, nullptr);
	Vemra::VemraEngine engine(&host.system(), Vemra::vemraGameDescription());
	initGraphics(8, 4);
	engine.screenWidth = 8;
	engine.screenHeight = 4;
	engine.screen.reset(new Graphics::Screen(8, 4));
	engine.gameScreens.resize(1);
	if (!engine.gameFile.open(Common::Path("vemra.exe")))
		return;
	const bool played = engine.moviePlayer.playMovie(&engine.gameFile, VemraFixtures::RunFileWriter().entry(1, movie).dataPos(0), &engine);
	Fuzz::keep(played ? 1 : 0);
}
