/*
 * Turns a folder of seeds into numbered, damaged inputs that come out the same for the same seeds,
 * dictionary, name and random seed. writeMutants first reads the seeds and dictionary entries into
 * memory. For each index it then sets up a new Random, copies one seed, passes the copy through
 * Mutator::mutate one or more times and writes the result.
 */
#include "mutants.h"

#include "common/random.h"
#include "common/str.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>

namespace Fuzz {

namespace {

// The host's generator, whose sequence for a seed is the same on every machine, with the two
// draws the mutations take.
class Random {
public:
	explicit Random(uint32 seed) : _source("fuzz-mutants") { _source.setSeed(seed); }
	uint64_t next() { return _source.getRandomNumber(0xFFFFFFFF); }
	// A number in [0, n); 0 for n == 0.
	size_t below(size_t n) { return n ? (size_t)(next() % n) : 0; }

private:
	Common::RandomSource _source;
};

// The value of one quoted dictionary entry (kw="value", with \\, \" and \xNN escapes).
bool parseEntry(const std::string &line, Bytes &out) {
	// The outermost quotes bound the value, so an escaped quote inside it does not end it.
	const size_t open = line.find('"');
	const size_t close = line.rfind('"');
	if (open == std::string::npos || close <= open)
		return false;
	out.clear();
	for (size_t i = open + 1; i < close; i++) {
		if (line[i] != '\\') {
			out.push_back((byte)line[i]);
			continue;
		}
		if (i + 1 >= close)
			return false;
		const char e = line[++i];
		// Both hex digits must lie before the closing quote. \x41 gives the one byte 0x41, while a
		// value of just \x4 falls to the other branch and gives the characters x and 4.
		if (e == 'x' && i + 2 < close && Common::hexDigitValue(line[i + 1]) >= 0 && Common::hexDigitValue(line[i + 2]) >= 0) {
			out.push_back((byte)(Common::hexDigitValue(line[i + 1]) * 16 + Common::hexDigitValue(line[i + 2])));
			i += 2;
		} else {
			out.push_back((byte)e);
		}
	}
	return !out.empty();
}

void writeLE(Bytes &b, size_t pos, uint64_t v, int n) {
	for (int i = 0; i < n; i++)
		b[pos + i] = (byte)(v >> (8 * i));
}

void writeBE(Bytes &b, size_t pos, uint64_t v, int n) {
	for (int i = 0; i < n; i++)
		b[pos + i] = (byte)(v >> (8 * (n - 1 - i)));
}

uint64_t readLE(const Bytes &b, size_t pos, int n) {
	uint64_t v = 0;
	for (int i = 0; i < n; i++)
		v |= (uint64_t)b[pos + i] << (8 * i);
	return v;
}

// Keeps references to the seeds and tokens, which must outlive it. The tokens may be empty, but
// the seeds may not, because case 12 takes one without a check.
class Mutator {
public:
	Mutator(const std::vector<Bytes> &seeds, const std::vector<Bytes> &tokens, size_t maxSize)
	    : _seeds(seeds), _tokens(tokens), _maxSize(maxSize) {}

	void mutate(Bytes &b, Random &r) {
		// Cases 3 and 4 share a body, as do 9 and 10, so word and dictionary changes are drawn
		// twice as often as the others. An empty input can grow again only through cases 7, 9, 10
		// and 12.
		switch (r.below(14)) {
		case 0: // one bit
			if (!b.empty())
				b[r.below(b.size())] ^= (byte)(1 << r.below(8));
			break;
		case 1: // one byte, any value
			if (!b.empty())
				b[r.below(b.size())] = (byte)r.next();
			break;
		case 2: { // one byte, a value readers test for
			static const byte values[] = { 0, 1, 0x7F, 0x80, 0xFF, 0x10, 0x40 };
			if (!b.empty())
				b[r.below(b.size())] = values[r.below(sizeof(values))];
			break;
		}
		case 3:
		case 4: { // a word of 2, 4 or 8 bytes, either order, a value at the edge of its range
			static const int widths[] = { 2, 4, 8 };
			const int n = widths[r.below(3)];
			if (b.size() < (size_t)n)
				break;
			// Shifting a 64-bit value by 64 is undefined, so the 8-byte width gets its all-ones
			// value directly.
			const uint64_t top = n == 8 ? ~0ull : (1ull << (8 * n)) - 1;
			// For 2 bytes these are 0, 1, 0xFFFF, 0x7FFF, 0x8000, 0xFFFE and the input's size and
			// size + 1; the mask on the next line cuts a larger size to the word's width.
			const uint64_t values[] = { 0, 1, top, top >> 1, (top >> 1) + 1, b.size(), b.size() + 1, top - 1 };
			const uint64_t v = values[r.below(sizeof(values) / sizeof(values[0]))] & top;
			const size_t pos = r.below(b.size() - n + 1);
			if (r.below(2))
				writeLE(b, pos, v, n);
			else
				writeBE(b, pos, v, n);
			break;
		}
		case 5: { // a little more or less
			if (b.size() < 2)
				break;
			const size_t pos = r.below(b.size() - 1);
			// Gives -16 to 16. The sum may wrap, as only its low two bytes are written: 5 with a
			// delta of -10 becomes 0xFFFB.
			const int delta = (int)r.below(33) - 16;
			writeLE(b, pos, readLE(b, pos, 2) + delta, 2);
			break;
		}
		case 6: { // bytes left out
			if (b.empty())
				break;
			const size_t pos = r.below(b.size());
			// Bounded by the bytes left after pos, so the erase stays inside: 40 bytes with pos 30
			// lose 1 to 10. About half the draws also cap the length at 16.
			const size_t n = 1 + r.below(std::min<size_t>(b.size() - pos, r.below(2) ? 16 : b.size()));
			b.erase(b.begin() + pos, b.begin() + pos + n);
			break;
		}
		case 7: { // bytes put in
			const size_t n = 1 + r.below(16);
			const size_t pos = r.below(b.size() + 1);
			Bytes extra(n);
			for (byte &x : extra)
				x = (byte)r.next();
			b.insert(b.begin() + pos, extra.begin(), extra.end());
			break;
		}
		case 8: { // a part repeated elsewhere
			if (b.empty())
				break;
			const size_t from = r.below(b.size());
			const size_t n = 1 + r.below(std::min<size_t>(b.size() - from, 256));
			// Copied out first, because a vector's insert must not take its source range from the
			// vector itself.
			const Bytes part(b.begin() + from, b.begin() + from + n);
			b.insert(b.begin() + r.below(b.size() + 1), part.begin(), part.end());
			break;
		}
		case 9:
		case 10: { // a dictionary entry, over the bytes or put in
			if (_tokens.empty())
				break;
			const Bytes &t = _tokens[r.below(_tokens.size())];
			// An entry longer than the input can only be put in; one written over the bytes leaves
			// the size as it was.
			if (r.below(2) && b.size() >= t.size()) {
				std::copy(t.begin(), t.end(), b.begin() + r.below(b.size() - t.size() + 1));
			} else {
				b.insert(b.begin() + r.below(b.size() + 1), t.begin(), t.end());
			}
			break;
		}
		case 11: // cut short
			if (!b.empty())
				b.resize(r.below(b.size()));
			break;
		case 12: { // the start of another seed, then the rest of this one
			const Bytes &other = _seeds[r.below(_seeds.size())];
			const size_t keep = r.below(other.size() + 1);
			// The kept start replaces as many bytes of this input. With keep at 10, a 30-byte
			// input gives 10 + 20 bytes, and a 6-byte one gives just the 10 from the other seed.
			const size_t from = std::min(b.size(), keep);
			Bytes mixed(other.begin(), other.begin() + keep);
			mixed.insert(mixed.end(), b.begin() + from, b.end());
			b.swap(mixed);
			break;
		}
		default: { // a run of one byte
			if (b.empty())
				break;
			const size_t pos = r.below(b.size());
			const size_t n = 1 + r.below(std::min<size_t>(b.size() - pos, 64));
			memset(b.data() + pos, (int)(r.below(2) ? 0xFF : 0), n);
			break;
		}
		}
		// Checked after every change, so repeated insertions cannot build up past the limit.
		if (b.size() > _maxSize)
			b.resize(_maxSize);
	}

private:
	const std::vector<Bytes> &_seeds;
	const std::vector<Bytes> &_tokens;
	size_t _maxSize;
};

} // End of anonymous namespace

bool readFile(const std::string &path, Bytes &out) {
	FILE *f = fopen(path.c_str(), "rb");
	if (!f)
		return false;
	out.clear();
	byte buf[65536];
	size_t n;
	while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
		out.insert(out.end(), buf, buf + n);
	// fread returns 0 both at the end and on an error; ferror tells the two apart.
	const bool ok = !ferror(f);
	fclose(f);
	return ok;
}

std::vector<std::string> folderNames(const std::string &dir) {
	std::vector<std::string> names;
	if (DIR *d = opendir(dir.c_str())) {
		while (const dirent *e = readdir(d)) {
			if (e->d_name[0] != '.')
				names.push_back(e->d_name);
		}
		closedir(d);
	}
	// readdir gives no fixed order, and the position of a name decides which mutants start from
	// that seed.
	std::sort(names.begin(), names.end());
	return names;
}

bool writeMutants(const std::string &seedDir, const std::string &outDir, const std::string &dictionary,
                  const std::string &name, uint32 count, uint64_t seed) {
	const std::vector<std::string> names = folderNames(seedDir);
	std::vector<Bytes> seeds;
	size_t largest = 0;
	for (const std::string &n : names) {
		Bytes b;
		if (!readFile(seedDir + "/" + n, b)) {
			fprintf(stderr, "cannot read the seed %s/%s\n", seedDir.c_str(), n.c_str());
			return false;
		}
		largest = std::max(largest, b.size());
		seeds.push_back(b);
	}
	if (seeds.empty()) {
		fprintf(stderr, "no seeds in %s\n", seedDir.c_str());
		return false;
	}
	std::vector<Bytes> tokens;
	if (!dictionary.empty()) {
		FILE *f = fopen(dictionary.c_str(), "r");
		if (!f) {
			fprintf(stderr, "cannot read the dictionary %s\n", dictionary.c_str());
			return false;
		}
		char line[4096];
		while (fgets(line, sizeof(line), f)) {
			const std::string l(line);
			Bytes t;
			// Lines that hold no usable entry are passed over without an error.
			if (!l.empty() && l[0] != '#' && parseEntry(l, t))
				tokens.push_back(t);
		}
		fclose(f);
	}
	// Leaves room for any seed to double: a largest seed of 3000 bytes gives a limit of 6000, one
	// of 100 bytes gives 4096.
	Mutator mutator(seeds, tokens, std::max<size_t>(4096, 2 * largest));
	for (uint32 i = 0; i < count; i++) {
		// Each mutant from its own numbers: the same one whatever the count.
		Random r((uint32)seed * 2654435761u ^ Common::String(name.c_str()).hash() ^ (i * 0x9E3779B9u));
		// Seeds are taken in turn: with 3 of them, mutant 7 starts from the seed at index 1.
		Bytes b = seeds[i % seeds.size()];
		// Mostly one or two changes, now and then many.
		const uint32 changes = r.below(4) ? 1 + (uint32)r.below(2) : 3 + (uint32)r.below(14);
		// changes is 1 or 2 three times in four, and otherwise 3 to 16.
		for (uint32 c = 0; c < changes; c++)
			mutator.mutate(b, r);
		char file[64];
		snprintf(file, sizeof(file), "/mutant-%06u", i);
		const std::string path = outDir + file;
		FILE *f = fopen(path.c_str(), "wb");
		const bool ok = f && (b.empty() || fwrite(b.data(), 1, b.size(), f) == b.size());
		// ok is tested last so that an opened file is closed even after a short write.
		if (!f || fclose(f) != 0 || !ok) {
			fprintf(stderr, "cannot write %s\n", path.c_str());
			return false;
		}
	}
	return true;
}

} // End of namespace Fuzz
