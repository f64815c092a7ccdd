// The dialogue index (as plain text: the target scrambles it the way the game stores it) or
// the dialogue responses; the first byte chooses.

#include "fuzz.h"

#include "testing/testing.h"

#include "fixtures/text_writers.h"
#include "quorvaine/media/text.h"
#include "quorvaine/resource_manager.h"

using namespace QuorvaineFixtures;

void Fuzz::writeSeeds(Seeds &seeds) {
	Common::Array<DialoguePair> pairs = { { "5", "Text A" }, { "0", "Text B" }, { "-4", "negative" },
		                                  { "12abc", "digits then letters" } };
	Common::Array<byte> index = writeDialogueIndex(pairs, "40");
	// fuzzOne runs the same scrambling over its input before writing the file, so this seed passes
	// through it twice on its way to the loader.
	scrambleDialogueIndex(index);
	seeds.add("index", chosen(0, index));
	seeds.add("responses", chosen(1, writeResponseFile(nativeResponseLines(), true)));
}

void Fuzz::fuzzOne(const byte *data, size_t size) {
	const Choice c = choose(data, size);
	Testing::TestHost host;
	Quorvaine::ResourceManager resources;
	Quorvaine::Text text;
	Common::String line;
	if (c.value & 1) {
		host.writeGameFile("DIALOG.RSP", c.rest, (uint32)c.restSize);
		keep(text.loadDialogueResponses(resources));
	} else {
		// The scrambling works in place and the input is const, so it is done on a copy.
		Common::Array<byte> index(c.rest, (uint32)c.restSize);
		scrambleDialogueIndex(index);
		host.writeGameFile("DIALOGUE.IDX", index.data(), index.size());
		// Ids from -5 to 49 take in the seed's negative key -4 as well as ids it has no pair for,
		// such as 1; an id that does not resolve counts as 0.
		if (text.loadDialogueIndex(resources))
			for (int id = -5; id < 50; id++)
				keep(text.resolveDialogueSubtitle(id, line) ? line.size() : 0);
	}
}
