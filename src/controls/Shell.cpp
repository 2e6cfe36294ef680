#include "Shell.h"

#include <dlfcn.h>
#include <gio/gio.h>

namespace {

// GIO is loaded on the first request instead of with the program: it and the libraries under
// it are seven shared objects that nothing else needs, and most runs never open the link.
struct TGio {
  decltype(&g_app_info_launch_default_for_uri) LaunchDefaultForUri = nullptr;
  decltype(&g_error_free) ErrorFree = nullptr;
};

const TGio& Gio() {
  static const TGio gio = [] {
    TGio loaded;
    if (void* library = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL)) {
      loaded.LaunchDefaultForUri =
          reinterpret_cast<decltype(loaded.LaunchDefaultForUri)>(dlsym(library, "g_app_info_launch_default_for_uri"));
      loaded.ErrorFree = reinterpret_cast<decltype(loaded.ErrorFree)>(dlsym(library, "g_error_free"));
    }
    return loaded;
  }();
  return gio;
}

}  // namespace

bool ShellExecute(const std::string& verb, const std::string& file) {
  if (verb != "open" || file.empty()) return false;
  const TGio& gio = Gio();
  if (!gio.LaunchDefaultForUri || !gio.ErrorFree) return false;
  // GIO finds the default application for the link's scheme in the desktop's MIME
  // associations and starts it from its desktop entry as an argument vector, never through a
  // shell. It answers once the program has been started (or could not be), without waiting
  // for it to exit.
  GError* error = nullptr;
  const gboolean launched = gio.LaunchDefaultForUri(file.c_str(), nullptr, &error);
  if (error) gio.ErrorFree(error);
  return launched == TRUE;
}
