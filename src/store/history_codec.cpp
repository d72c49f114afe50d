#include "store/history_codec.h"

#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

#include "base/log.h"
#include "core/json_coding.h"
#include "core/stored_reader.h"
#include "core/stored_text.h"
#include "store/history_delta.h"
#include "store/json_text.h"
#include "store/model_delta.h"

namespace verdany {

using nlohmann::json;

namespace {

constexpr size_t kChunk = 65536;

// zlib counts in `uInt`; larger inputs are fed in slices of this size.
constexpr size_t kMaxSlice = UINT_MAX;

struct Inflater {
    z_stream stream{};
    Inflater() {
        const int status = inflateInit2(&stream, -MAX_WBITS);
        if (status == Z_MEM_ERROR) throw std::bad_alloc();
        if (status != Z_OK) throw HistoryDelta::Corrupt("decompressore non disponibile");
    }
    ~Inflater() { inflateEnd(&stream); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
};

// The snapshot of a big plant is rewritten at every append, so speed comes first. ISA-L's level 1
// compresses JSON records about 2.4 times as fast as libdeflate's fastest level into about 5 % more
// bytes; libdeflate at its fastest level stays for what ISA-L cannot take in one call.
constexpr int kIsalLevel = 1;
constexpr int kLevel = 1;

// Buffers kept by each thread between calls: output of this size lands on memory already in use
// rather than on fresh pages, each a fault. One that took more output than this is let go after use, so
// that a thread which read a big plant's snapshot once, as the loading thread does at launch, does not
// keep its pages for good.
constexpr size_t kKeptBuffer = size_t{16} << 20;

struct FreeCompressor {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct FreeDecompressor {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

libdeflate_compressor& compressor() {
    thread_local std::unique_ptr<libdeflate_compressor, FreeCompressor> kept;
    if (!kept) kept.reset(libdeflate_alloc_compressor(kLevel));
    if (!kept) throw std::runtime_error("compressione non disponibile");
    return *kept;
}

// ISA-L's working memory for its level, kept by each thread.
std::vector<uint8_t>& isalLevelBuffer() {
    thread_local std::vector<uint8_t> kept(ISAL_DEF_LVL1_DEFAULT);
    return kept;
}

// Raw DEFLATE of `bytes` into `out` with ISA-L in one call; the size written, or 0 when it did not fit
// in `room` bytes or the input is too large for one call. A stream left open (`last` false) ends on a
// byte with no final block, ready for another to follow.
size_t isalZip(std::string_view bytes, char* out, size_t room, bool last = true) {
    if (bytes.size() > UINT32_MAX || room > UINT32_MAX) return 0;
    std::vector<uint8_t>& level = isalLevelBuffer();
    isal_zstream stream;
    isal_deflate_stateless_init(&stream);
    stream.level = kIsalLevel;
    stream.level_buf = level.data();
    stream.level_buf_size = static_cast<uint32_t>(level.size());
    stream.gzip_flag = IGZIP_DEFLATE;
    stream.flush = last ? NO_FLUSH : FULL_FLUSH;
    stream.end_of_stream = last ? 1 : 0;
    stream.next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uint32_t>(bytes.size());
    stream.next_out = reinterpret_cast<uint8_t*>(out);
    stream.avail_out = static_cast<uint32_t>(room);
    if (isal_deflate_stateless(&stream) != COMP_OK) return 0;
    return stream.total_out;
}

libdeflate_decompressor& decompressor() {
    thread_local std::unique_ptr<libdeflate_decompressor, FreeDecompressor> kept;
    if (!kept) kept.reset(libdeflate_alloc_decompressor());
    if (!kept) throw HistoryDelta::Corrupt("decompressore non disponibile");
    return *kept;
}

HistoryCodec::Room& buffer() {
    thread_local HistoryCodec::Room kept;
    return kept;
}

void letGoIfLarge(HistoryCodec::Room& kept, size_t written) {
    if (written > kKeptBuffer) kept = HistoryCodec::Room();
}

// The bytes of a stream in `out`, or nothing when the stream is damaged or passes `limit`; `used` is
// then the room the attempt took, all of which may have been written.
std::optional<std::string_view> quickUnzip(std::string_view bytes, size_t limit, HistoryCodec::Room& out,
                                           size_t& used) {
    libdeflate_decompressor& d = decompressor();
    // JSON shrinks to between a third and a sixth; the buffer grows when a stream needs more.
    size_t room = std::min(limit, std::max({bytes.size() * 8, size_t{1} << 16, out.size()}));
    for (;;) {
        char* at = out.take(room);
        size_t read = 0, written = 0;
        const libdeflate_result result =
            libdeflate_deflate_decompress_ex(&d, bytes.data(), bytes.size(), at, room, &read, &written);
        if (result == LIBDEFLATE_SUCCESS) return std::string_view(at, written);
        used = room;
        if (result != LIBDEFLATE_INSUFFICIENT_SPACE || room == limit) return std::nullopt;
        room = std::min(limit, room * 2);
    }
}

// zlib's streaming decompressor: slower, but it tells a truncated stream from a damaged one, and stops
// at the limit as it goes.
std::string streamingUnzip(std::string_view bytes, size_t limit);

}  // namespace

std::string HistoryCodec::zip(std::string_view bytes) {
    libdeflate_compressor& c = compressor();
    HistoryCodec::Room& out = buffer();
    const size_t bound = libdeflate_deflate_compress_bound(&c, bytes.size());
    char* room = out.take(bound);
    size_t size = isalZip(bytes, room, bound);
    if (size == 0) size = libdeflate_deflate_compress(&c, bytes.data(), bytes.size(), room, bound);
    if (size == 0) throw std::runtime_error("compressione non riuscita");
    std::string zipped(room, size);
    letGoIfLarge(out, size);
    return zipped;
}

size_t HistoryCodec::zipRoom(size_t bytes) {
    // The bound over any compressor, so that a thread that compresses only pieces allocates none.
    return libdeflate_deflate_compress_bound(nullptr, bytes);
}

size_t HistoryCodec::zipPiece(std::string_view bytes, bool last, char* out, size_t room) {
    return isalZip(bytes, out, room, last);
}

char* HistoryCodec::Room::take(size_t wanted) {
    if (size_ < wanted) {
        bytes_.reset();
        bytes_.reset(new char[wanted]);
        size_ = wanted;
    }
    return bytes_.get();
}

std::string HistoryCodec::unzip(std::string_view bytes, size_t limit) {
    Room& out = buffer();
    size_t used = 0;
    if (const std::optional<std::string_view> unzipped = quickUnzip(bytes, limit, out, used)) {
        std::string copy(*unzipped);
        letGoIfLarge(out, copy.size());
        return copy;
    }
    // How much of the room a failed stream wrote is not told.
    letGoIfLarge(out, used);
    // A damaged stream, or one past the limit: the streaming decompressor says which.
    return streamingUnzip(bytes, limit);
}

std::string_view HistoryCodec::unzip(std::string_view bytes, size_t limit, Room& room) {
    size_t used = 0;
    if (const std::optional<std::string_view> unzipped = quickUnzip(bytes, limit, room, used))
        return *unzipped;
    const std::string slow = streamingUnzip(bytes, limit);
    char* at = room.take(slow.size());
    std::copy(slow.begin(), slow.end(), at);
    return {at, slow.size()};
}

namespace {

std::string streamingUnzip(std::string_view bytes, size_t limit) {
    Inflater inflater;
    z_stream& zs = inflater.stream;
    std::string out;
    std::unique_ptr<unsigned char[]> chunk(new unsigned char[kChunk]);
    size_t offset = 0;
    for (;;) {
        if (zs.avail_in == 0 && offset < bytes.size()) {
            const size_t slice = std::min(bytes.size() - offset, kMaxSlice);
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + offset));
            zs.avail_in = static_cast<uInt>(slice);
            offset += slice;
        }
        zs.next_out = chunk.get();
        zs.avail_out = static_cast<uInt>(kChunk);
        const int status = inflate(&zs, Z_NO_FLUSH);
        switch (status) {
            case Z_OK:
            case Z_STREAM_END:
                break;
            case Z_BUF_ERROR:
                // No progress with output room to spare: the input ended before the stream did.
                if (zs.avail_in == 0 && offset == bytes.size())
                    throw HistoryDelta::Corrupt("dati compressi troncati");
                break;
            case Z_MEM_ERROR:
                throw std::bad_alloc();
            default:
                throw HistoryDelta::Corrupt(std::string("dati compressi non validi") +
                                            (zs.msg ? std::string(" (") + zs.msg + ")" : std::string()));
        }
        const size_t produced = kChunk - zs.avail_out;
        if (produced > 0) {
            if (out.size() + produced > limit)
                throw HistoryDelta::Corrupt("decompresso oltre " + std::to_string(limit) + " byte");
            // Growing by hand keeps the buffer within the limit where doubling would overshoot it.
            if (out.size() + produced > out.capacity())
                out.reserve(std::min(limit, std::max(out.capacity() * 2, out.size() + produced)));
            out.append(reinterpret_cast<const char*>(chunk.get()), produced);
        }
        if (status == Z_STREAM_END) return out;
        if (produced == 0 && zs.avail_in == 0 && offset == bytes.size())
            throw HistoryDelta::Corrupt("dati compressi troncati");
    }
}

}  // namespace

HistoryRecord HistoryCodec::decode(std::string_view bytes) {
    GrowthModel stored = GrowthModel::blank();
    std::optional<Head> h;
    try {
        h = readFull(bytes, stored);
    } catch (const StoredReader::Unusual&) {
        return decodeTree(json_text::parse(bytes));
    }
    return fromStored(std::move(*h), std::move(stored));
}

HistoryRecord HistoryCodec::decodeTree(const json& tree) {
    json_coding::Object o(tree, "");
    const auto format = o.required<int64_t>("format");
    auto kind = o.required<std::string>("kind");
    const auto date = o.required<double>("date");
    const auto cycle = o.required<int64_t>("cycle");
    auto pot = o.required<std::string>("pot");
    if (!o.has("model")) json_coding::keyNotFound("model");
    const json& model = o["model"];
    if (!model.is_object()) json_coding::typeMismatch("model", "oggetto");
    std::optional<std::string> tool;
    o.optional("tool", tool);
    HistoryRecord record{
        format, std::move(kind), date, cycle, std::move(pot), GrowthModel::decode(model), std::move(tool)};
    if (format > HistoryRecord::currentFormat)
        log("storia: formato " + std::to_string(format) + ", più nuovo di questa versione (" +
            std::to_string(HistoryRecord::currentFormat) + ")");
    return record;
}

std::string HistoryCodec::record(HistoryKind kind, double date, int64_t cycle, const std::string& pot,
                                 std::optional<CutTool> tool, std::string_view model) {
    const Head h{HistoryRecord::currentFormat,
                 toString(kind),
                 date,
                 cycle,
                 pot,
                 tool ? std::optional<std::string>(toString(*tool)) : std::nullopt};
    json head = json::object();
    head["format"] = h.format;
    head["kind"] = h.kind;
    head["date"] = h.date;
    head["cycle"] = h.cycle;
    head["pot"] = h.pot;
    if (h.tool) head["tool"] = *h.tool;
    // nlohmann::json keeps object keys sorted, as the record's readers expect.
    std::string text = head.dump();
    if (text.empty() || text.back() != '}') throw HistoryDelta::Corrupt("testata");
    text.pop_back();
    text.reserve(text.size() + model.size() + 10);
    text += ",\"model\":";
    text += model;
    text += '}';
    return text;
}

HistoryCodec::Head HistoryCodec::head(HistoryKind kind, double date, int64_t cycle, const std::string& pot,
                                      std::optional<CutTool> tool) {
    return Head{HistoryRecord::currentFormat,
                toString(kind),
                date,
                cycle,
                pot,
                tool ? std::optional<std::string>(toString(*tool)) : std::nullopt};
}

namespace {

using stored_text::writeInteger;
using stored_text::writeKey;
using stored_text::writeReal;
using stored_text::writeString;

// The members of a head from "cycle" to "kind", which every record has in that order.
void writeHeadStart(std::string& out, const HistoryCodec::Head& h) {
    writeKey(out, "cycle");
    writeInteger(out, h.cycle);
    out += ',';
    writeKey(out, "date");
    writeReal(out, h.date);
    out += ',';
}

void writeFormatAndKind(std::string& out, const HistoryCodec::Head& h) {
    writeKey(out, "format");
    writeInteger(out, h.format);
    out += ',';
    writeKey(out, "kind");
    writeString(out, h.kind);
}

void writePotAndTool(std::string& out, const HistoryCodec::Head& h) {
    out += ',';
    writeKey(out, "pot");
    writeString(out, h.pot);
    if (h.tool) {
        out += ',';
        writeKey(out, "tool");
        writeString(out, *h.tool);
    }
}

}  // namespace

void HistoryCodec::writeSnapshotHead(std::string& out, const Head& head) {
    out += '{';
    writeHeadStart(out, head);
    writeFormatAndKind(out, head);
    writePotAndTool(out, head);
    out += ',';
    writeKey(out, "model");
}

void HistoryCodec::writeSnapshot(std::string& out, const Head& head, const GrowthModel& model) {
    writeSnapshotHead(out, head);
    stored_text::Writer<stored_text::ExactReals>(out).value(model);
    out += '}';
}

void HistoryCodec::writeFull(std::string& out, const Head& head, const GrowthModel& model) {
    out += '{';
    writeHeadStart(out, head);
    writeFormatAndKind(out, head);
    out += ',';
    writeKey(out, "model");
    ModelDelta::writeRounded(out, model);
    writePotAndTool(out, head);
    out += '}';
}

void HistoryCodec::writeDelta(std::string& out, const Head& head, int64_t base, const GrowthModel& old,
                              const GrowthModel& now) {
    out += '{';
    writeKey(out, "base");
    writeInteger(out, base);
    out += ',';
    writeHeadStart(out, head);
    writeKey(out, "delta");
    if (!ModelDelta::write(out, old, now)) out += "{\"o\":{}}";
    out += ',';
    writeFormatAndKind(out, head);
    writePotAndTool(out, head);
    out += '}';
}

namespace {

// The members of a head in their order, "model" either in its place or, in a snapshot, last.
// `between` reads a member that comes before "format" ("delta"), `model` the model.
template <class Between, class Model>
HistoryCodec::Head readHead(StoredReader& r, std::string_view key, Between&& between, Model&& model) {
    HistoryCodec::Head h;
    bool hasModel = false;
    auto next = [&] {
        if (!r.take(',')) return std::string_view();
        return r.readKey();
    };
    if (key != "cycle") StoredReader::unusual();
    h.cycle = r.integer();
    if (next() != "date") StoredReader::unusual();
    h.date = r.real();
    key = next();
    if (between(key)) key = next();
    if (key != "format") StoredReader::unusual();
    h.format = r.integer();
    if (next() != "kind") StoredReader::unusual();
    r.string(h.kind);
    key = next();
    if (key == "model") {
        model();
        hasModel = true;
        key = next();
    }
    if (key != "pot") StoredReader::unusual();
    r.string(h.pot);
    key = next();
    if (key == "tool") {
        r.string(h.tool.emplace());
        key = next();
    }
    if (key == "model" && !hasModel) {
        model();
        hasModel = true;
        key = next();
    }
    if (!key.empty()) StoredReader::unusual();
    r.expect('}');
    r.finish();
    return h;
}

}  // namespace

HistoryCodec::Head HistoryCodec::readFull(std::string_view text, GrowthModel& stored) {
    StoredReader r(text);
    r.expect('{');
    bool read = false;
    Head h = readHead(
        r, r.readKey(), [](std::string_view) { return false; },
        [&] {
            r.value(stored);
            read = true;
        });
    if (!read) StoredReader::unusual();
    return h;
}

HistoryCodec::Head HistoryCodec::readDelta(std::string_view text, int64_t base, GrowthModel& stored,
                                           ModelDelta::Changes* changes) {
    StoredReader r(text);
    r.expect('{');
    if (r.readKey() != "base" || r.integer() != base) StoredReader::unusual();
    r.expect(',');
    bool applied = false;
    Head h = readHead(
        r, r.readKey(),
        [&](std::string_view key) {
            if (key != "delta") return false;
            ModelDelta::Changes changed = ModelDelta::apply(r, stored);
            if (changes) *changes = std::move(changed);
            applied = true;
            return true;
        },
        [] { StoredReader::unusual(); });
    if (!applied) StoredReader::unusual();
    return h;
}

namespace {

HistoryRecord recordOf(HistoryCodec::Head head, GrowthModel model) {
    HistoryRecord record{head.format,         std::move(head.kind), head.date,           head.cycle,
                         std::move(head.pot), std::move(model),     std::move(head.tool)};
    if (record.format > HistoryRecord::currentFormat)
        log("storia: formato " + std::to_string(record.format) + ", più nuovo di questa versione (" +
            std::to_string(HistoryRecord::currentFormat) + ")");
    return record;
}

}  // namespace

HistoryRecord HistoryCodec::fromStored(Head head, GrowthModel stored) {
    return recordOf(std::move(head), GrowthModel::fromStored(std::move(stored)));
}

HistoryRecord HistoryCodec::fromStored(Head head, GrowthModel stored, std::span<const size_t> changed) {
    return recordOf(std::move(head), GrowthModel::fromStored(std::move(stored), changed));
}

}  // namespace verdany
