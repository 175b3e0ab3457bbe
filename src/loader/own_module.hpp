// Opens the runtime's own shared modules (the windowing layer's Qt code, the
// sound layer's SDL code), which are mapped only when a program first needs
// them, so that a console program never loads those libraries.
#pragma once

namespace basalt {

struct OwnModule {
    const char* file_name;    // e.g. "libbasalt_ui.so"
    const char* setting;      // environment variable naming the file to use
    const char* build_path;   // where the build put it, or null
    const char* entry_symbol; // the function the module exports
    const char* description;  // what it is, for the error message
};

// Looks for the module at the setting's path, beside the executable, in the
// executable's ../lib/basalt and at the build path, opens the first that loads
// and returns its entry point. The module stays loaded for the rest of the
// process (Qt cannot be started twice; SDL's threads outlive a run). Throws a
// run-time error naming every reason when none loads.
void* open_own_module(const OwnModule& module);

}
