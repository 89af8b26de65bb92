// The page's files, in the module's own memory: the system calls that the engine and the wrapper
// make on files (open, read, write, rename, ...) are answered here, so that the page needs no
// file system in JavaScript (built with -sFILESYSTEM=0), which was most of pelmox.js.
#pragma once

namespace pelmox {

// Forgets every file and folder but the root, which becomes the current folder again.
void clearMemoryFiles();

}  // namespace pelmox
