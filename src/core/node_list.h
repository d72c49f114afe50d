#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <new>
#include <utility>
#include <vector>

#include "core/node.h"

namespace verdany {

// The internodes of a growth model. The list is kept in chunks of 64 nodes that copies of a list share
// until one of them writes: a copy costs one pointer per chunk, and the first write into a shared chunk
// gives the writer a chunk of its own. A plant of tens of thousands of nodes is copied for the history,
// the drawn model and the 3D mesh every cycle; none of them pays for the nodes it does not change.
//
// Reading through a `const` list never copies. Every non-const access (`operator[]`, `front`, `back`,
// `begin`) takes the chunk it reaches as written, so a loop that only reads should read a `const` list.
// A reference or iterator from non-const access writes into this list alone only while no copy of the
// list is made: as with `std::vector`, it is not to be kept across a change of the list, and copying
// the list counts as one. Chunks may be shared between threads; each list has one owner at a time.
class NodeList {
    struct Chunk;

public:
    static constexpr size_t chunkShift = 6;
    static constexpr size_t chunkSize = size_t{1} << chunkShift;

    using value_type = Node;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = Node&;
    using const_reference = const Node&;

    template <class T>
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Node;
        using difference_type = std::ptrdiff_t;
        using pointer = T*;
        using reference = T&;

        Iterator() = default;
        Iterator(Chunk* const* chunks, size_t index) : chunks_(chunks), index_(index) {}
        // A list's iterator converts to its const iterator.
        operator Iterator<const Node>() const { return {chunks_, index_}; }

        T& operator*() const { return chunks_[index_ >> chunkShift]->nodes[index_ & (chunkSize - 1)]; }
        T* operator->() const { return &**this; }
        T& operator[](difference_type n) const { return *(*this + n); }

        Iterator& operator++() { return ++index_, *this; }
        Iterator& operator--() { return --index_, *this; }
        Iterator operator++(int) { return {chunks_, index_++}; }
        Iterator operator--(int) { return {chunks_, index_--}; }
        Iterator& operator+=(difference_type n) { return index_ += static_cast<size_t>(n), *this; }
        Iterator& operator-=(difference_type n) { return index_ -= static_cast<size_t>(n), *this; }
        friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
        friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
        friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const Iterator& a, const Iterator& b) {
            return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.index_ == b.index_; }
        friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.index_ <=> b.index_; }

    private:
        Chunk* const* chunks_ = nullptr;
        size_t index_ = 0;
    };
    using iterator = Iterator<Node>;
    using const_iterator = Iterator<const Node>;

    NodeList() = default;
    NodeList(std::initializer_list<Node> nodes);
    explicit NodeList(const std::vector<Node>& nodes);
    NodeList(const NodeList& other);
    NodeList(NodeList&& other) noexcept;
    NodeList& operator=(const NodeList& other);
    NodeList& operator=(NodeList&& other) noexcept;
    NodeList& operator=(const std::vector<Node>& nodes);
    ~NodeList();

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    const Node& operator[](size_t i) const { return chunks_[i >> chunkShift]->nodes[i & (chunkSize - 1)]; }
    Node& operator[](size_t i) { return own(i >> chunkShift).nodes[i & (chunkSize - 1)]; }
    const Node& at(size_t i) const { return (*this)[checked(i)]; }
    Node& at(size_t i) { return (*this)[checked(i)]; }
    const Node& front() const { return (*this)[0]; }
    Node& front() { return (*this)[0]; }
    const Node& back() const { return (*this)[size_ - 1]; }
    Node& back() { return (*this)[size_ - 1]; }

    const_iterator begin() const { return {chunks_.data(), 0}; }
    const_iterator end() const { return {chunks_.data(), size_}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    // Takes every chunk as written.
    iterator begin();
    iterator end() { return {chunks_.data(), size_}; }

    void push_back(const Node& node) { emplace_back(node); }
    void push_back(Node&& node) { emplace_back(std::move(node)); }
    template <class... A>
    Node& emplace_back(A&&... args) {
        Chunk& chunk = size_ % chunkSize == 0 ? grow() : own(chunks_.size() - 1);
        try {
            new (&chunk.nodes[chunk.count]) Node(std::forward<A>(args)...);
        } catch (...) {
            if (chunk.count == 0) dropLast();
            throw;
        }
        ++size_;
        return chunk.nodes[chunk.count++];
    }
    void pop_back();
    void clear();
    // Shortens the list to `count` nodes, or lengthens it with default nodes.
    void resize(size_t count);
    void assign(size_t count, const Node& node);
    // Room for the chunk pointers of `count` nodes; the chunks themselves are made as the list grows.
    void reserve(size_t count) { chunks_.reserve((count + chunkSize - 1) / chunkSize); }

    // Gives this list its own copy of every chunk it shares, so that writing to it later never copies.
    void unshare();
    // Whether the chunk with the nodes from `chunk` × `chunkSize` on is one and the same in both lists,
    // and so holds the same nodes.
    static bool sameChunk(const NodeList& a, const NodeList& b, size_t chunk) {
        return chunk < a.chunks_.size() && chunk < b.chunks_.size() && a.chunks_[chunk] == b.chunks_[chunk];
    }
    size_t chunkCount() const { return chunks_.size(); }

    std::vector<Node> toVector() const { return std::vector<Node>(begin(), end()); }

    friend bool operator==(const NodeList& a, const NodeList& b);

private:
    struct Chunk {
        std::atomic<uint32_t> refs{1};
        uint32_t count = 0;
        union {
            Node nodes[chunkSize];
        };
        Chunk() {}
        Chunk(const Chunk& other);
        ~Chunk();
    };

    static void release(Chunk* chunk);
    size_t checked(size_t i) const;
    // Chunk `k`, copied first when another list shares it.
    Chunk& own(size_t k) {
        Chunk* chunk = chunks_[k];
        // Acquire: another list's last reads of the chunk happen before its release is seen here.
        if (chunk->refs.load(std::memory_order_acquire) != 1) chunk = copyChunk(k);
        return *chunk;
    }
    Chunk* copyChunk(size_t k);
    Chunk& grow();
    void dropLast();

    std::vector<Chunk*> chunks_;
    size_t size_ = 0;
};

}  // namespace verdany
