// Saves a voice into the preferences store as the window does, for the
// command line's tests: save_voice NAME STOCK stores the stock voice STOCK's
// parameters under NAME (taken as it is: any bytes, even a stock name).
#include <cstdio>

#include "Preferences.h"
#include "Presets.h"

using namespace vantrel;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: save_voice NAME STOCK\n");
        return 2;
    }
    const SynthParams* params = Presets::findStockAnyCase(argv[2]);
    if (!params) {
        std::fprintf(stderr, "save_voice: no stock voice %s\n", argv[2]);
        return 2;
    }
    Preferences().changeCustomPreset(argv[1], *params);
    return 0;
}
