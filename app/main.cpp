// The hushfall executable.
#include "app/Runner.h"

#ifndef HUSHFALL_CONTENT_DIR
// Used only when the build defines no content directory itself.
#define HUSHFALL_CONTENT_DIR "content"
#endif

int main(int argc, char** argv) {
    return hf::app::RunMain(argc, argv, HUSHFALL_CONTENT_DIR);
}
