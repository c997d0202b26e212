// The desktop platform, which the standard services install before the page's replaces it,
// starts xdg-open through posix_spawnp; a browser (or node, for the arena) has no processes to
// start. Part of the web build's game library, so everything that links it finds the symbol.
#include <spawn.h>

#include <cerrno>

extern "C" {

int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                 char* const[], char* const[]) {
    return ENOSYS;
}
}
