// The leak checker of the sanitized test builds reads its suppressions from here; every test program
// links this file. Only what libraries keep or lose on their own is listed:
// - Qt's font database keeps the fontconfig patterns of the fonts it has used until the process ends,
//   so every test that lays out text (menus, labels) would otherwise report them.
// - libx265 never frees the zone parameters that x265_encoder_open allocates, whatever the caller does:
//   one x265_param per HEVC encoder opened.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libx265.so\n";
}
