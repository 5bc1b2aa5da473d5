// A file of the engine's file layer as the component stream that the Windows Imaging
// Component decodes from: reads and seeks go to the file, and never past what it holds.
#pragma once

#include <objidl.h>

#include "base/file_system.h"

namespace orvalen {

// A new stream over `file`, which it owns; its one reference goes to the caller.
IStream* NewFileStream(std::unique_ptr<ReadableFile> file);

}  // namespace orvalen
