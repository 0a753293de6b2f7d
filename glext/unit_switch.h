// What the running viewer calls of the extension module: the texture-unit switches of the
// renderer and the look-up that start-up makes for them. The module's other wrappers and its
// queries (glext/spare_wrappers.h, glext/ext_queries.h) are there for its interface only.
#pragma once

#include <cstdint>

class ClsGLext_ARB;

// Looks up glClientActiveTexture once; needs the current context.
void initClientActiveTexture();

// Through the entry table, which the first call creates and binds.
void extActiveTexture(std::int32_t texture);
// Through a call thunk to what initClientActiveTexture found; an address of 0 calls nothing.
void extClientActiveTexture(std::int32_t texture);

// The entry table object, created on the first table wrapper call; null before. For checks of
// that creation; the viewer does not ask.
ClsGLext_ARB* glExtInstance();
