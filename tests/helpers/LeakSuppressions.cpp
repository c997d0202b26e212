// What the system libraries under the window tests keep for the whole process (SDL's D-Bus
// connection, Mesa's driver state and its LLVM compiler) is not ours to free: the leak checker
// reads these suppressions from the test executable itself.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:swrast_dri.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libglapi.so\n"
           "leak:libLLVM\n";
}
