/* A shared object that calls itself libpq.so.5 (its soname) but exports
   none of the client library's entry points: the loader finds it, accepts
   its name and must refuse to use it. */
int bwk_fake_libpq_marker(void) {
  return 5;
}
