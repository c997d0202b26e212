// The hushfall command line: reads the options, then plays a scene in the window, or runs it
// headless at a fixed frame time and writes the trace and the dump. The formats are documented
// in docs/trace-format.md.
#include "app/Runner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "app/ComponentManual.h"
#include "app/Services.h"
#include "app/TraceVocabulary.h"
#include "app/draw/ModelCheck.h"
#include "app/ui/WidgetPress.h"
#include "app/window/WindowRun.h"
#include "engine/core/Check.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Store.h"
#include "engine/input/InputReplay.h"
#include "engine/input/ScriptedInput.h"
#include "engine/nav/NavWorld.h"
#include "engine/scene/LayerFile.h"
#include "engine/store/SettingsStore.h"
#include "game/register.h"

namespace hf::app {

namespace {

// Used only when neither --frames nor --seconds is given, and it counts frames, not time: with
// --dt 0.1 the run still has 300 frames and then lasts 30 s.
constexpr std::uint64_t kDefaultFrames = 300;
// A guard against runs nobody meant (and against --seconds overflowing the count).
constexpr std::uint64_t kMaxFrames = 1'000'000'000;
constexpr double kDefaultDt = 1.0 / 60.0;

// printUsage documents these statuses, so a change here needs one there. A failed write and a
// check's findings share status 1; the findings go to stdout and the write error to stderr.
constexpr int kExitOk = 0;
constexpr int kExitWriteFailed = 1;
constexpr int kExitBadRun = 2;
constexpr int kExitCheckFailed = 1;  // --check found something

// The command line as parseArgs read it. An empty optional means the option was not given, which
// the duplicate and combination checks rely on. Fields that carry a plain default, such as dt and
// seed, cannot show that, so parseArgs tracks them with flags of its own.
struct Options {
    bool help = false;
    bool listComponents = false;         // --list-components [TYPE]
    std::string listType;                // "" lists every type
    std::optional<std::string> docsDir;  // --write-docs DIR
    bool headless = false;
    bool check = false;  // load the scene, report what its content lacks, run no frames
    std::string scene;
    // RunMain sets this to the folder it found before parsing, so --content only overrides it.
    std::string contentDir;
    std::optional<std::uint64_t> frames;
    std::optional<double> seconds;
    // parseArgs lets through only values that stay finite and above 0 as a float, so frameCount
    // can divide by it.
    double dt = kDefaultDt;
    std::optional<std::string> inputFile;
    // Has three states: absent means the player's default store (memory for a check), an empty
    // string means memory, and anything else is a path.
    std::optional<std::string> storeFile;
    std::optional<std::string> traceFile;
    std::optional<std::string> dumpFile;
    // Read from EngineConfig so that a run without --seed uses the engine's own default;
    // printUsage prints the same source.
    std::uint64_t seed = EngineConfig{}.seed;
    std::set<std::string> traceEvents;  // empty: every event
    // The order matters: parseArgs takes back() as the latest frame, and runHeadless walks the
    // list with a single cursor.
    std::vector<std::uint64_t> dumpAt;  // ascending, no repeats
    std::optional<std::string> navmeshObjFile;
    std::optional<std::string> replayFile;  // headless: play a window run's recording
    std::optional<std::string> recordFile;  // window: record the run for a replay
    bool fixedDt = false;
    std::optional<std::uint64_t> screenshotEvery;
    std::map<std::uint64_t, std::string> screenshotAt;  // frame -> name
    std::optional<std::string> screenshotsDir;
    std::optional<std::pair<int, int>> size;

    // --frames wins, then --seconds, then the default. The conversion to an integer relies on
    // parseArgs having refused more than kMaxFrames, so for --seconds call this only after that
    // check.
    std::uint64_t frameCount() const {
        if (frames) return *frames;
        if (!seconds) return kDefaultFrames;
        // The slack keeps 2 s at 1/60 s from becoming 121 frames through rounding.
        const double n = std::ceil(*seconds / dt - 1e-6);
        // At least one frame runs. --seconds 1e-9 at 1/60 s is 6e-8 of a frame; the slack takes
        // that below zero and ceil gives 0, which becomes 1 here.
        return n < 1 ? 1 : static_cast<std::uint64_t>(n);
    }
};

// The content folder, frame count, store path and seed are printed from the live values. The words
// around them are typed by hand: "five seconds at 1/60 s" must be edited if kDefaultFrames
// changes.
void printUsage(std::ostream& out, const char* defaultContentDir) {
    out << "Usage: hushfall --scene NAME [options]\n"
           "       hushfall --headless --scene NAME [options]\n"
           "       hushfall --check --scene NAME [--input FILE] [--content DIR] [--store FILE]\n"
           "                [--trace FILE] [--navmesh-obj FILE]\n"
           "\n"
           "Plays a scene in a window with the touch controls, keyboard, mouse and sound until\n"
           "the game quits or the window closes. With --headless, runs it at a fixed frame\n"
           "time with scripted input and no sound for a number of frames, then exits.\n"
           "\n"
           "  --headless       run without a window, display or sound device\n"
           "  --scene NAME     the scene to run: <content>/scenes/NAME.json (required)\n"
           "  --content DIR    the content folder (default: "
        << defaultContentDir
        << ")\n"
           "  --frames N       run N frames (default: "
        << kDefaultFrames
        << " headless, five seconds at 1/60 s;\n"
           "                   in the window, until the game quits)\n"
           "  --seconds S      run ceil(S / dt) frames instead of --frames\n"
           "  --dt SECONDS     the frame time (default: 1/60; in the window, with --fixed-dt)\n"
           "  --input FILE     play an input timeline (docs/input-format.md); in the window it\n"
           "                   takes the place of the touch controls, keyboard and mouse\n"
           "  --store FILE     the settings store; an empty FILE keeps it in memory\n"
           "                   (default: the player's own store, "
        << (DefaultStorePath().empty() ? std::string("in memory") : DefaultStorePath())
        << ")\n"
           "  --trace FILE     write the trace: one JSON line per event (docs/trace-format.md)\n"
           "  --dump FILE      write the state after the last frame as JSON (headless)\n"
           "  --dump-at N[,M...]  also write the state after frames N, M... (needs --dump):\n"
           "                   --dump d.json writes d.frame120.json after frame 120\n"
           "  --trace-events LIST  keep only these trace events (comma-separated names,\n"
           "                   such as ai_state,look,shake)\n"
           "  --navmesh-obj FILE  write the scene's navigation mesh as a Wavefront OBJ\n"
           "  --replay FILE    play a window run's recording (--record) frame for frame: its\n"
           "                   scene, seed, input and frame times; the trace comes out the same\n"
           "  --seed N         seed the engine's random numbers (default: "
        << EngineConfig{}.seed
        << ")\n"
           "Window only:\n"
           "  --fixed-dt       every frame counts --dt seconds, as headless, not the time that\n"
           "                   passed (repeatable demos)\n"
           "  --screenshot-every N  save the window as a PNG every N frames (needs --screenshots)\n"
           "  --screenshots DIR     the folder for them: DIR/NAME-FRAME.png, each path printed\n"
           "                   (FRAME has six digits or more, so the names sort by frame)\n"
           "  --screenshot-at F=NAME[,G=NAME...]  save the window after frame F as\n"
           "                   DIR/NAME.png, and so on (needs --screenshots)\n"
           "  --size WxH       the window's size in screen units (default: 1280x720)\n"
           "  --record FILE    record what the input did each frame, and the frame times, for\n"
           "                   --replay\n"
           "Without a display the window cannot open: the run exits 2 (use --headless, or\n"
           "xvfb-run as `make demo` does).\n"
           "\n"
           "  --check          load the scene, print each piece of content its components\n"
           "                   rely on and lack (one line each), and each --input entry that\n"
           "                   can never fire; run no frames; exit 1 when anything is\n"
           "                   reported; the store is in memory unless --store;\n"
           "                   --navmesh-obj writes the mesh the scene loaded with\n"
           "  --list-components [TYPE]\n"
           "                   list the component types, or one type's fields and operations\n"
           "  --write-docs DIR write components.md and scene.schema.json into DIR\n"
           "  --help           print this and exit\n"
           "\n"
           "Options take their value as the next argument or after '=' (--frames=120).\n"
           "The run ends early when the game quits. Exit status: 0 after a run; 2 when the\n"
           "command line is wrong, the layer, scene or input file does not load, or the window\n"
           "cannot open; 1 when the dump, the trace or a screenshot could not be written, or\n"
           "--check reported something.\n";
}

// The whole text must be digits: from_chars skips no spaces and takes no plus sign, and for an
// unsigned type no minus. "12a" stops before the end and is refused, but `out` already holds 12 by
// then, so callers must heed the result. Empty text and numbers past 2^64-1 fail through ec.
bool parseCount(std::string_view text, std::uint64_t& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

// from_chars ignores the locale, so the decimal mark is a point everywhere. It also accepts "inf"
// and "nan", hence the isfinite test. "1/60" is refused, because parsing stops at the slash.
bool parseSeconds(std::string_view text, double& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out) && out > 0;
}

// Nothing inside the text is escaped; fail() takes care of line breaks before a message is
// printed.
std::string quote(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// "1280x720": both sides from 1 to 16384.
bool parseSize(std::string_view text, std::pair<int, int>& out) {
    // Splits at the first 'x', so "1280x720x2" leaves "720x2" for the height, which parseCount
    // refuses. The limits are tested on the 64-bit values, before the casts to int could cut
    // anything off.
    const auto x = text.find('x');
    if (x == std::string_view::npos) return false;
    std::uint64_t w = 0, h = 0;
    if (!parseCount(text.substr(0, x), w) || !parseCount(text.substr(x + 1), h)) return false;
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
    out = {static_cast<int>(w), static_cast<int>(h)};
    return true;
}

// "a,b,c" into its parts; false when a part is empty ("a,,b", a trailing comma).
bool splitList(std::string_view text, std::vector<std::string_view>& parts) {
    // The parts are views into `text`, so its characters must outlive them. For "a,,b" the first
    // pass stores "a", the second finds a comma at position 0 and fails; `parts` then still holds
    // "a". A trailing comma leaves an empty rest, which the next pass refuses in the same way.
    while (true) {
        const auto comma = text.find(',');
        const std::string_view part = text.substr(0, comma);
        if (part.empty()) return false;
        parts.push_back(part);
        if (comma == std::string_view::npos) return true;
        text.remove_prefix(comma + 1);
    }
}

// Fills `o`; on a mistake returns false with `error` naming the option and the problem.
bool parseArgs(int argc, char** argv, Options& o, std::string& error) {
    // Flags for the fields that are not optionals. seenDt and seenSeed are needed again after the
    // loop, where a default dt or seed must not count as one the user gave.
    bool seenScene = false, seenContent = false, seenDt = false, seenSeed = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // rfind from position 0 can match only at the start, so this is a "begins with" test. A
        // single dash does not make an option: "-5" alone is an unexpected argument, but as an
        // option's value it reaches that option's own check.
        if (arg.rfind("--", 0) != 0) {
            error = "unexpected argument " + quote(arg) + " (see --help)";
            return false;
        }
        std::string_view name = arg;
        std::optional<std::string_view> inlineValue;
        // Only the first '=' splits, so --screenshot-at=120=menu keeps "120=menu" as its value.
        if (const auto eq = arg.find('='); eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }

        // These may be repeated, since setting true twice changes nothing. The choice below falls
        // through to headless: a flag added to this test needs its own arm there, or it would
        // switch on --headless.
        if (name == "--help" || name == "--headless" || name == "--check" || name == "--fixed-dt") {
            if (inlineValue) {
                error = std::string(name) + " takes no value";
                return false;
            }
            (name == "--help"       ? o.help
             : name == "--check"    ? o.check
             : name == "--fixed-dt" ? o.fixedDt
                                    : o.headless) = true;
            continue;
        }
        // The type is optional: a following argument that is not an option names it.
        if (name == "--list-components") {
            o.listComponents = true;
            // An empty value, as in --list-components=, leaves listType empty, and RunMain then
            // lists every type.
            if (inlineValue)
                o.listType = *inlineValue;
            else if (i + 1 < argc && std::string_view(argv[i + 1]).rfind("--", 0) != 0)
                o.listType = argv[++i];
            continue;
        }

        // Every other option takes a value.
        auto takeValue = [&](std::string_view& value) {
            // A value after '=' is taken as it stands: it may be empty or begin with "--", which
            // the separate form would take for the next option.
            if (inlineValue) {
                value = *inlineValue;
                return true;
            }
            // "--scene --frames 10" means the scene was forgotten, not a scene named --frames.
            if (i + 1 >= argc || std::string_view(argv[i + 1]).rfind("--", 0) == 0) {
                error = std::string(name) + " needs a value";
                return false;
            }
            // Moves the loop's own index, so the value is not read again as an argument. Call
            // takeValue once per option, or it would swallow the next one too.
            value = argv[++i];
            return true;
        };
        // Marks the option as seen at once. It runs before takeValue in the branches below, so a
        // repeated option is reported as such even when its value is missing.
        auto once = [&](bool& seen) {
            if (seen) {
                error = std::string(name) + " is given twice";
                return false;
            }
            seen = true;
            return true;
        };
        // Only tests the slot; the branch fills it after the value has passed its checks. An
        // optional holding an empty string still counts as given, so a second --store is refused
        // even after --store=.
        auto onceOpt = [&](auto& slot) {
            if (slot) {
                error = std::string(name) + " is given twice";
                return false;
            }
            return true;
        };

        std::string_view value;
        if (name == "--scene") {
            if (!once(seenScene) || !takeValue(value)) return false;
            if (value.empty()) {
                error = "--scene needs a scene name";
                return false;
            }
            o.scene = value;
        } else if (name == "--content") {
            if (!once(seenContent) || !takeValue(value)) return false;
            o.contentDir = value;
        } else if (name == "--frames") {
            if (!onceOpt(o.frames) || !takeValue(value)) return false;
            std::uint64_t n = 0;
            if (!parseCount(value, n) || n < 1 || n > kMaxFrames) {
                error = "--frames: expected a whole number of frames from 1 to " +
                        std::to_string(kMaxFrames) + ", got " + quote(value);
                return false;
            }
            o.frames = n;
        } else if (name == "--seconds") {
            if (!onceOpt(o.seconds) || !takeValue(value)) return false;
            double s = 0;
            if (!parseSeconds(value, s)) {
                error = "--seconds: expected a positive number of seconds, got " + quote(value);
                return false;
            }
            o.seconds = s;
        } else if (name == "--dt") {
            if (!once(seenDt) || !takeValue(value)) return false;
            double dt = 0;
            // Frames step in float: a step that rounds to 0 or to infinity there is refused.
            if (!parseSeconds(value, dt) || !std::isfinite(static_cast<float>(dt)) ||
                static_cast<float>(dt) <= 0) {
                error = "--dt: expected a positive number of seconds, got " + quote(value);
                return false;
            }
            o.dt = dt;
        } else if (name == "--seed") {
            if (!once(seenSeed) || !takeValue(value)) return false;
            std::uint64_t seed = 0;
            if (!parseCount(value, seed)) {
                error = "--seed: expected a whole number from 0 to 2^64-1, got " + quote(value);
                return false;
            }
            o.seed = seed;
        } else if (name == "--trace-events") {
            // No flag is needed: splitList succeeds only with at least one non-empty part, so a
            // set that is still empty means the option has not been given. --dump-at and
            // --screenshot-at rest on the same rule.
            if (!o.traceEvents.empty()) {
                error = "--trace-events is given twice";
                return false;
            }
            if (!takeValue(value)) return false;
            std::vector<std::string_view> parts;
            if (!splitList(value, parts)) {
                error =
                    "--trace-events: expected event names separated by commas, got " + quote(value);
                return false;
            }
            for (std::string_view e : parts) o.traceEvents.insert(std::string(e));
        } else if (name == "--dump-at") {
            if (!o.dumpAt.empty()) {
                error = "--dump-at is given twice";
                return false;
            }
            if (!takeValue(value)) return false;
            std::vector<std::string_view> parts;
            std::set<std::uint64_t> frames;
            // The set sorts the frames and drops repeats: "30,10,30" becomes 10, 30. A bad part
            // puts a 0 or an out-of-range number into it, which does no harm because the set is
            // thrown away when ok is false.
            bool ok = splitList(value, parts);
            for (std::string_view part : parts) {
                std::uint64_t n = 0;
                ok = ok && parseCount(part, n) && n >= 1 && n <= kMaxFrames;
                frames.insert(n);
            }
            if (!ok) {
                error = "--dump-at: expected frame numbers from 1 to " +
                        std::to_string(kMaxFrames) + " separated by commas, got " + quote(value);
                return false;
            }
            o.dumpAt.assign(frames.begin(), frames.end());
        } else if (name == "--input" || name == "--store" || name == "--trace" ||
                   name == "--dump" || name == "--navmesh-obj" || name == "--replay" ||
                   name == "--record") {
            // The last arm stands for --navmesh-obj. A new file option needs both a place in the
            // test above and an arm here, or its path would land in navmeshObjFile.
            std::optional<std::string>& slot = name == "--input"    ? o.inputFile
                                               : name == "--store"  ? o.storeFile
                                               : name == "--trace"  ? o.traceFile
                                               : name == "--dump"   ? o.dumpFile
                                               : name == "--replay" ? o.replayFile
                                               : name == "--record" ? o.recordFile
                                                                    : o.navmeshObjFile;
            if (!onceOpt(slot) || !takeValue(value)) return false;
            // Only the store may be empty (memory only); any other empty path is a slip.
            if (value.empty() && name != "--store") {
                error = std::string(name) + " needs a file name";
                return false;
            }
            slot = std::string(value);
        } else if (name == "--screenshot-every") {
            if (!onceOpt(o.screenshotEvery) || !takeValue(value)) return false;
            std::uint64_t n = 0;
            if (!parseCount(value, n) || n < 1 || n > kMaxFrames) {
                error = "--screenshot-every: expected a whole number of frames from 1 to " +
                        std::to_string(kMaxFrames) + ", got " + quote(value);
                return false;
            }
            o.screenshotEvery = n;
        } else if (name == "--screenshot-at") {
            if (!o.screenshotAt.empty()) {
                error = "--screenshot-at is given twice";
                return false;
            }
            if (!takeValue(value)) return false;
            std::vector<std::string_view> parts;
            // Pairs go straight into o.screenshotAt as they pass, so a mistake later in the list
            // leaves the earlier ones there. The caller must not use the options after parseArgs
            // returns false.
            bool ok = splitList(value, parts);
            for (std::string_view part : parts) {
                // The first '=' splits, so "120=a=b" is frame 120 with the name "a=b". The tests
                // below run in order: shot[0] is read only once the name is known not to be empty,
                // and emplace comes last, so only a sound pair is stored and a repeated frame
                // fails there.
                const std::size_t eq = part.find('=');
                std::uint64_t n = 0;
                const std::string_view shot =
                    eq == std::string_view::npos ? std::string_view() : part.substr(eq + 1);
                // A plain file name: a shot never lands outside its folder.
                ok = ok && eq != std::string_view::npos && parseCount(part.substr(0, eq), n) &&
                     n >= 1 && n <= kMaxFrames && !shot.empty() && shot[0] != '.' &&
                     shot.find_first_of("/\\") == std::string_view::npos &&
                     o.screenshotAt.emplace(n, std::string(shot)).second;
            }
            if (!ok) {
                error = "--screenshot-at: expected FRAME=NAME pairs (frames from 1 to " +
                        std::to_string(kMaxFrames) +
                        ", each once; plain file names) separated by commas, got " + quote(value);
                return false;
            }
        } else if (name == "--screenshots") {
            if (!onceOpt(o.screenshotsDir) || !takeValue(value)) return false;
            if (value.empty()) {
                error = "--screenshots needs a folder";
                return false;
            }
            o.screenshotsDir = std::string(value);
        } else if (name == "--size") {
            if (!onceOpt(o.size) || !takeValue(value)) return false;
            std::pair<int, int> size;
            if (!parseSize(value, size)) {
                error =
                    "--size: expected WIDTHxHEIGHT from 1x1 to 16384x16384, got " + quote(value);
                return false;
            }
            o.size = size;
        } else if (name == "--write-docs") {
            if (!onceOpt(o.docsDir) || !takeValue(value)) return false;
            if (value.empty()) {
                error = "--write-docs needs a folder";
                return false;
            }
            o.docsDir = std::string(value);
        } else {
            error = "unknown option " + quote(name) + " (see --help)";
            return false;
        }
    }
    // Printing help or the manual needs no scene.
    if (o.help || o.listComponents || o.docsDir) return true;
    // The combinations are tested only after the loop, so the order of the options does not
    // matter. Mistakes found in the loop win even over --help: an unknown option beside it is
    // still an error.
    if (o.frames && o.seconds) {
        error = "--frames and --seconds cannot be used together";
        return false;
    }
    // Must come before any call of frameCount, which turns this quotient into an integer. 1e8
    // seconds at 1/60 s would be 6e9 frames and is refused here.
    if (o.seconds && *o.seconds / o.dt > static_cast<double>(kMaxFrames)) {
        error = "--seconds: that many seconds at this --dt is more than " +
                std::to_string(kMaxFrames) + " frames";
        return false;
    }
    // A check runs no frames, so what only a run uses would be silently ignored.
    if (o.check && (o.frames || o.seconds || o.dumpFile)) {
        error = "--check runs no frames: --frames, --seconds and --dump do not apply";
        return false;
    }
    // dt and seed always hold a value, so their flags are asked instead. The scene has no default,
    // so a non-empty name shows that it was given.
    if (o.replayFile && (!o.headless || o.inputFile || o.frames || o.seconds || seenDt ||
                         seenSeed || !o.scene.empty())) {
        error =
            "--replay plays its file's scene, seed, input and frame times headless: it takes "
            "--headless and no --scene, --seed, --input, --frames, --seconds or --dt";
        return false;
    }
    if (o.scene.empty() && !o.replayFile) {
        error = "--scene NAME is required (see --help)";
        return false;
    }
    // Must agree with the choice at the end of RunMain, which sends --headless and --check to
    // runHeadless and the rest to runWindow.
    const bool window = !o.headless && !o.check;
    if (!window &&
        (o.fixedDt || o.screenshotEvery || !o.screenshotAt.empty() || o.screenshotsDir || o.size)) {
        error = std::string(o.check ? "--check" : "--headless") +
                " opens no window: --fixed-dt, --screenshot-every, --screenshot-at, "
                "--screenshots and --size do not apply";
        return false;
    }
    if (!window && o.recordFile) {
        error = "--record records a run in the window; a headless run is its own replay";
        return false;
    }
    if (window && (o.dumpFile || !o.dumpAt.empty() || o.navmeshObjFile)) {
        error = "--dump, --dump-at and --navmesh-obj need --headless";
        return false;
    }
    // Without a fixed frame time the window's frames take the time that passes.
    if (window && !o.fixedDt && (seenDt || o.seconds)) {
        // --frames alone stays allowed there, because a count of frames needs no frame length.
        error = "--dt and --seconds in the window need --fixed-dt";
        return false;
    }
    // The != compares two bools, so it is true when exactly one side was given: shots without a
    // folder, or a folder without shots.
    if ((o.screenshotEvery.has_value() || !o.screenshotAt.empty()) !=
        o.screenshotsDir.has_value()) {
        error = "--screenshot-every N or --screenshot-at F=NAME and --screenshots DIR go together";
        return false;
    }
    // This also catches --check with --dump-at, since a check has already refused --dump.
    // runHeadless reads *o.dumpFile for each of these frames without testing it again.
    if (!o.dumpAt.empty() && !o.dumpFile) {
        error = "--dump-at needs --dump FILE (its files are named after it)";
        return false;
    }
    if (!o.dumpAt.empty() && o.dumpAt.back() > o.frameCount()) {
        error = "--dump-at: frame " + std::to_string(o.dumpAt.back()) +
                " is after the last frame (" + std::to_string(o.frameCount()) + ")";
        return false;
    }
    return true;
}

// d.json -> d.frame120.json; a name without an extension gets one: d -> d.frame120.json.
std::string dumpAtPath(const std::string& dumpFile, std::uint64_t frame) {
    // Only the last extension moves to the end, and the folder stays: out/d.tar.json at frame 120
    // becomes out/d.tar.frame120.json. The frame number keeps the names apart, as dumpAt holds no
    // repeats.
    const std::filesystem::path p(dumpFile);
    const std::string ext = p.has_extension() ? p.extension().string() : std::string(".json");
    std::filesystem::path out = p;
    out.replace_filename(p.stem().string() + ".frame" + std::to_string(frame) + ext);
    return out.string();
}

// Closes the stream, so each stream serves one dump. The result is read after close(), because
// text still in the buffer may fail to reach the disk only then.
bool writeDump(AppEngine& engine, std::ofstream& out) {
    // The dump's store section then matches the file on disk.
    engine.store().Flush();
    // The replace handler writes invalid UTF-8 as the replacement character. The default handler
    // would throw instead, and one bad string would end the run without its dump.
    out << engine.Dump().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out.close();
    return static_cast<bool>(out);
}

// The mesh of the scene asked for, as it loaded: later scenes of the run do not replace it.
// False when the file could not be written (said on stderr).
bool writeNavmeshObj(AppEngine& engine, const Options& o, std::ofstream& out) {
    // A scene without a mesh is not a failure: the file then holds only a '#' line, which OBJ
    // readers take as a comment, and the result is still true. Only a stream that fails counts as
    // an error.
    const NavWorld* nav = engine.scene() ? engine.scene()->FindSystem<NavWorld>() : nullptr;
    if (!nav || !nav->WriteObj(out)) {
        out << "# scene " << o.scene << " has no navigation mesh\n";
        std::cerr << "hushfall: scene " << o.scene << " has no navigation mesh; "
                  << *o.navmeshObjFile << " holds none\n";
    }
    out.close();
    if (out) return true;
    std::cerr << "hushfall: error: could not write the OBJ file " << quote(*o.navmeshObjFile)
              << '\n';
    return false;
}

// Error messages stay on one line whatever the text they quote.
int fail(std::string message) {
    for (char& c : message)
        if (c == '\n' || c == '\r') c = ' ';
    // Returning the status lets callers write `return fail(...)`. It is for problems that stop the
    // run before it starts; output that cannot be written later prints its own line and returns
    // kExitWriteFailed.
    std::cerr << "hushfall: error: " << message << '\n';
    return kExitBadRun;
}

// Serves both --headless and --check. The order is part of the behaviour: read the input files,
// open the outputs, build the engine, load the scene, then check or run the frames. A failure up
// to the loading of the scene exits 2; a failed write after it exits 1.
int runHeadless(const Options& o) {
    // The input file is read before the engine exists, so a bad one leaves the store alone.
    std::string error;
    std::unique_ptr<ReplayInput> replay;
    if (o.replayFile) {
        replay = ReplayInput::FromFile(*o.replayFile, error);
        if (!replay) return fail(error);
    }
    // Without --input an empty timeline takes its place, so the questions put to it before and
    // after the run need no null test. A replay also gets the empty one, since parseArgs refuses
    // --input beside it.
    std::unique_ptr<ScriptedInput> input =
        o.inputFile ? ScriptedInput::FromFile(*o.inputFile, error)
                    : ScriptedInput::FromJson({{"events", nlohmann::json::array()}}, "", error);
    if (!input) return fail(error);
    // Kept to ask, once the run is over, what the timeline could not do.
    ScriptedInput* timeline = input.get();
    // Asked once, before the run, and used twice: a check prints these lines and exits 1 because
    // of them, while a run logs them at the end.
    const std::vector<std::string> neverFiring =
        timeline->NeverFiring(GameTraceVocabulary(Registry::Get()));

    // Layer names are project settings: every scene of the run resolves its layers against
    // them. Without them scenes could land on other layers than their designer meant, so a
    // missing or broken file stops the run like a scene that does not load.
    std::optional<LayerTable> layers = ReadLayerFile(LayerFilePath(o.contentDir), error);
    if (!layers) return fail(error);
    // Set through a static call rather than on the engine, so it must happen before LoadSceneNow
    // below.
    Layers::SetTable(std::move(*layers));

    // Opened now so a path that cannot be written stops the run before it starts; this also
    // clears a dump left by an earlier run.
    std::ofstream dump;
    if (o.dumpFile) {
        dump.open(*o.dumpFile, std::ios::out | std::ios::trunc);
        if (!dump) return fail("cannot write the dump file " + quote(*o.dumpFile));
    }
    // Files of frames the run never reaches (the game quit first) are removed at the end.
    std::vector<std::string> dumpAtFiles;
    // o.dumpAt, dumpAtFiles and dumpsAt share one index. The streams are made up front and opened
    // in place, so the run finds each one ready.
    std::vector<std::ofstream> dumpsAt(o.dumpAt.size());
    for (std::size_t i = 0; i < o.dumpAt.size(); ++i) {
        dumpAtFiles.push_back(dumpAtPath(*o.dumpFile, o.dumpAt[i]));
        dumpsAt[i].open(dumpAtFiles[i], std::ios::out | std::ios::trunc);
        if (!dumpsAt[i]) return fail("cannot write the dump file " + quote(dumpAtFiles[i]));
    }
    std::ofstream navmeshObj;
    if (o.navmeshObjFile) {
        navmeshObj.open(*o.navmeshObjFile, std::ios::out | std::ios::trunc);
        if (!navmeshObj) return fail("cannot write the OBJ file " + quote(*o.navmeshObjFile));
    }

    EngineConfig config;
    config.contentDir = o.contentDir;
    // A check must not touch the player's own progress.
    config.storePath = o.storeFile ? *o.storeFile : o.check ? "" : DefaultStorePath();
    // A recording brings its own seed, and its own scene below; parseArgs has refused --seed and
    // --scene beside --replay.
    config.seed = replay ? replay->seed() : o.seed;
    config.headless = true;
    // Built only after the files above have opened. A bad path has returned by now, so there is no
    // engine whose destructor would commit the store.
    AppEngine engine(std::move(config));

    if (o.traceFile && !engine.trace().OpenFile(*o.traceFile))
        return fail("cannot write the trace file " + quote(*o.traceFile));
    // An empty set keeps every event, so this needs no test. It is set before the scene loads, so
    // that the filter already holds for whatever loading traces.
    engine.trace().KeepOnly(o.traceEvents);
    // The scene name and this pointer are taken before setInput moves the replay away. After that
    // `replay` is null, so the code below must ask `replaying` whether this is a replay. Like
    // `timeline`, it points at an object the engine now owns.
    const ReplayInput* replaying = replay.get();
    const std::string scene = replay ? replay->scene() : o.scene;
    if (replay)
        engine.setInput(std::move(replay));
    else
        engine.setInput(std::move(input));

    if (!engine.LoadSceneNow(scene, &error)) return fail(error);
    // A check writes the mesh too: it is the mesh a run would start on.
    const bool navmeshWritten = !navmeshObj.is_open() || writeNavmeshObj(engine, o, navmeshObj);
    // A check ends in this block and never reaches the frame loop. The findings are printed before
    // the trace is closed, so they appear even when the trace cannot be written.
    if (o.check) {
        CheckReport report = CheckScene(*engine.scene());
        CheckModelClips(*engine.scene(), o.contentDir, report);
        for (const std::string& line : report.lines()) std::cout << line << '\n';
        for (const std::string& line : neverFiring) std::cout << line << '\n';
        if (o.traceFile && !engine.trace().Close()) {
            std::cerr << "hushfall: error: could not write the trace file " << quote(*o.traceFile)
                      << '\n';
            return kExitWriteFailed;
        }
        if (!navmeshWritten) return kExitWriteFailed;
        return report.empty() && neverFiring.empty() ? kExitOk : kExitCheckFailed;
    }
    if (!navmeshWritten) return kExitWriteFailed;

    // A replay runs its recording's frames, each with its recorded time.
    const std::uint64_t frames = replaying ? replaying->frames() : o.frameCount();
    // parseArgs has already refused steps that would become 0 or infinity in this conversion.
    const float dt = static_cast<float>(o.dt);
    bool dumpsOk = true;
    // Index of the next frame to dump. Comparing one entry per frame is enough because dumpAt
    // ascends without repeats and starts at 1 or later.
    std::size_t nextDumpAt = 0;
    // The widgets a recording's player pressed act between frames, where the window's did.
    const auto pressWidgets = [&](std::uint64_t before) {
        if (!replaying) return;
        // A press that finds no widget is logged and the replay goes on, so one missing widget
        // does not stop the run.
        for (const nlohmann::json& press : replaying->widgetsBefore(before))
            if (!ApplyWidgetPress(engine, press))
                Log::Error("replay: no widget \"" + press.value("widget", "") +
                           "\" to press in the playing scene");
    };
    // Declared outside the loop because its final value tells whether all the frames ran or the
    // game quit early.
    std::uint64_t i = 0;
    for (; i < frames && !engine.quitRequested(); ++i) {
        pressWidgets(i);
        engine.Frame(replaying ? replaying->frameTime(i) : dt);
        // i counts from 0 and --dump-at from 1: frame 120 is dumped when i is 119, right after its
        // Frame call. If the game quits during that very frame, the dump is still written, since
        // the quit is tested only at the top of the loop.
        if (nextDumpAt < o.dumpAt.size() && o.dumpAt[nextDumpAt] == i + 1) {
            if (!writeDump(engine, dumpsAt[nextDumpAt])) {
                std::cerr << "hushfall: error: could not write the dump file "
                          << quote(dumpAtFiles[nextDumpAt]) << '\n';
                // A failed dump does not end the run. The cursor still moves on, so later dumps
                // and the final one are tried, and the status becomes 1 at the end.
                dumpsOk = false;
            }
            ++nextDumpAt;
        }
    }
    // Presses after the recording's last frame.
    if (replaying && i == frames && !engine.quitRequested()) pressWidgets(frames);
    // These files were created empty when they were opened. With --dump-at 60,120,180 and a quit
    // after frame 100, nextDumpAt is 1, so the files for 120 and 180 go and the one for 60 stays.
    // A file that cannot be removed does not change the exit status.
    for (std::size_t i = nextDumpAt; i < dumpsAt.size(); ++i) {
        dumpsAt[i].close();
        std::error_code ignored;
        std::filesystem::remove(dumpAtFiles[i], ignored);
    }
    // Entries that never fired because they never could, and looks the player never took.
    for (const std::string& line : neverFiring) Log::Content(line);
    for (const std::string& line : timeline->SwallowedLooks()) Log::Content(line);

    // writeDump flushes as well, but a run without --dump would not get there.
    engine.store().Flush();
    if (dump.is_open() && !writeDump(engine, dump)) {
        std::cerr << "hushfall: error: could not write the dump file " << quote(*o.dumpFile)
                  << '\n';
        return kExitWriteFailed;
    }
    // Tested only after the final dump, so an earlier failure does not cost the user that file.
    if (!dumpsOk) return kExitWriteFailed;
    // The trace was opened before the scene loaded, but writing can still fail later, for example
    // on a full disk, so the result of Close decides the status.
    if (o.traceFile && !engine.trace().Close()) {
        std::cerr << "hushfall: error: could not write the trace file " << quote(*o.traceFile)
                  << '\n';
        return kExitWriteFailed;
    }
    // The engine's destructor commits the store once more on the way out.
    return kExitOk;
}

// Hands the options over to RunWindow, whose result becomes the exit status. parseArgs has refused
// the dump, mesh and replay options for a window, so they are not passed on.
int runWindow(const Options& o) {
    WindowRun run;
    run.scene = o.scene;
    run.contentDir = o.contentDir;
    run.storePath = o.storeFile ? *o.storeFile : DefaultStorePath();
    run.seed = o.seed;
    run.inputFile = o.inputFile;
    // Filled only on request: frameCount falls back to 300, and passing that on would end a window
    // that should stay open until the game quits.
    if (o.frames || o.seconds) run.frames = o.frameCount();
    run.fixedDt = o.fixedDt;
    run.dt = o.dt;
    // 0 and the empty folder below stand for "not given". parseArgs accepts neither as a value, so
    // they cannot be mistaken for the user's choice.
    run.screenshotEvery = o.screenshotEvery.value_or(0);
    run.screenshotAt = o.screenshotAt;
    run.screenshotsDir = o.screenshotsDir.value_or("");
    // Without --size, WindowRun's own width and height stay as they are.
    if (o.size) std::tie(run.width, run.height) = *o.size;
    run.traceFile = o.traceFile;
    run.traceEvents = o.traceEvents;
    run.recordFile = o.recordFile;
    return RunWindow(run);
}

}  // namespace

namespace {

// A long navigation bake says how far it has come, a line every few percent.
void printNavBakeProgress(const std::string& scene, const NavBakeProgress& p) {
    // max keeps a total of 0 from dividing by zero. The percentage is whole-number division, so 37
    // of 120 tiles prints 30%, and the cast cuts the seconds to tenths: 12.37 prints 12.3. The
    // lines go to stderr, apart from what a check prints on stdout.
    std::cerr << "hushfall: navmesh: scene " << scene << ": baking tile " << p.done << '/'
              << p.total << " (" << p.done * 100 / std::max(1, p.total) << "%, "
              << static_cast<int>(p.seconds * 10) / 10.0 << " s)\n";
}

// Installs the progress lines for the length of one run.
struct NavBakeProgressScope {
    // The hook is a static member, shared by the whole process. Clearing it in the destructor
    // covers each way out of RunMain. It is cleared rather than put back, so one scope inside
    // another would switch off the outer one's lines.
    NavBakeProgressScope() { NavWorld::bakeProgress = printNavBakeProgress; }
    ~NavBakeProgressScope() { NavWorld::bakeProgress = {}; }
    // Not copyable, because the copy's destructor would clear the hook while the original is still
    // in use.
    NavBakeProgressScope(const NavBakeProgressScope&) = delete;
    NavBakeProgressScope& operator=(const NavBakeProgressScope&) = delete;
};

}  // namespace

// Looks for the installed layout beside the program: /usr/bin/hushfall gives
// /usr/bin/../share/hushfall/content, tidied to /usr/share/hushfall/content. That folder counts
// only if it has a scenes folder in it. Otherwise, or when the program's path is unknown, the
// built-in folder is returned without a look at the disk.
std::string FindContentDir(const std::string& executable, const std::string& builtIn) {
    namespace fs = std::filesystem;
    if (!executable.empty()) {
        const fs::path installed =
            (fs::path(executable).parent_path() / ".." / "share" / "hushfall" / "content")
                .lexically_normal();
        // With an error code, a missing or unreadable folder simply gives false instead of
        // throwing.
        std::error_code ec;
        if (fs::is_directory(installed / "scenes", ec)) return installed.string();
    }
    return builtIn;
}

int RunMain(int argc, char** argv, const char* defaultContentDir) {
    // Comes first because the component lists, the written docs and the vocabulary runHeadless
    // checks the input against are all drawn from this registry.
    game::RegisterAll(Registry::Get());
    const NavBakeProgressScope navProgress;

    // An installed copy reads the content installed beside it, never the build machine's tree.
    std::error_code ec;
    // On Linux this link names the running program. Where it cannot be read, the result is an
    // empty string and ec takes the error, so FindContentDir goes on to the built-in folder.
    const std::string executable = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    // Without a built-in folder the fallback is "content", which is relative to the working
    // directory.
    const std::string contentDir =
        FindContentDir(executable, defaultContentDir ? defaultContentDir : "content");

    Options o;
    o.contentDir = contentDir;
    std::string error;
    if (!parseArgs(argc, argv, o, error)) return fail(error);
    // When several of these are given, help comes first, then the component list, then the docs.
    // Each returns before a scene is needed, which is why parseArgs skips its combination checks
    // for them.
    if (o.help) {
        printUsage(std::cout, contentDir.c_str());
        return kExitOk;
    }
    if (o.listComponents) {
        if (o.listType.empty()) {
            std::cout << ComponentListText(Registry::Get());
            return kExitOk;
        }
        const TypeInfo* type = Registry::Get().Find(o.listType);
        if (!type) return fail("no component type is named " + quote(o.listType));
        std::cout << ComponentText(*type);
        return kExitOk;
    }
    if (o.docsDir) {
        if (!WriteComponentDocs(Registry::Get(), *o.docsDir, error)) {
            std::cerr << "hushfall: error: " << error << '\n';
            return kExitWriteFailed;
        }
        return kExitOk;
    }
    // --check goes this way even without --headless, so a check never opens a window.
    if (o.headless || o.check) return runHeadless(o);
    return runWindow(o);
}

}  // namespace hf::app
