// Running the hushfall executable as a player or designer would, with no shell in between, in a
// folder of its own: HOME and the XDG folders point into it, so a run never touches the real
// store and never reads a navigation mesh another run cached.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace hf::test {

// A fresh folder under the temporary directory, removed with everything in it. ctest runs the
// cases as parallel processes, so each case makes its own.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "hf-run");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& path);

struct RunResult {
    int exitCode = -1;  // -1: killed by a signal
    std::string out;
    std::string err;
};

// Runs the executable with `args` (the program name left out) in `dir`, which is also the
// working folder; stdout and stderr are kept in stdout.txt and stderr.txt there.
RunResult RunHushfall(const std::filesystem::path& dir, const std::vector<std::string>& args);

}  // namespace hf::test
