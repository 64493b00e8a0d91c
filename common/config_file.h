// The root folders of the user's media, read from data/config.txt, and the
// documentation link behind each program's Help button.
//
// data/config.txt: UTF-8, lines ended by CR LF, LF or CR. A line is trimmed of
// spaces (not tabs); an empty line or one starting with '#' is ignored; any
// other line sets the field of the first key it contains, tested in the order
// "MusicPath:", "JinglesPath:", "SleevesPath:", "WwwPath:" (case-sensitive,
// anywhere in the line). A later line for a field overwrites an earlier one.
// The programs never rewrite the file; a missing one is created from a fixed
// template.
#pragma once
#include <string>
#include <string_view>

// The documentation page and the support address, as the template names them.
inline constexpr std::string_view kDocumentationUrl = "https://orvello.org/manual/";
inline constexpr std::string_view kSupportAddress = "support@orvello.org";

// The root folders of one program run, in the system's backslash form, each
// ending with '\' once read from the file.
struct PathConfigRecord {
  std::string MusicPath;    // root of the music files; music table paths are relative to it
  std::string SleevesPath;  // root of the sleeve pictures
  std::string JinglesPath;  // root of the jingle files
  std::string WwwPath;      // folder that receives now_playing.xml
};

// PathConfig: set at start-up on the GUI thread (ResetPathConfig, then
// ReadOrCreateConfig, both asserting it) before any other thread starts;
// read-only afterwards.
// A member of the program's support state (common/program_support.h).
extern PathConfigRecord& PathConfig;

// ResetPathConfig: the start-up values: "\" for the music, sleeves and jingles
// roots, the program folder's "data\" folder for the web folder.
void ResetPathConfig();

// ParseConfigPathValue: the value of a configuration line for `key` (its
// colon included): `line` (already trimmed) without its first key.size()
// characters, trimmed of spaces, every '/' turned into '\', and ending with
// exactly the '\' it had or one appended. "MusicPath:" alone gives "\".
std::string ParseConfigPathValue(std::string_view key, std::string_view line);

// ReadOrCreateConfig: reads the configuration file at `path` (system form) into
// PathConfig; a leading UTF-8 byte-order mark is skipped. When nothing exists
// at `path`, writes the 27-line template instead (UTF-8, CR LF after every
// line) and leaves PathConfig as it is; the template is put in place only if
// no file appeared meanwhile, so a file is never emptied. An entry that cannot
// be read (a folder, no permission) or created leaves PathConfig unchanged.
// Reports nothing.
void ReadOrCreateConfig(std::string_view path);

// OpenDocumentation: asks the desktop to open the documentation page in a
// browser, without a shell, and returns at once; the outcome is ignored.
void OpenDocumentation();
