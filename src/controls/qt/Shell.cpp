#include "controls/Shell.h"

#include <dlfcn.h>
#include <gio/gio.h>

#include <vector>

namespace {

// GIO is loaded on the first request instead of with the program: it and the libraries under
// it are seven shared objects that nothing else needs, and most runs never open the link.
struct TGio {
  decltype(&g_app_info_launch_default_for_uri) LaunchDefaultForUri = nullptr;
  decltype(&g_error_free) ErrorFree = nullptr;
  decltype(&g_app_launch_context_new) NewContext = nullptr;
  decltype(&g_app_launch_context_unsetenv) Unsetenv = nullptr;
  decltype(&g_object_unref) Unref = nullptr;
};

std::vector<std::string>& KeptFromChildren() {
  static std::vector<std::string> names;
  return names;
}

template <class F>
void Load(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(library, name));
}

const TGio& Gio() {
  static const TGio gio = [] {
    TGio loaded;
    if (void* library = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL)) {
      Load(library, "g_app_info_launch_default_for_uri", loaded.LaunchDefaultForUri);
      Load(library, "g_error_free", loaded.ErrorFree);
      Load(library, "g_app_launch_context_new", loaded.NewContext);
      Load(library, "g_app_launch_context_unsetenv", loaded.Unsetenv);
      Load(library, "g_object_unref", loaded.Unref);
    }
    return loaded;
  }();
  return gio;
}

}  // namespace

bool ShellExecute(const std::string& verb, const std::string& file) {
  if (verb != "open" || file.empty()) return false;
  const TGio& gio = Gio();
  if (!gio.LaunchDefaultForUri || !gio.ErrorFree || !gio.NewContext || !gio.Unsetenv || !gio.Unref) return false;
  // GIO finds the default application for the link's scheme in the desktop's MIME
  // associations and starts it from its desktop entry as an argument vector, never through a
  // shell. It answers once the program has been started (or could not be), without waiting
  // for it to exit.
  GAppLaunchContext* context = gio.NewContext();
  for (const std::string& name : KeptFromChildren()) gio.Unsetenv(context, name.c_str());
  GError* error = nullptr;
  const gboolean launched = gio.LaunchDefaultForUri(file.c_str(), context, &error);
  if (error) gio.ErrorFree(error);
  gio.Unref(context);
  return launched == TRUE;
}

void ShellKeepFromChildren(const std::string& name) {
  for (const std::string& kept : KeptFromChildren())
    if (kept == name) return;
  KeptFromChildren().push_back(name);
}
