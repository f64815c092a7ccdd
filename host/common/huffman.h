#ifndef COMMON_HUFFMAN_H
#define COMMON_HUFFMAN_H

#include "common/types.h"
#include "common/algorithm.h"
#include "common/array.h"

namespace Common {

// A prefix code and its decoder. Codes are read bit by bit from any bit reader with getBit()
// (BitStreamImpl), the first bit read being the code's most significant bit.
//
// A code that cannot be used (over-subscribed lengths, a code that is the prefix of another, no
// symbol at all) leaves the object invalid: isValid() is false and every read gives
// kInvalidSymbol. A bit pattern that no code starts with (an incomplete code) also reads as
// kInvalidSymbol.
class Huffman {
public:
	static constexpr uint32 kInvalidSymbol = 0xFFFFFFFFu;

	struct FrequencySymbol {
		uint32 frequency;
		uint32 symbol;
	};

	Huffman() {}

	// Explicit codes: code i has lengths[i] bits (1 to 32; 0 leaves the entry out), value
	// codes[i] and symbol symbols[i] (i when symbols is null).
	Huffman(uint32 count, const uint32 *codes, const uint8 *lengths, const uint32 *symbols = nullptr) {
		for (uint32 i = 0; i < count; i++) {
			if (lengths[i] && !addCode(codes[i], lengths[i], symbols ? symbols[i] : i)) {
				invalidate();
				return;
			}
		}
		_valid = _symbolCount > 0;
	}

	// The canonical code for the given lengths (as deflate builds it): shorter codes first,
	// equal lengths in the order of the entries, each code one more than the previous one. A
	// length of 0 leaves the entry out; symbols[i] (i when null) is the decoded value.
	static Huffman fromLengths(const uint8 *lengths, uint32 count, const uint32 *symbols = nullptr) {
		Huffman h;
		uint32 lengthCount[33] = {0};
		for (uint32 i = 0; i < count; i++) {
			if (lengths[i] > 32)
				return h;
			lengthCount[lengths[i]]++;
		}
		lengthCount[0] = 0;
		uint32 next[33] = {0};
		uint64 code = 0;
		for (int len = 1; len <= 32; len++) {
			code = (code + lengthCount[len - 1]) << 1;
			next[len] = (uint32)code;
			// More codes of this length than the length allows: over-subscribed.
			if (code + lengthCount[len] > ((uint64)1 << len))
				return h;
		}
		Array<uint32> codes(count, 0);
		for (uint32 i = 0; i < count; i++)
			if (lengths[i])
				codes[i] = next[lengths[i]]++;
		return Huffman(count, codes.data(), lengths, symbols);
	}

	// The optimal code for the (frequency, symbol) pairs, built deterministically from the list
	// in its given order. Pairs with frequency 0 are left out. Construction: all pairs are nodes;
	// repeatedly the two nodes of least weight are joined (ties go to the node created or
	// listed first), the first one taken becoming the 0 branch and the second the 1 branch; the
	// joined node goes to the end of the list. A single symbol gets the one-bit code 0. A list
	// whose code would need more than 32 bits for a symbol gives an invalid code.
	//
	// The joined nodes are made in order of weight, so the lightest node is always at the front
	// of one of two queues: the pairs sorted by weight (list order within a weight) and the
	// joined nodes in the order made; a pair wins a tie, as it comes first in the list. The
	// build takes time in proportion to count log count.
	static Huffman fromFrequencies(const FrequencySymbol *pairs, uint32 count) {
		struct Node {
			uint64 weight;
			int child[2];
			uint32 symbol;
		};
		Array<Node> nodes;
		for (uint32 i = 0; i < count; i++)
			if (pairs[i].frequency)
				nodes.push_back(Node{pairs[i].frequency, {-1, -1}, pairs[i].symbol});
		Huffman h;
		if (nodes.empty())
			return h;
		if (nodes.size() == 1) {
			h.addCode(0, 1, nodes[0].symbol);
			h._valid = true;
			return h;
		}
		const uint32 leaves = nodes.size();
		Array<uint32> byWeight(leaves, 0);
		for (uint32 i = 0; i < leaves; i++)
			byWeight[i] = i;
		// A stable sort: equal weights keep the order of the list.
		Common::sort(byWeight.begin(), byWeight.end(),
		             [&nodes](uint32 a, uint32 b) { return nodes[a].weight < nodes[b].weight; });
		uint32 nextLeaf = 0, nextJoined = leaves;
		for (uint32 round = 1; round < leaves; round++) {
			int pick[2];
			for (int k = 0; k < 2; k++) {
				const bool leafLeft = nextLeaf < leaves;
				const bool joinedLeft = nextJoined < nodes.size();
				if (leafLeft && (!joinedLeft || nodes[byWeight[nextLeaf]].weight <= nodes[nextJoined].weight))
					pick[k] = (int)byWeight[nextLeaf++];
				else
					pick[k] = (int)nextJoined++;
			}
			nodes.push_back(Node{nodes[pick[0]].weight + nodes[pick[1]].weight, {pick[0], pick[1]}, 0});
		}
		// Walk from the root, handing out the codes.
		struct Item {
			int node;
			uint32 code;
			uint8 length;
		};
		Array<Item> todo;
		todo.push_back(Item{(int)nodes.size() - 1, 0, 0});
		while (!todo.empty()) {
			Item it = todo.back();
			todo.pop_back();
			const Node &n = nodes[it.node];
			if (n.child[0] < 0) {
				if (it.length > 32 || !h.addCode(it.code, it.length, n.symbol)) {
					h.invalidate();
					return h;
				}
				continue;
			}
			todo.push_back(Item{n.child[1], (it.code << 1) | 1, (uint8)(it.length + 1)});
			todo.push_back(Item{n.child[0], it.code << 1, (uint8)(it.length + 1)});
		}
		h._valid = true;
		return h;
	}
	static Huffman fromFrequencies(const Array<FrequencySymbol> &pairs) {
		return fromFrequencies(pairs.data(), pairs.size());
	}

	bool isValid() const { return _valid; }
	uint32 symbolCount() const { return _symbolCount; }

	// The code of a symbol (its length in bits through `length`); false when the symbol has no
	// code. Encoders and tests use it.
	bool getCode(uint32 symbol, uint32 &code, uint8 &length) const {
		for (const Entry &e : _entries) {
			if (e.symbol == symbol) {
				code = e.code;
				length = e.length;
				return true;
			}
		}
		return false;
	}

	// Reads one code and returns its symbol, kInvalidSymbol when the bits start no code.
	template<class BITSTREAM>
	uint32 getSymbol(BITSTREAM &bits) const {
		if (!_valid)
			return kInvalidSymbol;
		int32 node = 0;
		for (;;) {
			const TreeNode &t = _tree[node];
			if (t.symbol != kInvalidSymbol)
				return t.symbol;
			int32 next = t.child[bits.getBit() & 1];
			if (next < 0)
				return kInvalidSymbol;
			node = next;
		}
	}

private:
	struct Entry {
		uint32 code;
		uint8 length;
		uint32 symbol;
	};
	struct TreeNode {
		int32 child[2];
		uint32 symbol;
	};

	bool addCode(uint32 code, uint8 length, uint32 symbol) {
		if (length == 0 || length > 32 || symbol == kInvalidSymbol)
			return false;
		if (_tree.empty())
			_tree.push_back(TreeNode{{-1, -1}, kInvalidSymbol});
		uint32 node = 0;
		for (int b = length - 1; b >= 0; b--) {
			// A shorter code already ends here: this code would never be reached.
			if (_tree[node].symbol != kInvalidSymbol)
				return false;
			int bit = (code >> b) & 1;
			if (_tree[node].child[bit] < 0) {
				_tree[node].child[bit] = (int32)_tree.size();
				_tree.push_back(TreeNode{{-1, -1}, kInvalidSymbol});
			}
			node = (uint32)_tree[node].child[bit];
		}
		// The place is taken, or longer codes continue below it.
		if (_tree[node].symbol != kInvalidSymbol || _tree[node].child[0] >= 0 || _tree[node].child[1] >= 0)
			return false;
		_tree[node].symbol = symbol;
		_entries.push_back(Entry{code, length, symbol});
		_symbolCount++;
		return true;
	}

	void invalidate() {
		_tree.clear();
		_entries.clear();
		_symbolCount = 0;
		_valid = false;
	}

	Array<TreeNode> _tree;
	Array<Entry> _entries;
	uint32 _symbolCount = 0;
	bool _valid = false;
};

} // End of namespace Common

#endif
