// What the build made beside the test programs, by absolute path: the source
// tree, the shared library, the tools and the sample data set.
//
// The paths live in one source generated in the build folder
// (tests/CMakeLists.txt) rather than in compiler flags, so that every other
// test source compiles to the same object in any checkout and build folder,
// and a compiler cache shared between checkouts reuses it. A path is empty
// when the build does not make its target; a test program that needs one
// defines the macro naming it (QVH_DUMP_PATH and the others, see the
// extra.cmake files) only when the target is built.
#pragma once

namespace qvzep_test {

const char* SourceDirPath();          // the source tree, without a trailing '/'
const char* SharedLibraryPath();      // libqvzep.so
const char* SampleDataDirPath();      // the sample data set, ending in '/'
const char* SampleDataPackagePath();  // the same files as a ZIP package
const char* MakeSampleDataPath();     // tools
const char* QvhDumpPath();
const char* QvscramblePath();
const char* QvzepRunPath();

}  // namespace qvzep_test
