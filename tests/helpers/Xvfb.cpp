/*
 * Starts an Xvfb server for one test and lets it choose its display number, which comes back as
 * text through a pipe. The constructor works in stages, and a stage that fails leaves a reason and
 * a pid_ of -1, which ok() reads as failure. Once a number arrives, DISPLAY points at the new
 * server and the old value is kept. The destructor stops the server and puts DISPLAY back, so a
 * window must be opened within the object's lifetime.
 */
#include "helpers/Xvfb.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

extern char** environ;

namespace hf::test {

namespace {

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string dirs = path;
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = dirs.find(':', start);
        // With "/usr/bin:/bin" the first pass takes 8 characters from 0, the second starts at 9
        // and takes the rest, as substr accepts npos as a length.
        const std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

// Mesa's GL driver is loaded when a context is made and unloaded when the last one goes; the
// leak checker then cannot name the module of what the driver kept for the process, nor
// suppress it (tests/lsan.supp). Loaded once here and never unloaded, it stays named.
void keepGlDriverLoaded() {
    // The static initialiser runs once per process, however many displays are made.
    static const bool once = [] {
        // The result of dlopen is ignored, so a library that is absent here is passed over.
        for (const char* lib : {"libGLX_mesa.so.0", "libglapi.so.0",
                                "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
            dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
        return true;
    }();
    (void)once;
}

}  // namespace

XvfbDisplay::XvfbDisplay(int width, int height) {
    keepGlDriverLoaded();
    if (!onPath("Xvfb")) {
        reason_ = "Xvfb is not installed (the xvfb package)";
        return;
    }
    // Xvfb writes the display number it picked to the pipe once it accepts connections.
    int fds[2];
    if (pipe(fds) != 0) {
        reason_ = "could not make a pipe for Xvfb";
        return;
    }
    // The child inherits the write end under the same descriptor number, so the number can be
    // handed over as text.
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", screen,
                                     "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must stay unchanged until the spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go: while it is open, an Xvfb that dies early
    // gives no end of file, and the read below would wait out the whole timeout.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        reason_ = "could not start Xvfb";
        return;
    }
    pid_ = pid;

    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0) {
        char c = 0;
        // "7" and a newline give number "7" and display ":7"; end of file or an error also ends
        // the loop.
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        // The child is killed and reaped here because resetting pid_ makes the destructor skip it.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        reason_ = "Xvfb started but reported no display within 10 s";
        return;
    }
    display_ = ":" + number;
    if (const char* old = std::getenv("DISPLAY")) {
        hadDisplay_ = true;
        previousDisplay_ = old;
    }
    setenv("DISPLAY", display_.c_str(), 1);
}

XvfbDisplay::~XvfbDisplay() {
    // Without a server DISPLAY was not changed, so there is nothing to restore.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    if (hadDisplay_)
        setenv("DISPLAY", previousDisplay_.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

}  // namespace hf::test
