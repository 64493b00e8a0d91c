// The program folder and the slash conversion of built-in paths. Both keep no
// state and may be called from any thread (the player's mixing and render
// threads build file paths with them).
#pragma once
#include <string>
#include <string_view>

// AppFolder: the folder of the running program file in the system's form,
// ending with '\' ("\home\me\orvello\bin\"). When that folder cannot be found,
// the current folder, with '\' appended when it lacks one; when even that is
// unknown, ".\" (the current folder, relative). Computed anew at every call.
std::string AppFolder();

// ToBackslashes: `path` with every '/' replaced by '\'. Every built-in
// relative path ("data/config.txt") passes through it before it is joined to
// the program folder.
std::string ToBackslashes(std::string_view path);
