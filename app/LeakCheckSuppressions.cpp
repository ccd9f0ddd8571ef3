// Built into the program only with the sanitizers. Fontconfig keeps font patterns that Qt's font lookups
// hand it and never frees them all by the end of the process; the leak check is for Keyquill's own memory.
// Fontconfig has no frame pointers, so its reports never reach the caller that could be named instead.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

// A leak passed over prints nothing: tests read everything the program writes to stderr.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
