// What the console needs of the operating system: finding and loading the
// library it drives, and how its standard streams behave. One source file
// per system implements it (platform_posix.cpp, platform_win32.cpp).
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "library.h"

namespace kmc::console {

// The lines of the usage text about which library is loaded.
extern const char* const LIBRARY_USAGE;

// Loads the library into `lib`: the file `given` (--library), or else the
// system's default, with `hardware` (--hardware) choosing the build for a
// real card where the system names the builds apart. On success `loaded`
// may hold a line to show at start, naming what was loaded.
bool load_library(Library& lib, const std::string& given, bool hardware, std::string& error,
                  std::string& loaded);

// The dynamic loader: a library by file name (nullptr and the reason when
// it cannot be loaded), an exported name in it (nullptr when absent), and
// unloading it.
void* open_module(const std::string& file, std::string& why);
void* module_symbol(void* module, const char* name);
void close_module(void* module);

// Whether the stream is a terminal. For standard output, also prepares it
// for the progress bars' control sequences.
bool is_terminal(std::FILE* stream);

// One key typed at the terminal `in`, after `prompt` on `out`, without
// Enter: the key as text (Enter gives ""), echoed with a new line; no text
// when Ctrl-C interrupted the read or the input ended. `supported` is false
// where keys cannot be read alone (not a terminal, or the system's console
// reads lines): ask for a line then.
struct Key {
    bool supported = false;
    std::optional<std::string> text;
};
Key read_key(std::FILE* in, const char* prompt, std::FILE* out);

// Makes each line of the stream appear as soon as it is written.
void flush_lines(std::FILE* stream);

}  // namespace kmc::console
