// Loads the Qt module of the windowing layer the first time a program uses a
// window, a bitmap or a font. Nothing of Qt is mapped into a process before.
#include "ui/ui_backend.hpp"
#include "loader/own_module.hpp"

namespace basalt::ui {
namespace {

#ifdef BASALT_UI_MODULE_PATH
constexpr const char* kBuildPath = BASALT_UI_MODULE_PATH;
#else
constexpr const char* kBuildPath = nullptr;
#endif

CreateBackendFunction load_module()
{
    static CreateBackendFunction create = nullptr;
    if (!create) {
        const OwnModule module{"libbasalt_ui.so", "BASALT_UI_MODULE", kBuildPath, kCreateBackendSymbol,
                               "the windowing layer"};
        create = reinterpret_cast<CreateBackendFunction>(open_own_module(module));
    }
    return create;
}

}

std::unique_ptr<Backend> create_backend() { return std::unique_ptr<Backend>(load_module()()); }


}
