#ifndef TESTING_MEMORY_BOUND_H
#define TESTING_MEMORY_BOUND_H

#include <functional>
#include <string>

namespace Testing {

// Memory that runs out, for a death test run in the "threadsafe" style (its child is the test
// program started anew): while a ChildMemoryBound lives, a child's allocation of more than
// megabytes fails. Under the address sanitizer, which no address-space limit suits, its allocator
// is told so at the child's start (and returns null rather than reporting); elsewhere the child
// calls apply() first, which limits its address space to what it has mapped and megabytes more.
class ChildMemoryBound {
public:
	explicit ChildMemoryBound(unsigned megabytes);
	~ChildMemoryBound();
	// In the child, before it allocates; false when the bound could not be set.
	bool apply() const;
	// False where the tests run under an emulator (the cross build): the child, this program
	// started anew, would be started without it.
	static bool supported();

private:
	unsigned _megabytes;
	bool _hadOptions = false;
	std::string _options;
};

// Expects act, run in a death test's child after prepare with the child's allocations past
// megabytes failing (prepare may allocate freely: the bound is set after it), to throw
// std::bad_alloc. A prepare that returns false fails the test; where the bound cannot be set the
// test is skipped. Call it last in a test.
void expectOutOfMemory(unsigned megabytes, const std::function<bool()> &prepare, const std::function<void()> &act);

} // End of namespace Testing

#endif
