# SQLite for the Windows build: Debian has none built for mingw-w64, so its
# amalgamation (one C file and its header) is compiled here as a static
# library. scripts/fetch-sqlite (run by scripts/setup --windows) puts the
# pinned files in deps/sqlite3/; their SHA-256 sums, read from that script
# (the one place they are written), are checked again here so that a build
# never uses other files than the ones pinned.
set(ZQ37_SQLITE_DIR ${PROJECT_SOURCE_DIR}/deps/sqlite3 CACHE PATH
    "SQLite's amalgamation (sqlite3.c, sqlite3.h) for the Windows build")
set(fetch ${PROJECT_SOURCE_DIR}/scripts/fetch-sqlite)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${fetch})
foreach(name sqlite3.c sqlite3.h)
  # The script's line "  [sqlite3.c]=<sum>".
  string(REPLACE "." "\\." pattern "${name}")
  file(STRINGS ${fetch} pinned REGEX "^  \\[${pattern}\\]=[0-9a-f]+$")
  string(REGEX REPLACE "^.*=" "" pinned "${pinned}")
  if(NOT pinned MATCHES "^[0-9a-f]+$")
    message(FATAL_ERROR "${fetch} names no SHA-256 for ${name}")
  endif()
  set(ZQ37_SQLITE_SHA256_${name} ${pinned})
endforeach()
foreach(name sqlite3.c sqlite3.h)
  set(file ${ZQ37_SQLITE_DIR}/${name})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is missing: run scripts/setup --windows, which fetches "
                        "SQLite's amalgamation for the Windows build.")
  endif()
  file(SHA256 ${file} sum)
  if(NOT sum STREQUAL "${ZQ37_SQLITE_SHA256_${name}}")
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
