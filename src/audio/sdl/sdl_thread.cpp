/*
 * A thread_local object whose destructor calls SDL_TLSCleanup when its thread ends.
 */
#include "audio/sdl/sdl_thread.hpp"

#include <SDL2/SDL.h>

namespace basalt::audio {

namespace {

struct SdlThreadData {
    ~SdlThreadData() { SDL_TLSCleanup(); }
};

}

void release_sdl_data_at_thread_end()
{
    thread_local SdlThreadData data;
    (void)data;
}

}
