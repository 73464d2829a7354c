// A fuzz target run over the files it is given, one after the other, without libFuzzer: the
// ordinary and the sanitizer builds replay the seed corpus through it as a test.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

int main(int Argc, char** Argv) {
  for (int Arg = 1; Arg < Argc; ++Arg) {
    std::ifstream File(Argv[Arg], std::ios::binary);
    if (!File) {
      std::fprintf(stderr, "cannot read %s\n", Argv[Arg]);
      return 1;
    }
    const std::vector<uint8_t> Bytes((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(Bytes.data(), Bytes.size());
  }
  std::printf("%d inputs replayed\n", Argc - 1);
  return 0;
}
