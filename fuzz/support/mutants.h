#ifndef FUZZ_SUPPORT_MUTANTS_H
#define FUZZ_SUPPORT_MUTANTS_H

// Inputs made from a target's seeds without the fuzzer's guidance, for runs whose verdict must not
// depend on the machine: a guided fuzzer keeps the inputs that reach new code, and what an input
// reaches can change with the processor, the timing of threads or where memory lies, so the same
// seed can end in other inputs. These are a function of the seeds, the dictionary, the target's
// name and the random seed alone.

#include "fuzz.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Fuzz {

// Writes count inputs to outDir ("mutant-000000"...), each a seed of seedDir (taken in turn, in
// name order) changed a few times: bits, bytes and words set to values at the edges of their
// range, parts left out, put in or repeated, dictionary entries (a libFuzzer dictionary file;
// none when empty), cuts and splices with another seed. False, with a message, when a file cannot
// be read or written.
// The bytes of a file; false when it cannot be read.
bool readFile(const std::string &path, Bytes &out);
// The names of a folder's entries (leaving out those that start with '.'), in name order: the
// folder's own order differs from one file system to another.
std::vector<std::string> folderNames(const std::string &dir);

bool writeMutants(const std::string &seedDir, const std::string &outDir, const std::string &dictionary,
                  const std::string &name, uint32 count, uint64_t seed);

} // End of namespace Fuzz

#endif
