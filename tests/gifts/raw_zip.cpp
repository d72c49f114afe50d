/*
 * Writes a zip by hand so that its headers can say whatever a test wants. For each member a local
 * header and its data go into one buffer and the matching directory entry into another; the file
 * is then the first buffer, the second and an end record. The fields must keep their order and
 * width, as readers find them by position.
 */
#include "gifts/raw_zip.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>

namespace verdany::test {
namespace {

// Low byte first, as zip requires; bits above the sixteenth are dropped. 0x0800 becomes 00 08.
void put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}
// The low half goes first, so 0x04034b50 is written as 50 4b 03 04.
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

std::string deflated(const std::string& data) {
    z_stream stream{};
    // Negative window bits give a raw deflate stream without zlib's header and checksum, which is
    // the form a zip holds.
    if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib");
    // deflateBound covers the worst case, so a single call with Z_FINISH can complete the stream.
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace

void writeRawZip(const std::filesystem::path& path, const std::vector<RawMember>& members) {
    std::string body;
    std::string directory;
    for (const RawMember& member : members) {
        const std::string stored = member.deflate ? deflated(member.data) : member.data;
        // The checksum covers the uncompressed data, even when the member is deflated.
        const uint32_t crc = static_cast<uint32_t>(crc32(
            0, reinterpret_cast<const Bytef*>(member.data.data()), static_cast<uInt>(member.data.size())));
        // Just the uncompressed size can lie; the compressed size below is the true one, so a
        // reader still finds the next member.
        const uint32_t size = member.declaredSize.value_or(static_cast<uint32_t>(member.data.size()));
        // Taken before the header is appended, because the directory entry must point at the
        // header's first byte.
        const uint32_t offset = static_cast<uint32_t>(body.size());
        const uint16_t method = member.deflate ? 8 : 0;
        // Local header.
        put32(body, 0x04034b50);
        put16(body, 20);
        put16(body, 0x0800);  // names in UTF-8
        put16(body, method);
        put16(body, 0);
        put16(body, 0x21);
        put32(body, crc);
        put32(body, static_cast<uint32_t>(stored.size()));
        put32(body, size);
        put16(body, static_cast<uint32_t>(member.name.size()));
        put16(body, 0);
        body += member.name;
        body += stored;
        // Central directory entry, made on Unix so that the mode carries the type.
        put32(directory, 0x02014b50);
        put16(directory, (3 << 8) | 20);
        put16(directory, 20);
        put16(directory, 0x0800);
        put16(directory, method);
        put16(directory, 0);
        put16(directory, 0x21);
        put32(directory, crc);
        put32(directory, static_cast<uint32_t>(stored.size()));
        put32(directory, size);
        put16(directory, static_cast<uint32_t>(member.name.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        // The Unix mode fills the upper 16 bits: a symbolic link with 0777 is 0xA1FF and becomes
        // 0xA1FF0000.
        put32(directory, static_cast<uint32_t>(member.mode) << 16);
        put32(directory, offset);
        directory += member.name;
    }
    std::string end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    // The count appears twice, for this disk and for the whole archive, which are the same here.
    put16(end, static_cast<uint32_t>(members.size()));
    put16(end, static_cast<uint32_t>(members.size()));
    put32(end, static_cast<uint32_t>(directory.size()));
    // The directory directly follows the body, so the body's length is its offset.
    put32(end, static_cast<uint32_t>(body.size()));
    put16(end, 0);
    std::ofstream(path, std::ios::binary) << body << directory << end;
}

}  // namespace verdany::test
