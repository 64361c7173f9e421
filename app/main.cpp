// Rainfold's entry point.
#include "app/app_main.h"

int main(int argc, char** argv) {
    return app::run_app(argc, argv);
}
