#pragma once
// The user of exit_code_harness.cpp, run on a helper thread; each waits up to 10 s for its
// window and ends the process with exit code 3 when it does not come.

// Sends WM_CLOSE to the main window once it is visible.
void CloseOnceShown();
// Writes the error box's caption and text to standard output as "box: CAPTION: TEXT" once it is
// up, and answers it with OK.
void AnswerErrorBox();
