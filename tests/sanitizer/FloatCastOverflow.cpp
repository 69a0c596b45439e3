// A double far beyond int range converted to int, as a cell index from a huge
// coordinate would be. The sanitizer build must stop here; GCC's "undefined"
// alone lets it pass with whatever the hardware gives.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  volatile double coordinate = argc > 1 ? std::atof(argv[1]) : 1e12;
  const int cell = static_cast<int>(coordinate / 1e-6);
  std::printf("cell %d\n", cell);
  return 0;
}
