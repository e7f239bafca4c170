// Material shaders and their state on the Direct3D 9 device.
#pragma once

// The id of a built-in shader constant name (0-53), or 54 for any other
// name: the values the renderer supplies to every shader.
unsigned Dx9ShaderFindBuiltinConstant(const char* name);
