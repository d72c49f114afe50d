/*
 * Keeps the nodes in reference-counted chunks that copies of a list share until one of them
 * writes. Copying raises the counts, writing goes through own, which replaces a shared chunk, and
 * release deletes a chunk with its last owner. Every chunk but the last is full and none stays
 * empty, which is what lets an index be split into chunk and slot by shifting.
 */
#include "core/node_list.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace verdany {

NodeList::Chunk::Chunk(const Chunk& other) {
    // The count follows each node, so that a throwing copy leaves a chunk that destroys what it made.
    for (uint32_t i = 0; i < other.count; ++i) {
        new (&nodes[i]) Node(other.nodes[i]);
        ++count;
    }
}

NodeList::Chunk::~Chunk() {
    // The nodes sit in a union, so they are not destroyed by themselves; only the first count
    // slots hold one.
    for (uint32_t i = 0; i < count; ++i) nodes[i].~Node();
}

void NodeList::release(Chunk* chunk) {
    // fetch_sub returns the count before the decrement, so 1 means the last owner. The ordering
    // makes the other owners' use of the chunk finish before the delete.
    if (chunk->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete chunk;
}

size_t NodeList::checked(size_t i) const {
    if (i >= size_)
        throw std::out_of_range("nodo " + std::to_string(i) + " fuori da " + std::to_string(size_) + " nodi");
    return i;
}

NodeList::NodeList(std::initializer_list<Node> nodes) {
    reserve(nodes.size());
    for (const Node& n : nodes) push_back(n);
}

NodeList::NodeList(const std::vector<Node>& nodes) {
    reserve(nodes.size());
    for (const Node& n : nodes) push_back(n);
}

NodeList::NodeList(const NodeList& other) : chunks_(other.chunks_), size_(other.size_) {
    // Relaxed is enough, as other holds a reference that keeps each chunk alive meanwhile.
    for (Chunk* chunk : chunks_) chunk->refs.fetch_add(1, std::memory_order_relaxed);
}

NodeList::NodeList(NodeList&& other) noexcept
    : chunks_(std::move(other.chunks_)), size_(std::exchange(other.size_, 0)) {
    other.chunks_.clear();
}

NodeList& NodeList::operator=(const NodeList& other) {
    if (this != &other) {
        // The copy is made first, so a failed allocation leaves this list unchanged.
        NodeList copy(other);
        *this = std::move(copy);
    }
    return *this;
}

NodeList& NodeList::operator=(NodeList&& other) noexcept {
    if (this != &other) {
        clear();
        chunks_ = std::move(other.chunks_);
        size_ = std::exchange(other.size_, 0);
        other.chunks_.clear();
    }
    return *this;
}

NodeList& NodeList::operator=(const std::vector<Node>& nodes) {
    return *this = NodeList(nodes);
}

NodeList::~NodeList() {
    clear();
}

NodeList::iterator NodeList::begin() {
    // Iterators reach the chunks directly, without own, so all sharing has to end before one is
    // handed out.
    unshare();
    return {chunks_.data(), 0};
}

void NodeList::pop_back() {
    Chunk& chunk = own(chunks_.size() - 1);
    chunk.nodes[--chunk.count].~Node();
    --size_;
    // Going from 65 nodes to 64 drops the second chunk; emplace_back relies on this, as it grows
    // at each multiple of 64.
    if (chunk.count == 0) dropLast();
}

void NodeList::clear() {
    for (Chunk* chunk : chunks_) release(chunk);
    chunks_.clear();
    size_ = 0;
}

void NodeList::resize(size_t count) {
    while (size_ > count) pop_back();
    while (size_ < count) emplace_back();
}

void NodeList::assign(size_t count, const Node& node) {
    clear();
    reserve(count);
    for (size_t i = 0; i < count; ++i) push_back(node);
}

void NodeList::unshare() {
    for (size_t k = 0; k < chunks_.size(); ++k) own(k);
}

NodeList::Chunk* NodeList::copyChunk(size_t k) {
    // Copied before the release, so that a throw leaves the old chunk in place.
    Chunk* copy = new Chunk(*chunks_[k]);
    release(chunks_[k]);
    chunks_[k] = copy;
    return copy;
}

NodeList::Chunk& NodeList::grow() {
    chunks_.push_back(nullptr);
    try {
        chunks_.back() = new Chunk;
    } catch (...) {
        // The null slot must go, since release would dereference it.
        chunks_.pop_back();
        throw;
    }
    return *chunks_.back();
}

void NodeList::dropLast() {
    // size_ is left to the caller: pop_back has already lowered it, and a failed emplace_back
    // never raised it.
    release(chunks_.back());
    chunks_.pop_back();
}

bool operator==(const NodeList& a, const NodeList& b) {
    if (a.size_ != b.size_) return false;
    // Equal sizes mean equally many chunks. A shared chunk counts as equal without a look at its
    // nodes, even if one holds a NaN.
    for (size_t k = 0; k < a.chunks_.size(); ++k) {
        if (a.chunks_[k] == b.chunks_[k]) continue;
        const NodeList::Chunk& x = *a.chunks_[k];
        const NodeList::Chunk& y = *b.chunks_[k];
        if (!std::equal(x.nodes, x.nodes + x.count, y.nodes, y.nodes + y.count)) return false;
    }
    return true;
}

}  // namespace verdany
