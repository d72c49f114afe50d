// The leak checker of the sanitized test build reads its suppressions from here. Qt's font database keeps
// the fontconfig patterns of the fonts it has used until the process ends, so every test that lays out
// text (menus, labels) would otherwise report them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
