#pragma once
// What the machine offers the web view for drawing.

namespace qiongli::host {

// True when OpenGL can only be had in software: no GPU render node this
// process may open (a virtual display, a container, a machine without a
// GPU driver), or software rendering forced through LIBGL_ALWAYS_SOFTWARE.
bool onlySoftwareGl();

}  // namespace qiongli::host
