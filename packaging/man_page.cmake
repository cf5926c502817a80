# Writes one manual page with help2man from the program's --help and
# --version. For a program with commands (zq37), each command's own --help
# goes into a COMMANDS section, so the page lists every command there is.
# Run as: cmake -DHELP2MAN=... -DPROGRAM=... -DNAME=... -DSUMMARY=... -DINCLUDE=...
#               -DRELEASE_DATE=YYYY-MM-DD -DOUTPUT=... -P man_page.cmake

# Text for roff: a backslash is written \e, and a line that starts with a
# dot, an apostrophe or (for help2man's include files) a bracket is guarded.
function(roff_text text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'[])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
set(includes -i ${INCLUDE})

execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed (${status})")
endif()
if(help MATCHES "\nCommands:\n(([^\n]+\n)+)")
  set(section "[COMMANDS]\n")
  # One line per command, "  NAME  summary"; matched line by line, since a
  # MATCHALL's "^" also matches where its previous match ended.
  string(REPLACE "\n" ";" lines "${CMAKE_MATCH_1}")
  set(names "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^  ([a-z][a-z0-9-]*) ")
      list(APPEND names ${CMAKE_MATCH_1})
    endif()
  endforeach()
  foreach(name IN LISTS names)
    execute_process(COMMAND ${PROGRAM} ${name} --help OUTPUT_VARIABLE text RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${PROGRAM} ${name} --help failed (${status})")
    endif()
    roff_text("${text}" text)
    string(APPEND section ".SS \"${NAME} ${name}\"\n.nf\n${text}.fi\n")
  endforeach()
  set(commands ${OUTPUT}.commands.h2m)
  file(WRITE ${commands} "${section}")
  list(APPEND includes -i ${commands})
endif()

# The page's date is the release's, so the same version makes the same page.
string(TIMESTAMP now "%s" UTC)
execute_process(COMMAND date -u -d "${RELEASE_DATE}" +%s OUTPUT_VARIABLE epoch
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  set(epoch ${now})
endif()
# --version prints the caption's text, "ZQ37 UTIL V1.4Z0104O": help2man would
# take "ZQ37 UTIL" for the program's name, so it is given the version alone
# and the whole text as the source shown at the page's foot.
execute_process(COMMAND ${PROGRAM} --version OUTPUT_VARIABLE version_text
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT version_text MATCHES "([^ ]+)$")
  message(FATAL_ERROR "${PROGRAM} --version failed (${status})")
endif()
set(version ${CMAKE_MATCH_1})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch} LC_ALL=C.UTF-8
          ${HELP2MAN} --no-info --section=1 --name=${SUMMARY} --manual=ZQ37\ Utility
          --source=${version_text} --version-string=${version} ${includes} --output=${OUTPUT}
          ${PROGRAM}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "help2man failed for ${PROGRAM} (${status})")
endif()
# Debian keeps manual pages compressed; -n leaves the time out of the file.
execute_process(COMMAND gzip -9nf --keep ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed for ${OUTPUT} (${status})")
endif()
