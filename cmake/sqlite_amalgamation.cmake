# SQLite for the Windows build: Debian has none built for mingw-w64, so its
# amalgamation (one C file and its header) is compiled here as a static
# library. scripts/fetch-sqlite (run by scripts/setup --windows) puts the
# pinned files in deps/sqlite3/; their SHA-256 sums are checked again here so
# that a build never uses other files than the ones pinned.
set(ZQ37_SQLITE_DIR ${PROJECT_SOURCE_DIR}/deps/sqlite3 CACHE PATH
    "SQLite's amalgamation (sqlite3.c, sqlite3.h) for the Windows build")
set(ZQ37_SQLITE_SHA256_sqlite3.c 60d2f39a3726cd6b9021da6f4e868608d66fbb6528a9f513dc8ffcc640493422)
set(ZQ37_SQLITE_SHA256_sqlite3.h 9e69a1353a4288450b0d5239ede11fc7f1f4c8e5eb07491fc8317eacb5b7de7e)
foreach(name sqlite3.c sqlite3.h)
  set(file ${ZQ37_SQLITE_DIR}/${name})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is missing: run scripts/setup --windows, which fetches "
                        "SQLite's amalgamation for the Windows build.")
  endif()
  file(SHA256 ${file} sum)
  if(NOT sum STREQUAL ZQ37_SQLITE_SHA256_${name})
    message(FATAL_ERROR "${file} has SHA-256 ${sum}, not the pinned "
                        "${ZQ37_SQLITE_SHA256_${name}}: delete ${ZQ37_SQLITE_DIR} and run "
                        "scripts/setup --windows again.")
  endif()
endforeach()

enable_language(C)
add_library(zq37_sqlite3 STATIC ${ZQ37_SQLITE_DIR}/sqlite3.c)
target_include_directories(zq37_sqlite3 SYSTEM PUBLIC ${ZQ37_SQLITE_DIR})
# The library loads no extensions; its own code's warnings are not ours.
target_compile_definitions(zq37_sqlite3 PRIVATE SQLITE_OMIT_LOAD_EXTENSION SQLITE_THREADSAFE=1)
target_compile_options(zq37_sqlite3 PRIVATE -w)
add_library(SQLite::SQLite3 ALIAS zq37_sqlite3)
