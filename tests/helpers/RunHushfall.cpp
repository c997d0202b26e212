// Running the executable for the tests.
#include "helpers/RunHushfall.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

extern char** environ;

namespace hf::test {

namespace fs = std::filesystem;

TempDir::TempDir(const std::string& prefix) {
    std::string name = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the six X's in place, so name holds the real folder only after this call.
    if (!mkdtemp(name.data())) std::abort();
    path_ = name;
}

TempDir::~TempDir() {
    // With an error code remove_all reports failure without throwing, which matters in a
    // destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

RunResult RunHushfall(const fs::path& dir, const std::vector<std::string>& args) {
    std::vector<std::string> argStore{HUSHFALL_BINARY};
    argStore.insert(argStore.end(), args.begin(), args.end());
    // These pointers refer into argStore, so it must be complete first: growing it later could
    // move the strings. execve needs the closing null.
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    // The inherited values are dropped before the new ones are added, so the program sees each
    // variable once, pointing under dir.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "HOME=", 5) != 0 && std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0 &&
            std::strncmp(*e, "XDG_CACHE_HOME=", 15) != 0)
            envStore.emplace_back(*e);
    envStore.push_back("HOME=" + dir.string());
    envStore.push_back("XDG_DATA_HOME=" + (dir / "data").string());
    envStore.push_back("XDG_CACHE_HOME=" + (dir / "cache").string());
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string outPath = (dir / "stdout.txt").string();
    const std::string errPath = (dir / "stderr.txt").string();
    const std::string cwd = dir.string();
    // All strings and arrays are built before the fork, leaving the child only plain system calls.
    // It leaves through _exit, which skips the parent's exit handlers: 126 when the output files
    // or folder fail, 127 when execve does.
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || chdir(cwd.c_str()) != 0) _exit(126);
        dup2(out, 1);
        dup2(err, 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    RunResult r;
    int status = 0;
    // Waiting first means both output files are complete when read. A child ended by a signal
    // leaves exitCode at its initial value.
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return r;
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    r.out = ReadFile(outPath);
    r.err = ReadFile(errPath);
    return r;
}

}  // namespace hf::test
