// The intro film's chunk file: every chunk of the input is read and its pictures and palettes
// decoded onto one frame, as the film player does.

#include "fuzz.h"

#include "common/memstream.h"

#include "fixtures/film_writer.h"
#include "zandori/film.h"

using namespace ZandoriFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	ByteBuffer film = filmChunk(4, filmPalette());
	Testing::appendAll(film, filmChunk(1, rleFilmPicture(filled(3000, 0xC7))));
	Testing::appendAll(film, filmChunk(2, runsFilmPicture({ { 5, { 1, 2, 3 } }, { 255990, filled(10, 4) } })));
	Testing::appendAll(film, filmChunk(6, ByteBuffer()));
	Testing::appendAll(film, filmChunk(3, ByteBuffer()));
	seeds.add("film", film);
	ByteBuffer cut = filmChunk(2, runsFilmPicture({ { 100, filled(200, 9) } }));
	cut.resize(300);
	seeds.add("cut", cut);
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Common::MemoryReadStream s(data, size);
	// The frame lives across chunks, so each picture is applied over what the earlier ones left.
	ByteBuffer frame, picture;
	byte palette[768];
	uint32 sum = 0;
	int pictures = 0;
	Zandori::ChunkHeader chunk;
	// Only pictures count towards the limit of eight; palettes and other chunks do not. After the
	// eighth, no further chunk is read.
	while (pictures < 8 && Zandori::readChunk(s, chunk)) {
		if (chunk._type == Zandori::kChunkPictureRle || chunk._type == Zandori::kChunkPictureRuns) {
			if (chunk._type == Zandori::kChunkPictureRle)
				Zandori::decodeRLE(chunk._data, picture);
			else
				Zandori::decodeCopyBlock(chunk._data, picture);
			// The picture number passed on counts from 0 and rises only here, whichever of the two
			// decoders filled the buffer.
			Zandori::applyPicture(frame, picture, pictures++);
			sum += frame[size % frame.size()];
		} else if (chunk._type == Zandori::kChunkPalette && Zandori::readFilmPalette(chunk._data, palette)) {
			sum += palette[767];
		} else if (chunk._type == Zandori::kChunkEnd) {
			break;
		}
	}
	keep(sum);
}
