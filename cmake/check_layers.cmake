# Fails the build when code outside app/ reaches for the window: an include of
# an app/ header or of Qt. The core and zq37 build without Qt, and for Windows.
# Run as: cmake -DROOT=<source dir> -DSTAMP=<file> -P check_layers.cmake
set(core_dirs link logdata device export analysis library cli sim naming form win32)
set(offences "")
foreach(dir IN LISTS core_dirs)
  file(GLOB_RECURSE sources "${ROOT}/${dir}/*.h" "${ROOT}/${dir}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](app/|Q[A-Za-z]*[>/\"]|qt)")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH relative "${ROOT}" "${source}")
      string(APPEND offences "  ${relative}: ${line}\n")
    endforeach()
  endforeach()
endforeach()
if(offences)
  message(FATAL_ERROR "Code outside app/ must not include the window or Qt:\n${offences}")
endif()
file(WRITE "${STAMP}" "")
