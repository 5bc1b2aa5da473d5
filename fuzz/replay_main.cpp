// Runs a fuzz target once on each input file, without libFuzzer, so that every build (the
// sanitizer build too) replays the inputs kept in fuzz/regressions/ as a test.
//   <target>_replay FILE_OR_FOLDER...
// A broken promise aborts the run (fuzz_check.h), as does a sanitizer's finding; either
// fails the test. So does finding no input at all, so that a wrong path cannot pass.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::optional<std::vector<std::uint8_t>> ReadAll(const fs::path& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  if (error) return std::nullopt;
  std::vector<std::uint8_t> bytes(size);
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const fs::path given(argv[i]);
    if (fs::is_directory(given)) {
      for (const fs::directory_entry& entry : fs::directory_iterator(given)) {
        if (entry.is_regular_file()) inputs.push_back(entry.path());
      }
    } else if (fs::is_regular_file(given)) {
      inputs.push_back(given);
    } else {
      std::fprintf(stderr, "replay: %s is neither a file nor a folder\n", argv[i]);
      return 2;
    }
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "replay: no input to replay\n");
    return 2;
  }
  std::sort(inputs.begin(), inputs.end());
  for (const fs::path& path : inputs) {
    const std::optional<std::vector<std::uint8_t>> bytes = ReadAll(path);
    if (!bytes) {
      std::fprintf(stderr, "replay: cannot read %s\n", path.string().c_str());
      return 2;
    }
    std::printf("%s: %zu bytes\n", path.string().c_str(), bytes->size());
    std::fflush(stdout);  // the input's name stays on record should it abort the run
    LLVMFuzzerTestOneInput(bytes->data(), bytes->size());
  }
  std::printf("%zu input(s) replayed, every promise kept\n", inputs.size());
  return 0;
}
