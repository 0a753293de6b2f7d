// Whether a window of the layer's display is mapped and viewable, asked of the server. Free of
// X headers, for source files that use the layer's Window class.
#pragma once

bool isX11WindowShown(unsigned long window);
