// A private X display for window tests: starts Xvfb on a free display number (it picks the
// number itself and reports it), points DISPLAY at it, and stops it when the test ends. Each
// test case runs in its own process, so each window test gets a fresh server.
#pragma once

#include <string>

namespace hf::test {

class XvfbDisplay {
public:
    // Starts a server with one screen of `width` x `height` x 24. ok() is false when Xvfb is
    // not installed or did not start; reason() says which.
    explicit XvfbDisplay(int width = 1280, int height = 720);
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool ok() const { return pid_ > 0; }
    const std::string& reason() const { return reason_; }
    const std::string& display() const { return display_; }

private:
    int pid_ = -1;
    std::string display_;
    std::string reason_;
    std::string previousDisplay_;
    bool hadDisplay_ = false;
};

}  // namespace hf::test

// Skips the current test when no private display could be started.
#define HF_REQUIRE_XVFB(xvfb) \
    if (!(xvfb).ok()) GTEST_SKIP() << (xvfb).reason()
