// The script project beside the working directory: its compile list, the mirror of the user's
// scripts into the asset folder, the build through the project's msbuild wrapper and new scripts
// from the template. Paths are the stored spellings (backslashes); every file-system call goes
// through platform/Path.h. Depends on the standard library and platform/Path.h.
#pragma once

#include <string>
#include <vector>

namespace BK::Scripting {

// The script project folder relative to the working directory, and the mirror of its scripts.
inline constexpr const char* ProjectFolder = "..\\Mono\\Mono\\";
inline constexpr const char* ScriptMirror = "Resources\\Scripts\\";

// The engine's API classes, one C# file per class, in this sub-folder of the project.
inline constexpr const char* EngineSources = "Engine\\";

// The file names of the project's compile list, sorted: the *.cs files directly in the folder
// and those of the engine's sub-folder (as "Engine\\<name>").
std::vector<std::string> CompileList(const std::string& projectFolder);
// Rewrites the project file's compile list (the lines that begin with four blanks and "<Compi")
// with CompileList and the final "Properties\AssemblyInfo.cs" item; CR LF line ends. Every other
// line stays. False when the project file cannot be read or written.
bool RegenerateProject(const std::string& projectFolder);

// Empties the mirror but for its ".gitignore" (and the tree's ".gitkeep"); links in it are removed
// as links. A mirror that is a link, or leads out of the game folder, is left alone with a message.
void ClearScriptMirror(const std::string& mirror);
// Copies the user's files of the project folder into the mirror, sub-folders included; the
// engine's own files and folders at the top of the project are left out. Each file is replaced
// whole (platform/AtomicFile.h); a destination leading out of the game folder is refused.
void CopyScripts(const std::string& projectFolder, const std::string& mirror);

// Runs the project's "msbuild/msbuild" on its project file (Release configuration) and waits for
// it; the tool's standard output goes line by line into the log (errors and warnings at their
// levels), so stdout still gets it unchanged. True when the build succeeded.
bool BuildProject(const std::string& projectFolder);

// A new script's class name: a C# identifier (letters, digits and '_', not starting with a
// digit) of at most 511 characters, so it can never name another folder or file.
bool IsValidScriptName(const std::string& name);
// The template with each back-quote replaced by the name, except one in the first position or
// one that directly follows a replaced back-quote.
std::string ApplyScriptTemplate(const std::string& text, const std::string& name);
// One of C#'s reserved words, which cannot name a class ("class", "int").
bool IsCSharpKeyword(const std::string& name);
// The path of the file directly in the project folder named <name>.cs, whatever its case; empty
// when there is none.
std::string ExistingScript(const std::string& projectFolder, const std::string& name);
// Writes projectFolder/<name>.cs from "_engine\MainThing.cs" (LF line ends) and regenerates the
// compile list. False, with a message naming the word or the file, for an invalid name, a C#
// keyword, a script of that name that exists (never overwritten) or a file that cannot be written.
bool CreateScriptFile(const std::string& projectFolder, const std::string& name);

}  // namespace BK::Scripting
