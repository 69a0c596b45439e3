#pragma once
// The one place the render layer includes GLES; everything targets ES 3.0.
#include <GLES3/gl3.h>
