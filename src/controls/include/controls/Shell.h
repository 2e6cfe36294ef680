#pragma once
// The desktop shell: hands a link to the program that the desktop has registered for it.

#include <string>

// Opens file (a URL such as "mailto:...") with the verb "open" through the desktop's handler
// for its scheme. Returns true once the handler has been started, false when the desktop has
// no handler for the scheme, the handler could not be started, or the verb is not "open". It
// does not wait for the handler to finish.
bool ShellExecute(const std::string& verb, const std::string& file);

// Names an environment variable that the program set only for itself: programs that the shell
// starts get the environment without it, as the user gave it.
void ShellKeepFromChildren(const std::string& name);
