// The hushfall executable.
#include "app/Runner.h"

int main(int argc, char** argv) { return hf::app::RunMain(argc, argv); }
