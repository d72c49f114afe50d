#include "store/history_codec.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <new>
#include <stdexcept>

#include "base/log.h"
#include "core/json_coding.h"
#include "store/history_delta.h"
#include "store/json_text.h"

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

struct Deflater {
    z_stream stream{};
    Deflater() {
        // The fastest level: the snapshot of a big plant is rewritten at every append, and the default
        // level takes four times as long to save about an eighth of the bytes.
        const int status = deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        if (status == Z_MEM_ERROR) throw std::bad_alloc();
        if (status != Z_OK) throw std::runtime_error("compressione non disponibile");
    }
    ~Deflater() { deflateEnd(&stream); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
};

}  // namespace

std::string HistoryCodec::zip(std::string_view bytes) {
    Deflater deflater;
    z_stream& zs = deflater.stream;
    std::string out;
    out.reserve(bytes.size() / 4 + 64);
    std::unique_ptr<unsigned char[]> chunk(new unsigned char[kChunk]);
    size_t offset = 0;
    int status = Z_OK;
    do {
        if (zs.avail_in == 0 && offset < bytes.size()) {
            const size_t slice = std::min(bytes.size() - offset, kMaxSlice);
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + offset));
            zs.avail_in = static_cast<uInt>(slice);
            offset += slice;
        }
        zs.next_out = chunk.get();
        zs.avail_out = static_cast<uInt>(kChunk);
        status = deflate(&zs, offset == bytes.size() ? Z_FINISH : Z_NO_FLUSH);
        if (status == Z_STREAM_ERROR) throw std::runtime_error("compressione non riuscita");
        out.append(reinterpret_cast<const char*>(chunk.get()), kChunk - zs.avail_out);
    } while (status != Z_STREAM_END);
    return out;
}

std::string HistoryCodec::unzip(std::string_view bytes, size_t limit) {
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

HistoryRecord HistoryCodec::decode(std::string_view bytes) {
    return decodeTree(json_text::parse(bytes));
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

}  // namespace verdany
