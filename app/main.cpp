// Rainfold's entry point.
#include "app/app_main.h"

#include <cstdlib>  // and with it what says whether this is glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Pictures are decoded into blocks of megabytes, freed again when a screen is gone. glibc
    // would raise its threshold for mapping such blocks on their own at the first free and
    // keep the later ones in its heap, resident after they are freed: a fixed threshold gives
    // every big block back to the system when it is freed (1.7 MB less on the title).
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    return app::run_app(argc, argv);
}
