// Clip declarations, the clips they make and content-folder file names.
#include "engine/audio/AudioClip.h"

#include <atomic>

#include "engine/audio/ClipSamples.h"
#include "engine/render/RecordCodec.h"

namespace hf {

// Turns clip declarations from JSON into recipes, and recipes into clips that describe a sound
// without holding its samples. The codec checks a declaration into a local recipe and hands it
// over only when every check passes; MakeAudioClip does the same with a local clip. A file clip
// first has its name resolved under the content folder and then its header read, while the other
// kinds are plain copies of the recipe. Problems come back as text, either as the codec's return
// value or through the `error` argument.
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
    // Each `contains` adds 1, so a bare name gives 0 and a tone with noise gives 2; both are
    // refused before the chain below picks the first key it finds.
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
    // A file recipe still has its default length of 0 here; its real length comes from the header
    // in MakeAudioClip.
    if (auto e = record::NonNegative(s.length, "length")) return e;
    out = std::move(s);
    return std::nullopt;
}

// Mirrors the keys that read accepts: noise and silence keep their length under the kind's own
// key, since a separate "length" would be refused without a tone.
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

// ---- Files ----

bool ResolveContentPath(const std::string& contentDir, const std::string& relative,
                        std::string& full, std::string& error) {
    if (relative.empty()) {
        error = "an empty file name";
        return false;
    }
    // A colon in second place catches drive names, so "C:a.wav" is refused as well as "C:/a.wav",
    // on every platform.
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
        // Compares whole parts between slashes of either kind: "a/../b" fails at its second part,
        // while "a..b" passes.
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
    // Atomic, so clips built on different threads still get different ids; counting up before use
    // makes the first id 1 and keeps 0 free.
    static std::atomic<std::uint64_t> lastId{0};
    AudioClip c;
    c.name = recipe.name;
    c.kind = recipe.kind;
    c.length = recipe.length;
    c.frequency = recipe.frequency;
    if (recipe.kind == AudioClipKind::File) {
        if (!ResolveContentPath(contentDir, recipe.file, c.path, error)) return false;
        ClipFileInfo info;
        if (!ReadClipFileInfo(c.path, info, error)) return false;
        c.length = static_cast<float>(info.length);
        c.sampleRate = info.sampleRate;
        c.channels = info.channels;
    }
    // Taken after the failing returns, so a clip that could not be built uses up no id.
    c.id = ++lastId;
    out = std::move(c);
    return true;
}

}  // namespace hf
