// Clip declarations, WAVE headers and content-folder file names.
#include "engine/audio/AudioClip.h"

#include <fstream>
#include <istream>

#include "engine/render/RecordCodec.h"

namespace hf {

const std::vector<std::pair<AudioClipKind, const char*>>& EnumNames<AudioClipKind>::names() {
    static const std::vector<std::pair<AudioClipKind, const char*>> n = {
        {AudioClipKind::File, "file"},
        {AudioClipKind::Tone, "tone"},
        {AudioClipKind::Noise, "noise"},
        {AudioClipKind::Silence, "silence"}};
    return n;
}

// ---- Declarations ----

std::optional<std::string> Codec<AudioClipRecipe>::read(const json& v, FieldContext& ctx,
                                                      AudioClipRecipe& out) {
    if (auto e =
            record::CheckKeys(v, {"name", "file", "tone", "length", "noise", "silence"},
                              "{\"name\" and one of file, tone (with length), noise, silence}"))
        return e;
    AudioClipRecipe s;
    if (auto e = record::Required(v, "name", ctx, s.name)) return e;
    if (s.name.empty()) return "a clip needs a non-empty \"name\"";
    const int kinds =
        v.contains("file") + v.contains("tone") + v.contains("noise") + v.contains("silence");
    if (kinds != 1) return "a clip is exactly one of \"file\", \"tone\", \"noise\", \"silence\"";
    if (v.contains("length") && !v.contains("tone")) return "\"length\" belongs to a tone";
    if (v.contains("file")) {
        s.kind = AudioClipKind::File;
        if (auto e = record::Required(v, "file", ctx, s.file)) return e;
    } else if (v.contains("tone")) {
        s.kind = AudioClipKind::Tone;
        if (auto e = record::Required(v, "tone", ctx, s.frequency)) return e;
        if (s.frequency <= 0) return "\"tone\" is a frequency in Hz above 0";
        if (auto e = record::Required(v, "length", ctx, s.length)) return e;
    } else if (v.contains("noise")) {
        s.kind = AudioClipKind::Noise;
        if (auto e = record::Required(v, "noise", ctx, s.length)) return e;
    } else {
        s.kind = AudioClipKind::Silence;
        if (auto e = record::Required(v, "silence", ctx, s.length)) return e;
    }
    if (auto e = record::NonNegative(s.length, "length")) return e;
    out = std::move(s);
    return std::nullopt;
}

json Codec<AudioClipRecipe>::write(const AudioClipRecipe& v) {
    switch (v.kind) {
        case AudioClipKind::File:
            return {{"name", v.name}, {"file", v.file}};
        case AudioClipKind::Tone:
            return {{"name", v.name}, {"tone", v.frequency}, {"length", v.length}};
        case AudioClipKind::Noise:
            return {{"name", v.name}, {"noise", v.length}};
        case AudioClipKind::Silence:
            return {{"name", v.name}, {"silence", v.length}};
    }
    return nullptr;
}

// ---- WAVE headers ----

namespace {

bool readBytes(std::istream& in, unsigned char* out, std::size_t n) {
    in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
    return static_cast<std::size_t>(in.gcount()) == n;
}
std::uint32_t u32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t u16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
bool isTag(const unsigned char* p, const char* tag) {
    return p[0] == tag[0] && p[1] == tag[1] && p[2] == tag[2] && p[3] == tag[3];
}

constexpr int kExtensible = 0xFFFE;

}  // namespace

bool ReadWavHeader(std::istream& in, WavInfo& out, std::string& error) {
    unsigned char head[12];
    if (!readBytes(in, head, 12) || !isTag(head, "RIFF") || !isTag(head + 8, "WAVE")) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    WavInfo info;
    bool haveFormat = false;
    bool haveData = false;
    std::uint32_t declaredData = 0;
    std::streamoff dataStart = 0;
    unsigned char chunk[8];
    while (!(haveFormat && haveData) && readBytes(in, chunk, 8)) {
        const std::uint32_t size = u32(chunk + 4);
        const std::streamoff bodyStart = in.tellg();
        if (isTag(chunk, "fmt ")) {
            if (size < 16) {
                error = "the format chunk is too short";
                return false;
            }
            unsigned char f[40] = {};
            const std::size_t want = size >= 40 ? 40 : 16;
            if (!readBytes(in, f, want)) break;
            info.format = u16(f);
            info.channels = u16(f + 2);
            info.sampleRate = static_cast<int>(u32(f + 4));
            info.byteRate = u32(f + 8);
            info.blockAlign = u16(f + 12);
            info.bitsPerSample = u16(f + 14);
            // The extensible header names the real sample format in its sub-format code.
            if (info.format == kExtensible && want == 40) info.format = u16(f + 24);
            haveFormat = true;
        } else if (isTag(chunk, "data")) {
            declaredData = size;
            dataStart = bodyStart;
            haveData = true;
        }
        if (haveFormat && haveData) break;
        // Chunks are padded to an even size.
        in.clear();
        in.seekg(bodyStart + static_cast<std::streamoff>(size) + (size & 1), std::ios::beg);
        if (!in) break;
    }
    if (!haveFormat) {
        error = "no format chunk";
        return false;
    }
    if (!haveData) {
        error = "no data chunk";
        return false;
    }
    if (info.channels < 1 || info.sampleRate < 1) {
        error = "the format chunk gives no channels or no sample rate";
        return false;
    }
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    const std::uint64_t available =
        end > dataStart ? static_cast<std::uint64_t>(end - dataStart) : 0;
    // Streaming writers leave the size at its maximum; a cut-off file holds less than it says.
    info.dataBytes = declaredData < available ? declaredData : available;

    const bool plain = info.format == 1 || info.format == 3;
    if (plain) {
        if (info.bitsPerSample < 8 || info.bitsPerSample % 8 != 0) {
            error = "unsupported sample size of " + std::to_string(info.bitsPerSample) + " bits";
            return false;
        }
        const int frameBytes = info.channels * info.bitsPerSample / 8;
        const std::uint64_t frames = info.dataBytes / static_cast<std::uint64_t>(frameBytes);
        info.length = static_cast<double>(frames) / info.sampleRate;
    } else {
        if (info.byteRate == 0) {
            error = "a compressed format without a byte rate";
            return false;
        }
        info.length = static_cast<double>(info.dataBytes) / info.byteRate;
    }
    out = info;
    return true;
}

bool ReadWavFile(const std::string& path, WavInfo& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open \"" + path + "\"";
        return false;
    }
    if (!ReadWavHeader(in, out, error)) {
        error = "\"" + path + "\": " + error;
        return false;
    }
    return true;
}

bool ResolveContentPath(const std::string& contentDir, const std::string& relative,
                        std::string& full, std::string& error) {
    if (relative.empty()) {
        error = "an empty file name";
        return false;
    }
    const bool absolute =
        relative[0] == '/' || relative[0] == '\\' || (relative.size() > 1 && relative[1] == ':');
    if (absolute) {
        error =
            "\"" + relative + "\" is an absolute path; name files relative to the content folder";
        return false;
    }
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find_first_of("/\\", start);
        if (end == std::string::npos) end = relative.size();
        if (relative.compare(start, end - start, "..") == 0) {
            error = "\"" + relative + "\" leaves the content folder (\"..\" is not allowed)";
            return false;
        }
        start = end + 1;
    }
    full = contentDir.empty() ? relative : contentDir + "/" + relative;
    return true;
}

bool MakeAudioClip(const AudioClipRecipe& recipe, const std::string& contentDir, AudioClip& out,
                   std::string& error) {
    AudioClip c;
    c.name = recipe.name;
    c.kind = recipe.kind;
    c.length = recipe.length;
    c.frequency = recipe.frequency;
    if (recipe.kind == AudioClipKind::File) {
        if (!ResolveContentPath(contentDir, recipe.file, c.path, error)) return false;
        WavInfo info;
        if (!ReadWavFile(c.path, info, error)) return false;
        c.length = static_cast<float>(info.length);
        c.sampleRate = info.sampleRate;
        c.channels = info.channels;
        c.bitsPerSample = info.bitsPerSample;
    }
    out = std::move(c);
    return true;
}

}  // namespace hf
