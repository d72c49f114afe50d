# Writes OUTPUT, the C++ source of `buildCommit()`, from the commit that SOURCE_DIR stands at. Run at
# every build; the file is rewritten only when the commit changed, so nothing is rebuilt otherwise.
execute_process(COMMAND git -C "${SOURCE_DIR}" describe --always --dirty --abbrev=12
                OUTPUT_VARIABLE commit RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT status EQUAL 0 OR commit STREQUAL "")
  set(commit "?")
endif()
set(text "// Written by cmake/build_commit.cmake at build time.\n#include \"app/build_commit.h\"\n\nnamespace verdany {\n\nconst char* buildCommit() {\n    return \"${commit}\";\n}\n\n}  // namespace verdany\n")
file(WRITE "${OUTPUT}.new" "${text}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
