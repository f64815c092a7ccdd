// The main of a fuzz target built without the fuzzer (TAVRINO_FUZZ_REPLAY, for the cross
// build, whose compiler has no fuzzer): runs each file named on the command line, or each file
// of a named folder in name order, through the target once. Each input's name is printed on
// standard error before it runs, so that the input a crash ended on is the last one printed.
// TAVRINO_FUZZ_SEEDS (and TAVRINO_FUZZ_MUTANTS) write the seeds (and the inputs made from them)
// as in a fuzzer build.

#include "mutants.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

bool isFolder(const std::string &path) {
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void addInputs(const std::string &path, std::vector<std::string> &out) {
	if (!isFolder(path)) {
		out.push_back(path);
		return;
	}
	for (const std::string &n : Fuzz::folderNames(path))
		if (!isFolder(path + "/" + n))
			out.push_back(path + "/" + n);
}

} // End of anonymous namespace

int main(int argc, char **argv) {
	// The fuzz build's hosts keep only the last frame presented: an input that presents frames
	// without time passing must not fill memory with them, nor one input after another.
	setenv("TAVRINO_TESTING_KEEPS_LAST_FRAME_ONLY", "1", 1);
	LLVMFuzzerInitialize(&argc, &argv);
	std::vector<std::string> inputs;
	for (int i = 1; i < argc; i++)
		addInputs(argv[i], inputs);
	Fuzz::Bytes bytes;
	static const uint8_t kNoByte = 0;
	for (const std::string &path : inputs) {
		if (!Fuzz::readFile(path, bytes)) {
			fprintf(stderr, "cannot read %s\n", path.c_str());
			return 1;
		}
		fprintf(stderr, "input %s\n", path.c_str());
		fflush(stderr);
		LLVMFuzzerTestOneInput(bytes.empty() ? &kNoByte : bytes.data(), bytes.size());
	}
	fprintf(stderr, "%u inputs run\n", (unsigned)inputs.size());
	return 0;
}
