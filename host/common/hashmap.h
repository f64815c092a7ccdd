#ifndef COMMON_HASHMAP_H
#define COMMON_HASHMAP_H

#include "common/hash-str.h"
#include <unordered_map>

namespace Common {

// Hash map. Values keep their addresses while other keys are inserted or erased (node-based).
// Indexing a missing key inserts a default-constructed value; setVal on an existing key replaces.
template<class Key, class Val, class HashFunc = Hash<Key>, class EqualFunc = EqualTo<Key> >
class HashMap {
	struct H { HashFunc f; size_t operator()(const Key &k) const { return f(k); } };
	struct E { EqualFunc f; bool operator()(const Key &a, const Key &b) const { return f(a, b); } };
	typedef std::unordered_map<Key, Val, H, E> Impl;
	Impl _m;
public:
	typedef typename Impl::iterator iterator;
	typedef typename Impl::const_iterator const_iterator;

	HashMap() {}
	HashMap(std::initializer_list<typename Impl::value_type> l) : _m(l) {}

	iterator begin() { return _m.begin(); }
	iterator end() { return _m.end(); }
	const_iterator begin() const { return _m.begin(); }
	const_iterator end() const { return _m.end(); }

	bool contains(const Key &k) const { return _m.find(k) != _m.end(); }
	Val &operator[](const Key &k) { return _m[k]; }
	const Val &operator[](const Key &k) const { return getVal(k); }
	// Returns the stored value, or a default-constructed one when the key is missing.
	const Val &getVal(const Key &k) const {
		static const Val def = Val();
		const_iterator it = _m.find(k);
		return it == _m.end() ? def : it->second;
	}
	Val getValOrDefault(const Key &k, const Val &def = Val()) const {
		const_iterator it = _m.find(k);
		return it == _m.end() ? def : it->second;
	}
	Val getVal(const Key &k, const Val &def) const { return getValOrDefault(k, def); }
	bool tryGetVal(const Key &k, Val &out) const {
		const_iterator it = _m.find(k);
		if (it == _m.end())
			return false;
		out = it->second;
		return true;
	}
	void setVal(const Key &k, const Val &v) { _m[k] = v; }
	iterator find(const Key &k) { return _m.find(k); }
	const_iterator find(const Key &k) const { return _m.find(k); }
	void erase(const Key &k) { _m.erase(k); }
	void erase(iterator it) { _m.erase(it); }
	void clear() { _m.clear(); }
	bool empty() const { return _m.empty(); }
	uint32 size() const { return (uint32)_m.size(); }
};

typedef HashMap<String, String, IgnoreCase_Hash, IgnoreCase_EqualTo> StringMap;

} // End of namespace Common

#endif
