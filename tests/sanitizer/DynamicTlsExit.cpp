// Loads a library with thread-local data, touches it, and exits through the
// leak check, which must cope with the block sitting 16 bytes into a page.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <library with thread-local data>\n", argv[0]);
    return 2;
  }
  void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
    return 2;
  }
  auto touch = reinterpret_cast<unsigned char* (*)()>(dlsym(lib, "TouchThreadLocalBlock"));
  if (!touch) {
    std::fprintf(stderr, "%s has no TouchThreadLocalBlock\n", argv[1]);
    return 2;
  }
  const size_t offset = reinterpret_cast<std::uintptr_t>(touch()) % 4096;
  // Anywhere else the check at exit is not put to the test.
  if (offset != 16) {
    std::fprintf(stderr, "thread-local block at page offset %zu, not 16: run with ASAN_OPTIONS=max_redzone=16\n",
                 offset);
    return 3;
  }
  return 0;
}
