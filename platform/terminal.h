// Whether a standard stream is a terminal (progress is shown only there).
#pragma once

namespace platform {

bool StderrIsTerminal();
bool StdoutIsTerminal();

}  // namespace platform
