// SDL keeps per-thread data (its error message) that it does not free when a
// thread it did not create ends. Every function that calls SDL on the
// interpreter's thread first calls this, which frees that data at the
// thread's end.
#pragma once

namespace basalt::audio {

void release_sdl_data_at_thread_end();

}
