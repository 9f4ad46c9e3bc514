// Under LeakSanitizer: the font library keeps caches until the process ends,
// which is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
