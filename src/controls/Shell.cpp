#include "Shell.h"

#include <gio/gio.h>

bool ShellExecute(const std::string& verb, const std::string& file) {
  if (verb != "open" || file.empty()) return false;
  // GIO finds the default application for the link's scheme in the desktop's MIME
  // associations and starts it from its desktop entry as an argument vector, never through a
  // shell. It answers once the program has been started (or could not be), without waiting
  // for it to exit.
  GError* error = nullptr;
  const gboolean launched = g_app_info_launch_default_for_uri(file.c_str(), nullptr, &error);
  if (error) g_error_free(error);
  return launched == TRUE;
}
