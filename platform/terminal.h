// Whether a standard stream is a terminal (progress is shown only there).
#pragma once

namespace platform {

bool StderrIsTerminal();

}  // namespace platform
