// The stack unwinder, loaded the first time an exception is thrown.
//
// Exceptions are unwound by the shared libgcc_s, the one unwinder that the
// runtime and its modules (whose C++ library is the shared one) all use, so
// that an exception may cross between them. Loading it at start-up costs a
// short program a good part of its run (four mappings, relocations, and a
// constructor that asks the processor for its features), and most runs never
// throw. So the runtime links no unwinder: the C++ library's calls into it end
// here, and the first of them loads libgcc_s and goes on there. Every later
// call goes straight on; a module that loads libgcc_s itself gets the same copy.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <unwind.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct Unwinder {
    _Unwind_Reason_Code (*raise_exception)(_Unwind_Exception*);
    void (*resume)(_Unwind_Exception*);
    _Unwind_Reason_Code (*resume_or_rethrow)(_Unwind_Exception*);
    void (*delete_exception)(_Unwind_Exception*);
    _Unwind_Ptr (*get_data_rel_base)(_Unwind_Context*);
    _Unwind_Ptr (*get_text_rel_base)(_Unwind_Context*);
    _Unwind_Ptr (*get_ip_info)(_Unwind_Context*, int*);
    void* (*get_language_specific_data)(_Unwind_Context*);
    _Unwind_Ptr (*get_region_start)(_Unwind_Context*);
    void (*set_gr)(_Unwind_Context*, int, _Unwind_Word);
    void (*set_ip)(_Unwind_Context*, _Unwind_Ptr);
};

// A descriptor kept free for loading the unwinder: a program that has used up
// every descriptor and meets the error of that must still be able to throw it.
// Taken when the runtime starts, unless an exception came first.
bool g_loaded = false;
int g_reserved_descriptor = -1;
[[gnu::constructor]] void reserve_descriptor()
{
    if (!g_loaded)
        g_reserved_descriptor = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
}

[[noreturn]] void cannot_unwind(const char* what)
{
    std::fprintf(stderr, "basalt: cannot load the stack unwinder (libgcc_s.so.1): %s\n", what ? what : "");
    std::abort();
}

template <typename Function> void find(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    if (!function)
        cannot_unwind(::dlerror());
}

Unwinder load_unwinder()
{
    g_loaded = true;
    if (g_reserved_descriptor >= 0)
        ::close(g_reserved_descriptor);
    g_reserved_descriptor = -1;
    void* library = ::dlopen("libgcc_s.so.1", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library)
        cannot_unwind(::dlerror());
    Unwinder unwinder;
    find(library, "_Unwind_RaiseException", unwinder.raise_exception);
    find(library, "_Unwind_Resume", unwinder.resume);
    find(library, "_Unwind_Resume_or_Rethrow", unwinder.resume_or_rethrow);
    find(library, "_Unwind_DeleteException", unwinder.delete_exception);
    find(library, "_Unwind_GetDataRelBase", unwinder.get_data_rel_base);
    find(library, "_Unwind_GetTextRelBase", unwinder.get_text_rel_base);
    find(library, "_Unwind_GetIPInfo", unwinder.get_ip_info);
    find(library, "_Unwind_GetLanguageSpecificData", unwinder.get_language_specific_data);
    find(library, "_Unwind_GetRegionStart", unwinder.get_region_start);
    find(library, "_Unwind_SetGR", unwinder.set_gr);
    find(library, "_Unwind_SetIP", unwinder.set_ip);
    return unwinder;
}

const Unwinder& unwinder()
{
    static const Unwinder loaded = load_unwinder();
    return loaded;
}

}

// The unwinder's entry points that the C++ library calls. Raising and resuming
// begin the walk at their caller's frame; these pass straight on (a tail call
// where optimised; otherwise a frame with its unwind table, walked like any).
extern "C" {

_Unwind_Reason_Code _Unwind_RaiseException(_Unwind_Exception* exception)
{
    return unwinder().raise_exception(exception);
}

void _Unwind_Resume(_Unwind_Exception* exception) { unwinder().resume(exception); }

_Unwind_Reason_Code _Unwind_Resume_or_Rethrow(_Unwind_Exception* exception)
{
    return unwinder().resume_or_rethrow(exception);
}

void _Unwind_DeleteException(_Unwind_Exception* exception) { unwinder().delete_exception(exception); }

_Unwind_Ptr _Unwind_GetDataRelBase(_Unwind_Context* context) { return unwinder().get_data_rel_base(context); }

_Unwind_Ptr _Unwind_GetTextRelBase(_Unwind_Context* context) { return unwinder().get_text_rel_base(context); }

_Unwind_Ptr _Unwind_GetIPInfo(_Unwind_Context* context, int* before) { return unwinder().get_ip_info(context, before); }

void* _Unwind_GetLanguageSpecificData(_Unwind_Context* context)
{
    return unwinder().get_language_specific_data(context);
}

_Unwind_Ptr _Unwind_GetRegionStart(_Unwind_Context* context) { return unwinder().get_region_start(context); }

void _Unwind_SetGR(_Unwind_Context* context, int index, _Unwind_Word value) { unwinder().set_gr(context, index, value); }

void _Unwind_SetIP(_Unwind_Context* context, _Unwind_Ptr ip) { unwinder().set_ip(context, ip); }
}
