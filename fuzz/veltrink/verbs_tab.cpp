// The verb interface over the game's data: the script's texts and verb menu, the two key
// layouts and the print template, driven by a stream of button presses. The input: a header
// of four bytes (menu count and verb area type; interpreter mode and video phone; input length;
// presentation answers), 182 bytes of letter layout, 54 of phone layout, 48 of print
// template, the menu's 31 entry offsets (62 bytes), 96 presses (one a frame, the held word
// beside it), then the script's texts.

#include "fuzz.h"

#include "common/ptr.h"

#include "fixtures/builders.h"
#include "fixtures/ui_tables.h"
#include "fixtures/verbs_rig.h"
#include "veltrink/memmap.h"

using namespace VeltrinkFixtures;

namespace {

const size_t kLetterLayout = 26 * 7;
const size_t kPhoneLayout = 6 * 9;
const size_t kTemplate = 48;
const size_t kOffsets = 2 * 31;
const size_t kPresses = 96;
const uint32 kPhoneLayoutAddress = 0x114DC;
const uint32 kTemplateAddress = 0x11D12;
const uint32 kSubcode = 0xD400;

struct Input {
	Input(const byte *data, size_t size) : _data(data), _size(size), _pos(0) {}
	uint8 next() { return _pos < _size ? _data[_pos++] : 0; }
	Bytes take(size_t n) {
		Bytes b;
		for (size_t i = 0; i < n; i++)
			b.push_back(next());
		return b;
	}
	Bytes rest() { return take(_pos < _size ? _size - _pos : 0); }

	const byte *_data;
	size_t _size;
	size_t _pos;
};

void append(Fuzz::Bytes &out, const Bytes &b, size_t n) {
	for (size_t i = 0; i < n; i++)
		out.push_back(i < b.size() ? b[i] : 0);
}

// A seed: the header, the tables of the builders, the menu of the words, presses, the texts.
Fuzz::Bytes seed(uint8 count, uint8 modes, uint8 length, std::initializer_list<const char *> words,
                 std::initializer_list<uint8> presses) {
	Fuzz::Bytes out = { count, modes, length, 0x01 };
	append(out, letterKeyLayout(), kLetterLayout);
	append(out, phoneKeyLayout(), kPhoneLayout);
	Bytes t = bytesOf({ 0xFC, 0x00, 0xF9, 0x01, 0xFB, 0x00, 0x00, 0xFE, 0x01 });
	t.resize(kTemplate - 1, ' ');
	t.push_back(0xFF);
	append(out, t, kTemplate);
	Bytes text, offsets;
	for (const char *w : words) {
		Testing::appendBE16(offsets, text.size());
		for (const char *p = w; *p; p++)
			text.push_back((uint8)*p);
		text.push_back(0xFF);
	}
	append(out, offsets, kOffsets);
	Bytes p(presses);
	append(out, p, kPresses);
	out.insert(out.end(), text.begin(), text.end());
	return out;
}

} // End of anonymous namespace

void Fuzz::writeSeeds(Seeds &seeds) {
	seeds.add("verbs", seed(8, 0, 0, { "V0", "V1", "V2", "V3", "V4", "V5", "V6", "V7" },
	                        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 2, 0, 1, 0, 0, 0, 0x20 }));
	seeds.add("letters", seed(10, 0x01, 0, { "OPEN", "TAKE", "LOOK", "USE", "GIVE", "PUSH", "PULL", "TALK", "MOVE", "K" },
	                          { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8,
	                            0, 0x20, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 2, 0, 0x80 }));
	seeds.add("video phone", seed(9, 0x10, 3, { "123", "55", "4444", "5", "6", "7", "8", "9", "10" },
	                              { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0, 0, 1,
	                                0x20, 0, 0, 0, 0, 0, 0, 0x20 }));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	Input in(data, size);
	const uint8 menu = in.next();
	const uint8 modes = in.next();
	const uint8 length = in.next();
	const uint8 answers = in.next();
	VerbsRig r((uint8)(menu >> 5), in.take(kLetterLayout));
	const Bytes phone = in.take(kPhoneLayout);
	std::copy(phone.begin(), phone.end(), r.bytes.begin() + (kPhoneLayoutAddress - kSubcode));
	const Bytes tmpl = in.take(kTemplate);
	std::copy(tmpl.begin(), tmpl.end(), r.bytes.begin() + (kTemplateAddress - kSubcode));
	const uint8 count = (uint8)((menu & 0x1F) % 32);
	for (uint8 i = 0; i < 31; i++) {
		const uint16 offset = (uint16)(in.next() << 8);
		r.verbs.write(i, (uint16)(offset | in.next()));
	}
	r.verbs.pos() = count > 31 ? 31 : count;
	const Bytes presses = in.take(kPresses);
	r.text = in.rest();
	r.ui->setScriptTextResource(r.text.data(), r.text.size());
	r.ui->setInterpreterMode(modes & 3);
	r.ui->setVerbInterfaceMode((modes >> 2) & 3);
	r.ui->setVideoPhoneMode((modes >> 4) & 1);
	r.ui->setInputStringLength(length);
	if (modes & 0x20) {
		r.sentence.write(0, 1);
		r.sentence.pos() = 1;
	}
	r.gfx.verbsTabActive = (answers & 1) != 0;
	r.keyAnimationEnds = (answers & 2) == 0;
	// A menu is offered only when it holds an entry; the prompt reopens after each answer.
	if (r.verbs.pos() == 0)
		return;
	int answered = 0;
	for (size_t i = 0; i < presses.size(); i++) {
		r.gfx.transitionBusy = (presses[i] & 0x40) != 0 && (answers & 4) != 0;
		if (r.frame(presses[i] & 0xBF, presses[i]))
			answered++;
		if (r.queued.size() > 4096)
			r.queued.clear();
	}
	Fuzz::keep((uint32)(answered + r.ui->getSelectedVerb() + r.gfx.printed.size()));
}
