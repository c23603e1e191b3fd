// Sanitizer settings of every test binary.
//
// Windowed tests load the GL stack, whose libraries keep thread-local storage of their own.
// LeakSanitizer learns where that storage lies by watching __tls_get_addr, and its records of
// it can be stale by the time it scans at exit, where its tracer then faults ("Tracer caught
// signal 11") depending on how the process happens to be laid out. Without the watch it scans
// the game's own thread-local storage as before and only the loaded libraries' is left out:
// that can only make it report more blocks, never fewer.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
#endif
