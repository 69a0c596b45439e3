// Loaded with dlopen: its thread-local data is a block glibc mallocs on first
// use. Larger than the allocator's size classes, so the block is mapped on
// its own and starts a redzone after a page boundary.
namespace {
thread_local unsigned char t_block[256 * 1024];
}  // namespace

extern "C" unsigned char* TouchThreadLocalBlock() {
  t_block[0] = 1;
  return t_block;
}
