#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace bigindex {

// The folder that holds the running executable.
std::filesystem::path ProgramFolder();

// A path from the UTF-8 text of a command-line argument.
std::filesystem::path PathFromUtf8(const std::string& text);

// A folder named on the command line, made absolute against the current
// folder by the system's own rules: on Windows that includes network shares
// (\\server\share), \\?\ paths and a drive's own current folder (Z:data).
std::filesystem::path AbsoluteFolder(const std::filesystem::path& folder);

// Where Windows sends the writes that an old program (one without a
// manifest, run by a standard user) makes into folder, and where such a
// program then reads first: %LOCALAPPDATA%\VirtualStore\ and folder without
// its drive, when folder lies under Program Files, Program Files (x86),
// Windows or ProgramData. Nothing for any other folder, nor on Linux.
std::optional<std::filesystem::path> VirtualStoreFolder(const std::filesystem::path& folder);

// Whether folder lies inside the user's temporary folder (%TEMP% on Windows,
// $TMPDIR or /tmp on Linux).
bool LiesInTemporaryFolder(const std::filesystem::path& folder);

// Writes UTF-8 text to the stream: as characters to a console, which would
// garble the bytes in its own code page, and as the bytes to a file or pipe.
void WriteText(std::FILE* stream, std::string_view text);

// The decimal separator of the user's regional settings.
char DecimalSeparator();

// True when the stream is shown on a terminal rather than sent to a file or pipe.
bool IsTerminal(std::FILE* stream);

enum class OutputTarget {
  kTerminal,
  kFileOrPipe,  // a program (or a file) reads it
  kNowhere,     // Windows, started without a console: a shortcut, Explorer, Win+R
};

// Where the standard output goes.
OutputTarget StandardOutputTarget();

}  // namespace bigindex
