// WAV files: the RIFF chunks, the sample formats clips may use, and their samples as floats.
#include <array>
#include <bit>
#include <cstdint>
#include <fstream>
#include <vector>

#include "engine/audio/ClipFormats.h"

namespace hf {

namespace {

// Finds the format and the sample data among a WAV file's chunks, checks that clips can play them
// and turns the samples into floats. Both public functions run readLayout first, which does all
// the format checks, and pass its WavLayout through fill to the caller's info. DecodeWav then
// reads from the layout's data offset and gives the sink blocks of up to 4096 frames, with the
// info already filled. The sample conversion checks nothing itself and relies on a layout that
// readLayout accepted.
constexpr int kPcm = 1;
constexpr int kFloat = 3;
constexpr int kExtensible = 0xFFFE;

// Built byte by byte, low byte first, so neither the machine's byte order nor alignment matters:
// 0x44 0xAC gives 0xAC44, which is 44100.
std::uint32_t le16(const unsigned char* p) {
    return p[0] | (p[1] << 8);
}
std::uint32_t le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

struct WavLayout {
    int format = 0;  // kPcm or kFloat
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;
    // Bytes of one frame, all channels together: 4 for 16-bit stereo.
    int blockAlign = 0;
    std::uint64_t dataOffset = 0;
    // Holds the data's size in bytes while readLayout walks the chunks, and becomes a count of
    // frames only in its last step.
    std::uint64_t frames = 0;
};

std::string quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// Walks the chunks up to the sample data and checks the format is one clips play. The data
// chunk's size is trusted only as far as the file goes: a file cut short, or one written as a
// stream with no size, plays what it holds.
bool readLayout(std::ifstream& in, const std::string& path, WavLayout& out, std::string& error) {
    if (!in) {
        error = quoted(path) + " cannot be opened";
        return false;
    }
    // The file's real size is needed later, to cap the size the data chunk states.
    in.seekg(0, std::ios::end);
    const auto fileSize = static_cast<std::uint64_t>(in.tellg());
    in.seekg(0);
    unsigned char riff[12];
    if (!in.read(reinterpret_cast<char*>(riff), 12) || std::string_view((char*)riff, 4) != "RIFF" ||
        std::string_view((char*)riff + 8, 4) != "WAVE") {
        error = quoted(path) + " is not a WAV file";
        return false;
    }
    bool haveFormat = false;
    int tag = 0;
    for (;;) {
        unsigned char head[8];
        // A chunk that claims more than the file holds also ends here, since no further header can
        // be read after it.
        if (!in.read(reinterpret_cast<char*>(head), 8)) {
            error = quoted(path) + (haveFormat ? " has no sound data" : " has no format chunk");
            return false;
        }
        const std::string_view id(reinterpret_cast<char*>(head), 4);
        const std::uint32_t size = le32(head + 4);
        if (id == "fmt ") {
            std::array<unsigned char, 40> f{};
            // The fields below take 16 bytes, so a smaller chunk is refused. Of a larger one at
            // most 40 bytes are read, which covers the sub-format at byte 24.
            if (size < 16 ||
                !in.read(reinterpret_cast<char*>(f.data()), std::min<std::uint32_t>(size, 40))) {
                error = quoted(path) + " has a broken format chunk";
                return false;
            }
            tag = static_cast<int>(le16(&f[0]));
            out.channels = static_cast<int>(le16(&f[2]));
            out.sampleRate = static_cast<int>(le32(&f[4]));
            out.blockAlign = static_cast<int>(le16(&f[12]));
            out.bits = static_cast<int>(le16(&f[14]));
            // The extensible header names its real format in the first two bytes of its
            // sub-format.
            if (tag == kExtensible && size >= 40) tag = static_cast<int>(le16(&f[24]));
            haveFormat = true;
            // Steps over what the read left of the chunk, and its padding byte if the size is odd.
            // A size of 18 leaves nothing to skip; a size of 45 leaves 5 bytes and 1 of padding.
            in.seekg(
                static_cast<std::streamoff>(size - std::min<std::uint32_t>(size, 40) + (size & 1)),
                std::ios::cur);
            continue;
        }
        if (id == "data") {
            if (!haveFormat) {
                error = quoted(path) + " has its sound data before its format chunk";
                return false;
            }
            out.dataOffset = static_cast<std::uint64_t>(in.tellg());
            // Still bytes here. If the data starts at 44 in a file of 1044 bytes, a stated size of
            // 0xFFFFFFFF becomes 1000.
            out.frames = std::min<std::uint64_t>(size, fileSize - out.dataOffset);
            break;
        }
        // Chunks of other kinds (lists, cue points, a fact chunk) are passed over; they are
        // padded to an even size.
        in.seekg(static_cast<std::streamoff>(size) + (size & 1), std::ios::cur);
    }
    if (out.channels != 1 && out.channels != 2) {
        error = quoted(path) + " has " + std::to_string(out.channels) +
                " channels; WAV clips are mono or stereo";
        return false;
    }
    const bool pcm =
        tag == kPcm && (out.bits == 8 || out.bits == 16 || out.bits == 24 || out.bits == 32);
    const bool flt = tag == kFloat && out.bits == 32;
    if (!pcm && !flt) {
        error = quoted(path) + " holds " + std::to_string(out.bits) +
                "-bit samples of WAV format " + std::to_string(tag) +
                "; WAV clips are 8, 16, 24 or 32-bit integer PCM or 32-bit float";
        return false;
    }
    // For an extensible header this is the sub-format's tag, so it is kPcm or kFloat in either
    // case.
    out.format = tag;
    if (out.sampleRate < 1) {
        error = quoted(path) + " gives no sample rate";
        return false;
    }
    // Channels and bits are known to be valid by now, so a match also means the block size is not
    // 0 and can be divided by below.
    if (out.blockAlign != out.channels * out.bits / 8) {
        error = quoted(path) + " has a block size of " + std::to_string(out.blockAlign) +
                " bytes, which does not fit its samples";
        return false;
    }
    // Rounds down, so bytes that do not make a whole frame are dropped: 1002 bytes at 4 a frame
    // give 250 frames.
    out.frames /= static_cast<std::uint64_t>(out.blockAlign);
    return true;
}

void fill(const WavLayout& l, ClipFileInfo& info) {
    info.frames = static_cast<std::int64_t>(l.frames);
    info.sampleRate = l.sampleRate;
    info.channels = l.channels;
    info.length = static_cast<double>(l.frames) / l.sampleRate;
}

// Converts one channel's sample, reading bits / 8 bytes from p. Integers are divided by the size
// of their negative range, so the lowest value gives exactly -1 and the highest stays at or just
// below 1: for 16 bits, 32767 gives about 0.99997. Float samples pass through as stored, even
// beyond +-1.
float sample(const unsigned char* p, const WavLayout& l) {
    switch (l.bits) {
        case 8:  // unsigned, centred on 128
            return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 16:
            return static_cast<std::int16_t>(le16(p)) / 32768.0f;
        case 24: {
            const std::uint32_t u = p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
            // The left shift brings the sign to the top bit and the right shift copies it down:
            // 0xFFFFFF becomes 0xFFFFFF00, then -1.
            const auto v = static_cast<std::int32_t>(u << 8) >> 8;  // sign-extended
            return static_cast<float>(v) / 8388608.0f;
        }
        default:
            // Only 32-bit samples come in two formats, so the width alone does not settle this
            // case.
            if (l.format == kFloat) return std::bit_cast<float>(le32(p));
            return static_cast<float>(static_cast<std::int32_t>(le32(p)) / 2147483648.0);
    }
}

}  // namespace

bool ReadWavInfo(const std::string& path, ClipFileInfo& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    WavLayout l;
    if (!readLayout(in, path, l, error)) return false;
    fill(l, out);
    return true;
}

bool DecodeWav(const std::string& path, ClipFileInfo& info, const ClipFrameSink& sink,
               std::string& error) {
    std::ifstream in(path, std::ios::binary);
    WavLayout l;
    if (!readLayout(in, path, l, error)) return false;
    fill(l, info);
    in.seekg(static_cast<std::streamoff>(l.dataOffset));
    constexpr std::uint64_t kBlock = 4096;
    const int bytes = l.bits / 8;
    std::vector<unsigned char> raw(kBlock * static_cast<std::uint64_t>(l.blockAlign));
    std::vector<float> block(kBlock * static_cast<std::uint64_t>(l.channels));
    for (std::uint64_t done = 0; done < l.frames;) {
        // The last block may be short: 10000 frames arrive as 4096, 4096 and 1808.
        const std::uint64_t n = std::min(kBlock, l.frames - done);
        // The frame count was already capped by the file's size, so this is a read that failed on
        // the way. The sink may have received earlier blocks by then.
        if (!in.read(reinterpret_cast<char*>(raw.data()),
                     static_cast<std::streamsize>(n * static_cast<std::uint64_t>(l.blockAlign)))) {
            error = quoted(path) + " could not be read to its end";
            return false;
        }
        for (std::uint64_t i = 0; i < n * static_cast<std::uint64_t>(l.channels); ++i)
            block[i] = sample(raw.data() + i * static_cast<std::uint64_t>(bytes), l);
        sink(block.data(), static_cast<std::size_t>(n));
        done += n;
    }
    return true;
}

}  // namespace hf
