#ifndef IMAGE_TESTS_DECODER_CHECKS_H
#define IMAGE_TESTS_DECODER_CHECKS_H

#include "image_writers.h"
#include "image/image_decoder.h"
#include <functional>
#include <string>

namespace ImageTest {

// Collects warnings (and keeps them off stderr) while it lives.
class WarningCapture {
public:
	WarningCapture();
	~WarningCapture();
	const std::vector<std::string> &messages() const;
	// True when some warning contains text.
	bool saw(const std::string &text) const;
	void clear();
};

// Feeds the bytes to the decoder through a memory stream.
bool decodeBytes(Image::ImageDecoder &decoder, const Bytes &bytes);

// How a true-colour channel survives the file format: identity for 8-bit channels, or the top
// `bits` bits widened again by repeating them (what 5-bit channels look like after decoding).
uint8 keepBits(uint8 v, int bits);

// Checks the decoded surface against the picture: for indexed pictures an 8-bit surface with
// the picture's indices and a palette whose first entries are `palette`; for true colour an
// RGBA32 surface whose channels equal the picture's after keepBits(colorBits) (alpha after
// keepBits(alphaBits); 0 alpha bits means alpha 255).
void expectPicture(const Image::ImageDecoder &decoder, const Picture &p, const std::vector<byte> &palette,
                   int colorBits = 8, int alphaBits = 8);

// Damage tests: every proper prefix of `valid` shorter than `complete` bytes must be refused
// with a warning and leave the decoder empty; random corruptions of `valid` and random bytes
// behind its first `keepPrefix` bytes must never read out of bounds, and a picture the decoder
// accepts must be readable in full.
void checkDamagedInputs(const std::function<Image::ImageDecoder *()> &make, const Bytes &valid, size_t complete,
                        size_t keepPrefix);

} // End of namespace ImageTest

#endif
